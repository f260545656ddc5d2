// The tray over D-Bus, as KDE Plasma and GNOME's AppIndicator extension show it: with a
// StatusNotifierWatcher on the session bus (faked on a private bus) the widget registers a
// StatusNotifierItem titled "Zephalo World Clock", whose menu (dbusmenu) holds the tray menu in
// order, whose Activate toggles the widget, whose tooltip lists the clocks as its text under the
// title, and whose menu entries act. A panel restart gets the item registered again. The site entry
// starts xdg-open with the environment the widget was given. Hostile menu calls are refused or
// answered once; a dropped bus connection is made again; a watcher that comes later is followed.
// A clock chosen for the panel shows as the item's label, and in the icon where no label is drawn.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';

import { mapState, poll, skipReason, sleep, startApp, waitForState, windowInfo, xtool } from '../lib/harness.mjs';
import { busMissing, startBus, startFake } from '../lib/bus.mjs';
import { pageEval, pageReady, pastShowFallback, startHooked, xdotool } from '../lib/hooks.mjs';
import { recordingCommand } from '../lib/fakes/recorder.mjs';
import { freshDirs } from '../lib/harness.mjs';
import { record } from '../../reliability/record.mjs';
import { parseXwd, toRgbRows } from '../../../tools/xwd-to-png.mjs';

const ITEM = 'org.kde.StatusNotifierItem';
const toBoundary = () => 60000 - (Date.now() % 60000);
const MENU = 'com.canonical.dbusmenu';
const PROPS = 'org.freedesktop.DBus.Properties';
const ITEM_MEMBERS = ['Activate', 'SecondaryActivate', 'ContextMenu', 'Scroll', 'NewTitle', 'NewIcon', 'NewToolTip', 'NewStatus'];
const MENU_MEMBERS = ['GetLayout', 'GetGroupProperties', 'GetProperty', 'Event', 'EventGroup', 'AboutToShow', 'AboutToShowGroup', 'LayoutUpdated', 'ItemsPropertiesUpdated'];

