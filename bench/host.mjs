#!/usr/bin/env node
// Host benchmark: starts the real widget on a private X server and prints how long it takes from
// exec until its window is mapped, the memory of its process tree (summed PSS) once it has
// settled, and the CPU that tree uses over ten seconds while the widget is visible.
// Figures are printed, never judged.
//
//   node bench/host.mjs            (ZWC_BENCH_STARTS=N for more start-up samples; default 3)

import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

const STARTS = Math.max(1, Number(process.env.ZWC_BENCH_STARTS) || 3);
const SETTLE_MS = 5000;
const CPU_WINDOW_MS = 10000;
const started = [];

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    started.push(xvfb);
    const timer = setTimeout(() => reject(new Error('Xvfb did not start within 10 s')), 10000);
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    xvfb.stdio[3].once('data', (data) => {
      clearTimeout(timer);
      resolve(`:${String(data).trim()}`);
    });
  });
}

function startTray() {
  const tray = spawn('trayer', ['--edge', 'top', '--align', 'right', '--widthtype', 'request',
    '--height', '24', '--SetDockType', 'true'], { stdio: 'ignore' });
  tray.on('error', () => {});
  started.push(tray);
}

function stopStarted() {
  for (const child of started.reverse()) {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  }
}

// PIDs of the process and all its descendants, from the parent links in /proc.
function processTree(root) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(name));
    } catch {
      // The process ended while we looked.
    }
  }
  const tree = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    tree.push(pid);
    queue.push(...(children.get(pid) || []));
  }
  return tree;
}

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

function pssKiB(pid) {
  try {
    const m = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}

// utime + stime of one process, in clock ticks.
function cpuTicks(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return Number(fields[11]) + Number(fields[12]);
  } catch {
    return null;
  }
}

function treeTicks(root) {
  const ticks = new Map();
  for (const pid of processTree(root)) {
    const t = cpuTicks(pid);
    if (t !== null) ticks.set(pid, t);
  }
  return ticks;
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  process.env.DISPLAY = await startXvfb();
  startTray();
  const { startApp, skipReason, sleep } = await import('../tests/e2e/harness.mjs');
  if (skipReason) throw new Error(skipReason);
  const clockTick = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

  const mappedMs = [];
  for (let run = 1; run <= STARTS; run++) {
    const app = startApp();
    try {
      await app.findWindow({ visible: true, timeoutMs: 30000, intervalMs: 10 });
      mappedMs.push(app.elapsedMs());
      if (run === 1) {
        await sleep(SETTLE_MS - app.elapsedMs());
        const tree = processTree(app.pid);
        const pss = tree.reduce((sum, pid) => sum + pssKiB(pid), 0);
        console.log(`host: process tree after ${SETTLE_MS / 1000} s: ${tree.length} processes, PSS ${(pss / 1024).toFixed(1)} MiB`);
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
