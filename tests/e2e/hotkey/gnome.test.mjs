// On GNOME the settings panel adds the widget's toggle to GNOME's own custom shortcuts and takes
// it out again, through GSettings. The settings live in a key file under the test's own config
// folder (GSETTINGS_BACKEND=keyfile), read and seeded with the gsettings tool as GNOME Settings
// would see them.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { join } from 'node:path';

import { TEST_BINARY, freshDirs, poll, skipReason } from '../lib/harness.mjs';
import { invoke, pageEval, pageReady, startHooked } from '../lib/hooks.mjs';

const TIMEOUT = 150000;
const LIST_SCHEMA = 'org.gnome.settings-daemon.plugins.media-keys';
const ENTRY_SCHEMA = 'org.gnome.settings-daemon.plugins.media-keys.custom-keybinding';
const FOLDER = '/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/';
const SCHEMA_FILE = '/usr/share/glib-2.0/schemas/org.gnome.settings-daemon.plugins.media-keys.gschema.xml';
const skip = skipReason || (!existsSync(SCHEMA_FILE) && 'GNOME\'s media-keys settings schema is not installed');

const gsettingsEnv = (dirs) => ({ ...process.env, GSETTINGS_BACKEND: 'keyfile', XDG_CONFIG_HOME: dirs.config });
const appEnv = { GSETTINGS_BACKEND: 'keyfile', XDG_CURRENT_DESKTOP: 'GNOME' };

function gsettings(dirs, ...args) {
  return execFileSync('gsettings', args, { env: gsettingsEnv(dirs), encoding: 'utf8', timeout: 10000 }).trim();
}

// GVariant text of a string: single-quoted, quotes and backslashes escaped.
const quoted = (s) => `'${s.replace(/\\/g, '\\\\').replace(/'/g, "\\'")}'`;

function setList(dirs, paths) {
  gsettings(dirs, 'set', LIST_SCHEMA, 'custom-keybindings', `[${paths.map(quoted).join(', ')}]`);
}

function list(dirs) {
  const text = gsettings(dirs, 'get', LIST_SCHEMA, 'custom-keybindings');
  return [...text.matchAll(/'([^']*)'/g)].map((m) => m[1]);
}

function setEntry(dirs, path, entry) {
  for (const [key, value] of Object.entries(entry)) gsettings(dirs, 'set', `${ENTRY_SCHEMA}:${path}`, key, value);
}

function entry(dirs, path) {
  const out = {};
  for (const key of ['name', 'command', 'binding']) {
    out[key] = JSON.parse(`"${gsettings(dirs, 'get', `${ENTRY_SCHEMA}:${path}`, key).slice(1, -1).replace(/"/g, '\\"')}"`);
  }
  return out;
}

// The row as the panel shows it: its label (with its note) and its button.
const ROW = `(() => {
  const b = document.getElementById('gks');
  if (!b) return null;
  return { label: b.closest('.set-row').firstElementChild.innerText.replace(/\\n/g, ' | '), button: b.textContent };
})()`;

async function openSettings(app) {
  await pageReady(app);
  await pageEval(app, "document.getElementById('btn-settings').click(), true");
  return poll(() => pageEval(app, ROW), { timeoutMs: 10000, what: 'the keyboard shortcut row' });
}

async function press(app, expectedButton) {
  await pageEval(app, "document.getElementById('gks').click(), true");
  return poll(async () => {
    const row = await pageEval(app, ROW);
    return row && row.button === expectedButton && !(await pageEval(app, "document.getElementById('gks').disabled")) && row;
  }, { timeoutMs: 10000, what: `the button to read ${expectedButton}` });
}