// Mapped windows of the app's process other than the main window.
const popups = (app, wid) =>
  (xtool('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(app.pid), '--name', '.*']) || '')
    .split('\n').filter((id) => id && id !== String(wid));

// The menu's top-level entries as labels, separators as "---", with their ids.
function entries(layout) {
  const [, [, , children]] = layout;
  return children.map(([id, props]) => ({ id, label: props.type === 'separator' ? '---' : props.label }));
}

test('tray icon over D-Bus: item, menu, activation, tooltip and entries', { skip: skipReason || busMissing, timeout: 120000 }, async (t) => {
  const bus = await startBus();
  const fake = await startFake(bus, ['watcher']);
  const dirs = freshDirs();
  const xdgOpen = recordingCommand(dirs.base, 'xdg-open');
  const app = startHooked({
    dirs,
    env: {
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      PATH: xdgOpen.path,
      ZWC_GIVEN: 'kept',
      QT_QPA_PLATFORM: undefined,
      QTWEBENGINE_CHROMIUM_FLAGS: undefined,
    },
  });
  try {
    const registered = await fake.waitFor((e) => e.event === 'item-registered', { timeoutMs: 30000, what: 'the item to register' });
    // The item registers its own well-known name, on the connection that calls the watcher.
    const dest = registered.service.startsWith(':') ? registered.service : registered.sender;
    const call = (iface, method, signature, args) =>
      fake.request({ op: 'call', dest, path: iface === MENU ? menuPath : '/StatusNotifierItem', iface, method, signature, args });
    const prop = (prop) => fake.request({ op: 'get', dest, path: '/StatusNotifierItem', iface: ITEM, prop });
    const menuPath = await prop('Menu');

    const wid = await app.findWindow({ visible: true });
    await pageReady(app);
    await pastShowFallback(app);

    await t.test('title, icon and menu', async () => {
      // Panels reach the item by the name it registered.
      assert.match(registered.service, /^org\.kde\.StatusNotifierItem-\d+-\d+$/);
      assert.equal(await fake.request({ op: 'get', dest: registered.service, path: '/StatusNotifierItem', iface: ITEM, prop: 'Id' }), 'app.zephalo.WorldClock');
      assert.equal(await prop('Title'), 'Zephalo World Clock');
      // Pixmaps come back as [width, height, byte count]: ARGB32, four bytes a pixel.
      const pixmaps = await prop('IconPixmap');
      assert.ok(pixmaps.some(([w]) => w === 32), 'the icon at the tray image\'s own size');
      for (const [w, h, bytes] of pixmaps) assert.equal(bytes, w * h * 4);
      const getAll = (path, iface) => fake.request({ op: 'call', dest, path, iface: PROPS, method: 'GetAll', signature: 's', args: [iface] });
      const item = await getAll('/StatusNotifierItem', ITEM);
      assert.deepEqual(
        Object.fromEntries(['Category', 'Status', 'WindowId', 'IconName', 'OverlayIconPixmap', 'AttentionIconPixmap', 'ItemIsMenu', 'Menu'].map((k) => [k, item[k]])),
        { Category: 'ApplicationStatus', Status: 'Active', WindowId: 0, IconName: '', OverlayIconPixmap: [], AttentionIconPixmap: [], ItemIsMenu: false, Menu: menuPath });
      assert.deepEqual(await getAll(menuPath, MENU), { Version: 3, TextDirection: 'ltr', Status: 'normal', IconThemePath: [] });
      // QtDBus leaves out, without a word, a member whose types it cannot name.
      for (const [path, members] of [['/StatusNotifierItem', ITEM_MEMBERS], [menuPath, MENU_MEMBERS]]) {
        const xml = await fake.request({ op: 'call', dest, path, iface: 'org.freedesktop.DBus.Introspectable', method: 'Introspect', signature: '', args: [] });
        const named = [...xml.matchAll(/<(?:method|signal) name="(\w+)"/g)].map((m) => m[1]);
        assert.deepEqual(members.filter((m) => !named.includes(m)), [], `members missing at ${path}`);
      }
      const layout = await call(MENU, 'GetLayout', 'iias', [0, -1, []]);
      assert.deepEqual(entries(layout).map((e) => e.label), [
        'Show / hide widget', 'Add a city…', 'Settings…', '---', 'Reset position', '---',
        'Free meeting planner — zephalo.app', 'Quit Zephalo World Clock',
      ]);
      assert.deepEqual(await call(MENU, 'GetGroupProperties', 'aias', [[1, 4], ['label', 'type']]),
        [[1, { label: 'Show / hide widget' }], [4, { type: 'separator' }]]);
      await assert.rejects(call(MENU, 'Event', 'isvu', [99, 'clicked', '', 0]), /UnknownId/);
    });

    // The clocks as the rows show them, e.g. "London 2:05 PM".
    const rowTexts = () => pageEval(app, "Array.from(document.querySelectorAll('.row')).map((r) => r.querySelector('.nm').textContent + ' ' + r.querySelector('.t').textContent + (r.querySelector('.ap').textContent ? ' ' + r.querySelector('.ap').textContent : ''))");
    // The ToolTip (icon name, pixmaps, title, text) once its text has the given number of lines.
    const tooltipWith = (count) => poll(async () => {
      const [, , title, text] = await prop('ToolTip');
      return text && text.split('\n').length === count ? { title, lines: text.split('\n') } : null;
    }, { timeoutMs: 10000, what: `${count} clocks in the tooltip` });
    const checkLines = (lines, rows) => {
      // Read apart, the minute may have turned in between.
      const city = (line) => line.replace(/ \d+:\d\d.*$/, '');
      assert.deepEqual(lines.map(city), rows.map(city));
      for (const line of lines) assert.match(line, / \d{1,2}:\d\d( AM| PM)?$/);
    };

    await t.test('the tooltip lists the clocks as its text under the title', async () => {
      const rows = await rowTexts();
      assert.ok(rows.length > 1, 'the fresh widget shows clocks');
      const { title, lines } = await tooltipWith(rows.length);
      assert.equal(title, 'Zephalo World Clock');
      checkLines(lines, rows);

      // A removed clock leaves the tooltip, and the panel hears of it.
      const told = () => fake.events.filter((e) => e.event === 'item-signal' && e.member === 'NewToolTip' && e.sender === dest).length;
      const before = told();
      await pageEval(app, "document.querySelector('.row:last-child [data-act=\"remove\"]').click()");
      const after = await tooltipWith(rows.length - 1);
      assert.equal(after.title, 'Zephalo World Clock');
      checkLines(after.lines, rows.slice(0, -1));
      await poll(() => told() > before, { timeoutMs: 5000, what: 'NewToolTip' });
    });

    await t.test('a panel restart gets the item registered again', async () => {
      const count = () => fake.events.filter((e) => e.event === 'item-registered' && e.service === registered.service).length;
      await fake.request({ op: 'restart-watcher' });
      await poll(() => count() === 2, { timeoutMs: 10000, what: 'the second registration' });
    });

    await t.test('Activate toggles the widget', async () => {
      await call(ITEM, 'Activate', 'ii', [0, 0]);
      await waitForState(wid, 'IsUnMapped');
      await call(ITEM, 'Activate', 'ii', [0, 0]);
      await waitForState(wid, 'IsViewable');
    });

    await t.test('ContextMenu opens the tray menu at the point and toggles nothing', async () => {
      await call(ITEM, 'ContextMenu', 'ii', [200, 150]);
      const [menu] = await poll(() => popups(app, wid).length ? popups(app, wid) : null, { timeoutMs: 5000, what: 'the menu' });
      const info = windowInfo(menu);
      assert.deepEqual([info.x, info.y], [200, 150]);
      assert.equal(mapState(wid), 'IsViewable');
      xdotool('key', 'Escape');
      await poll(() => popups(app, wid).length === 0, { timeoutMs: 5000, what: 'the menu to close' });
    });

    const layout = entries(await call(MENU, 'GetLayout', 'iias', [0, -1, []]));
    const click = (label) => {
      const entry = layout.find((e) => e.label.startsWith(label));
      return call(MENU, 'Event', 'isvu', [entry.id, 'clicked', '', 0]);
    };

    await t.test('"Settings…" shows the widget and opens the settings panel', async () => {
      await call(ITEM, 'Activate', 'ii', [0, 0]);
      await waitForState(wid, 'IsUnMapped');
      await click('Settings…');
      await waitForState(wid, 'IsViewable');
      await poll(() => pageEval(app, "!document.getElementById('panel-settings').hidden"), { timeoutMs: 5000, what: 'the settings panel' });
    });

    await t.test('the site entry starts xdg-open with the environment the widget was given', async () => {
      await click('Free meeting planner');
      const [opened] = await xdgOpen.waitForCalls(1);
      assert.deepEqual(opened.args, ['https://www.zephalo.app/?ref=world-clock-tray']);
      assert.equal(opened.env.ZWC_GIVEN, 'kept');
      assert.equal(opened.env.QT_QPA_PLATFORM, undefined, 'the platform the widget chose for itself stays with it');
      assert.equal(opened.env.QTWEBENGINE_CHROMIUM_FLAGS, undefined, 'so do its engine flags');
    });

    await t.test('"Quit Zephalo World Clock" ends the widget with code 0', async () => {
      await click('Quit Zephalo World Clock');
      assert.equal((await app.waitForExit(10000)).code, 0);
    });
  } finally {
    await app.stop();
    await fake.stop();
    await bus.stop();
  }
});

// A program on the session bus that floods the menu: each oversized call is refused as a whole
// with LimitsExceeded, repeats are answered once, a group of clicks on one item acts once, and the
// item stays on the bus, answering GetLayout within a second after each call.
test('hostile dbusmenu calls: refused or answered once, and the item stays on the bus', { skip: skipReason || busMissing, timeout: 180000 }, async () => {
  const bus = await startBus();
  const fake = await startFake(bus, ['watcher']);
  const app = startApp({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  let tried = 0;
  let survived = 0;
  const floodMs = {};
  try {
    const registered = await fake.waitFor((e) => e.event === 'item-registered', { timeoutMs: 30000, what: 'the item to register' });
    const dest = registered.service;
    const menuPath = await fake.request({ op: 'get', dest, path: '/StatusNotifierItem', iface: ITEM, prop: 'Menu' });
    const call = (method, signature, args) => fake.request({ op: 'call', dest, path: menuPath, iface: MENU, method, signature, args });
    const wid = await app.findWindow({ visible: true });
    await pastShowFallback(app);
    // GetLayout answered within a second, by the item still registered under its name.
    const answersQuickly = async () => {
      const started = Date.now();
      const layout = await call('GetLayout', 'iias', [0, -1, []]);
      const ms = Date.now() - started;
      return app.running && entries(layout).length === 8 && ms < 1000 ? ms : false;
    };

    for (const kind of ['repeated-ids', 'many-ids', 'many-names', 'events']) {
      tried += 1;
      const { error, ms } = await fake.request({ op: 'flood-menu', dest, path: menuPath, kind }, { timeoutMs: 60000 });
      floodMs[kind] = ms;
      assert.equal(error, 'org.freedesktop.DBus.Error.LimitsExceeded', `${kind} is refused`);
      assert.ok(await answersQuickly(), `GetLayout within a second after ${kind} (the flood took ${ms} ms)`);
      survived += 1;
    }
    assert.equal(mapState(wid), 'IsViewable', 'the refused clicks did nothing');

    // Within the limits: a repeated id answers once, unknown ids not at all.
    tried += 1;
    const ids = [...Array(200).fill(1), 4, 99, 4];
    assert.deepEqual(await call('GetGroupProperties', 'aias', [ids, ['label', 'type']]),
      [[1, { label: 'Show / hide widget' }], [4, { type: 'separator' }]]);
    // Two hundred clicks on "Show / hide widget" in one group toggle it once; the unknown id is
    // reported once.
    const clicks = [...Array(200).fill([1, 'clicked', '', 0]), [99, 'clicked', '', 0], [99, 'clicked', '', 0]];
    assert.deepEqual(await call('EventGroup', 'a(isvu)', [clicks]), [99]);
    await waitForState(wid, 'IsUnMapped');
    await sleep(500);
    assert.equal(mapState(wid), 'IsUnMapped', 'toggled once, not twice');
    assert.ok(await answersQuickly());
    survived += 1;
    assert.equal(fake.events.filter((e) => e.event === 'item-registered').length, 1, 'never dropped off the bus');
  } finally {
    // floodMs: each refused call's round trip as the caller saw it, marshalling included.
    record('bus', 'hostile dbusmenu calls (floods, repeats)', { tried, survived, lost: 0, floodMs });
    await app.stop();
    await fake.stop();
    await bus.stop();
  }
});

// A bus that drops the widget's connection (here: a reply over the bus's lowered size limit)
// sees it connect again and register its item anew, and the new item works.
test('a dropped bus connection: the widget connects again and registers its item anew', { skip: skipReason || busMissing, timeout: 120000 }, async () => {
  const bus = await startBus({ maxMessageSize: 4096 });
  const fake = await startFake(bus, ['watcher']);
  const app = startApp({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  let survived = 0;
  try {
    const first = await fake.waitFor((e) => e.event === 'item-registered', { timeoutMs: 30000, what: 'the item to register' });
    const wid = await app.findWindow({ visible: true });
    await pastShowFallback(app);
    // The icon's pixmaps (about 7 KiB) do not fit the limit: the bus drops the widget.
    await assert.rejects(fake.request({ op: 'get', dest: first.service, path: '/StatusNotifierItem', iface: ITEM, prop: 'IconPixmap' }));
    const again = await fake.waitFor((e) => e.event === 'item-registered' && e.sender !== first.sender, { timeoutMs: 15000, what: 'the item registered again' });
    assert.notEqual(again.service, first.service);
    const menuPath = await fake.request({ op: 'get', dest: again.service, path: '/StatusNotifierItem', iface: ITEM, prop: 'Menu' });
    const started = Date.now();
    const layout = await fake.request({ op: 'call', dest: again.service, path: menuPath, iface: MENU, method: 'GetLayout', signature: 'iias', args: [0, -1, []] });
    assert.equal(entries(layout).length, 8);
    assert.ok(Date.now() - started < 1000);
    await fake.request({ op: 'call', dest: again.service, path: '/StatusNotifierItem', iface: ITEM, method: 'Activate', signature: 'ii', args: [0, 0] });
    await waitForState(wid, 'IsUnMapped');
    assert.ok(app.running);
    survived = 1;
  } finally {
    record('bus', 'bus connection dropped', { tried: 1, survived, lost: 0 });
    await app.stop();
    await fake.stop();
    await bus.stop();
  }
});

// A watcher owns its name a moment before it can take items (a shell's extension loading): the
// first registrations fail, and the item is registered once it can.
test('a watcher that refuses the first registrations gets the item once it takes them', { skip: skipReason || busMissing, timeout: 60000 }, async () => {
  const bus = await startBus();
  const fake = await startFake(bus, ['watcher'], { flags: ['--refuse-register'] });
  const app = startApp({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  try {
    await fake.waitFor((e) => e.event === 'item-refused', { timeoutMs: 30000, what: 'the first registration' });
    const registered = await fake.waitFor((e) => e.event === 'item-registered', { timeoutMs: 15000, what: 'the item registered after the refusals' });
    assert.equal(fake.events.filter((e) => e.event === 'item-refused').length, 2);
    assert.match(registered.service, /^org\.kde\.StatusNotifierItem-\d+-\d+$/);
    assert.ok(app.running);
  } finally {
    await app.stop();
    await fake.stop();
    await bus.stop();
  }
});

// A shell's watcher may take a registration and drop the item it could not read in time (the
// widget's first seconds are busy): the widget sees its item missing from the watcher's list and
// registers it again.
test('a watcher that takes the first registration and keeps no item gets the item again', { skip: skipReason || busMissing, timeout: 60000 }, async () => {
  const bus = await startBus();
  const fake = await startFake(bus, ['watcher'], { flags: ['--forget-register'] });
  const app = startApp({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  try {
    const forgotten = await fake.waitFor((e) => e.event === 'item-forgotten', { timeoutMs: 30000, what: 'the first registration' });
    const registered = await fake.waitFor((e) => e.event === 'item-registered', { timeoutMs: 15000, what: 'the item registered again' });
    assert.equal(registered.service, forgotten.service);
    // Listed now, it is not registered a third time.
    await sleep(5000);
    assert.equal(fake.events.filter((e) => e.event === 'item-registered').length, 1);
    assert.ok(app.running);
  } finally {
    await app.stop();
    await fake.stop();
    await bus.stop();
  }
});

// A panel that starts after the widget (at login the widget may be first): the XEmbed icon stands
// in until the watcher appears, the item registers as soon as it does and the XEmbed icon goes;
// when the watcher leaves for good the XEmbed icon comes back, and a watcher after that gets the
// item again.
const trayerMissing = xtool('sh', ['-c', 'command -v trayer']) === null ? 'trayer is not installed' : false;
// The XEmbed icon: a small mapped window of the widget's process.
const xembedIconId = (app, wid) => popups(app, wid).find((id) => (windowInfo(id)?.width ?? Infinity) <= 64);
const xembedIcon = (app, wid) => {
  const id = xembedIconId(app, wid);
  return id ? windowInfo(id) : undefined;
};

test('a watcher that comes later gets the item, and the XEmbed icon stands in while there is none', { skip: skipReason || busMissing || trayerMissing, timeout: 120000 }, async () => {
  const trayer = spawn('trayer', ['--edge', 'top', '--align', 'left', '--widthtype', 'request', '--height', '32', '--SetDockType', 'true'], { stdio: 'ignore' });
  const bus = await startBus();
  const app = startApp({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  let fake;
  try {
    const wid = await app.findWindow({ visible: true });
    await poll(() => xembedIcon(app, wid), { timeoutMs: 10000, what: 'the XEmbed icon' });

    fake = await startFake(bus, ['watcher']);
    const first = await fake.waitFor((e) => e.event === 'item-registered', { timeoutMs: 10000, what: 'the item to register' });
    await poll(() => !xembedIcon(app, wid), { timeoutMs: 5000, what: 'the XEmbed icon to go' });
    assert.equal(await fake.request({ op: 'get', dest: first.service, path: '/StatusNotifierItem', iface: ITEM, prop: 'Title' }), 'Zephalo World Clock');

    // The panel quits: after a moment's grace the XEmbed icon is back.
    await fake.stop();
    fake = null;
    await poll(() => xembedIcon(app, wid), { timeoutMs: 10000, what: 'the XEmbed icon to come back' });

    fake = await startFake(bus, ['watcher']);
    const again = await fake.waitFor((e) => e.event === 'item-registered', { timeoutMs: 10000, what: 'the item to register again' });
    await poll(() => !xembedIcon(app, wid), { timeoutMs: 5000, what: 'the XEmbed icon to go again' });
    await fake.request({ op: 'call', dest: again.service, path: '/StatusNotifierItem', iface: ITEM, method: 'Activate', signature: 'ii', args: [0, 0] });
    await waitForState(wid, 'IsUnMapped');
  } finally {
    await app.stop();
    await fake?.stop();
    await bus.stop();
    trayer.kill('SIGTERM');
  }
});

// Chooses the settings panel's "In the panel" option at `index` (0: nothing, 1: the first clock)
// in the open settings panel; resolves with the first clock's short code.
const choosePanelClock = (app, index) => pageEval(app, `(() => {
  const select = document.getElementById('panel-clock');
  select.value = select.options[${index}].value;
  select.dispatchEvent(new Event('change', { bubbles: true }));
  return JSON.parse(localStorage.getItem('zq-world-clock')).cities[0].code;
})()`);

// A teammate's time in the panel: while the settings show nothing in the panel, the item sends no
// label and its icon is never drawn again, not even at the minute. With a clock chosen, the label
// (XAyatanaLabel, with XAyatanaLabelGuide and the XAyatanaNewLabel signal) says its short code and
// time as the card writes it; where the watcher is not GNOME's extension (which runs in the shell,
// on the connection of org.gnome.Shell) the icon's pixmaps show the time as well. Both turn with
// the minute while the card is hidden, and follow the clock format at once.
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
    await pageEval(app, "document.getElementById('btn-settings').click()");
    const first = await choosePanelClock(app, 1);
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
    await choosePanelClock(app, 0);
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

// An XEmbed tray draws no label: the icon itself shows the chosen clock's time in the colour the
// tray asks symbols to be drawn in (_NET_SYSTEM_TRAY_COLORS on its manager window, set here as
// Xfce's and MATE's trays set it); the plain icon comes back with "Nothing". (The minute's new
// time takes the same path as this first one; the item's test above waits for a minute.)
const TRAY_OWNER = `
import ctypes, sys
x = ctypes.CDLL('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
d = x.XOpenDisplay(None)
print(hex(x.XGetSelectionOwner(d, x.XInternAtom(d, b'_NET_SYSTEM_TRAY_S0', 0))))
`;
const MAGENTA = [255, 0, 255];
test('XEmbed: the icon shows the panel clock\'s time in the tray\'s text colour', { skip: skipReason || busMissing || trayerMissing, timeout: 120000 }, async () => {
  const trayer = spawn('trayer', ['--edge', 'top', '--align', 'left', '--widthtype', 'request', '--height', '32', '--SetDockType', 'true'], { stdio: 'ignore' });
  const bus = await startBus();
  const app = startHooked({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  try {
    const wid = await app.findWindow({ visible: true });
    await pageReady(app);
    const icon = await poll(() => xembedIconId(app, wid), { timeoutMs: 10000, what: 'the XEmbed icon' });
    // The icon window's pixels (xwd's dump less its header, which holds the window's name).
    const pixels = () => {
      const dump = execFileSync('xwd', ['-id', icon, '-silent'], { timeout: 10000 });
      return createHash('sha1').update(dump.subarray(dump.readUInt32BE(0))).digest('hex');
    };
    const plain = await poll(() => pixels(), { timeoutMs: 5000, what: 'the plain icon' });
    const owner = execFileSync('python3', ['-c', TRAY_OWNER], { encoding: 'utf8', timeout: 10000 }).trim();
    assert.notEqual(owner, '0x0', 'the tray owns its selection');
    const colours = [...MAGENTA.map((c) => c * 257), 65535, 0, 0, 65535, 65535, 0, 0, 65535, 0].join(',');
    execFileSync('xprop', ['-id', owner, '-f', '_NET_SYSTEM_TRAY_COLORS', '32c', '-set', '_NET_SYSTEM_TRAY_COLORS', colours], { timeout: 10000 });
    const magenta = () => {
      const img = parseXwd(execFileSync('xwd', ['-id', icon, '-silent'], { timeout: 10000 }));
      const rows = toRgbRows(img, { x: 0, y: 0, width: img.width, height: img.height });
      // Each row: a filter byte, then red, green and blue per pixel.
      let n = 0;
      for (let y = 0; y < img.height; y++) {
        for (let x = 0, at = y * (img.width * 3 + 1) + 1; x < img.width; x++, at += 3) {
          if (rows[at] > 200 && rows[at + 1] < 60 && rows[at + 2] > 200) n++;
        }
      }
      return n;
    };

    await pageEval(app, "document.getElementById('btn-settings').click()");
    await choosePanelClock(app, 1);
    await poll(() => pixels() !== plain, { timeoutMs: 5000, what: 'the time in the icon' });
    assert.ok(magenta() > 20, `the digits in the tray's text colour (${magenta()} pixels)`);
    await choosePanelClock(app, 0);
    await poll(() => pixels() === plain, { timeoutMs: 5000, what: 'the plain icon again' });
  } finally {
    await app.stop();
    await bus.stop();
    trayer.kill('SIGTERM');
  }
});
