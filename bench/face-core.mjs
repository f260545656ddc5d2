#!/usr/bin/env node
// Face core figures in headless Chromium: the cost of one snapshot of four
// clocks (run at every redraw and scrubber step) and of the page's boot until
// the first clock rows are on the card. Prints medians; asserts nothing.
//
//   node bench/face-core.mjs [boots=15]
import { openPage, closeBrowser } from '../tests/face/harness.mjs';
import { median } from './lib/stats.mjs';
import { markFirstRows } from './lib/first-rows.mjs';

const BOOTS = Number(process.argv[2]) || 15;
const ms = (x) => `${x.toFixed(3)} ms`;

async function snapshotCost() {
  const h = await openPage({ now: null, testHooks: true, timezoneId: 'Europe/London', locale: 'en-GB' });
  try {
    return await h.page.evaluate(() => {
      const t = window.__zwcTest;
      const S = t.getSettings();
      const perCall = [];
      const BATCH = 200;
      for (let b = 0; b < 40; b++) {
        const at = new Date(Date.now() + b * 15 * 60000);
        const t0 = performance.now();
        for (let i = 0; i < BATCH; i++) t.snapshot(at);
        perCall.push((performance.now() - t0) / BATCH);
      }
      return { clocks: S.cities.length, perCall };
    });
  } finally {
    await h.close();
  }
}

async function bootCost() {
  const rows = [];
  const saves = [];
  const afterScript = [];
  for (let i = 0; i < BOOTS; i++) {
    const h = await openPage({ now: null, initScript: markFirstRows, waitForBoot: true });
    const r = await h.page.evaluate(() => {
      const app = performance.getEntriesByType('resource').find((e) => e.name.endsWith('/main.js'));
      return [window.__firstRows, window.__savedAt, app ? app.responseEnd : null];
    });
    if (r[0] != null) rows.push(r[0]);
    if (r[0] != null && r[2] != null) afterScript.push(r[0] - r[2]);
    if (r[1] != null) saves.push(r[1]);
    await h.close();
  }
  return { rows, saves, afterScript };
}

try {
  const snap = await snapshotCost();
  console.log(`snapshot of ${snap.clocks} clocks: median ${ms(median(snap.perCall))} per call ` +
    `(min ${ms(Math.min(...snap.perCall))}, max ${ms(Math.max(...snap.perCall))}, 40 batches of 200)`);
  const boot = await bootCost();
  if (boot.rows.length) {
    console.log(`boot until first rows: median ${ms(median(boot.rows))} after navigation start (${boot.rows.length} loads)`);
  }
  if (boot.afterScript.length) {
    console.log(`first rows after main.js arrived: median ${ms(median(boot.afterScript))} (scripts run, settings loaded, rows built)`);
  }
  if (boot.saves.length) {
    console.log(`boot until the settings save: median ${ms(median(boot.saves))} after navigation start (${boot.saves.length} loads)`);
  }
} finally {
  await closeBrowser();
}
