// Where the window stands: the default place on a first start, the snap to a work-area edge 350 ms
// after a move with the position saved in window.json, its restoration on the next start, and a
// window.json that survives the process being killed while it writes.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync } from 'node:fs';

import { poll, skipReason, sleep, startApp, windowInfo } from './harness.mjs';
import {
  invoke, pageEval, pageReady, prefsPath, startHooked, writePrefs, xdotool,
} from './hooks.mjs';

const TIMEOUT = 60000;
// Xvfb screen of 1920 × 1080 at scale 1, no panels: the work area is the whole screen.
const DEFAULT_PLACE = [1920 - 370, -14];

const prefsText = (px, py, onTop = false) =>
  `{\n  "px": ${px},\n  "py": ${py},\n  "always_on_top": ${onTop}\n}`;

const readPrefs = (app) => (existsSync(prefsPath(app)) ? readFileSync(prefsPath(app), 'utf8') : null);

async function waitForPlace(wid, [x, y], what) {
  return poll(() => {
    const info = windowInfo(wid);
    return info && info.x === x && info.y === y && info;
  }, { timeoutMs: 5000, what });
}

test('a window dropped near the left edge snaps to 8 px, is saved and restored', { skip: skipReason, timeout: TIMEOUT }, async () => {
  let app = startApp();
  const dirs = app.dirs;
  try {
    let wid = await app.findWindow({ visible: true });
    await waitForPlace(wid, DEFAULT_PLACE, 'the default place');
    // Card edge 10 px from the left edge: window x = 10 - 22.
    xdotool('windowmove', wid, -12, 300);
    await waitForPlace(wid, [-14, 300], 'the snap to 8 px from the edge');
    await poll(() => readPrefs(app) === prefsText(-14, 300), { timeoutMs: 3000, what: 'window.json' });

    await app.stop({ removeDirs: false });
    app = startApp({ dirs });
    wid = await app.findWindow({ visible: true });
    await waitForPlace(wid, [-14, 300], 'the restored place');
  } finally {
    await app.stop({ removeDirs: true });
  }
});

test('a corrupt window.json gives the default place and is replaced after the next snap', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const first = startApp();
  await first.stop({ removeDirs: false });
  writePrefs(first.dirs, '{"px": 100, "py": 100');
  const app = startApp({ dirs: first.dirs });
  try {
    const wid = await app.findWindow({ visible: true });
    await waitForPlace(wid, DEFAULT_PLACE, 'the default place');
    xdotool('windowmove', wid, 700, 400);
    await poll(() => readPrefs(app) === prefsText(700, 400), { timeoutMs: 3000, what: 'a valid window.json' });
  } finally {
    await app.stop({ removeDirs: true });
  }
});

test('killing the widget while it saves never leaves an unreadable window.json', { skip: skipReason, timeout: 120000 }, async () => {
  const first = startApp();
  await first.stop({ removeDirs: false });
  const dirs = first.dirs;
  writePrefs(dirs, prefsText(600, 200));
  try {
    for (let round = 0; round < 4; round += 1) {
      const app = startHooked({ dirs });
      await pageReady(app);
      // Every set_os with alwaysOnTop rewrites window.json; keep the host writing.
      await invoke(app, 'set_os', { alwaysOnTop: true });
      const storm = '(async () => { for (let i = 0; i < 100000; i++)'
        + ' await zephaloHost.invoke("set_os", {alwaysOnTop: i % 2 === 0}); })(), "writing"';
      await pageEval(app, storm);
      await sleep(100 + 150 * round);
      process.kill(-app.pid, 'SIGKILL');
      await app.waitForExit(5000);
      await app.stop({ removeDirs: false });
      const text = readPrefs({ dirs });
      const saved = JSON.parse(text);
      assert.deepEqual([saved.px, saved.py], [600, 200], `round ${round}: ${text}`);
      assert.equal(typeof saved.always_on_top, 'boolean');
    }
  } finally {
    rmSync(dirs.base, { recursive: true, force: true });
  }
});
