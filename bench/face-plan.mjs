#!/usr/bin/env node
// Team planning figures in headless Chromium, four clocks:
// - one "next overlap" search over the whole range of three days either way
//   (from the earliest step forward), the first one of the page (the zones'
//   offsets not yet known) and repeated ones;
// - what the "back at" and clock-change notes add to one `update` of four rows
//   when nothing changed (the minute tick and the 20-second refresh), and,
//   for contrast, at preview steps never visited before.
// Prints medians; asserts nothing.
//
//   node bench/face-plan.mjs [rounds=300]
import { openPage, closeBrowser, city, settingsRecord } from '../tests/face/harness.mjs';
import { median } from './lib/stats.mjs';

const ROUNDS = Number(process.argv[2]) || 300;
const fmt = (x) => `${x.toFixed(3)} ms`;

// Four zones, two of them with a clock change in the coming week.
const CITIES = [
  city('London', 'United Kingdom', 'Europe/London', 'LDN', { landmark: 'bigben' }),
  city('New York', 'United States', 'America/New_York', 'NYC', { landmark: 'liberty', workStart: 12, workEnd: 20 }),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO', { landmark: 'tokyotower' }),
  city('Lord Howe Island', 'Australia', 'Australia/Lord_Howe', 'LHI'),
];

async function main() {
  // The real clock (a fake one would also fake performance.now).
  const h = await openPage({ now: null, testHooks: true, storage: { 'zq-world-clock': settingsRecord(CITIES) } });
  try {
    const out = await h.page.evaluate((rounds) => {
      const t = window.__zwcTest;
      t.setShift(-4320);
      let t0 = performance.now();
      t.findOverlap(1);
      const firstSearch = performance.now() - t0;
      const searches = [];
      for (let i = 0; i < Math.min(rounds, 100); i++) {
        t0 = performance.now();
        t.findOverlap(1);
        searches.push(performance.now() - t0);
      }
      t.setShift(0);

      // The notes alone, for the four rows of one update, with nothing
      // changed; timed in batches, as one pass is below the timer's grain.
      const BATCH = 20;
      const rows = Array.from(document.querySelectorAll('#list .row'));
      const at = Math.floor(Date.now() / 60000) * 60000;
      const snap = t.snapshot(new Date(at));
      const notesPass = (s, when) => rows.forEach((r, j) => t.planNotes(s[j], when));
      for (let i = 0; i < 20; i++) notesPass(snap, at);
      const notes = [];
      const updates = [];
      for (let i = 0; i < rounds; i++) {
        t0 = performance.now();
        for (let b = 0; b < BATCH; b++) notesPass(snap, at);
        notes.push((performance.now() - t0) / BATCH);
        t0 = performance.now();
        for (let b = 0; b < BATCH; b++) t.refresh();
        updates.push((performance.now() - t0) / BATCH);
      }
      // New instants: each pass a quarter of an hour further than any before.
      const fresh = [];
      let step = 0;
      for (let i = 0; i < Math.min(rounds, 28); i++) {
        const batch = [];
        for (let b = 0; b < 10; b++) {
          const when = at + ++step * 15 * 60000;
          batch.push([t.snapshot(new Date(when)), when]);
        }
        t0 = performance.now();
        for (const [s, when] of batch) notesPass(s, when);
        fresh.push((performance.now() - t0) / batch.length);
      }
      t.refresh();
      return { firstSearch, searches, notes, updates, fresh, rows: rows.length };
    }, ROUNDS);
    console.log(`next overlap, 4 clocks, whole ±3 days, first search:  ${fmt(out.firstSearch)}`);
    console.log(`next overlap, 4 clocks, whole ±3 days, repeated:      ${fmt(median(out.searches))}  (median of ${out.searches.length})`);
    console.log(`back-at and clock-change notes, ${out.rows} rows, unchanged:    ${fmt(median(out.notes))}  (median of ${out.notes.length})`);
    console.log(`back-at and clock-change notes, ${out.rows} rows, new instants: ${fmt(median(out.fresh))}  (median of ${out.fresh.length})`);
    console.log(`whole update, ${out.rows} rows, notes included, unchanged:     ${fmt(median(out.updates))}  (median of ${out.updates.length})`);
  } finally {
    await h.close();
    await closeBrowser();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
