// Skyline scene timings: median drawScene time on a cache miss (a new city,
// ten-minute step or theme) and on a hit (the same step again), as the
// minute tick and the scrubber see them. Prints figures; asserts nothing.
//
//   node bench/face-scene.mjs [rounds]
import { drawScene, scenePeriod } from '../face/drawing/scene.js';

const rounds = Math.max(1, Number(process.argv[2]) || 3);

const CITIES = [
  ['London', 'Europe/London', 'bigben'],
  ['Tokyo', 'Asia/Tokyo', 'tokyotower'],
  ['San Francisco', 'America/Los_Angeles', 'goldengate'],
  ['Sydney', 'Australia/Sydney', 'opera'],
  ['Manchester', 'Europe/London', undefined],
  ['São Paulo', 'America/Sao_Paulo', undefined],
  ['Riyadh', 'Asia/Riyadh', 'kingdom'],
  ['Berlin', 'Europe/Berlin', undefined],
].map(([name, tz, landmark]) => ({ id: name + '|' + tz, name, tz, landmark }));

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const m = s.length >> 1;
  return s.length % 2 ? s[m] : (s[m - 1] + s[m]) / 2;
}
const us = (ns) => (ns / 1000).toFixed(2) + ' µs';

function time(fn) {
  const t0 = process.hrtime.bigint();
  fn();
  return Number(process.hrtime.bigint() - t0);
}

// Warm the engine up on keys that the measured passes do not use.
for (let i = 0; i < 2000; i++) drawScene({ id: 'warm' + i, name: 'W' + i, tz: 'UTC' }, (i % 144) / 6, 'forest');

const miss = { all: [], night: [], dusk: [], day: [] };
const hit = [];
let bytes = 0;
let drawings = 0;
for (let r = 0; r < rounds; r++) {
  for (const theme of ['forest', 'paper']) {
    for (const c of CITIES) {
      // A round-specific id keeps every key new, so each call is a miss.
      const city = { ...c, id: c.id + '#' + r };
      for (let b = 0; b < 144; b++) {
        const h = b / 6 + 1 / 60;
        let svg;
        const ns = time(() => {
          svg = drawScene(city, h, theme);
        });
        miss.all.push(ns);
        const p = scenePeriod(h);
        if (p === 'night' || p === 'dusk' || p === 'day') miss[p].push(ns);
        bytes += svg.length;
        drawings++;
        hit.push(time(() => drawScene(city, h + 5 / 60, theme)));
      }
    }
  }
}

console.log(`drawScene, ${drawings} drawings over ${CITIES.length} cities × 144 steps × 2 themes × ${rounds} rounds`);
console.log(`  miss, median:          ${us(median(miss.all))}`);
console.log(`  miss, night (median):  ${us(median(miss.night))}`);
console.log(`  miss, dusk (median):   ${us(median(miss.dusk))}`);
console.log(`  miss, day (median):    ${us(median(miss.day))}`);
console.log(`  hit, median:           ${us(median(hit))}`);
console.log(`  drawing size, mean:    ${(bytes / drawings / 1024).toFixed(2)} KiB`);
