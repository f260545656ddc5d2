// GNOME Shell on Wayland, for real: gnome-shell --headless with one virtual monitor, XWayland and
// the AppIndicator extension (the tray). The item registers with the extension's watcher and
// Activate toggles the widget; a widget started before the extension gets its item registered
// once the extension is up.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { mkdirSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';

import { BINARY, poll, startApp, waitForState } from '../e2e/lib/harness.mjs';
import { pageEval, pageReady, startHooked } from '../e2e/lib/hooks.mjs';
import {
  CTRL_ALT_SHIFT_W, activate, activateToggles, enableTray, gnomeMissing, itemName, missing, mutterKeys,
  registeredItems, startGnome, startMediaKeys, widgetWithItem,
} from './lib/desktops.mjs';

const TIMEOUT = 240000;
const mediaKeysMissing = missing('/usr/libexec/gsd-media-keys', '/usr/bin/gsettings');

test('GNOME on Wayland: the item registers with the extension\'s watcher and Activate toggles', { skip: gnomeMissing, timeout: TIMEOUT }, async () => {
  const s = await startGnome();
  let app;
  try {
    let wid;
    ({ app, wid } = await widgetWithItem(s, 'GNOME'));
    await activateToggles(s, app, wid);
  } finally {
    await app?.stop();
    await s.stop();
  }
});

test('GNOME on Wayland: a widget started before the tray extension gets its item once it is up', { skip: gnomeMissing, timeout: TIMEOUT }, async () => {
  const s = await startGnome({ tray: false });
  let app;
  try {
    s.adoptDisplay();
    app = startApp({ env: s.widgetEnv('GNOME') });
    await app.findWindow({ visible: true, timeoutMs: 30000 });
    await enableTray(s);
    await poll(() => registeredItems(s).includes(itemName(app.pid)), { timeoutMs: 30000, what: 'the item at the late watcher' });
  } finally {
    await app?.stop();
    await s.stop();
  }
});

// "Add to GNOME Settings" for real: the entry lands in the session's GSettings (dconf), GNOME's
// media-keys daemon grabs its keys at the shell, and the keys typed through Mutter run
// `zephalo-world-clock --toggle`, which reaches the running widget through its single-instance
// channel. The daemon and the widget share the session's home, XDG folders and bus; the program's
// name is on both PATHs, as an installed widget's is.
const LIST_SCHEMA = 'org.gnome.settings-daemon.plugins.media-keys';
const ENTRY_SCHEMA = 'org.gnome.settings-daemon.plugins.media-keys.custom-keybinding';
const FOLDER = '/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/';
const BINDING = '<Control><Alt><Shift>w';

const gsettingsGet = (s, schema, key) => (s.tool('gsettings', ['get', schema, key]) || '').trim();
const customList = (s) => [...gsettingsGet(s, LIST_SCHEMA, 'custom-keybindings').matchAll(/'([^']*)'/g)].map((m) => m[1]);
const entryOf = (s, path) => Object.fromEntries(['name', 'command', 'binding']
  .map((k) => [k, gsettingsGet(s, `${ENTRY_SCHEMA}:${path}`, k).replace(/^'|'$/g, '')]));

// Whether the media-keys daemon has asked the shell to grab the binding (the bus record).
function grabbed(s) {
  return s.log('monitor').split(/\n(?=method call|signal|method return|error)/)
    .some((m) => /member=GrabAccelerators?\b/.test(m) && m.includes(BINDING));
}

test('GNOME on Wayland: "Add to GNOME Settings", then the keys through Mutter toggle the hidden widget; "Remove" removes only its own', { skip: gnomeMissing || mediaKeysMissing, timeout: TIMEOUT }, async () => {
  const s = await startGnome();
  let app;
  try {
    s.adoptDisplay();
    const bin = join(s.run, 'bin');
    mkdirSync(bin, { recursive: true });
    symlinkSync(BINARY, join(bin, 'zephalo-world-clock'));
    s.env.PATH = `${bin}:${process.env.PATH}`;
    // The user's own custom shortcut, which must survive.
    const terminal = { name: 'Terminal', command: 'gnome-terminal', binding: '<Super>t' };
    for (const [k, v] of Object.entries(terminal)) assert.ok(s.tool('gsettings', ['set', `${ENTRY_SCHEMA}:${FOLDER}custom0/`, k, `'${v}'`]) !== null);
    assert.ok(s.tool('gsettings', ['set', LIST_SCHEMA, 'custom-keybindings', `['${FOLDER}custom0/']`]) !== null);
    await startMediaKeys(s);

    const dirs = { base: s.run, ...Object.fromEntries(['home', 'config', 'data', 'cache', 'runtime', 'tmp'].map((d) => [d, join(s.run, d)])) };
    let wid;
    ({ app, wid } = await widgetWithItem(s, 'GNOME', { start: startHooked, options: { dirs, env: { PATH: s.env.PATH } } }));
    await pageReady(app, 30000);
    await pageEval(app, "document.getElementById('btn-settings').click(), true");
    await poll(() => pageEval(app, "(b => b && b.textContent)(document.getElementById('gks'))"), { timeoutMs: 10000, what: 'the keyboard shortcut row' })
      .then((text) => assert.equal(text, 'Add to GNOME Settings'));
    await pageEval(app, "document.getElementById('gks').click(), true");
    await poll(() => pageEval(app, "document.getElementById('gks').textContent === 'Remove from GNOME Settings'"), { timeoutMs: 10000, what: 'the row to say it is added' });
    assert.deepEqual(customList(s), [`${FOLDER}custom0/`, `${FOLDER}custom1/`]);
    assert.deepEqual(entryOf(s, `${FOLDER}custom1/`), { name: 'Zephalo World Clock', command: 'zephalo-world-clock --toggle', binding: BINDING });
    await poll(() => grabbed(s), { timeoutMs: 30000, intervalMs: 300, what: 'gsd-media-keys to grab the keys at the shell' });

    // Hidden from the tray, as a user would.
    assert.ok(activate(s, app.pid));
    await waitForState(wid, 'IsUnMapped');
    mutterKeys(s, CTRL_ALT_SHIFT_W);
    await waitForState(wid, 'IsViewable', 15000);
    mutterKeys(s, CTRL_ALT_SHIFT_W);
    await waitForState(wid, 'IsUnMapped', 15000);

    await pageEval(app, "document.getElementById('gks').click(), true");
    await poll(() => pageEval(app, "document.getElementById('gks').textContent === 'Add to GNOME Settings'"), { timeoutMs: 10000, what: 'the row to say it is removed' });
    assert.deepEqual(customList(s), [`${FOLDER}custom0/`]);
    assert.deepEqual(entryOf(s, `${FOLDER}custom0/`), terminal);
  } finally {
    await app?.stop();
    await s.stop();
  }
});
