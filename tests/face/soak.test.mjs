// A week on the desk in a minute: the fake clock runs seven days of minute ticks and 20-second
// refreshes while the scrubber is dragged back and forth and snaps back to now. The page's JS heap
// and its DOM node count, read after a forced garbage collection, stay flat: the skyline cache and
// everything else keep within their bounds.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, closeBrowser } from './harness.mjs';
import { record, seededRandom } from '../reliability/record.mjs';

const DAYS = Number(process.env.ZWC_SOAK_DAYS) || 7;
const HOUR = 3600000;

after(closeBrowser);

test(`${DAYS} simulated days of ticks and scrubbing keep heap and node count flat`, { timeout: 600000 }, async (t) => {
  const h = await openPage({ testHooks: true, paused: true, hostStub: true, now: '2025-03-03T00:00:00Z' });
  const cdp = await h.page.context().newCDPSession(h.page);
  await cdp.send('Performance.enable');
  const reading = async () => {
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('HeapProfiler.collectGarbage');
    const { metrics } = await cdp.send('Performance.getMetrics');
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
    return { heap: m.JSHeapUsedSize, nodes: m.Nodes, listeners: m.JSEventListeners };
  };
  const random = seededRandom(7);
  const readings = [];
  try {
    for (let day = 0; day < DAYS; day += 1) {
      for (let hour = 0; hour < 24; hour += 2) {
        await h.clock.runFor(2 * HOUR);
        // A planning session: a few scrubs to random quarter hours up to three days away.
        await h.page.evaluate((shifts) => {
          for (const s of shifts) window.__zwcTest.setShift(s);
        }, Array.from({ length: 12 }, () => 15 * Math.round((random() * 2 - 1) * 288)));
      }
      // Past the 90-second idle wait the face is back at live time.
      await h.clock.runFor(120000);
      readings.push({ day: day + 1, ...(await reading()) });
    }
    const fmt = (r) => `day ${r.day}: heap ${(r.heap / 1048576).toFixed(2)} MB, ${r.nodes} nodes, ${r.listeners} listeners`;
    for (const r of readings) t.diagnostic(fmt(r));
    assert.deepEqual(h.errors.filter((e) => e.startsWith('pageerror')), []);
    assert.equal(await h.page.evaluate(() => window.__zwcTest.getShift()), 0, 'back at live time');
    // Day 1 warms the caches up; from then on nothing may keep growing.
    const base = readings[0];
    const last = readings[readings.length - 1];
    const peak = readings.reduce((a, r) => (r.heap > a.heap ? r : a), base);
    assert.ok(peak.heap <= base.heap * 1.25 + 2 * 1048576, `heap grew: ${fmt(base)} → ${fmt(peak)}`);
    assert.ok(last.nodes <= base.nodes * 1.1 + 50, `nodes grew: ${fmt(base)} → ${fmt(last)}`);
    assert.ok(last.listeners <= base.listeners + 20, `listeners grew: ${fmt(base)} → ${fmt(last)}`);
    record('face-soak', `${DAYS} simulated days`, {
      tried: DAYS, survived: DAYS, heapFirstMB: +(base.heap / 1048576).toFixed(2),
      heapLastMB: +(last.heap / 1048576).toFixed(2), nodesFirst: base.nodes, nodesLast: last.nodes,
    });
  } finally {
    await h.close();
  }
});
