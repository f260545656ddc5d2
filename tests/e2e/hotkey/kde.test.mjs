// Where KDE's global shortcut service runs (org.kde.kglobalaccel, faked on a private bus), the
// hotkey is registered with it as KDE applications register theirs, on X11 and Wayland alike:
// component "app.zephalo.WorldClock" named "Zephalo World Clock", action "toggle" named
// "Show / hide widget", default Ctrl+Alt+Shift+W. Its presses toggle the widget and no X grab is
// made; keys the user sets in System Settings are followed, shown in the settings and kept at
// the next start; a key another
// program holds is reported and left to it; a service that starts after the widget takes over
// from the X grab.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { mapState, poll, skipReason, sleep, waitForState } from '../lib/harness.mjs';
import { busMissing, startBus, startFake } from '../lib/bus.mjs';
import { invoke, pageReady, pastHotkeyStart, startHooked, xdotool } from '../lib/hooks.mjs';

const TIMEOUT = 90000;
const COMPONENT = 'app.zephalo.WorldClock';
const ACTION_ID = [COMPONENT, 'toggle', 'Zephalo World Clock', 'Show / hide widget'];
// Qt's key codes, as the service keeps them: modifiers and key in one number.
const CTRL_ALT_SHIFT = 0x04000000 | 0x08000000 | 0x02000000;
const KEY_W = CTRL_ALT_SHIFT | 0x57;
const KEY_Q = CTRL_ALT_SHIFT | 0x51;

const kgaCalls = (fake, method) => fake.events.filter((e) => e.event === 'kga-call' && e.method === method);
const debugLog = (app) => { try { return readFileSync(app.debugLogPath, 'utf8'); } catch { return ''; } };
const ours = (state) => state.find((a) => a.component === COMPONENT && a.action === 'toggle');
// The widget listens for its component's presses once the service has named the component.
// count: the how-manieth start with these folders (they share one debug log).
const listening = (app, count = 1) =>
  poll(() => (debugLog(app).match(/listening for presses at \/component\/app_zephalo_WorldClock/g) || []).length >= count, { what: 'the widget to listen for presses' });

async function pressToggles(fake, wid, key) {
  assert.deepEqual(await fake.request({ op: 'kga-press', key }), [COMPONENT, 'toggle']);
  await waitForState(wid, 'IsUnMapped');
  await fake.request({ op: 'kga-press', key });
  await waitForState(wid, 'IsViewable');
}

async function withService(flags, body) {
  const bus = await startBus();
  const fake = await startFake(bus, ['kglobalaccel'], { flags });
  const env = { DBUS_SESSION_BUS_ADDRESS: bus.address, WC_DEBUG: '' };
  const app = startHooked({ env });
  try {
    await body({ app, fake, env });
  } finally {
    await app.stop();
    await fake.stop();
    await bus.stop();
  }
}

