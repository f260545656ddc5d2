// Without a compositing manager X draws a window's transparent pixels black, so the widget cuts
// its window to the card's rounded outline; with one, the window stays whole and transparent.
// The desktop shows through the cut: the root window is painted a known colour, and the card's
// margin and its rounded-off corners must show that colour on a screenshot. xcompmgr, started and
// stopped here, is the compositor the widget has to follow.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { poll, shapeExtents, skipReason, windowInfo, xtool } from '../lib/harness.mjs';
import { pageEval, pageReady, pageSettled, startHooked } from '../lib/hooks.mjs';

const ROOT_COLOUR = [51, 102, 204];
const MARGIN = 22;
const SHOT = join(dirname(fileURLToPath(import.meta.url)), '..', '..', 'sessions', 'lib', 'screenshot.py');
const skip = skipReason || (!existsSync('/usr/bin/xcompmgr') && 'xcompmgr is not installed');

// The window's pixels as the screen shows them: at(x, y) gives [r, g, b] in window coordinates.
// (Not through xwd: it draws a window with a colormap of its own whole, ignoring its shape.)
function screenshot(raw, win) {
  execFileSync('/usr/bin/python3', [SHOT, 'x11', raw], { timeout: 30000 });
  const buf = readFileSync(raw);
  const width = buf.readUInt32LE(0);
  return { at: (x, y) => { const i = 8 + ((win.y + y) * width + win.x + x) * 3; return [buf[i], buf[i + 1], buf[i + 2]]; } };
}

test('no compositor: the window is cut to the card, the desktop shows around it; a compositor makes it whole', { skip, timeout: 150000 }, async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'zwc-shape-'));
  const raw = join(scratch, 'screen.raw');
  execFileSync('xsetroot', ['-solid', `rgb:${ROOT_COLOUR.map((c) => c.toString(16).padStart(2, '0')).join('/')}`], { timeout: 5000 });
  const app = startHooked();
  let compositor = null;
  try {
    const wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(app);
    await pageSettled(app);
    const card = await pageEval(app, "JSON.stringify((() => { const b = document.getElementById('card').getBoundingClientRect(); return { width: b.width, height: b.height }; })())").then(JSON.parse);
    const extents = await poll(() => shapeExtents(wid), { timeoutMs: 5000, what: 'a shaped window' });
    // The card's whole pixels: its fractional right and bottom edges are left out.
    assert.deepEqual(extents, { x: MARGIN, y: MARGIN, width: Math.floor(card.width), height: Math.floor(card.height) });

    // Wholly on the screen, so that every point looked at is on the screenshot.
    xtool('xdotool', ['windowmove', String(wid), '200', '150']);
    const win = await poll(() => { const w = windowInfo(wid); return w?.x === 200 && w.y === 150 && w; }, { timeoutMs: 5000, what: 'the window at 200,150' });
    const shot = screenshot(raw, win);
    const right = MARGIN + Math.floor(card.width) - 1;
    const bottom = MARGIN + Math.floor(card.height) - 1;
    const desktop = {
      'margin, top left': [4, 4],
      'margin, top middle': [Math.floor(win.width / 2), 10],
      'margin, right middle': [win.width - 6, Math.floor(win.height / 2)],
      'margin, bottom middle': [Math.floor(win.width / 2), win.height - 8],
      'card corner, top left': [MARGIN + 1, MARGIN + 1],
      'card corner, top right': [right - 1, MARGIN + 1],
      'card corner, bottom left': [MARGIN + 1, bottom - 1],
      'card corner, bottom right': [right - 1, bottom - 1],
    };
    for (const [where, [x, y]] of Object.entries(desktop)) {
      assert.deepEqual(shot.at(x, y), ROOT_COLOUR, `${where} (${x},${y}) shows the desktop`);
    }
    // The card itself is drawn, not cut away: its middle and its straight edges.
    for (const [x, y] of [[Math.floor(win.width / 2), Math.floor(win.height / 2)], [MARGIN + 1, Math.floor(win.height / 2)], [Math.floor(win.width / 2), MARGIN + 1]]) {
      assert.notDeepEqual(shot.at(x, y), ROOT_COLOUR, `the card at (${x},${y})`);
    }
    // Nothing black within the cut: the corners' edge pixels are whole card pixels.
    for (let i = 0; i < 24; i++) {
      const p = shot.at(MARGIN + i, MARGIN + 24 - i);
      assert.ok(p.some((c) => c > 8), `no black along the top left rounding at (${MARGIN + i},${MARGIN + 24 - i}): ${p}`);
    }

    // A compositor starts: the window is whole again; it stops: cut again.
    compositor = spawn('xcompmgr', [], { stdio: 'ignore' });
    await poll(() => shapeExtents(wid) === null, { timeoutMs: 10000, what: 'the shape removed under a compositor' });
    compositor.kill('SIGTERM');
    await new Promise((r) => compositor.once('exit', r));
    compositor = null;
    await poll(() => shapeExtents(wid) !== null, { timeoutMs: 10000, what: 'the shape back without a compositor' });
    assert.deepEqual(shapeExtents(wid), extents);
  } finally {
    if (compositor) compositor.kill('SIGKILL');
    await app.stop();
    xtool('xsetroot', ['-def']);
    rmSync(scratch, { recursive: true, force: true });
  }
});
