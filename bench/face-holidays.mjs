#!/usr/bin/env node
// The public holiday table's cost: its size as generated and as packaged (Brotli, as pack_face
// stores it), the page's boot until the first clock rows with the table and without it (the page
// without its script element) in alternating loads, the compile-and-run time of the table itself,
// and the first lookup of a country (its lazy decoding). Prints medians; asserts nothing.
//
//   node bench/face-holidays.mjs [boots=21]
import fs from 'node:fs';
import zlib from 'node:zlib';
import { openPage, closeBrowser } from '../tests/face/harness.mjs';
import { holidayScript } from '../tests/face/holiday-script.mjs';
import { median } from './lib/stats.mjs';
import { markFirstRows } from './lib/first-rows.mjs';

const BOOTS = Number(process.argv[2]) || 21;
const ms = (x) => `${x.toFixed(2)} ms`;
const kb = (n) => `${(n / 1024).toFixed(1)} KiB`;

// pack_face's settings: best quality, default window, text mode for scripts.
function packedSize(bytes) {
  return zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_MODE]: zlib.constants.BROTLI_MODE_TEXT,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }).length;
}

async function bootOnce(withTable) {
  const h = await openPage({ now: null, initScript: markFirstRows, waitForBoot: false });
  try {
    // openPage has already loaded once (and warmed the caches); measure a reload.
    // Without the table the page imports an empty one.
    if (!withTable) {
      await h.page.route('**/holidays.js', (route) =>
        route.fulfill({ status: 200, contentType: 'text/javascript', body: 'export const PUBLIC_HOLIDAYS = null;\n' }),
      );
    }
    await h.page.reload({ waitUntil: 'load' });
    await h.page.waitForFunction(() => window.__firstRows != null, null, { timeout: 5000 });
    return await h.page.evaluate(() => window.__firstRows);
  } finally {
    await h.close();
  }
}

// Loading the table: import its text as a module, each time under a new name so the engine cannot
// reuse an earlier compilation. Runs in a blank page of the same origin that has no content
// policy, the only way to time a script's own evaluation from inside.
async function parseCost() {
  const h = await openPage({ now: null, waitForBoot: false });
  try {
    await h.page.route('**/parse-bench.html', (route) =>
      route.fulfill({ status: 200, contentType: 'text/html', body: '<!doctype html><title>parse</title>' }),
    );
    await h.page.goto(new URL('/parse-bench.html', h.page.url()).href);
    return await h.page.evaluate(async () => {
      const text = await (await fetch('/generated/holidays.js')).text();
      const times = [];
      for (let i = 0; i < 40; i++) {
        const url = URL.createObjectURL(new Blob([text + '\n//# sourceURL=holidays-' + i + '.js'], { type: 'text/javascript' }));
        const t0 = performance.now();
        await import(url);
        times.push(performance.now() - t0);
        URL.revokeObjectURL(url);
      }
      return times;
    });
  } finally {
    await h.close();
  }
}

// The first lookup of a country decodes its days; the clocks on the card
// decode theirs at boot, so this takes every country of the table in turn.
async function decodeCost() {
  const h = await openPage({ now: null, testHooks: true });
  try {
    return await h.page.evaluate(async () => {
      const t = window.__zwcTest;
      const { PUBLIC_HOLIDAYS } = await import('./generated/holidays.js');
      const day = Date.UTC(2026, 0, 1);
      const times = Object.keys(PUBLIC_HOLIDAYS.countries).map((country) => {
        const t0 = performance.now();
        t.holidayOn(country, day);
        return performance.now() - t0;
      });
      const t1 = performance.now();
      for (let i = 0; i < 10000; i++) t.holidayOn('Japan', day);
      return { times, again: (performance.now() - t1) / 10000 };
    });
  } finally {
    await h.close();
  }
}

try {
  const file = await holidayScript();
  const bytes = fs.readFileSync(file);
  console.log(`holiday table: ${bytes.length} bytes (${kb(bytes.length)}) raw, ` +
    `${packedSize(bytes)} bytes (${kb(packedSize(bytes))}) packaged with Brotli`);
  const withTable = [];
  const without = [];
  for (let i = 0; i < BOOTS; i++) {
    // Alternate, so a slow spell of the shared machine hits both sides alike.
    without.push(await bootOnce(false));
    withTable.push(await bootOnce(true));
  }
  const a = median(without);
  const b = median(withTable);
  console.log(`boot until first rows without the table: median ${ms(a)} (${without.length} loads)`);
  console.log(`boot until first rows with the table:    median ${ms(b)} (${withTable.length} loads), ` +
    `${(((b - a) / a) * 100).toFixed(1)} % difference`);
  const parse = median(await parseCost());
  console.log(`loading the table (compile and run): median ${ms(parse)}, ` +
    `${((parse / a) * 100).toFixed(2)} % of the boot without it`);
  const decode = await decodeCost();
  console.log(`first lookup of a country (decodes its days): median ${ms(median(decode.times))}, ` +
    `max ${ms(Math.max(...decode.times))} over ${decode.times.length} countries; later lookups ${ms(decode.again)}`);
} finally {
  await closeBrowser();
}
