#!/usr/bin/env node
// Host benchmark: starts the real widget on a private X server and prints how long it takes from
// exec until its window is mapped, the memory of its process tree (summed PSS) once it has
// settled, and the CPU that tree uses over ten seconds while the widget is visible.
// Figures are printed, never judged.
//
//   node bench/host.mjs            (ZWC_BENCH_STARTS=N for more start-up samples; default 3)

import { readFileSync } from 'node:fs';

import { CLOCK_TICK, pssKiB, treePss, treeTicks } from './lib/procfs.mjs';
import { startTray, startXvfb, stopStarted } from './lib/xserver.mjs';
import { median } from './lib/stats.mjs';

const STARTS = Math.max(1, Number(process.env.ZWC_BENCH_STARTS) || 3);
const SETTLE_MS = 5000;
const CPU_WINDOW_MS = 10000;

function processName(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
    const type = cmdline.find((arg) => arg.startsWith('--type='));
    return stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')) + (type ? ` ${type.slice(7)}` : '');
  } catch {
    return '?';
  }
}


async function main() {
  process.env.DISPLAY = await startXvfb();
  startTray();
  const { startApp, skipReason, sleep } = await import('../tests/e2e/harness.mjs');
  if (skipReason) throw new Error(skipReason);
  const clockTick = CLOCK_TICK;

  const mappedMs = [];
  for (let run = 1; run <= STARTS; run++) {
    const app = startApp();
    try {
      await app.findWindow({ visible: true, timeoutMs: 30000, intervalMs: 10 });
      mappedMs.push(app.elapsedMs());
      if (run === 1) {
        await sleep(SETTLE_MS - app.elapsedMs());
        const pss = treePss(app.pid);
        console.log(`host: process tree after ${SETTLE_MS / 1000} s: ${pss.processes} processes, PSS ${(pss.kib / 1024).toFixed(1)} MiB`);
        const before = treeTicks(app.pid);
        await sleep(CPU_WINDOW_MS);
        const after = treeTicks(app.pid);
        let ticks = 0;
        const parts = [];
        for (const [pid, t] of after) {
          const delta = t - (before.get(pid) ?? 0);
          ticks += delta;
          parts.push(`${processName(pid)} ${(delta / clockTick).toFixed(2)} s, ${(pssKiB(pid) / 1024).toFixed(1)} MiB`);
        }
        const seconds = ticks / clockTick;
        console.log(`host: CPU over ${CPU_WINDOW_MS / 1000} s while visible: ${seconds.toFixed(2)} s (${((100 * seconds) / (CPU_WINDOW_MS / 1000)).toFixed(1)} % of one core)`);
        for (const part of parts) console.log(`host:   ${part}`);
      }
    } finally {
      await app.stop();
    }
  }
  const list = mappedMs.map((ms) => ms.toFixed(0)).join(', ');
  console.log(`host: exec to window mapped: median ${median(mappedMs).toFixed(0)} ms over ${STARTS} starts (${list} ms)`);
}

try {
  await main();
} catch (err) {
  console.error(`host benchmark: ${err.message}`);
  process.exitCode = 1;
} finally {
  stopStarted();
}
