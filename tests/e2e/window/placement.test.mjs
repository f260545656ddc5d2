// Where the window stands: the default place on a first start, the snap to a work-area edge 350 ms
// after a move with the position saved in window.json, its restoration on the next start, the
// default place again when window.json is corrupt, a card dropped mostly off the screen pulled
// back until its header shows, and a card moved up for the settings going back to the user's place
// when they close. Kills while it saves: faults/window-file.test.mjs.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';

import { poll, skipReason, sleep, startApp, windowInfo } from '../lib/harness.mjs';
import { pageEval, pageReady, pageSettled, prefsPath, startHooked, writePrefs, xdotool } from '../lib/hooks.mjs';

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

test('a card moved up for the settings goes back to the user\'s place when they close', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = startHooked();
  try {
    const wid = await app.findWindow({ visible: true });
    await pageReady(app);
    await pageSettled(app);
    const toggleSettings = () => pageEval(app, "document.getElementById('btn-settings').click(), true");
    const closed = windowInfo(wid).height;
    xdotool('windowmove', wid, 700, 500);
    await waitForPlace(wid, [700, 500], 'the user\'s place');
    await poll(() => readPrefs(app) === prefsText(700, 500), { timeoutMs: 3000, what: 'window.json' });

    // Open: the grown card is lifted to end at the screen's bottom, and the saved place stays.
    await toggleSettings();
    const open = await poll(() => { const i = windowInfo(wid); return i.height > closed && i.y < 500 && i; }, { timeoutMs: 5000, what: 'the grown card moved up' });
    assert.ok(open.y + open.height <= 1080, `inside the screen: ${JSON.stringify(open)}`);
    await sleep(700);  // past the snap after that move
    assert.equal(readPrefs(app), prefsText(700, 500));
    // Closed: back where the user put it.
    await toggleSettings();
    await waitForPlace(wid, [700, 500], 'the card back at the user\'s place');
    // The move back and the last fit can land a frame apart.
    await poll(() => windowInfo(wid).height === closed, { timeoutMs: 3000, what: `the card's closed height ${closed}` });

    // A move while the panel is open is the new place: closing leaves the card there.
    await toggleSettings();
    await poll(() => windowInfo(wid).y < 500, { timeoutMs: 5000, what: 'the grown card moved up again' });
    xdotool('windowmove', wid, 300, 100);
    await poll(() => readPrefs(app) === prefsText(300, 100), { timeoutMs: 3000, what: 'the new place saved' });
    await toggleSettings();
    await poll(() => windowInfo(wid).height === closed, { timeoutMs: 5000, what: 'the card shrunk' });
    await sleep(500);
    assert.deepEqual([windowInfo(wid).x, windowInfo(wid).y], [300, 100]);
  } finally {
    await app.stop();
  }
});
