// What the widget keeps when its files or folders are hostile: a settings.json or window.json
// nested 100,000 deep, a bad part beside valid clocks, a cut file, a full disk, a read-only or
// uncreatable configuration folder, a umask of 000 and a debug log that cannot be written. The
// widget starts, keeps every clock and change it can, tells the user on the card while a change
// cannot be written, and writes it once it can. The disks and read-only folders are a mount
// namespace of the test's own (mount-space.mjs), never the machine's.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  closeSync, existsSync, lstatSync, mkdirSync, openSync, readdirSync, readFileSync, rmSync, writeFileSync, writeSync,
} from 'node:fs';
import { join } from 'node:path';

import { BINARY, TEST_BINARY, freshDirs, poll, skipReason, startApp } from '../lib/harness.mjs';
import { pageEval, pageReady, pageSettled, startHooked } from '../lib/hooks.mjs';
import { mountSpace, mountSpaceSkip } from '../lib/mount-space.mjs';
import { record } from '../../reliability/record.mjs';

const APP = 'zephalo://app';
const APP_FOLDER = 'app.zephalo.WorldClock';
const SUITE = 'storage-faults';
const TIMEOUT = 120000;

const city = (name, country, tz, code) => ({ id: `${name}|${tz}`, name, country, code, tz });
const CITIES = [city('Oslo', 'Norway', 'Europe/Oslo', 'OSL'), city('Lima', 'Peru', 'America/Lima', 'LIM')];
const CITY_IDS = CITIES.map((c) => c.id);
const settingsRecord = (extra = {}) => ({
  version: 1, cities: CITIES, homeId: CITIES[0].id, theme: 'paper', hour12: false, size: 's', density: 'scenic',
  workStart: 9, workEnd: 18, holidays: true, ...extra,
});
const copyText = (copy) => JSON.stringify(copy);

// The face's settings as it shows them: the clocks' ids and the size.
const shown = async (app) => JSON.parse(await pageEval(app,
  `import('${APP}/app/state.js').then((m) => JSON.stringify({ cities: m.state.settings.cities.map((c) => c.id), size: m.state.settings.size }))`));

// The card's notice line: its text while it shows, else null.
const notice = (app) => pageEval(app,
  "(() => { const el = document.getElementById('toast'); return el.classList.contains('show') ? el.textContent : null; })()");

async function chooseSize(app, size) {
  await pageEval(app, `(() => {
    if (document.getElementById('panel-settings')?.hidden !== false) document.getElementById('btn-settings').click();
    document.querySelector('.seg[data-key="size"] button[data-v="${size}"]').click();
    return true;
  })()`);
}

// The host's copy as a file says it, or null when it is missing or not JSON.
function copyOnDisk(path) {
  try {
    return JSON.parse(readFileSync(path, 'utf8'));
  } catch {
    return null;
  }
}

const DEEP = '['.repeat(100000);
const deepValue = (n) => '['.repeat(n) + ']'.repeat(n);

// Each case: the files before the start, and what must hold once the page has settled.
const BAD_FILES = [
  {
    name: 'settings.json of 100,000 nested [',
    settings: DEEP,
    keptAside: true,
  },
  {
    name: 'a 10,000-deep value beside valid clocks in settings.json',
    settings: copyText({ stamp: 3, settings: settingsRecord({ extra: 0 }), native: null })
      .replace('"extra":0', `"extra":${deepValue(10000)}`),
    cities: CITY_IDS,
  },
  {
    name: 'a 10 MB label beside valid clocks in settings.json',
    settings: copyText({ stamp: 3, settings: settingsRecord({ cities: [CITIES[0], { ...CITIES[1], label: 'x'.repeat(10 << 20) }] }), native: null }),
    cities: CITY_IDS,
  },
  {
    name: 'settings.json with "stamp": -1',
    settings: copyText({ stamp: -1, settings: settingsRecord(), native: { opacity: 0.8 } }),
    cities: CITY_IDS,
  },
  {
    name: 'a cut settings.json',
    settings: copyText({ stamp: 3, settings: settingsRecord(), native: null }).slice(0, 150),
    keptAside: true,
  },
  {
    name: 'window.json of 100,000 nested [ beside a valid settings.json',
    window: DEEP,
    settings: copyText({ stamp: 3, settings: settingsRecord(), native: null }),
    cities: CITY_IDS,
  },
];

