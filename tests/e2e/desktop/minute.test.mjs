// The card turns with the wall clock's minute because the host says so: the page keeps no timer of
// its own for it in the widget. The test marks the header's date as stale at least 25 s before a
// minute boundary; only the host's "minute" event may redraw it, and the rows then show the new
// minute.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { poll, skipReason, sleep } from '../lib/harness.mjs';
import { pageEval, pageReady, startHooked } from '../lib/hooks.mjs';

const QUIET_MS = 25000;
const toBoundary = () => 60000 - (Date.now() % 60000);

test('the host\'s minute event, and nothing before it, redraws the card after the boundary', { skip: skipReason, timeout: 150000 }, async () => {
  const app = startHooked();
  try {
    await app.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(app);
    const firstTime = () => pageEval(app, "document.querySelector('#list .row .t').textContent");
    await poll(async () => (await pageEval(app, "document.querySelectorAll('#list .row').length")) > 0,
      { timeoutMs: 10000, what: 'the rows' });
    // Long enough before a boundary that a 20-second refresh of the page would show.
    if (toBoundary() < QUIET_MS) await sleep(toBoundary() + 1500);
    const before = await firstTime();
    const boundary = Date.now() + toBoundary();
    await pageEval(app, `(() => {
      const seen = { minutes: [], dateWrites: [] };
      window.__seen = seen;
      zephaloHost.listen('minute', () => seen.minutes.push(Date.now()));
      const date = document.getElementById('today-date');
      date.textContent = '?';
      new MutationObserver(() => seen.dateWrites.push(Date.now()))
        .observe(date, { childList: true, characterData: true, subtree: true });
      return true;
    })()`);
    const seen = await poll(async () => {
      const s = await pageEval(app, 'window.__seen');
      return s.minutes.length > 0 && s;
    }, { timeoutMs: toBoundary() + 10000, intervalMs: 250, what: 'the minute event' });
    const at = seen.minutes[0];
    assert.ok(at >= boundary && at < boundary + 5000, `the event came ${at - boundary} ms after the boundary`);
    assert.deepEqual(seen.dateWrites.filter((t) => t < at), [], 'nothing redrew the card before the event');
    await poll(async () => (await firstTime()) !== before, { timeoutMs: 5000, what: `a time after ${before}` });
    assert.notEqual(await pageEval(app, "document.getElementById('today-date').textContent"), '?');
  } finally {
    await app.stop();
  }
});
