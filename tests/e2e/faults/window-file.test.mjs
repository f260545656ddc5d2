// window.json under faults: the widget killed outright at random moments while it saves leaves
// either the previous record or the new one, never a cut or mixed file, and no pile of temporary
// files; the position in it is the one on file before the start or the one the window was moved
// to since. A configuration folder that cannot be written costs nothing but the write: the widget
// keeps running, keeps the position in memory and saves it at the first move after the folder
// can be written again. What it writes is private to the user.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync,
} from 'node:fs';
import { join } from 'node:path';

import { poll, skipReason, sleep, startApp, windowInfo } from '../lib/harness.mjs';
import { invoke, pageReady, pageEval, startHooked, windowSettings, writePrefs, xdotool } from '../lib/hooks.mjs';
import { record, runSeed, seededRandom } from '../../reliability/record.mjs';

const APP_FOLDER = 'app.zephalo.WorldClock';
// Rounds of the kill loop; ZWC_CRASH_ROUNDS=1000 makes a long run of it.
const ROUNDS = Number(process.env.ZWC_CRASH_ROUNDS) || 160;

// The exact layout the widget writes: five lines, no line break after the brace.
const RECORD_LAYOUT = /^\{\n {2}"px": (-?\d+|null),\n {2}"py": (-?\d+|null),\n {2}"always_on_top": (true|false)\n\}$/;

const prefsText = (px, py, onTop = false) =>
  `{\n  "px": ${px},\n  "py": ${py},\n  "always_on_top": ${onTop}\n}`;

// Reads window.json the way the widget does, and stricter: the written layout exactly.
// Returns { px, py, onTop } or a string saying what is wrong with it.
function readRecord(file) {
  if (!existsSync(file)) return 'missing';
  const text = readFileSync(file, 'utf8');
  const m = text.match(RECORD_LAYOUT);
  if (!m) return `not a whole record: ${JSON.stringify(text)}`;
  try {
    JSON.parse(text);
  } catch (err) {
    return `not JSON: ${err.message}`;
  }
  const num = (v) => (v === 'null' ? null : Number(v));
  return { px: num(m[1]), py: num(m[2]), onTop: m[3] === 'true' };
}

function killGroup(app) {
  try {
    process.kill(-app.pid, 'SIGKILL');
  } catch {
    // Already gone.
  }
}

// Places well inside the 1920 × 1080 screen, far from every edge, so the snap keeps them.
const PLACES = [[600, 200], [700, 260], [820, 180], [500, 330], [900, 240]];