for (const c of BAD_FILES) {
  test(`${c.name}: the widget starts and keeps what can be kept`, { skip: skipReason, timeout: TIMEOUT }, async () => {
    const dirs = freshDirs();
    const folder = join(dirs.config, APP_FOLDER);
    mkdirSync(folder, { recursive: true });
    const file = join(folder, 'settings.json');
    if (c.settings !== undefined) writeFileSync(file, c.settings);
    if (c.window !== undefined) writeFileSync(join(folder, 'window.json'), c.window);
    const app = startHooked({ dirs });
    let ok = false;
    let lost = false;
    try {
      await app.findWindow({ visible: true, timeoutMs: 30000 });
      await pageReady(app);
      await pageSettled(app);
      const now = await shown(app);
      if (c.cities) {
        lost = JSON.stringify(now.cities) !== JSON.stringify(c.cities);
        assert.deepEqual(now.cities, c.cities, 'the valid clocks are on the card');
        // The page's first save puts the repaired record back in the host's copy.
        await poll(() => JSON.stringify(copyOnDisk(file)?.settings?.cities?.map((x) => x.id)) === JSON.stringify(c.cities),
          { timeoutMs: 5000, what: 'the repaired copy on disk' });
      }
      if (c.keptAside) {
        const aside = readdirSync(folder).filter((f) => /^settings\.json\.bad-\d{8}-\d{6}$/.test(f));
        lost = aside.length !== 1 || readFileSync(join(folder, aside[0]), 'utf8') !== c.settings;
        assert.equal(aside.length, 1, `kept aside: ${readdirSync(folder).join(', ')}`);
        assert.ok(readFileSync(join(folder, aside[0]), 'utf8') === c.settings, 'the unusable copy is kept as it was');
        assert.match(app.output(), /settings: .*settings\.json could not be read; kept as .*settings\.json\.bad-/);
      }
      assert.ok(app.running, 'the widget runs on');
      ok = true;
    } finally {
      record(SUITE, c.name, { tried: 1, survived: ok ? 1 : 0, lost: lost ? 1 : 0 });
      await app.stop({ removeDirs: true });
    }
  });
}

// The configuration and data folders on a disk of their own, in the test's mount namespace.
async function diskSpace(dirs, sizeMb) {
  const disk = join(dirs.base, 'disk');
  mkdirSync(disk);
  const space = await mountSpace([`mount -t tmpfs -o size=${sizeMb}m,mode=0700 tmpfs "$1"`, 'mkdir "$1/config" "$1/data"'], [disk]);
  return { space, disk, env: { XDG_CONFIG_HOME: join(disk, 'config'), XDG_DATA_HOME: join(disk, 'data') } };
}

// Fills the disk to the last byte; returns the filler's path.
function fill(path) {
  const fd = openSync(path, 'w');
  const chunk = Buffer.alloc(1 << 20, 1);
  try {
    for (;;) writeSync(fd, chunk.subarray(0, 1 << 20));
  } catch (err) {
    if (err.code !== 'ENOSPC') throw err;
  }
  // What is left is smaller than a chunk.
  try {
    for (;;) writeSync(fd, chunk.subarray(0, 512));
  } catch (err) {
    if (err.code !== 'ENOSPC') throw err;
  } finally {
    closeSync(fd);
  }
  return path;
}

const DISK_FULL = "Your changes can't be saved: the disk is full";