test('GNOME: the row adds the shortcut after the user\'s own, refuses keys taken, removes only its own', { skip, timeout: TIMEOUT }, async () => {
  const dirs = freshDirs();
  const terminal = { name: 'Terminal', command: 'gnome-terminal', binding: '<Super>t' };
  const clash = { name: 'Notes', command: 'gnome-text-editor', binding: '<Primary><Shift><Alt>W' };
  try {
    setEntry(dirs, `${FOLDER}custom0/`, terminal);
    setEntry(dirs, `${FOLDER}custom1/`, clash);
    setList(dirs, [`${FOLDER}custom1/`, `${FOLDER}custom0/`]);

    // The keys are taken: said so, nothing changed.
    let app = startHooked({ dirs, env: appEnv });
    try {
      assert.deepEqual(await openSettings(app), { label: 'Keyboard shortcut', button: 'Add to GNOME Settings' });
      const row = await poll(async () => {
        await pageEval(app, "document.getElementById('gks').click(), true");
        return poll(() => pageEval(app, `document.getElementById('gks-note') && ${ROW}`), { timeoutMs: 5000, what: 'a note' });
      }, { timeoutMs: 10000, what: 'the clash' });
      assert.match(row.label, /Ctrl\+Alt\+Shift\+W is already used by the custom shortcut "Notes"/);
      assert.equal(row.button, 'Add to GNOME Settings');
      assert.deepEqual(list(dirs), [`${FOLDER}custom1/`, `${FOLDER}custom0/`]);
      assert.deepEqual(entry(dirs, `${FOLDER}custom1/`), clash);
    } finally {
      await app.stop({ removeDirs: false });
    }

    setEntry(dirs, `${FOLDER}custom1/`, { binding: '<Super>n' });
    app = startHooked({ dirs, env: appEnv });
    try {
      await openSettings(app);
      assert.deepEqual(await press(app, 'Remove from GNOME Settings'),
        { label: 'Keyboard shortcut | Added to GNOME Settings', button: 'Remove from GNOME Settings' });
      assert.deepEqual(list(dirs), [`${FOLDER}custom1/`, `${FOLDER}custom0/`, `${FOLDER}custom2/`]);
      const added = entry(dirs, `${FOLDER}custom2/`);
      assert.deepEqual(added, { name: 'Zephalo World Clock', command: `${TEST_BINARY} --toggle`, binding: '<Control><Alt><Shift>w' });

      // Opened again, the panel still knows.
      await pageEval(app, "document.getElementById('btn-settings').click(), true");
      assert.deepEqual(await openSettings(app), { label: 'Keyboard shortcut | Added to GNOME Settings', button: 'Remove from GNOME Settings' });

      assert.deepEqual(await press(app, 'Add to GNOME Settings'), { label: 'Keyboard shortcut', button: 'Add to GNOME Settings' });
      assert.deepEqual(list(dirs), [`${FOLDER}custom1/`, `${FOLDER}custom0/`]);
      assert.deepEqual(entry(dirs, `${FOLDER}custom0/`), terminal);
      assert.deepEqual(entry(dirs, `${FOLDER}custom1/`), { ...clash, binding: '<Super>n' });
      assert.deepEqual(entry(dirs, `${FOLDER}custom2/`), { name: '', command: '', binding: '' }, 'its entry cleared');
    } finally {
      await app.stop({ removeDirs: false });
    }
  } finally {
    rmSync(dirs.base, { recursive: true, force: true });
  }
});

test('GNOME without its settings schemas: a message, no crash', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const empty = mkdtempSync(join(freshDirs().base, 'share-'));
  const app = startHooked({ env: { ...appEnv, XDG_DATA_DIRS: empty, GSETTINGS_SCHEMA_DIR: empty } });
  try {
    await pageReady(app);
    for (const action of ['get', 'add']) {
      const report = await invoke(app, 'shortcut', { action });
      assert.equal(report.row, 'gnome');
      assert.equal(report.added, false);
      assert.match(report.message, /GNOME's keyboard settings are not installed/);
    }
    assert.ok(app.running);
  } finally {
    await app.stop();
    rmSync(join(empty, '..'), { recursive: true, force: true });
  }
});