test('killing the widget at random moments while it saves never cuts window.json', { skip: skipReason, timeout: ROUNDS * 4000 + 60000 }, async (t) => {
  const seed = runSeed();
  const random = seededRandom(seed);
  t.diagnostic(`seed ${seed} (ZWC_SEED=${seed} repeats this run), ${ROUNDS} rounds`);
  const first = startApp();
  await first.stop({ removeDirs: false });
  const dirs = first.dirs;
  const folder = join(dirs.config, APP_FOLDER);
  const file = join(folder, 'window.json');
  writePrefs(dirs, prefsText(...PLACES[0]));
  const problems = [];
  let survived = 0;
  let lost = 0;
  let killedWhileStorming = 0;
  let maxEntries = 0;
  // The position on file before the round; a round may only keep it or save the one it moved to.
  let onFile = PLACES[0];
  try {
    for (let round = 0; round < ROUNDS; round += 1) {
      const app = startHooked({ dirs });
      // Most rounds kill during a stream of saves, a random moment after it started; the others
      // kill during start-up, when the first snap after placement writes the file.
      const duringStart = random() < 0.25;
      const killAt = duringStart ? 50 + random() * 700 : random() * 400;
      let movedTo = null;
      const drive = (async () => {
        await pageReady(app, 10000);
        // Every set_os carrying alwaysOnTop rewrites window.json; a move adds a snap and a save.
        await pageEval(app, '(async () => { for (let i = 0; i < 100000; i++)'
          + ' await zephaloHost.invoke("set_os", {alwaysOnTop: i % 2 === 0}); })(), "writing"', { timeoutMs: 5000 });
        const wid = app.windows()[0];
        if (wid && random() < 0.5) {
          movedTo = PLACES[1 + Math.floor(random() * 4)];
          xdotool('windowmove', wid, ...movedTo);
        }
        return true;
      })().catch(() => false);
      let storming = false;
      if (duringStart) {
        await Promise.race([sleep(killAt), app.exited]);
        storming = await Promise.race([drive, sleep(0).then(() => false)]);
      } else {
        storming = await Promise.race([drive, sleep(15000).then(() => false)]);
        await sleep(killAt);
      }
      if (storming) killedWhileStorming += 1;
      killGroup(app);
      await app.waitForExit(10000);
      await app.stop({ removeDirs: false });

      const saved = readRecord(file);
      const entries = readdirSync(folder);
      maxEntries = Math.max(maxEntries, entries.length);
      // Beside window.json lives the host's copy of the face's settings, written the same way.
      const own = ['window.json', '.window.json.tmp', 'settings.json', '.settings.json.tmp'];
      const strays = entries.filter((f) => !own.includes(f));
      let ok = true;
      if (typeof saved === 'string') {
        problems.push(`round ${round} (kill at ${Math.round(killAt)} ms): ${saved}`);
        lost += 1;
        ok = false;
      } else if (![onFile, movedTo].some((p) => p && p[0] === saved.px && p[1] === saved.py)) {
        const given = [onFile, movedTo].filter(Boolean).map((p) => p.join(',')).join(' or ');
        problems.push(`round ${round}: position ${saved.px},${saved.py}, not ${given}`);
        lost += 1;
        ok = false;
      } else {
        onFile = [saved.px, saved.py];
      }
      if (strays.length) {
        problems.push(`round ${round}: stray files ${strays.join(', ')}`);
        ok = false;
      }
      if (ok) survived += 1;
      if (problems.length > 5) break;
    }
  } finally {
    rmSync(dirs.base, { recursive: true, force: true });
  }
  const tried = survived + problems.length;
  t.diagnostic(`${tried} kills (${killedWhileStorming} during a stream of saves), ${survived} left a whole record, `
    + `at most ${maxEntries} files in the folder`);
  record('prefs-crash', 'SIGKILL while saving window.json', { tried, survived, lost, seed, killedWhileStorming });
  assert.deepEqual(problems, []);
  assert.ok(killedWhileStorming >= ROUNDS / 2, `most kills land while saving (${killedWhileStorming} of ${ROUNDS})`);
  assert.ok(maxEntries <= 4, 'window.json, settings.json and at most one temporary file each');
});

const snapCount = (app) => (existsSync(app.debugLogPath)
  ? readFileSync(app.debugLogPath, 'utf8').split('\n').filter((l) => l.startsWith('snap ')).length
  : 0);

// Moves the window and waits for the snap that follows (350 ms after the last move).
async function moveAndSettle(app, wid, [x, y]) {
  const before = snapCount(app);
  assert.ok(xdotool('windowmove', wid, x, y), 'xdotool moved the window');
  await poll(() => snapCount(app) > before, { timeoutMs: 8000, what: `the snap after moving to ${x},${y}` });
  await poll(() => { const i = windowInfo(wid); return i && i.x === x && i.y === y; },
    { timeoutMs: 3000, what: 'the window to stand there' });
}

const isRoot = process.getuid?.() === 0;

// Ways a folder can refuse writes. Root ignores mode bits, so there the folder is made immutable.
function lockFolder(path) {
  if (!isRoot) {
    chmodSync(path, 0o500);
    return () => chmodSync(path, 0o700);
  }
  try {
    execFileSync('chattr', ['+i', path], { stdio: 'ignore', timeout: 5000 });
  } catch {
    return null;
  }
  return () => execFileSync('chattr', ['-i', path], { stdio: 'ignore', timeout: 5000 });
}

// Each case blocks writing and returns { unblock, configHome } (configHome: another
// XDG_CONFIG_HOME for the widget), or null when this machine cannot block it.
const unwritable = [
  {
    name: 'read-only configuration folder',
    block(dirs) {
      writePrefs(dirs, prefsText(600, 200));
      const unblock = lockFolder(join(dirs.config, APP_FOLDER));
      return unblock && { unblock };
    },
    before: prefsText(600, 200),
  },
  {
    name: 'configuration folder path taken by a file',
    block(dirs) {
      const path = join(dirs.config, APP_FOLDER);
      writeFileSync(path, 'not a folder');
      return { unblock: () => rmSync(path) };
    },
    before: null,
  },
  {
    name: 'configuration home missing in a folder that refuses writes',
    block(dirs) {
      const parent = join(dirs.base, 'locked');
      mkdirSync(parent);
      const unblock = lockFolder(parent);
      return unblock && { unblock, configHome: join(parent, 'config') };
    },
    before: null,
  },
];