// Runs body(start, run) with widgets started in the mount namespace by start(env), records the
// scenario (body sets run.lost when a change was lost) and, whatever happens, ends the last widget,
// the namespace and the test's folders.
async function inSpace(scenario, dirs, space, body) {
  const run = { app: null, lost: false };
  let ok = false;
  const start = (env) => {
    run.app = startHooked({ ...space.run(TEST_BINARY), dirs, env });
    return run.app;
  };
  try {
    await body(start, run);
    ok = true;
  } finally {
    record(SUITE, scenario, { tried: 1, survived: ok ? 1 : 0, lost: run.lost ? 1 : 0 });
    if (run.app) await run.app.stop({ removeDirs: false });
    space.close();
    rmSync(dirs.base, { recursive: true, force: true });
  }
}

test('a full disk: the card says so, the change is kept and written once there is space, also at quit', { skip: skipReason || mountSpaceSkip, timeout: TIMEOUT }, async () => {
  const dirs = freshDirs();
  const { space, disk, env } = await diskSpace(dirs, 64);
  const file = space.path(join(disk, 'config', APP_FOLDER, 'settings.json'));
  const filler = space.path(join(disk, 'filler'));
  await inSpace('full disk', dirs, space, async (start, run) => {
    let app = start(env);
    await app.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(app);
    await pageSettled(app);
    fill(filler);
    await chooseSize(app, 'l');
    await poll(async () => (await notice(app)) === DISK_FULL, { timeoutMs: 8000, what: 'the disk-full notice' });
    assert.notEqual(copyOnDisk(file)?.settings?.size, 'l', 'nothing could be written');
    assert.equal((await shown(app)).size, 'l', 'the change is kept in memory');
    rmSync(filler);
    await poll(() => copyOnDisk(file)?.settings?.size === 'l', { timeoutMs: 8000, what: 'the change written once there is space' });
    await poll(async () => (await notice(app)) === null, { timeoutMs: 3000, what: 'the notice gone' });

    // Space comes back just before quitting: the quit writes what is waiting.
    fill(filler);
    await chooseSize(app, 'm');
    await poll(async () => (await notice(app)) === DISK_FULL, { timeoutMs: 8000, what: 'the disk-full notice again' });
    rmSync(filler);
    await app.stop({ removeDirs: false });
    run.lost = copyOnDisk(file)?.settings?.size !== 'm';
    assert.equal(copyOnDisk(file)?.settings?.size, 'm', 'written at quit at the latest');

    app = start(env);
    await pageReady(app);
    await pageSettled(app);
    const after = await shown(app);
    run.lost = after.size !== 'm';
    assert.equal(after.size, 'm', 'the change is there after a restart');
  });
});

// Each case: the shell lines that block the configuration, the folder the notice names, and how to
// unblock it; configHome: another XDG_CONFIG_HOME.
const UNWRITABLE = [
  {
    name: 'a read-only configuration folder',
    prepare: (dirs) => {
      const folder = join(dirs.config, APP_FOLDER);
      mkdirSync(folder, { recursive: true });
      writeFileSync(join(folder, 'settings.json'), copyText({ stamp: 2, settings: settingsRecord(), native: null }));
      return { folder, lines: ['mount --bind "$1" "$1"', 'mount -o remount,bind,ro "$1"'], unblock: 'mount -o remount,bind,rw "$1"', cities: CITY_IDS };
    },
  },
  {
    name: 'a configuration folder that cannot be created',
    prepare: (dirs) => {
      const locked = join(dirs.base, 'locked');
      mkdirSync(locked);
      const configHome = join(locked, 'config');
      return { folder: join(configHome, APP_FOLDER), configHome, lines: ['mount --bind "$1" "$1"', 'mount -o remount,bind,ro "$1"'], unblock: 'mount -o remount,bind,rw "$1"', mount: locked };
    },
  },
];

