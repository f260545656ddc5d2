#!/usr/bin/env node
// Host command benchmark: starts the real widget on a private X server and prints the time from
// exec until the page's first `fit` has been answered (seen as its line in the diagnostic log),
// and the cost of one command round trip from the page through the channel (median and 95th
// percentile over 1,000 calls of `get_os`, of `fit` and of `zone_rules` for the zones of the
// first-run card of four clocks and of a card of eight, as the page asks for them before its first
// card; these run in the end-to-end test build,
// build/zephalo-world-clock-test, whose page the benchmark can drive). Figures are printed, never
// judged.
//
//   node bench/host-commands.mjs      (ZWC_BENCH_STARTS=N for more start-up samples; default 3)

import { existsSync, readFileSync } from 'node:fs';
import { median } from './lib/stats.mjs';
import { widgetEightClockSettings, widgetFirstRunSettings } from './lib/world-clocks.mjs';
import { startXvfb, stopXvfb } from '../tests/lib/xserver.mjs';

const STARTS = Math.max(1, Number(process.env.ZWC_BENCH_STARTS) || 3);
const CALLS = 1000;
const HOME_CITY = 'Berlin';
const zonesOf = (settings) => settings.cities.map((c) => c.tz);
// The page's own question (without the names of the whole database, which only the search asks for).
const zoneRules = (settings) => ({ zones: zonesOf(settings), at: Date.now(), names: false });

const fmt = (ms) => `${ms.toFixed(ms < 10 ? 3 : 0)} ms`;

async function firstFitMs(harness) {
  const app = harness.startApp({ env: { WC_DEBUG: '' } });
  try {
    return await harness.poll(() => {
      if (!existsSync(app.debugLogPath)) return null;
      return /^fit /m.test(readFileSync(app.debugLogPath, 'utf8')) ? app.elapsedMs() : null;
    }, { timeoutMs: 30000, intervalMs: 5, what: 'the first fit' });
  } finally {
    await app.stop();
  }
}

// Runs CALLS round trips of one command inside the page and returns [median, p95, mean] in ms.
// The page's clock is coarsened to 0.1 ms, so the mean (whole loop / calls) is the finer figure.
async function roundTrips(hooks, app, name, args) {
  const script = `(async () => { const t = []; const t0 = performance.now(); for (let i = 0; i < ${CALLS}; i++) {`
    + ` const s = performance.now(); await zephaloHost.invoke(${JSON.stringify(name)}, ${JSON.stringify(args)});`
    + ` t.push(performance.now() - s); } const mean = (performance.now() - t0) / ${CALLS}; t.sort((a, b) => a - b);`
    + ' return [t[Math.floor(t.length / 2)], t[Math.floor(t.length * 0.95)], mean]; })()';
  return hooks.pageEval(app, script, { timeoutMs: 120000 });
}

const display = await startXvfb();
process.env.DISPLAY = display;
try {
  const harness = await import('../tests/e2e/lib/harness.mjs');
  const hooks = await import('../tests/e2e/lib/hooks.mjs');
  if (harness.skipReason) throw new Error(harness.skipReason);

  const starts = [];
  for (let i = 0; i < STARTS; i += 1) starts.push(await firstFitMs(harness));
  console.log(`start to first fit answered: median ${fmt(median(starts))} over ${STARTS} starts`
    + ` (${starts.map((s) => Math.round(s)).join(', ')} ms)`);

  const app = hooks.startHooked();
  try {
    await hooks.pageReady(app);
    await hooks.pageSettled(app);
    const commands = [
      ['get_os', {}, 'get_os'], ['fit', { width: 340, height: 496 }, 'fit'],
      ['zone_rules', zoneRules(widgetFirstRunSettings(HOME_CITY)), 'zone_rules, 4 zones'],
      ['zone_rules', zoneRules(widgetEightClockSettings(HOME_CITY)), 'zone_rules, 8 zones'],
    ];
    for (const [name, args, label] of commands) {
      const [mid, p95, mean] = await roundTrips(hooks, app, name, args);
      console.log(`command round trip (${label}): median ${fmt(mid)}, p95 ${fmt(p95)},`
        + ` mean ${fmt(mean)} over ${CALLS} calls`);
    }
  } finally {
    await app.stop();
  }
} finally {
  stopXvfb(display);
}
