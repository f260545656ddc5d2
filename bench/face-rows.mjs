#!/usr/bin/env node
// Clock row figures in headless Chromium: the cost of one `update` of four rows
// (snapshot, rows, header, footer) when every skyline is already cached and
// unchanged, as the minute tick and the 20-second refresh see it, with and
// without the style and layout work it causes; and, for contrast, an update in
// which all four skylines are new (preview steps never visited before).
// Prints medians; asserts nothing.
//
//   node bench/face-rows.mjs [rounds=300]
import { openPage, closeBrowser, city, settingsRecord } from '../tests/face/harness.mjs';
import { median } from './lib/stats.mjs';

const ROUNDS = Number(process.argv[2]) || 300;
const fmt = (x) => `${x.toFixed(3)} ms`;

const CITIES = [
  city('London', 'United Kingdom', 'Europe/London', 'LDN', { landmark: 'bigben' }),
  city('New York', 'United States', 'America/New_York', 'NYC', { landmark: 'liberty' }),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO', { landmark: 'tokyotower' }),
  city('Kolkata', 'India', 'Asia/Kolkata', 'CCU'),
];

async function main() {
  // The real clock (a fake one would also fake performance.now): within the
  // run's few seconds the rows stay in their ten-minute step, so each row's
  // scene stays as it is.
  const h = await openPage({
    now: null,
    testHooks: true,
    storage: {
      'zq-world-clock': settingsRecord(CITIES),
    },
  });
  try {
    const out = await h.page.evaluate((rounds) => {
      const t = window.__zwcTest;
      const card = document.getElementById('card');
      const rows = document.querySelectorAll('#list .row').length;
      for (let i = 0; i < 20; i++) t.refresh(); // warm the caches and the JIT
      const script = [];
      const withLayout = [];
      for (let i = 0; i < rounds; i++) {
        const t0 = performance.now();
        t.refresh();
        script.push(performance.now() - t0);
      }
      for (let i = 0; i < rounds; i++) {
        const t0 = performance.now();
        t.refresh();
        card.getBoundingClientRect(); // forces the style and layout work
        withLayout.push(performance.now() - t0);
      }
      // Fresh preview steps: every row gets a skyline it has never drawn.
      const fresh = [];
      const n = Math.min(rounds, 280);
      for (let i = 1; i <= n; i++) {
        const t0 = performance.now();
        t.setShift(i * 15);
        fresh.push(performance.now() - t0);
      }
      t.setShift(0);
      return { rows, script, withLayout, fresh };
    }, ROUNDS);
    console.log(`update, ${out.rows} rows, scenes cached (script only):   ${fmt(median(out.script))}  (median of ${out.script.length})`);
    console.log(`update, ${out.rows} rows, scenes cached (with layout):   ${fmt(median(out.withLayout))}  (median of ${out.withLayout.length})`);
    console.log(`update, ${out.rows} rows, four new scenes (script only): ${fmt(median(out.fresh))}  (median of ${out.fresh.length})`);
  } finally {
    await h.close();
    await closeBrowser();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
