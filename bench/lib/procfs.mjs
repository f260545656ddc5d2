// What a process tree costs, read from /proc: its members, their summed proportional set size
// (shared pages split between the processes that map them, so a tree's figure does not count a
// library twice) and their CPU time. Shared by the benchmarks that measure the running widget.

import { closeSync, openSync, readFileSync, readSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

import { processTree, procStat } from '../../tests/lib/processes.mjs';

// Clock ticks per second, the unit of utime and stime in /proc/<pid>/stat.
export const CLOCK_TICK = (() => {
  try {
    return Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;
  } catch {
    return 100;
  }
})();

export function pssKiB(pid) {
  try {
    const m = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
    return m ? Number(m[1]) : 0;
  } catch {
    return 0;
  }
}

// Summed PSS of a process tree: { processes, kib }.
export function treePss(root) {
  const tree = processTree(root);
  return { processes: tree.length, kib: pssOf(tree) };
}

// Summed PSS of the given processes, in KiB.
export function pssOf(pids) {
  return pids.reduce((sum, pid) => sum + pssKiB(pid), 0);
}

const PAGE_KIB = 4;
const PFN_MASK = (1n << 55n) - 1n;
const PRESENT = 1n << 63n;

// The physical frames of the resident pages of one process, added to frames.
function addFrames(pid, frames) {
  let smaps;
  let fd;
  try {
    smaps = readFileSync(`/proc/${pid}/smaps`, 'utf8');
    fd = openSync(`/proc/${pid}/pagemap`, 'r');
  } catch {
    return;
  }
  try {
    // Each mapping starts with "start-end perms …" and later has its "Rss:" line.
    const re = /^([0-9a-f]+)-([0-9a-f]+) [^\n]*\n(?:(?![0-9a-f]+-[0-9a-f]+ )[^\n]*\n)*?Rss:\s+(\d+) kB/gm;
    for (const m of smaps.matchAll(re)) {
      if (m[3] === '0') continue;
      const first = Number(BigInt(`0x${m[1]}`) / 4096n);
      const pages = Number((BigInt(`0x${m[2]}`) - BigInt(`0x${m[1]}`)) / 4096n);
      const chunk = 65536;
      for (let done = 0; done < pages; done += chunk) {
        const count = Math.min(chunk, pages - done);
        const buf = Buffer.alloc(count * 8);
        const read = readSync(fd, buf, 0, buf.length, (first + done) * 8);
        for (let off = 0; off + 8 <= read; off += 8) {
          const entry = buf.readBigUInt64LE(off);
          if (entry & PRESENT) {
            const pfn = entry & PFN_MASK;
            if (pfn) frames.add(pfn);
          }
        }
      }
    }
  } catch {
    // The process ended or changed its mappings while we read them.
  } finally {
    closeSync(fd);
  }
}

// The resident memory of a process tree with every physical page counted once, in KiB: what the
// tree's summed PSS would read if nothing outside it shared its pages. Summed PSS depends on
// what else runs (a library page mapped by another program counts half), which on a shared
// machine swings the figure by tens of MiB between runs; this one does not. Physical frame
// numbers are visible to root only (CAP_SYS_ADMIN); returns null without them.
export function treeResidentOnceKiB(root) {
  return residentOnceKiB(processTree(root));
}

// The same for any set of processes.
export function residentOnceKiB(pids) {
  const frames = new Set();
  for (const pid of pids) addFrames(pid, frames);
  return frames.size ? frames.size * PAGE_KIB : null;
}

// utime + stime of one process, in clock ticks; null when it is gone.
export function cpuTicks(pid) {
  const fields = procStat(pid);
  return fields ? Number(fields[11]) + Number(fields[12]) : null;
}

// CPU ticks of every member of a tree, by PID.
export function treeTicks(root) {
  const ticks = new Map();
  for (const pid of processTree(root)) {
    const t = cpuTicks(pid);
    if (t !== null) ticks.set(pid, t);
  }
  return ticks;
}

// CPU seconds the tree used between two treeTicks readings. A process that started in between
// counts from zero; one that ended in between is lost (its last ticks are not visible any more).
export function cpuSecondsBetween(before, after) {
  let ticks = 0;
  for (const [pid, t] of after) ticks += t - (before.get(pid) ?? 0);
  return ticks / CLOCK_TICK;
}

// The three load averages, as printed by uptime.
export function loadAverage() {
  try {
    return readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  } catch {
    return '?';
  }
}

// Per thread of the given processes: CPU time in nanoseconds (schedstat, exact where the tick
// counts of /proc/<pid>/stat are 10 ms steps) and context switches, voluntary plus involuntary
// (each is a moment the thread stopped running; voluntary ones are the sleeps that a wake-up
// ends). Keyed by thread id, which is unique machine-wide while the thread lives.
function commOfPid(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
}

export function threadCounters(pids) {
  const counters = new Map();
  for (const pid of pids) {
    let tids;
    try {
      tids = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tids) {
      try {
        const ns = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
        const status = readFileSync(`/proc/${pid}/task/${tid}/status`, 'utf8');
        const count = (label) => Number((status.match(new RegExp(`^${label}:\\s+(\\d+)`, 'm')) || [])[1] || 0);
        const name = (status.match(/^Name:\s+(.*)$/m) || [])[1] || '?';
        counters.set(tid, { ns, switches: count('voluntary_ctxt_switches') + count('nonvoluntary_ctxt_switches'), thread: `${commOfPid(pid)}:${name}` });
      } catch {
        // the thread ended while we read it
      }
    }
  }
  return counters;
}

// CPU seconds and context switches between two threadCounters readings. A thread that started in
// between counts from zero; one that ended in between is lost, which in an idle window is rare.
// `threads` folds them by process and thread name ("zephalo-world-c:Compositor"), so a change
// shows which thread it saved on.
export function countersBetween(before, after) {
  let ns = 0;
  let switches = 0;
  const threads = new Map();
  for (const [tid, now] of after) {
    const then = before.get(tid) ?? { ns: 0, switches: 0 };
    ns += now.ns - then.ns;
    switches += now.switches - then.switches;
    const t = threads.get(now.thread) ?? { cpuSeconds: 0, switches: 0 };
    t.cpuSeconds += (now.ns - then.ns) / 1e9;
    t.switches += now.switches - then.switches;
    threads.set(now.thread, t);
  }
  return { cpuSeconds: ns / 1e9, switches, threads };
}

// countersBetween's threads over a window of `seconds`, as CPU % of one core and wake-ups per
// second, the busiest by wake-ups first; threads that did nothing left out.
export function byThread(threads, seconds) {
  return [...threads]
    .map(([name, t]) => ({ name, cpu: (100 * t.cpuSeconds) / seconds, wakeups: t.switches / seconds }))
    .filter((t) => t.wakeups > 0 || t.cpu > 0)
    .sort((a, b) => b.wakeups - a.wakeups);
}
