#!/usr/bin/env node
// Host benchmark: starts the real widget on a private X server and prints how long it takes from
// exec until its window is mapped, the memory of its process tree (summed PSS) once it has
// settled, and the CPU that tree uses over ten seconds while the widget is visible: for a card of
// four clocks and for a full card of eight, side by side with their ratio.
// Figures are printed, never judged.
//
//   node bench/host.mjs            (ZWC_BENCH_STARTS=N for more start-up samples; default 3)

import { readFileSync } from 'node:fs';

import { CLOCK_TICK, pssKiB, treePss, treeTicks } from './lib/procfs.mjs';
import { startTray, startXvfb, stopStarted } from '../tests/lib/xserver.mjs';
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


const city = (name, country, tz, code, label) => ({ id: `${name}|${tz}`, name, country, code, tz, ...(label ? { label } : {}) });
// A team of eight; the card of four holds its first four.
const TEAM = [
  city('London', 'United Kingdom', 'Europe/London', 'LDN'), city('New York', 'United States', 'America/New_York', 'NYC', 'Sam · Sales'),
  city('Bengaluru', 'India', 'Asia/Kolkata', 'BLR', 'Priya'), city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO'),
  city('Berlin', 'Germany', 'Europe/Berlin', 'BER', 'Jonas'), city('San Francisco', 'United States', 'America/Los_Angeles', 'SFO', 'Maya'),
  city('São Paulo', 'Brazil', 'America/Sao_Paulo', 'SAO'), city('Sydney', 'Australia', 'Australia/Sydney', 'SYD'),
];

// The settled tree's memory and its CPU over the window while visible, printed part by part.
// With `overMinute` the window starts five seconds before a minute of the wall clock, so that it
// holds the card's minute redraw, where more clocks cost more; the memory is taken again after the
// window, once the start's read-only pages have gone back (5 s after the first show).
async function measure(app, label, sleep, { overMinute = false } = {}) {
  await sleep(SETTLE_MS - app.elapsedMs());
  const pss = treePss(app.pid);
  console.log(`host: ${label}: process tree after ${SETTLE_MS / 1000} s: ${pss.processes} processes, PSS ${(pss.kib / 1024).toFixed(1)} MiB`);
  if (overMinute) await sleep((65000 - (Date.now() % 60000)) % 60000);
  const before = treeTicks(app.pid);
  await sleep(CPU_WINDOW_MS);
  const after = treeTicks(app.pid);
  let ticks = 0;
  const parts = [];
  for (const [pid, t] of after) {
    const delta = t - (before.get(pid) ?? 0);
    ticks += delta;
    parts.push(`${processName(pid)} ${(delta / CLOCK_TICK).toFixed(2)} s, ${(pssKiB(pid) / 1024).toFixed(1)} MiB`);
  }
  const seconds = ticks / CLOCK_TICK;
  const span = overMinute ? ', a minute turning in it' : '';
  console.log(`host: ${label}: CPU over ${CPU_WINDOW_MS / 1000} s while visible${span}: ${seconds.toFixed(2)} s (${((100 * seconds) / (CPU_WINDOW_MS / 1000)).toFixed(1)} % of one core)`);
  for (const part of parts) console.log(`host:   ${part}`);
  const later = treePss(app.pid);
  console.log(`host: ${label}: PSS after the window: ${(later.kib / 1024).toFixed(1)} MiB`);
  return { mib: later.kib / 1024, seconds };
}

async function main() {
  process.env.DISPLAY = await startXvfb();
  startTray();
  const { dirsWithSettings, startApp, skipReason, sleep } = await import('../tests/e2e/lib/harness.mjs');
  if (skipReason) throw new Error(skipReason);

  const mappedMs = [];
  const cards = {};
  for (let run = 1; run <= STARTS; run++) {
    const app = startApp();
    try {
      await app.findWindow({ visible: true, timeoutMs: 30000, intervalMs: 10 });
      mappedMs.push(app.elapsedMs());
      if (run === 1) await measure(app, 'first run', sleep);
    } finally {
      await app.stop();
    }
  }
  // The same card with four clocks and with eight.
  for (const count of [4, 8]) {
    const app = startApp({ dirs: dirsWithSettings({ cities: TEAM.slice(0, count), homeId: TEAM[0].id }) });
    try {
      await app.findWindow({ visible: true, timeoutMs: 30000, intervalMs: 10 });
      cards[count] = await measure(app, `${count} clocks`, sleep, { overMinute: true });
    } finally {
      await app.stop({ removeDirs: true });
    }
  }
  const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : '—');
  console.log(`host: eight clocks against four: PSS ${ratio(cards[8].mib, cards[4].mib)}× (after the window), visible CPU over a minute's turn ${ratio(cards[8].seconds, cards[4].seconds)}×`);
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
