// Where the window stands: the default place on a first start, the snap to a work-area edge 350 ms
// after a move with the position saved in window.json, its restoration on the next start, the
// default place again when window.json is corrupt, and a card dropped mostly off the screen pulled
// back until its header shows. Kills while it saves: prefs-crash.test.mjs.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';

import { poll, skipReason, startApp, windowInfo } from './harness.mjs';
import { pageEval, pageReady, prefsPath, startHooked, writePrefs, xdotool } from './hooks.mjs';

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

test('a card dropped with only a corner on the screen is pulled back until its header shows', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = startHooked();
  try {
    const wid = await app.findWindow({ visible: true });
    await pageReady(app);
    await waitForPlace(wid, DEFAULT_PLACE, 'the default place');
    xdotool('windowmove', wid, 1805, 800);
    // The card's right edge at the screen's, then snapped to 8 px inside it; the height stays.
    await waitForPlace(wid, [1550, 800], 'the header pulled back inside the screen');
    await poll(() => readPrefs(app) === prefsText(1550, 800), { timeoutMs: 3000, what: 'window.json' });
    // The header is no taller than what the host keeps inside: all of it shows.
    const header = await pageEval(app, "(() => { const c = document.getElementById('card').getBoundingClientRect(); const h = document.querySelector('.head').getBoundingClientRect(); return { left: c.left, right: c.right, top: c.top, bottom: h.bottom }; })()");
    assert.ok(header.bottom - header.top <= 64, `header of ${header.bottom - header.top} px`);
    assert.ok(1550 + header.left >= 0 && 1550 + header.right <= 1920, `header from ${1550 + header.left} to ${1550 + header.right}`);
  } finally {
    await app.stop();
  }
});
