#!/usr/bin/env node
// Face panel figures in headless Chromium: one keystroke in the add-city search
// (ranking the whole catalogue and zone list, then rebuilding the result list)
// for a one-letter and a three-letter query, and one scrubber step (setShift
// plus the redraw of four rows, header, plan bar and timeline). Prints medians
// of single operations; asserts nothing.
//
//   node bench/face-panels.mjs [rounds=200]
import { openPage, closeBrowser, city, settingsRecord } from '../tests/face/harness.mjs';
import { median } from './lib/stats.mjs';

const ROUNDS = Number(process.argv[2]) || 200;
const fmt = (x) => `${x.toFixed(3)} ms`;

const CITIES = [
  city('London', 'United Kingdom', 'Europe/London', 'LDN', { landmark: 'bigben' }),
  city('New York', 'United States', 'America/New_York', 'NYC'),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO'),
];

async function main() {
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
      const q = document.getElementById('q');
      t.togglePanel('add');
      // One keystroke: the field's input handler ranks and renders at once.
      const keystroke = (text) => {
        const times = [];
        for (let i = 0; i < rounds; i++) {
          q.value = i % 2 ? text : text + ' ';
          const t0 = performance.now();
          q.dispatchEvent(new Event('input', { bubbles: true }));
          times.push(performance.now() - t0);
        }
        return { times, results: t.getMatches().length };
      };
      const one = keystroke('l');
      const three = keystroke('lon');
      t.togglePanel(null);

      // One scrubber step with four clocks: alternate steps keep the scenes'
      // ten-minute cache warm for some steps and cold for others, as a drag does.
      t.addCity({ id: 'Dubai|Asia/Dubai', name: 'Dubai', country: 'UAE', tz: 'Asia/Dubai', code: 'DXB' });
      const steps = [];
      for (let i = 0; i < rounds; i++) {
        const v = ((i % 48) - 24) * 15;
        const t0 = performance.now();
        t.setShift(v);
        steps.push(performance.now() - t0);
      }
      t.setShift(0);
      return { one, three, steps, clocks: t.getSettings().cities.length };
    }, ROUNDS);
    console.log(`search keystroke, 1 letter ("l", ${out.one.results} results): median ${fmt(median(out.one.times))}`);
    console.log(`search keystroke, 3 letters ("lon", ${out.three.results} results): median ${fmt(median(out.three.times))}`);
    console.log(`scrubber step (setShift + update, ${out.clocks} clocks): median ${fmt(median(out.steps))}`);
    console.log(`(${ROUNDS} rounds each; page timer resolution applies)`);
  } finally {
    await h.close();
    await closeBrowser();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