test('registers "toggle" with kglobalaccel, toggles on its presses and follows keys set in System Settings', { skip: skipReason || busMissing, timeout: TIMEOUT }, async (t) => {
  await withService([], async ({ app, fake, env }) => {
    const wid = await app.findWindow({ visible: true });
    await fake.waitFor((e) => e.method === 'setShortcutKeys' && e.args[2] === 2, { what: 'the keys to be set' });
    await pastHotkeyStart(app, listening(app));

    await t.test('registered as KDE applications do', async () => {
      assert.deepEqual(kgaCalls(fake, 'doRegister').map((e) => e.args[0]), [ACTION_ID]);
      // The default first, then the keys in force (no NoAutoloading: kept keys win).
      assert.deepEqual(kgaCalls(fake, 'setShortcutKeys').map((e) => [e.args[0], e.args[1], e.args[2]]), [
        [ACTION_ID, [[[KEY_W, 0, 0, 0]]], 1],
        [ACTION_ID, [[[KEY_W, 0, 0, 0]]], 2],
      ]);
      assert.equal(ours(await fake.request({ op: 'kga-state' })).key, KEY_W);
      await poll(() => /hotkey registered with KDE's global shortcut service: Ctrl\+Alt\+Shift\+W/.test(debugLog(app)), { what: 'the log line' });
    });

    await t.test('each press toggles the widget; the X grab is not made', async () => {
      await pressToggles(fake, wid, KEY_W);
      xdotool('key', 'ctrl+alt+shift+25');
      await sleep(700);
      assert.equal(mapState(wid), 'IsViewable');
    });

    await t.test('a key changed in System Settings is followed, shown, and kept at the next start', async () => {
      await pageReady(app);
      assert.equal((await invoke(app, 'get_os')).hotkey, 'Ctrl+Alt+Shift+W', 'the keys in force before');
      await fake.request({ op: 'kga-change', component: COMPONENT, action: 'toggle', keys: [KEY_Q] });
      await poll(() => /hotkey changed in KDE's global shortcut service: Ctrl\+Alt\+Shift\+Q/.test(debugLog(app)), { what: 'the change in the log' });
      await poll(() => /hotkey: the keys are now Ctrl\+Alt\+Shift\+Q\n/.test(debugLog(app)), { what: 'the keys the page is told' });
      assert.equal((await invoke(app, 'get_os')).hotkey, 'Ctrl+Alt+Shift+Q', 'the settings show the new keys');
      await pressToggles(fake, wid, KEY_Q);
      assert.equal(await fake.request({ op: 'kga-press', key: KEY_W }), null);

      await app.stop({ removeDirs: false });
      const inactive = await poll(() => kgaCalls(fake, 'setInactive').length && kgaCalls(fake, 'setInactive'), { timeoutMs: 5000, what: 'setInactive at quit' });
      assert.deepEqual(inactive.map((e) => e.args[0]), [ACTION_ID], 'the key is let go at quit');
      const next = startHooked({ dirs: app.dirs, env });
      try {
        const nextWid = await next.findWindow({ visible: true });
        await poll(() => kgaCalls(fake, 'setShortcutKeys').length === 4, { what: 'the second start to set its keys' });
        await pastHotkeyStart(next, listening(next, 2));
        assert.equal(ours(await fake.request({ op: 'kga-state' })).key, KEY_Q, 'the user\'s key stays');
        await pageReady(next);
        await poll(async () => (await invoke(next, 'get_os')).hotkey === 'Ctrl+Alt+Shift+Q', { what: 'the kept keys in the settings' });
        await pressToggles(fake, nextWid, KEY_Q);
      } finally {
        await next.stop({ removeDirs: false });
      }
    });
  });
});

test('a key another program holds in kglobalaccel is reported and left to it', { skip: skipReason || busMissing, timeout: TIMEOUT }, async () => {
  await withService(['--taken'], async ({ app, fake }) => {
    const wid = await app.findWindow({ visible: true });
    await pastHotkeyStart(app, poll(() => /Ctrl\+Alt\+Shift\+W is held by another program/.test(app.output()), { what: 'the report on stderr' }));
    const state = await fake.request({ op: 'kga-state' });
    assert.equal(ours(state).key, 0);
    assert.equal(state.find((a) => a.component === 'other.app').key, KEY_W, 'the other program keeps its key');
    assert.deepEqual(await fake.request({ op: 'kga-press', key: KEY_W }), ['other.app', 'grab']);
    await sleep(500);
    assert.equal(mapState(wid), 'IsViewable');
    assert.ok(app.running);
  });
});

test('kglobalaccel starting after the widget takes the hotkey over from the X grab', { skip: skipReason || busMissing, timeout: TIMEOUT }, async () => {
  const bus = await startBus();
  const app = startHooked({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address, WC_DEBUG: '' } });
  let fake;
  try {
    const wid = await app.findWindow({ visible: true });
    await pastHotkeyStart(app, poll(() => /the hotkey uses an X grab/.test(debugLog(app)), { what: 'the X grab' }));
    xdotool('key', 'ctrl+alt+shift+25');
    await waitForState(wid, 'IsUnMapped');
    xdotool('key', 'ctrl+alt+shift+25');
    await waitForState(wid, 'IsViewable');
    fake = await startFake(bus, ['kglobalaccel']);
    await fake.waitFor((e) => e.method === 'setShortcutKeys' && e.args[2] === 2, { what: 'the registration' });
    await listening(app);
    await sleep(500);
    await pressToggles(fake, wid, KEY_W);
    xdotool('key', 'ctrl+alt+shift+25');
    await sleep(700);
    assert.equal(mapState(wid), 'IsViewable', 'the X grab was let go');
  } finally {
    await app.stop();
    await fake?.stop();
    await bus.stop();
  }
});
