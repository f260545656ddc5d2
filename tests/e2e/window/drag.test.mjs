// The card moves with the pointer only when the user drags it: under a window manager that
// honours _NET_WM_MOVERESIZE (metacity), a plain click on the title leaves the window where it
// is and the pointer free, while a press that travels past the desktop's drag distance hands the
// window to the window manager's move until the button is released.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { poll, skipReason, sleep, windowInfo } from '../lib/harness.mjs';
import { pageEval, pageReady, pageSettled, pastShowFallback, startHooked, xdotool } from '../lib/hooks.mjs';
import { windowManagerMissing, withWindowManager } from '../lib/window-manager.mjs';

const TIMEOUT = 120000;

// The middle of the title on the screen (the page's CSS pixels are the screen's at scale 1).
async function titlePoint(app, wid) {
  const box = await pageEval(app, "(() => { const r = document.querySelector('.title h1').getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; })()");
  const at = windowInfo(wid);
  return { x: Math.round(at.x + box.x), y: Math.round(at.y + box.y) };
}

const place = (wid) => { const { x, y } = windowInfo(wid); return { x, y }; };

// Moves the pointer in steps, as a hand does, so that every step is its own motion event.
async function glide(from, to, steps = 10) {
  for (let i = 1; i <= steps; i++) {
    xdotool('mousemove', Math.round(from.x + ((to.x - from.x) * i) / steps), Math.round(from.y + ((to.y - from.y) * i) / steps));
    await sleep(30);
  }
}

test('a click on the title leaves the card in place; a drag moves it until the release', { skip: skipReason || windowManagerMissing, timeout: TIMEOUT }, async () => {
  await withWindowManager(async ({ bus }) => {
    const app = startHooked({ env: bus.env });
    try {
      const wid = await app.findWindow({ visible: true });
      await pageReady(app);
      await pageSettled(app);
      await pastShowFallback(app);
      xdotool('windowmove', wid, 700, 300);
      await poll(() => place(wid).x === 700 && place(wid).y === 300, { what: 'the card at 700,300' });
      await sleep(600);  // past the snap after that move

      // A click, then the pointer wanders off: nothing follows it.
      const title = await titlePoint(app, wid);
      xdotool('mousemove', title.x, title.y);
      await sleep(100);
      xdotool('click', 1);
      await sleep(300);
      await glide(title, { x: title.x + 90, y: title.y + 105 });
      await sleep(500);
      assert.deepEqual(place(wid), { x: 700, y: 300 }, 'the click did not start a move');

      // A drag: press, travel, release; the card keeps the pointer's offset, then stays.
      xdotool('mousemove', title.x, title.y);
      await sleep(100);
      xdotool('mousedown', 1);
      await sleep(100);
      await glide(title, { x: title.x - 200, y: title.y + 150 }, 20);
      await sleep(200);
      xdotool('mouseup', 1);
      const dropped = await poll(() => { const p = place(wid); return p.x < 560 && p.y > 400 && p; }, { what: 'the card moved with the drag' });
      await sleep(200);
      await glide({ x: title.x - 200, y: title.y + 150 }, { x: title.x + 100, y: title.y - 100 });
      await sleep(600);
      assert.deepEqual(place(wid), dropped, 'the card stays where it was dropped');
      assert.ok(Math.abs(dropped.x - 500) <= 12 && Math.abs(dropped.y - 450) <= 12, `moved by the drag: ${JSON.stringify(dropped)}`);
    } finally {
      await app.stop();
    }
  });
});
