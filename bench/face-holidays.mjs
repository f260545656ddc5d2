#!/usr/bin/env node
// The public holiday table's cost: its size as generated and as packaged (Brotli, as pack_face
// stores it), the page's boot until the first clock rows with the table and without it (the page
// without its script element), in alternating loads, and the first lookup of a country (its lazy decoding). Prints
// medians; asserts nothing.
//
//   node bench/face-holidays.mjs [boots=21]
import fs from 'node:fs';
import zlib from 'node:zlib';
import { openPage, closeBrowser } from '../tests/face/harness.mjs';
import { holidayScript } from '../tests/face/holiday-script.mjs';
import { median } from './lib/stats.mjs';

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

function markFirstRows() {
  window.__firstRows = null;
  new MutationObserver((records, obs) => {
    const list = document.getElementById('list');
    if (list && list.firstElementChild) {
      window.__firstRows = performance.now();
      obs.disconnect();
    }
  }).observe(document, { childList: true, subtree: true });
}

async function bootOnce(withTable) {
  const h = await openPage({ now: null, initScript: markFirstRows, waitForBoot: false });
  try {
    // openPage has already loaded once (and warmed the caches); measure a reload.
    // Without the table is the page as it was before it: no script element, no request.
    if (!withTable) {
      await h.page.route('**/index.html', async (route) => {
        const response = await route.fetch();
        const body = (await response.text()).replace(/\s*<script src="holidays.js"><\/script>/, '');
        await route.fulfill({ response, body });
      });
    }
    await h.page.reload({ waitUntil: 'load' });
    await h.page.waitForFunction(() => window.__firstRows != null, null, { timeout: 5000 });
    return await h.page.evaluate(() => window.__firstRows);
  } finally {
    await h.close();
  }
}

async function firstLookup() {
  const h = await openPage({ now: '2026-12-25T14:05:00Z', testHooks: true });
  try {
    return await h.page.evaluate(() => {
      const t = window.__zwcTest;
      const t0 = performance.now();
      t.holidayOn('United States', Date.UTC(2026, 6, 4));
      const first = performance.now() - t0;
      const t1 = performance.now();
      for (let i = 0; i < 1000; i++) t.holidayOn('United States', Date.UTC(2026, 6, 4));
      return { first, again: (performance.now() - t1) / 1000 };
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
  const look = await firstLookup();
  console.log(`first lookup of a country (decodes its days): ${ms(look.first)}; later lookups ${ms(look.again)}`);
} finally {
  await closeBrowser();
}
