// KDE Plasma on Wayland, for real: kwin_wayland (virtual output, XWayland), kded5 with the tray
// watcher, plasmashell's panel and KDE's global shortcut service. The tray item reaches the real
// watcher and its icon the panel; the hotkey is registered with kglobalaccel under the widget's
// component, and keys typed through the compositor toggle the widget while another program has
// the focus and while it is hidden; a key changed as System Settings changes it is followed; no
// window but the widget's opens at start; a widget started before the panel gets its icon.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { mapState, poll, startApp, waitForState } from '../e2e/lib/harness.mjs';
import {
  CTRL_ALT_SHIFT_Q, CTRL_ALT_SHIFT_W, itemName, kwinKeys, kwinWindows,
  otherWindow, plasmaMissing, registeredItems, startPanel, startPlasmaWayland,
} from './lib/desktops.mjs';

const TIMEOUT = 300000;
const COMPONENT = 'app.zephalo.WorldClock';
const COMPONENT_PATH = '/component/app_zephalo_WorldClock';
const ACTION_ID = [COMPONENT, 'toggle', 'Zephalo World Clock', 'Show / hide widget'];
// Qt key codes as kglobalaccel keeps them: Ctrl+Alt+Shift and the key in one number.
const MODS = 0x04000000 | 0x08000000 | 0x02000000;
const KEY_W = MODS | 0x57;
const KEY_Q = MODS | 0x51;

const kga = (s, ...args) => s.busctl('--json=short', 'call', 'org.kde.kglobalaccel', ...args);
const keysOf = (s) => {
  const out = kga(s, '/kglobalaccel', 'org.kde.KGlobalAccel', 'shortcut', 'as', '4', ...ACTION_ID);
  return out ? JSON.parse(out).data[0] : null;
};

// Whether the panel (plasmashell) has read the item's properties, which it does to draw its icon.
function panelReadItem(s) {
  const unique = (s.busctl('status', 'org.kde.plasmashell') || '').match(/^UniqueName=(\S+)/m)?.[1];
  if (!unique) return false;
  const head = `sender=${unique} -> destination=`;
  return s.log('monitor').split('\n').some((l) => l.includes(head) && l.includes('path=/StatusNotifierItem; interface=org.freedesktop.DBus.Properties'));
}

test('Plasma on Wayland: tray item in the panel, hotkey through kglobalaccel, no window at start', { skip: plasmaMissing, timeout: TIMEOUT }, async (t) => {
  const s = await startPlasmaWayland({ compose: 'Q' });
  let app;
  try {
    s.adoptDisplay();
    const windowsBefore = await kwinWindows(s);

    app = startApp({ env: s.widgetEnv('KDE') });
    const wid = await app.findWindow({ visible: true, timeoutMs: 30000 });

    await t.test('the item registers with kded\'s watcher and the panel reads it', async () => {
      await poll(() => registeredItems(s).includes(itemName(app.pid)), { timeoutMs: 60000, what: 'the item at the watcher' });
      await poll(() => panelReadItem(s), { timeoutMs: 20000, intervalMs: 500, what: 'the panel to read the item' });
    });

    await t.test('the hotkey is registered with kglobalaccel under the widget\'s component', async () => {
      await poll(() => (s.busctl('call', 'org.kde.kglobalaccel', '/kglobalaccel', 'org.kde.KGlobalAccel', 'allComponents') || '').includes(COMPONENT_PATH), { timeoutMs: 20000, what: 'the component' });
      const names = JSON.parse(kga(s, COMPONENT_PATH, 'org.kde.kglobalaccel.Component', 'shortcutNames')).data[0];
      assert.deepEqual(names, ['toggle']);
      const friendly = s.busctl('get-property', 'org.kde.kglobalaccel', COMPONENT_PATH, 'org.kde.kglobalaccel.Component', 'friendlyName');
      assert.match(friendly, /"Zephalo World Clock"/);
      assert.deepEqual(keysOf(s), [KEY_W]);
      await poll(() => /listening for presses at \/component\/app_zephalo_WorldClock/.test(app.output() + readDebug(app)), { timeoutMs: 10000, what: 'the widget to listen' });
    });

    await t.test('no window but the widget\'s opens at start', async () => {
      // Past the show fallback and the hotkey set-up: a settings dialog would be up by now.
      await new Promise((r) => setTimeout(r, Math.max(0, 5000 - app.elapsedMs())));
      // The shell's own windows (the desktop, the panel) may come late; anything else is new.
      const known = new Set(windowsBefore.map((w) => `${w.pid} ${w.caption}`));
      const opened = (await kwinWindows(s)).filter((w) => !known.has(`${w.pid} ${w.caption}`) && !s.pids.includes(w.pid));
      assert.deepEqual(opened.map((w) => [w.pid, w.caption]), [[app.pid, 'Zephalo World Clock']]);
    });

    await t.test('keys typed through KWin toggle it while another program has the focus, and while hidden', async () => {
      otherWindow(s);
      await poll(async () => (await kwinWindows(s)).some((w) => w.caption === 'Another program' && w.active), { timeoutMs: 20000, intervalMs: 500, what: 'the other window to have the focus' });
      kwinKeys(s, CTRL_ALT_SHIFT_W);
      await waitForState(wid, 'IsUnMapped', 8000);
      kwinKeys(s, CTRL_ALT_SHIFT_W);
      await waitForState(wid, 'IsViewable', 8000);
    });

    await t.test('keys changed as System Settings changes them are followed', async () => {
      assert.notEqual(kga(s, '/kglobalaccel', 'org.kde.KGlobalAccel', 'setForeignShortcut', 'asai', '4', ...ACTION_ID, '1', String(KEY_Q)), null);
      await poll(() => /Ctrl\+Alt\+Shift\+Q/.test(readDebug(app)), { timeoutMs: 10000, what: 'the change in the widget\'s log' });
      kwinKeys(s, CTRL_ALT_SHIFT_W);
      await new Promise((r) => setTimeout(r, 1500));
      assert.equal(mapState(wid), 'IsViewable', 'the old keys do nothing');
      kwinKeys(s, CTRL_ALT_SHIFT_Q);
      await waitForState(wid, 'IsUnMapped', 8000);
      kwinKeys(s, CTRL_ALT_SHIFT_Q);
      await waitForState(wid, 'IsViewable', 8000);
    });
  } finally {
    await app?.stop();
    await s.stop();
  }
});

test('Plasma on Wayland: a widget started before the panel gets its icon once the panel starts', { skip: plasmaMissing, timeout: TIMEOUT }, async () => {
  const s = await startPlasmaWayland({ panel: false, compose: 'Q' });
  let app;
  try {
    s.adoptDisplay();
    app = startApp({ env: s.widgetEnv('KDE') });
    await app.findWindow({ visible: true, timeoutMs: 30000 });
    await new Promise((r) => setTimeout(r, 1000));
    assert.ok(!s.owned(itemName(app.pid)) || !s.owned('org.kde.StatusNotifierWatcher'));
    await startPanel(s);
    await poll(() => registeredItems(s).includes(itemName(app.pid)), { timeoutMs: 90000, what: 'the item at the late watcher' });
  } finally {
    await app?.stop();
    await s.stop();
  }
});

function readDebug(app) {
  try { return readFileSync(app.debugLogPath, 'utf8'); } catch { return ''; }
}