for (const c of UNWRITABLE) {
  test(`${c.name}: a lasting notice names the folder, the change is kept and written once it can be`, { skip: skipReason || mountSpaceSkip, timeout: TIMEOUT }, async () => {
    const dirs = freshDirs();
    const blocked = c.prepare(dirs);
    const target = blocked.mount || blocked.folder;
    const space = await mountSpace(blocked.lines, [target]);
    const env = blocked.configHome ? { XDG_CONFIG_HOME: blocked.configHome } : {};
    const file = join(blocked.folder, 'settings.json');
    const told = `Your changes can't be saved: ${blocked.folder} can't be written`;
    await inSpace(c.name, dirs, space, async (start, run) => {
      // Until the change is on disk, it counts as lost.
      run.lost = true;
      const app = start(env);
      await app.findWindow({ visible: true, timeoutMs: 30000 });
      await pageReady(app);
      await pageSettled(app);
      if (blocked.cities) assert.deepEqual((await shown(app)).cities, blocked.cities, 'the copy is read');
      await chooseSize(app, 'l');
      await poll(async () => (await notice(app)) === told, { timeoutMs: 8000, what: `the notice "${told}"` });
      assert.match(app.output(), new RegExp(`storage: Your changes can't be saved: ${blocked.folder} can't be written`));
      assert.equal((await shown(app)).size, 'l', 'the change is kept in memory');
      space.sh(blocked.unblock, target);
      await poll(() => copyOnDisk(space.path(file))?.settings?.size === 'l', { timeoutMs: 8000, what: 'the change written once the folder takes writes' });
      run.lost = false;
      await poll(async () => (await notice(app)) === null, { timeoutMs: 3000, what: 'the notice gone' });
    });
  });
}

// Every folder and file under the widget's own folders, with its mode bits open to group or others.
function openEntries(root) {
  const open = [];
  const walk = (path) => {
    const info = lstatSync(path);
    if (info.isSymbolicLink()) return;
    if (info.mode & 0o077) open.push(`${path} ${(info.mode & 0o777).toString(8)}`);
    if (info.isDirectory()) for (const name of readdirSync(path)) walk(join(path, name));
  };
  if (existsSync(root)) walk(root);
  return open;
}

test('umask 000: the widget\'s folders and files are private all the same', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const dirs = freshDirs();
  // The shell sets the mask and becomes the widget.
  const app = startHooked({ binary: '/bin/sh', args: ['-c', 'umask 000; exec "$0"', TEST_BINARY], dirs });
  let ok = false;
  try {
    await app.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(app);
    await pageSettled(app);
    await chooseSize(app, 'l');
    const config = join(dirs.config, APP_FOLDER);
    await poll(() => copyOnDisk(join(config, 'settings.json'))?.settings?.size === 'l', { what: 'settings.json' });
    // The engine writes its storage lazily; quitting commits it.
    await app.stop({ removeDirs: false });
    const data = join(dirs.data, APP_FOLDER);
    assert.ok(existsSync(data) && readdirSync(data).length > 0, 'the engine wrote its storage');
    assert.equal(lstatSync(data).mode & 0o777, 0o700);
    assert.deepEqual([...openEntries(data), ...openEntries(config), ...openEntries(join(dirs.cache, APP_FOLDER))], []);
    ok = true;
  } finally {
    record(SUITE, 'umask 000', { tried: 1, survived: ok ? 1 : 0, lost: 0 });
    await app.stop({ removeDirs: true });
  }
});

test('a debug log that cannot be written is said once on stderr, and nothing else changes', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const dirs = freshDirs();
  const missing = join(dirs.base, 'no-such-folder');
  const app = startApp({ dirs, env: { TMPDIR: missing, WC_DEBUG: '' }, binary: BINARY });
  let ok = false;
  try {
    await app.findWindow({ visible: true, timeoutMs: 30000 });
    await poll(() => app.output().includes('debug log: cannot write'), { timeoutMs: 5000, what: 'the line on stderr' });
    const lines = app.output().split('\n').filter((l) => l.startsWith('debug log: '));
    assert.deepEqual(lines, [`debug log: cannot write ${join(missing, 'world-clock-debug.log')}: No such file or directory`]);
    assert.ok(app.running);
    ok = true;
  } finally {
    record(SUITE, 'debug log folder missing', { tried: 1, survived: ok ? 1 : 0, lost: 0 });
    await app.stop({ removeDirs: true });
  }
});