for (const c of unwritable) {
  test(`${c.name}: no crash, the position is kept and saved once it can be`, { skip: skipReason, timeout: 90000 }, async (t) => {
    const first = startApp();
    await first.stop({ removeDirs: false });
    const dirs = first.dirs;
    const blocked = c.block(dirs);
    if (!blocked) {
      rmSync(dirs.base, { recursive: true, force: true });
      t.skip('this file system cannot make a folder read-only for root');
      return;
    }
    const configHome = blocked.configHome || dirs.config;
    const file = join(configHome, APP_FOLDER, 'window.json');
    let app = null;
    let unblocked = false;
    let ok = false;
    try {
      app = startHooked({ dirs, env: { WC_DEBUG: '', XDG_CONFIG_HOME: configHome } });
      const wid = await app.findWindow({ visible: true, timeoutMs: 20000 });
      await pageReady(app);
      await moveAndSettle(app, wid, [820, 300]);
      assert.equal(await invoke(app, 'set_os', { alwaysOnTop: true }), null, 'set_os still answers');
      assert.deepEqual(await windowSettings(app), { alwaysOnTop: true, openAtLogin: false, platform: 'linux', hotkey: 'Ctrl+Alt+Shift+W' },
        'the choice is kept in memory');
      const current = existsSync(file) ? readFileSync(file, 'utf8') : null;
      assert.equal(current, c.before, 'nothing could be written');
      assert.ok(app.running, 'the widget runs on');

      blocked.unblock();
      unblocked = true;
      await moveAndSettle(app, wid, [700, 260]);
      // The old record, or the one waiting from before the move, may stand first: wait for the last.
      const want = { px: 700, py: 260, onTop: true };
      let saved = null;
      await poll(() => {
        saved = readRecord(file);
        return JSON.stringify(saved) === JSON.stringify(want);
      }, { timeoutMs: 8000, what: 'window.json to be written' }).catch(() => {});
      assert.deepEqual(saved, want, 'the position and the kept choice are saved');
      // The page's save that waited meanwhile is written too (settings.json), and no temporary file is left.
      const written = await poll(() => { const f = readdirSync(join(configHome, APP_FOLDER)); return f.includes('settings.json') && f; },
        { timeoutMs: 5000, what: 'the waiting settings.json' });
      assert.deepEqual(written.sort(), ['settings.json', 'window.json'], 'no temporary file left');
      assert.ok(app.running);
      ok = true;
    } finally {
      if (!unblocked) {
        try { blocked.unblock(); } catch { /* the folder is removed below either way */ }
      }
      record('prefs-crash', c.name, { tried: 1, survived: ok ? 1 : 0, lost: ok ? 0 : 1 });
      if (app) await app.stop({ removeDirs: false });
      rmSync(dirs.base, { recursive: true, force: true });
    }
  });
}

test('window.json and the folder the widget makes for it are private to the user', { skip: skipReason, timeout: 60000 }, async () => {
  const first = startApp();
  await first.stop({ removeDirs: false });
  const dirs = first.dirs;
  rmSync(join(dirs.config, APP_FOLDER), { recursive: true, force: true });
  const app = startHooked({ dirs, env: { WC_DEBUG: '' } });
  try {
    await pageReady(app);
    await invoke(app, 'set_os', { alwaysOnTop: false });
    const folder = join(dirs.config, APP_FOLDER);
    const file = join(folder, 'window.json');
    await poll(() => existsSync(file), { what: 'window.json' });
    const mode = (p) => (statSync(p).mode & 0o777).toString(8);
    assert.equal(mode(folder), '700', 'the folder');
    assert.equal(mode(file), '600', 'window.json');
    // A file created readable by others is replaced by a private one at the next save.
    chmodSync(file, 0o644);
    await invoke(app, 'set_os', { alwaysOnTop: true });
    await poll(() => mode(file) === '600', { timeoutMs: 3000, what: 'window.json to become private again' });
  } finally {
    await app.stop({ removeDirs: false });
    rmSync(dirs.base, { recursive: true, force: true });
  }
});
