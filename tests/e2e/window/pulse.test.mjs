// The live dot's ring in the real widget: the host draws it over the page, so it is read
// from the screen, around the dot the page reports.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { poll, skipReason, sleep, windowInfo } from '../lib/harness.mjs';
import { pageEval, pageReady, startHooked } from '../lib/hooks.mjs';
import { parseXwd, toRgbRows } from '../../../tools/xwd-to-png.mjs';

// The dot's centre as the engine paints it, in the page's pixels.
const CENTRE = `JSON.stringify((() => {
  const b = document.getElementById('today-state').getBoundingClientRect();
  return { x: Math.round(b.left) + 3, y: Math.round(b.top + b.height / 2 - 3) + 3 };
})())`;

// The screen's colour at one point, as "r,g,b". One grab of the whole screen can take seconds
// on an overloaded machine.
function pixel(dump, x, y) {
  execFileSync('xwd', ['-root', '-silent', '-out', dump], { timeout: 20000 });
  const rows = toRgbRows(parseXwd(readFileSync(dump)), { x, y, width: 1, height: 1 });
  return [...rows.subarray(1, 4)].join(',');
}

// The colours seen at a point over a stretch of time, repeats folded; it stops early once it has
// seen `enough` of them. A busy machine takes a while for each screenshot (a grab of the whole
// screen took 1.3–3.4 s with both cores overloaded), so a check that waits for the beat's three
// colours gives it many beats: the faint frame is up for 420 ms of every 2.4 s.
async function colours(dump, x, y, ms, enough = Infinity) {
  const seen = new Set();
  for (const end = Date.now() + ms; Date.now() < end && seen.size < enough;) {
    seen.add(pixel(dump, x, y));
    await sleep(40);
  }
  return [...seen];
}
const BEATS_MS = 30000;

test('the host beats the ring around the live dot, with the X server keeping its time, and rests it while previewing', { skip: skipReason, timeout: 150000 }, async () => {
  const scratch = mkdtempSync(join(tmpdir(), 'zwc-ring-'));
  const dump = join(scratch, 'screen.xwd');
  const app = startHooked();
  try {
    const wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(app);
    await poll(async () => (await pageEval(app, "document.getElementById('today-state').textContent")) === 'Live',
      { timeoutMs: 10000, what: 'the live state' });
    await pageEval(app, 'document.fonts.ready.then(() => true)');
    const dot = async () => {
      const at = JSON.parse(await pageEval(app, CENTRE));
      const win = windowInfo(wid);
      return [win.x + at.x, win.y + at.y];
    };
    let [cx, cy] = await dot();

    // Left of the dot, 5 px from its centre: inside the grown ring only. Over one beat it
    // shows the background, the half-grown ring and the faint fully grown one.
    const beat = await colours(dump, cx - 5, cy, BEATS_MS, 3);
    assert.equal(beat.length, 3, beat.join(' '));
    // The dot itself never changes, and the page draws no frame of its own.
    assert.equal((await colours(dump, cx, cy, 600)).length, 1);
    assert.equal(await pageEval(app, "document.getElementById('today-state').dataset.pulse || ''"), '');

    // The X server keeps the beat's time: it beats on while the widget's process is stopped,
    // so no thread of the widget wakes for a frame.
    process.kill(app.pid, 'SIGSTOP');
    try {
      const stopped = await colours(dump, cx - 5, cy, BEATS_MS, 3);
      assert.equal(stopped.length, 3, stopped.join(' '));
    } finally {
      process.kill(app.pid, 'SIGCONT');
    }

    // A preview stills the dot (it turns gold): no ring.
    await pageEval(app, `(() => {
      const scrub = document.getElementById('scrub');
      scrub.focus();
      scrub.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
      return document.getElementById('today-state').textContent;
    })()`);
    await sleep(300);
    [cx, cy] = await dot(); // "Planning" is longer than "Live"
    const still = await colours(dump, cx - 5, cy, 2600);
    assert.equal(still.length, 1, still.join(' '));

    // Back to live: the ring beats again.
    await pageEval(app, `(() => {
      document.getElementById('scrub').dispatchEvent(new KeyboardEvent('keydown', { key: 'Home', bubbles: true }));
      return true;
    })()`);
    await sleep(300);
    [cx, cy] = await dot();
    assert.equal((await colours(dump, cx - 5, cy, BEATS_MS, 3)).length, 3);
  } finally {
    await app.stop();
    rmSync(scratch, { recursive: true, force: true });
  }
});
