// The side-by-side benchmark's long run: the widget and the peer started together, each in its
// own session, both visible and untouched for many minutes, their memory taken at fixed points
// after their exec and every few seconds over the last minute, their CPU and wake-ups over the
// whole span. What a card that runs all day keeps resident is not what it holds after one minute:
// pages given back after the start come back as the minutes are drawn.

import { execFileSync } from 'node:child_process';

import { byThread, countersBetween, pssOf, residentOnceKiB, threadCounters } from './procfs.mjs';
import { startSession } from '../../tests/lib/session.mjs';
import { visibleWindows, waitMapped } from '../../tests/lib/xserver.mjs';

const MINUTE_MS = 60000;
// The points after exec at which the memory is taken, those within the run (and its end).
const CHECKPOINT_MINUTES = [1, 5, 10, 20, 30];
const LAST_MINUTE_STEP_MS = 5000;

const sleep = (ms) => new Promise((r) => setTimeout(r, Math.max(0, ms)));
const mib = (pids) => pssOf(pids) / 1024;
const mean = (xs) => xs.reduce((s, x) => s + x, 0) / xs.length;

export function checkpointsMs(minutes, firstMs) {
  const points = [firstMs, ...CHECKPOINT_MINUTES.filter((m) => m < minutes).map((m) => m * MINUTE_MS)];
  return [...points, minutes * MINUTE_MS];
}

function windowBox(wid) {
  const out = execFileSync('xdotool', ['getwindowgeometry', '--shell', wid], { encoding: 'utf8', timeout: 5000 });
  const get = (key) => Number((out.match(new RegExp(`^${key}=(-?\\d+)`, 'm')) || [])[1]);
  return { x: get('X'), y: get('Y'), width: get('WIDTH'), height: get('HEIGHT') };
}

// With no window manager both windows map where they ask to; the peer is moved to the other
// side of the screen where it would cover the widget, so that both are seen whole.
function moveApart(widgetWid, peerWid, screenWidth) {
  try {
    const w = windowBox(widgetWid);
    const p = windowBox(peerWid);
    const overlap = w.x < p.x + p.width && p.x < w.x + w.width && w.y < p.y + p.height && p.y < w.y + w.height;
    if (!overlap) return 'apart as mapped';
    const x = w.x + w.width / 2 > screenWidth / 2 ? 0 : Math.max(0, screenWidth - p.width);
    execFileSync('xdotool', ['windowmove', peerWid, String(x), String(p.y)], { timeout: 5000 });
    return `the peer moved to x ${x}, beside the widget`;
  } catch (err) {
    return `could not place them apart (${err.message.split('\n')[0]})`;
  }
}

// The run's timeline for one side, by its own exec: counters at the first point and at the end,
// the memory (summed PSS, then the pages counted once, the slower read) at the checkpoints, and
// the summed PSS every few seconds over the last whole minute.
function timeline(side, minutes, firstMs) {
  const endMs = minutes * MINUTE_MS;
  const events = [
    { side, at: firstMs, order: 0, kind: 'counters' },
    { side, at: endMs, order: 0, kind: 'counters' },
  ];
  for (const at of checkpointsMs(minutes, firstMs)) {
    events.push({ side, at, order: 1, kind: 'pss' }, { side, at, order: 2, kind: 'once' });
  }
  for (let at = Math.max(firstMs, endMs - MINUTE_MS); at <= endMs; at += LAST_MINUTE_STEP_MS) {
    events.push({ side, at, order: 1, kind: 'minute' });
  }
  return events;
}

// Runs the long run for the given sides ({ key, program }) and returns per side
// { mappedMs, checkpoints: [{ atMs, ownMiB, allMiB, onceMiB }], lastMinute: { own: [], all: [] },
// cpu, wakeups, byThread, stayedVisible }, or { error } for a side that did not start.
export async function longRun(sides, { minutes, firstMs, mapTimeoutMs, screenWidth, log }) {
  const runs = sides.map(({ key, program }) => ({ key, program, r: { checkpoints: [], lastMinute: { own: [], all: [] } } }));
  try {
    for (const run of runs) {
      run.session = startSession({ command: run.program.command, opts: run.program.opts, prepare: run.program.prepare });
    }
    await Promise.all(runs.map(async (run) => {
      try {
        run.wid = await waitMapped(run.program.search, { timeoutMs: mapTimeoutMs, alive: run.session.alive });
        run.r.mappedMs = performance.now() - run.session.startedAt;
      } catch (err) {
        run.r = { error: err.message.split('\n')[0] };
      }
    }));
    const live = runs.filter((run) => !run.r.error);
    if (live.length === 2) log(`  placing: ${moveApart(live[0].wid, live[1].wid, screenWidth)}`);
    const events = live.flatMap((run) => timeline(run, minutes, firstMs)
      .map((e) => ({ ...e, due: run.session.startedAt + e.at })))
      .sort((a, b) => a.due - b.due || a.order - b.order);
    for (const e of events) {
      await sleep(e.due - performance.now());
      const { session, r } = e.side;
      const members = session.members();
      if (e.kind === 'counters') {
        const now = { counters: threadCounters(members.all), t: performance.now() };
        if (!e.side.start) {
          e.side.start = now;
          continue;
        }
        const seconds = (now.t - e.side.start.t) / 1000;
        const between = countersBetween(e.side.start.counters, now.counters);
        r.cpu = (100 * between.cpuSeconds) / seconds;
        r.wakeups = between.switches / seconds;
        r.byThread = byThread(between.threads, seconds);
      } else if (e.kind === 'pss') {
        r.checkpoints.push({ atMs: e.at, ownMiB: mib(members.own), allMiB: mib(members.all) });
      } else if (e.kind === 'once') {
        const once = residentOnceKiB(members.all);
        r.checkpoints.at(-1).onceMiB = once === null ? NaN : once / 1024;
      } else {
        r.lastMinute.own.push(mib(members.own));
        r.lastMinute.all.push(mib(members.all));
      }
    }
    for (const run of live) {
      run.r.stayedVisible = visibleWindows(run.program.search).length > 0;
      const { own, all } = run.r.lastMinute;
      run.r.lastMinute = { ownMean: mean(own), ownMax: Math.max(...own), allMean: mean(all), allMax: Math.max(...all), samples: own.length };
    }
  } finally {
    await Promise.all(runs.filter((run) => run.session).map((run) => run.session.stop()));
  }
  return Object.fromEntries(runs.map((run) => [run.key, run.r]));
}
