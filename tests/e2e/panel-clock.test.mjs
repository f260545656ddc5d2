// A teammate's time in the panel, as the panels see it over D-Bus (the watcher faked on a private
// bus): while the settings show nothing in the panel, the item sends no label and its icon is
// never drawn again, not even at the minute. With a clock chosen, the item's label
// (XAyatanaLabel, with XAyatanaLabelGuide and the XAyatanaNewLabel signal) says its short code and
// time as the card writes it; where the watcher is not GNOME's extension (which runs in the shell,
// on the connection of org.gnome.Shell) the icon's pixmaps show the time as well. Both turn with
// the minute while the card is hidden, and follow the clock format at once.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { poll, skipReason, sleep, waitForState } from './harness.mjs';
import { busMissing, startBus, startFake } from './bus.mjs';
import { pageEval, pageReady, pastShowFallback, startHooked } from './hooks.mjs';

const ITEM = 'org.kde.StatusNotifierItem';
const toBoundary = () => 60000 - (Date.now() % 60000);

test('the clock in the panel: label and guide, the time in the icon, the minute, and nothing while off', { skip: skipReason || busMissing, timeout: 240000 }, async () => {
  const bus = await startBus();
  const fake = await startFake(bus, ['watcher']);
  const app = startHooked({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  try {
    const registered = await fake.waitFor((e) => e.event === 'item-registered', { timeoutMs: 30000, what: 'the item to register' });
    const dest = registered.service.startsWith(':') ? registered.service : registered.sender;
    const prop = (name, digest = false) => fake.request({ op: 'get', dest, path: '/StatusNotifierItem', iface: ITEM, prop: name, digest });
    const signals = (member) => fake.events.filter((e) => e.event === 'item-signal' && e.member === member && e.sender === dest);
    const wid = await app.findWindow({ visible: true });
    await pageReady(app);
    await pastShowFallback(app);
    const plainIcon = await prop('IconPixmap', true);

    // Off (the default): no label, and the minute leaves the icon alone.
    assert.equal(await prop('XAyatanaLabel'), '');
    assert.equal(await prop('XAyatanaLabelGuide'), '');
    const tooltips = signals('NewToolTip').length;
    await poll(() => signals('NewToolTip').length > tooltips, { timeoutMs: toBoundary() + 15000, intervalMs: 250, what: 'the minute\'s tooltip' });
    await sleep(1000);
    assert.deepEqual([signals('XAyatanaNewLabel').length, signals('NewIcon').length], [0, 0]);
    assert.deepEqual(await prop('IconPixmap', true), plainIcon);

    // Far enough from the next minute that the checks below read one minute.
    if (toBoundary() < 15000) await sleep(toBoundary() + 1500);
    // The first clock of the card, as the settings panel offers it.
    const first = await pageEval(app, `(() => {
      document.getElementById('btn-settings').click();
      const select = document.getElementById('panel-clock');
      select.value = select.options[1].value;
      select.dispatchEvent(new Event('change', { bubbles: true }));
      return JSON.parse(localStorage.getItem('zq-world-clock')).cities[0].code;
    })()`);
    const rowTime = () => pageEval(app, "(() => { const r = document.querySelector('#list .row'); const ap = r.querySelector('.ap').textContent; return r.querySelector('.t').textContent + (ap ? ' ' + ap : ''); })()");
    const labelled = await poll(() => signals('XAyatanaNewLabel').at(-1), { timeoutMs: 10000, what: 'XAyatanaNewLabel' });
    const [label, guide] = labelled.args;
    assert.equal(label, `${first} ${await rowTime()}`);
    assert.match(guide, new RegExp(`^${first} \\d{1,2}:58( AM| PM)?$`));
    assert.deepEqual([await prop('XAyatanaLabel'), await prop('XAyatanaLabelGuide')], [label, guide]);
    // No label drawn by this watcher: the icon shows the time, at the sizes panels ask for.
    const timeIcon = await poll(async () => {
      const icon = await prop('IconPixmap', true);
      return JSON.stringify(icon) !== JSON.stringify(plainIcon) && icon;
    }, { timeoutMs: 5000, what: 'the icon to show the time' });
    assert.ok(signals('NewIcon').length > 0);
    for (const size of [16, 22, 32]) assert.ok(timeIcon.some(([w, h]) => w === size && h === size), `a ${size} px pixmap`);

    // The minute turns while the card is hidden: label and icon follow.
    await pageEval(app, "document.getElementById('btn-settings').click()");
    await fake.request({ op: 'call', dest, path: '/StatusNotifierItem', iface: ITEM, method: 'Activate', signature: 'ii', args: [0, 0] });
    await waitForState(wid, 'IsUnMapped');
    const next = await poll(() => signals('XAyatanaNewLabel').find((e) => e.args[0] !== label), { timeoutMs: toBoundary() + 15000, intervalMs: 250, what: 'the next minute\'s label' });
    assert.match(next.args[0], new RegExp(`^${first} \\d{1,2}:\\d\\d( AM| PM)?$`));
    assert.equal(next.args[1], guide);
    await poll(async () => JSON.stringify(await prop('IconPixmap', true)) !== JSON.stringify(timeIcon), { timeoutMs: 5000, what: 'the next minute\'s icon' });

    // GNOME's extension draws the label beside the plain icon.
    await fake.request({ op: 'take-name', name: 'org.gnome.Shell' });
    await fake.request({ op: 'restart-watcher' });
    await poll(async () => JSON.stringify(await prop('IconPixmap', true)) === JSON.stringify(plainIcon), { timeoutMs: 10000, what: 'the plain icon beside the label' });
    assert.equal(await prop('XAyatanaLabel'), next.args[0]);

    // The clock format at once; then nothing: the label goes.
    await pageEval(app, `(() => {
      const h12 = JSON.parse(localStorage.getItem('zq-world-clock')).hour12;
      document.getElementById('btn-settings').click();
      document.querySelector('#panel-settings .seg[data-key="hour12"] button[data-v="' + !h12 + '"]').click();
      return true;
    })()`);
    const reformatted = await poll(() => signals('XAyatanaNewLabel').find((e) => e.args[1] !== guide), { timeoutMs: 5000, what: 'the label in the other clock format' });
    // (The hidden card's rows wait for it to show; the label is read on its own.)
    const twelve = / (AM|PM)$/.test(label);
    assert.match(reformatted.args[0], new RegExp(`^${first} ${twelve ? '\\d\\d:\\d\\d' : '\\d{1,2}:\\d\\d (AM|PM)'}$`));
    await pageEval(app, `(() => {
      const select = document.getElementById('panel-clock');
      select.value = '';
      select.dispatchEvent(new Event('change', { bubbles: true }));
      return true;
    })()`);
    const cleared = await poll(() => signals('XAyatanaNewLabel').find((e) => e.args[0] === ''), { timeoutMs: 5000, what: 'the label to go' });
    assert.deepEqual(cleared.args, ['', '']);
    assert.deepEqual([await prop('XAyatanaLabel'), await prop('XAyatanaLabelGuide')], ['', '']);
    assert.deepEqual(await prop('IconPixmap', true), plainIcon);
  } finally {
    await app.stop();
    await fake.stop();
    await bus.stop();
  }
});
