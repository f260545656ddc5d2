#!/usr/bin/env node
// The widget side by side with a native world clock, GNOME Clocks (Debian's gnome-clocks, GTK 4),
// on one private X server with an XEmbed tray. Per round, in alternating order, it starts the
// widget, the peer with no world clocks (its first-start state) and the peer with the widget's
// four first-run clocks, and prints for each
//   - exec to window mapped, ms (for the widget, its first show);
//   - PSS of the counted processes 10 s after exec, MiB (and, as root, the same pages counted
//     once: the PSS it would have with nothing else on the machine sharing its libraries);
//   - CPU, % of one core, and wake-ups per second (context switches, voluntary and involuntary,
//     of every thread) over the next 60 s while visible and untouched: a whole minute, so that
//     every window holds exactly one redraw of the minute, the one frame both programs draw that
//     is not the widget's pulse (a 30 s window held one or none, and its figure doubled or
//     vanished with it);
//   - PSS again at the end of that minute, after the minute's redraw: what stays resident once
//     the card has run everything it runs while it sits on the desktop;
//   - for the widget, the same over 30 s while hidden with its hotkey Ctrl+Alt+Shift+W, the
//     user's own way (as the end-to-end tests hide it), and over the 4 minutes after those: the
//     first window holds the one-off tidying after the page is hidden (the engine's garbage
//     collection and dropped tiles), the second what staying hidden costs over whole minutes.
//     The second is 4 minutes long because the engine purges a hidden page's memory once more
//     (a full garbage collection and its caches, some 15 to 25 ms) at a random time 1 to 4
//     minutes after the hide: a window of one minute held it about one time in five, and its
//     figure went from 0.008 % to 0.047 % with it. Four minutes always hold it, once;
//   - the widget again with eight clocks (the first-run four, then Tokyo, Singapore, Sydney and San
//     Francisco) over the visible minute only, and with a clock in the panel (the home city's, shown
//     by the tray icon and drawn again every minute) over the hidden windows only: each card's
//     settings are written into the fresh config folder before the timed start, where a user's
//     saved settings are read from;
// then the ratios widget/peer per round, the medians with their spread and the ratios of the
// medians, beside the widget's targets; the eight clocks and the panel label against the first-run
// card in a table of their own. After the rounds, the long run (below). The targets are
// information: no figure fails the run. The face figures (bench/face-*.mjs) and the host's command
// round trips (among them `zone_rules` for the four and the eight clocks' zones, whose answer the
// first card waits for, so that the start above includes it) follow in the same report.
//
//   node bench/peer.mjs [rounds=3] [--no-face] [--shots DIR] [--before BINARY] [--no-peer] [--long MINUTES=30]
//
// The long run: the widget (its first-run four clocks) and the peer with the same four, each
// started as in the rounds in its own session, both mapped at once and untouched for MINUTES
// (--long 0 leaves it out). For each: own-tree PSS, all counted PSS and the pages counted once at
// 10 s after its exec and at 1, 5, 10, 20 and 30 minutes (those within the run) and at its end;
// the summed PSS every 5 s over the last whole minute, printed as that minute's mean and max (a
// minute's frame brings code pages back for a moment, so a figure taken at one instant can land
// on either side of it); CPU and wake-ups from 10 s to the end, by thread. The two run side by side
// because of the run's length: one after the other, half an hour each, would double it, and the
// machine's load would differ between the two halves. What that costs in accuracy: while both
// run, the pages of the libraries they share (the C library, X's, GLib's, the fonts and their
// caches) count half in each one's PSS, so both summed figures read somewhat lower than alone;
// the widget and GNOME Clocks share little else (the web engine and Qt on one side, GTK 4 and
// libadwaita on the other), so the error is a few MiB. The "pages counted once" figures do not
// depend on what else runs and are printed beside them. The run takes MINUTES plus a few seconds.
//
// ZWC_BINARY selects another build. --before BINARY measures an earlier build of the widget in
// the same rounds, so a change's figures before and after come from one run (with --no-peer,
// without the peer); its column and the ratio after/before join the medians.
//
// --shots DIR saves a screenshot of each program's window in the first round (to see that the
// peer really shows the four clocks).
//
// Method, the same for every program:
//   - Exec point: the clock starts just before the exec of `dbus-run-session -- PROGRAM`; the bus
//     daemon's start is part of every figure alike.
//   - Environment: this process's own, minus any session bus, debug switch and Wayland display;
//     fresh HOME and XDG folders per start; the same DISPLAY; LANG=C.UTF-8 and TZ=Europe/Berlin
//     for both (the zone makes the widget's first-run home city Berlin, a city GNOME Clocks
//     knows, so both show Berlin, New York, London and Dubai).
//   - Processes: the program's own process tree plus the helpers started for it: every process
//     that carries this start's fresh HOME apart from dbus-run-session and the session bus daemon.
//     Services the bus activates are re-parented to init and so missing from any process tree;
//     the private bus has no other client, so they run for this program alone (for GNOME Clocks,
//     the accessibility bus launcher, its bus daemon and the registry that GTK asks for). The bus
//     daemon itself is scaffolding that every desktop session has. The names of what was counted
//     are printed with every start, and the program's own tree is printed beside the total.
//     GeoClue, which GNOME Clocks asks for on the system bus, is a shared system service and not
//     counted (there is no system bus here; the peer logs that and goes on).
//     The desktop portal's services are the exception: where a desktop's portal packages are
//     installed, the first call on the private bus activates xdg-desktop-portal with its backends,
//     the document portal and the permission store (some 90 MiB). A desktop session runs them once
//     for all its apps, so they are printed on a line of their own, apart from the program's
//     figures. The accessibility bus helpers stay counted: GTK starts them for the peer.
//   - Warm-up: one start of the widget and one of the peer before the rounds, not counted. It
//     evens out what a first start after a build or after a while pays once per machine: the
//     binaries, libraries and data files (the web engine's ~100 MiB of code and resources, GTK 4,
//     libadwaita, GWeather's location database, the zone files) read from disk into the page
//     cache, the system fontconfig cache and the font files, GLib's schemas, icon theme caches,
//     the X server's first-client work. The per-home caches (fontconfig's and Mesa's in
//     XDG_CACHE_HOME, the web engine's profile) start empty at every measured start for both,
//     as on a first login; the warm-up cannot and should not even those out. Its own map time is
//     printed: that is the cold start.
//   - CPU and wake-ups come from every thread's schedstat and context-switch counters, in
//     nanoseconds, so that a hidden figure near 0.05 % is not lost in 10 ms clock ticks.
//   - The machine's load average is printed with every round and start; a round that started
//     with a 1-minute load above 1 is marked: on two cores its figures are not to be trusted.
//
// Why the two earlier measurements in its issue differed (map 0.63× against 1.14× the peer's time,
// PSS 228 against 181 and then 147 MiB for the peer, idle CPU 1.1 against 1.6 %). The earlier
// version of this script already timed both programs from the exec of dbus-run-session; what set
// it apart, and what this one measures instead:
//   - No warm-up: its first round started both programs cold, the widget always first, so the
//     widget paid the disk reads of the libraries and files the peer then found in the page cache;
//     with three rounds one cold start moves the median and the spread.
//   - Processes: it measured the program's own tree only. The peer's accessibility bus launcher,
//     that bus's daemon and its registry (about 5 MiB) are re-parented to init when the session
//     bus activates them and were never counted; now they are, and listed. The widget activates
//     nothing on its bus.
//   - Summed PSS is not a property of a program alone: a library page that another process maps
//     counts half. On a machine shared with builds and test runs, other Qt WebEngine and GTK 4
//     programs come and go; in one run of this script the widget's PSS ranged 161–220 MiB while
//     its pages counted once stayed at 252–253 MiB, and a GNOME Clocks running elsewhere halves
//     the peer's GTK 4, libadwaita and Mesa pages. Both earlier PSS figures for the peer are
//     within that swing; compare the "pages counted once" row, which does not swing.
//   - Load: it printed the load average but did not heed it. On two shared cores the peer's map
//     time was 1.24–1.28 s on a quiet machine and 1.9–2.4 s while another build ran (load 2–3),
//     which alone moves the ratio between about 1.1× and 0.65×; the idle CPU moves with it (frames and their
//     copies compete with the builds), and it came from 10 ms clock ticks per process.
//   - The peer showed no world clocks, so it had nothing to tick at all.
// The min–max spread this script prints per figure shows how much of a difference is the machine.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { byThread, countersBetween, loadAverage, pssKiB, pssOf, residentOnceKiB, threadCounters } from './lib/procfs.mjs';
import { commOf } from '../tests/lib/processes.mjs';
import { runUnderBus, startSession } from '../tests/lib/session.mjs';
import { median, ratio, summary } from './lib/stats.mjs';
import {
  DESKTOP_SCREEN, screenshot, startTray, startXvfb, stopStarted, visibleWindows, waitMapped,
} from '../tests/lib/xserver.mjs';
import { checkpointsMs, longRun } from './lib/long-run.mjs';
import {
  clocksWorldClocks, widgetEightClockSettings, widgetFirstRunCities, widgetFirstRunSettings, writeWidgetSettings,
} from './lib/world-clocks.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const ROOT = resolve(HERE, '..');
const args = process.argv.slice(2);
const valueOf = (flag) => (args.includes(flag) ? args[args.indexOf(flag) + 1] : undefined);
const VALUE_FLAGS = ['--shots', '--before', '--long'];
const ROUNDS = Math.max(1, Number(args.find((a, i) => /^\d+$/.test(a) && !VALUE_FLAGS.includes(args[i - 1]))) || 3);
const WITH_FACE = !args.includes('--no-face');
const SHOTS = valueOf('--shots') ? resolve(valueOf('--shots')) : null;
const BEFORE = valueOf('--before') ? resolve(valueOf('--before')) : null;
// The long run's minutes; a part of a minute counts as one, 0 leaves the run out.
const LONG_MINUTES = (() => {
  const m = Number(valueOf('--long') ?? 30);
  return Number.isFinite(m) && m > 0 ? Math.max(1, Math.round(m)) : 0;
})();
const NO_PEER = args.includes('--no-peer');
const MEMORY_AT_MS = 10000;
const IDLE_WINDOW_MS = 60000;
const HIDDEN_FIRST_MS = 30000;
const HIDDEN_SETTLE_MS = 3000;
const HIDDEN_SETTLED_MS = 240000;
const MAP_TIMEOUT_MS = 60000;
const SCREEN_WIDTH = Number(DESKTOP_SCREEN.split('x')[0]);
const BUSY_LOAD = 1.0;
const TZ = 'Europe/Berlin';
const HOME_CITY = 'Berlin';
const LANG = 'C.UTF-8';
const HOTKEY = 'ctrl+alt+shift+w';

const sleep = (ms) => new Promise((r) => setTimeout(r, Math.max(0, ms)));

function packageVersion(name) {
  try {
    return execFileSync('dpkg-query', ['-W', '-f=${Version}', name], { encoding: 'utf8' }).trim();
  } catch {
    return '?';
  }
}

function hasCommand(name) {
  try {
    execFileSync('sh', ['-c', `command -v ${name}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

// CPU % of one core and wake-ups per second of the session's counted processes over ms.
async function idleWindow(session, ms) {
  const before = threadCounters(session.members().all);
  const t0 = performance.now();
  await sleep(ms);
  const after = threadCounters(session.members().all);
  const seconds = (performance.now() - t0) / 1000;
  const { cpuSeconds, switches, threads } = countersBetween(before, after);
  return { cpu: (100 * cpuSeconds) / seconds, wakeups: switches / seconds, byThread: byThread(threads, seconds) };
}

// "name 123.4" per process, the same names folded: "QtWebEngineProc ×3 210.2".
function describe(pids) {
  const byName = new Map();
  for (const pid of pids) {
    const name = commOf(pid);
    const e = byName.get(name) ?? { n: 0, kib: 0 };
    e.n += 1;
    e.kib += pssKiB(pid);
    byName.set(name, e);
  }
  return [...byName].map(([name, e]) => `${name}${e.n > 1 ? ` ×${e.n}` : ''} ${(e.kib / 1024).toFixed(1)}`).join(', ') || 'none';
}

async function hideWithHotkey(session, search) {
  execFileSync('xdotool', ['key', '--clearmodifiers', HOTKEY], { env: session.env, timeout: 5000 });
  for (let i = 0; i < 50; i++) {
    if (!visibleWindows(search).length) return true;
    await sleep(100);
  }
  return false;
}

// One measured start of a program.
async function measure(program, { shot } = {}) {
  const load = loadAverage();
  const session = startSession({ command: program.command, opts: program.opts, prepare: program.prepare });
  try {
    const wid = await waitMapped(program.search, { timeoutMs: MAP_TIMEOUT_MS, alive: session.alive });
    const r = { load, mappedMs: performance.now() - session.startedAt };
    await sleep(session.startedAt + MEMORY_AT_MS - performance.now());
    const { own, helpers, shared, all } = session.members();
    const pss = (pids) => pssOf(pids) / 1024;
    r.pssMiB = pss(all);
    r.ownMiB = pss(own);
    const once = residentOnceKiB(all);
    r.onceMiB = once === null ? NaN : once / 1024;
    r.counted = `own: ${describe(own)}; helpers: ${describe(helpers)}`;
    r.sharedMiB = pss(shared);
    r.shared = describe(shared);
    if (shot) screenshot(wid, shot);
    r.stayedVisible = true;
    if (!program.hiddenOnly) {
      const visible = await idleWindow(session, IDLE_WINDOW_MS);
      r.cpu = visible.cpu;
      r.wakeups = visible.wakeups;
      r.byThread = visible.byThread;
      const later = session.members();
      r.laterMiB = pss(later.all);
      r.laterOwnMiB = pss(later.own);
      r.stayedVisible = visibleWindows(program.search).length > 0;
    }
    if (program.hideable && !program.visibleOnly) {
      if (await hideWithHotkey(session, program.search)) {
        await sleep(HIDDEN_SETTLE_MS);
        const hidden = await idleWindow(session, HIDDEN_FIRST_MS);
        r.hiddenCpu = hidden.cpu;
        r.hiddenWakeups = hidden.wakeups;
        // The engine tidies up once after the page is hidden (collects garbage, drops its
        // tiles); the next window shows what staying hidden costs, its purge included.
        const settled = await idleWindow(session, HIDDEN_SETTLED_MS);
        r.settledCpu = settled.cpu;
        r.settledWakeups = settled.wakeups;
        r.stayedHidden = visibleWindows(program.search).length === 0;
      } else {
        r.hiddenNote = 'the hotkey did not hide it: no hidden figures';
      }
    }
    return r;
  } finally {
    await session.stop();
  }
}

// The warm-up start: mapped, a moment for the first paint and the helpers, then stopped.
async function warmUp(program) {
  const session = startSession({ command: program.command, opts: program.opts, prepare: program.prepare });
  try {
    await waitMapped(program.search, { timeoutMs: MAP_TIMEOUT_MS, alive: session.alive });
    const ms = performance.now() - session.startedAt;
    await sleep(3000);
    return ms;
  } finally {
    await session.stop();
  }
}

async function attempt(fn) {
  try {
    return await fn();
  } catch (err) {
    return { error: err.message.split('\n')[0] };
  }
}

const f = (x, d) => (Number.isFinite(x) ? x.toFixed(d) : 'n/a');
const SHARED_ELSEWHERE = 0.7;
const busy = (load) => Number(load.split(' ')[0]) > BUSY_LOAD;

// A point of the long run after exec: "10 s", "5 min".
const pointText = (ms) => (ms < 60000 ? `${ms / 1000} s` : `${ms / 60000} min`);

// One side of the long run: its memory at each checkpoint, the last minute, CPU and wake-ups.
function longLine(label, r) {
  if (r.error) return `  ${label}failed: ${r.error}`;
  const at = r.checkpoints.map((c) => `${pointText(c.atMs)} ${f(c.ownMiB, 1)}/${f(c.allMiB, 1)}/${f(c.onceMiB, 1)}`).join(', ');
  const m = r.lastMinute;
  const pad = ' '.repeat(label.length);
  return [
    `  ${label}mapped ${f(r.mappedMs, 0)} ms (both starting at once); PSS own tree/all counted/pages counted once, MiB: ${at}`,
    `  ${pad}last minute (${m.samples} samples): own tree mean ${f(m.ownMean, 1)}, max ${f(m.ownMax, 1)}; `
      + `all counted mean ${f(m.allMean, 1)}, max ${f(m.allMax, 1)}; CPU ${f(r.cpu, 3)} %, ${f(r.wakeups, 2)} wake-ups/s`,
    `  ${pad}by thread (wake-ups/s, % core): ${threadList(r.byThread || [])}`,
    ...(r.stayedVisible ? [] : [`  ${pad}note: the window was no longer mapped at the end!`]),
  ].join('\n');
}

const threadList = (threads) => threads.slice(0, 8).map((t) => `${t.name} ${f(t.wakeups, 2)}/${f(t.cpu, 3)}`).join(', ');

function startLine(label, r) {
  if (r.error) return `  ${label}failed: ${r.error}`;
  const notes = [];
  if (!r.stayedVisible) notes.push('the window was no longer mapped at the end of the visible window!');
  if (r.stayedHidden === false) notes.push('the window came back while hidden!');
  if (r.hiddenNote) notes.push(r.hiddenNote);
  if (busy(r.load)) notes.push('the machine was busy at its start: figures doubtful');
  // Another program running the same libraries (a test run, a second widget) takes half of each
  // shared page: the summed PSS falls far below the pages counted once.
  if (r.pssMiB < SHARED_ELSEWHERE * r.onceMiB) notes.push('other programs share its pages: PSS low, compare "alone"');
  const once = Number.isNaN(r.onceMiB) ? '' : `, alone ${f(r.onceMiB, 1)}`;
  const hidden = r.hiddenCpu === undefined ? ''
    : `; hidden ${f(r.hiddenCpu, 3)} %, ${f(r.hiddenWakeups, 1)} wake-ups/s, `
      + `then ${f(r.settledCpu, 3)} %, ${f(r.settledWakeups, 1)} wake-ups/s`;
  const visible = r.cpu === undefined ? ''
    : `, visible ${f(r.cpu, 3)} %, ${f(r.wakeups, 1)} wake-ups/s, then PSS ${f(r.laterMiB, 1)} MiB `
      + `(own tree ${f(r.laterOwnMiB, 1)})`;
  return [
    `  ${label}mapped ${f(r.mappedMs, 0)} ms, PSS ${f(r.pssMiB, 1)} MiB (own tree ${f(r.ownMiB, 1)}${once})`
      + `${visible}${hidden}`,
    `  ${' '.repeat(label.length)}load ${r.load} at its start; counted, PSS MiB: ${r.counted}`,
    `  ${' '.repeat(label.length)}desktop services it activated, shared by a session's apps, not counted: `
      + `${r.shared} (PSS ${f(r.sharedMiB, 1)} MiB)`,
    ...(r.byThread ? [`  ${' '.repeat(label.length)}visible, by thread (wake-ups/s, % core): ${threadList(r.byThread)}`] : []),
    ...notes.map((n) => `  ${' '.repeat(label.length)}note: ${n}`),
  ].join('\n');
}

function ratioLine(w, p, name) {
  if (!w || !p || w.error || p.error) return null;
  return `  widget/${name}: map ${ratio(w.mappedMs, p.mappedMs)}, PSS ${ratio(w.pssMiB, p.pssMiB)}`
    + ` (own tree ${ratio(w.ownMiB, p.ownMiB)}), visible CPU ${ratio(w.cpu, p.cpu)}, wake-ups ${ratio(w.wakeups, p.wakeups)}`;
}

// The same round's widget with eight clocks against four, and with a clock in the panel against none.
function featureLines(now) {
  const { widget: w, eight: e, panel: p } = now;
  const lines = [];
  if (w && e && !w.error && !e.error) {
    lines.push(`  widget 8 clocks/4: map ${ratio(e.mappedMs, w.mappedMs)}, visible CPU ${ratio(e.cpu, w.cpu)}, `
      + `wake-ups ${ratio(e.wakeups, w.wakeups)}, PSS after the visible minute ${ratio(e.laterMiB, w.laterMiB)} `
      + `(own tree ${ratio(e.laterOwnMiB, w.laterOwnMiB)})`);
  }
  if (w && p && !w.error && !p.error) {
    lines.push(`  widget panel label/none: hidden, next 4 min: CPU ${ratio(p.settledCpu, w.settledCpu)}, `
      + `wake-ups ${ratio(p.settledWakeups, w.settledWakeups)}`);
  }
  return lines;
}

// The widget's targets, printed beside the medians: ratios to the peer with four clocks, the CPU
// figures in % of one core.
const ROWS = [
  ['exec to window mapped, ms', 'mappedMs', 0, '≤ 0.35× the peer (keep)'],
  ['PSS at 10 s, MiB', 'pssMiB', 1, ''],
  ['  own tree only, MiB', 'ownMiB', 1, '≤ 0.85× the peer'],
  ['  pages counted once, MiB', 'onceMiB', 1, '≤ 0.9× the peer (PSS with nothing else sharing)'],
  ['  desktop services, apart, MiB', 'sharedMiB', 1, '(shared by a session\'s apps; not counted above)'],
  ['PSS after the visible minute, MiB', 'laterMiB', 1, ''],
  ['  own tree only, MiB', 'laterOwnMiB', 1, '(the same, once the minute was redrawn; after 30 minutes: the long run)'],
  ['CPU visible idle, % core', 'cpu', 3, '≤ 0.7× the peer'],
  ['wake-ups visible idle, /s', 'wakeups', 1, '≤ 2.0/s (widget)'],
  ['CPU hidden, first 30 s, % core', 'hiddenCpu', 3, ''],
  ['wake-ups hidden, first 30 s, /s', 'hiddenWakeups', 1, ''],
  ['CPU hidden, next 4 min, % core', 'settledCpu', 3, '≤ 0.03 % (widget)'],
  ['wake-ups hidden, next 4 min, /s', 'settledWakeups', 1, ''],
];

// This turn's features, the widget against itself in the same rounds: [label, key, decimals,
// the variant, the start it is compared with, target].
const FEATURE_ROWS = [
  ['eight clocks: exec to mapped, ms', 'mappedMs', 0, 'eight', 'widget', '(information)'],
  ['eight clocks: CPU visible, % core', 'cpu', 3, 'eight', 'widget', '≤ 1.3× four'],
  ['eight clocks: wake-ups visible, /s', 'wakeups', 1, 'eight', 'widget', '≤ 1.3× four'],
  ['eight clocks: PSS after visible minute, MiB', 'laterMiB', 1, 'eight', 'widget', '≤ 1.3× four'],
  ['  own tree only, MiB', 'laterOwnMiB', 1, 'eight', 'widget', '≤ 1.3× four'],
  ['panel label: CPU hidden, next 4 min, % core', 'settledCpu', 3, 'panel', 'widget', '≤ 0.03 % (widget)'],
  ['panel label: wake-ups hidden, next 4 min', 'settledWakeups', 1, 'panel', 'widget', ''],
  ['panel label: CPU hidden, first 30 s, % core', 'hiddenCpu', 3, 'panel', 'widget', ''],
];

const col = (s, n) => String(s).padEnd(n);
const ok = (rs) => rs.filter((r) => !r.error);
const values = (key, rs) => ok(rs).map((r) => r[key]).filter((x) => Number.isFinite(x));

function featureReport(results) {
  console.log('');
  console.log(`This turn's features, the widget against itself (medians over ${ok(results.eight).length} starts with eight `
    + `clocks, ${ok(results.panel).length} with a clock in the panel, ${ok(results.widget).length} of the first-run card):`);
  console.log(`  ${col('', 46)}${col('variant', 22)}${col('first-run card', 22)}${col('ratio', 10)}target`);
  for (const [label, key, d, variant, base, target] of FEATURE_ROWS) {
    const [vx, bx] = [results[variant], results[base]].map((rs) => values(key, rs));
    console.log(`  ${col(label, 46)}${col(summary(vx, d), 22)}${col(summary(bx, d), 22)}`
      + `${col(ratio(median(vx), median(bx)), 10)}${target}`);
  }
  // The start holds the host's zone rules (the first card waits for them): the map rows above
  // and in the medians are that figure; the command's own round trip is timed in the test build.
  console.log(`  ${col("host's zone rules: round trip, 4 and 8 zones", 46)}`
    + `${col(WITH_FACE ? 'bench/host-commands.mjs, below' : 'bench/host-commands.mjs (left out: --no-face)', 54)}`
    + 'start no slower; nothing wakes the page more often (information)');
}

// The long run's rows: [label, the figure's reader, decimals, target].
function longRows(minutes, checkpoints) {
  const at = pointText;
  const end = checkpoints.length - 1;
  const rows = [];
  checkpoints.forEach((ms, i) => {
    const last = i === end;
    rows.push(
      [last ? `PSS after ${minutes} visible minutes, own tree, MiB` : `own-tree PSS at ${at(ms)}, MiB`,
        (r) => r.checkpoints[i]?.ownMiB, 1, last ? '≤ 0.5× the peer' : ''],
      [`  all counted, at ${at(ms)}, MiB`, (r) => r.checkpoints[i]?.allMiB, 1, ''],
      [`  pages counted once, at ${at(ms)}, MiB`, (r) => r.checkpoints[i]?.onceMiB, 1, last ? '(does not depend on what else runs)' : ''],
    );
  });
  rows.push(
    ['last minute, own-tree PSS mean, MiB', (r) => r.lastMinute?.ownMean, 1, ''],
    ['last minute, own-tree PSS max, MiB', (r) => r.lastMinute?.ownMax, 1, ''],
    ['last minute, all counted mean, MiB', (r) => r.lastMinute?.allMean, 1, ''],
    ['last minute, all counted max, MiB', (r) => r.lastMinute?.allMax, 1, ''],
    [`CPU over the long run, % core`, (r) => r.cpu, 3, '≤ 0.7× the peer'],
    [`wake-ups over the long run, /s`, (r) => r.wakeups, 2, '≤ 2.0/s (widget)'],
  );
  return rows;
}

function longReport(long, minutes, checkpoints, peerName) {
  const { widget: w, four: p } = long;
  console.log('');
  console.log(`The long run, side by side for ${minutes} minutes, visible and untouched; memory at fixed points after `
    + `each one's exec and every 5 s over the last minute; CPU and wake-ups from ${checkpoints[0] / 1000} s to the end:`);
  console.log(`  ${col('', 46)}${col('widget', 12)}${col(peerName, 16)}${col('w/peer', 10)}target`);
  const show = (r, read, d) => (r && !r.error ? f(read(r), d) : 'n/a');
  for (const [label, read, d, target] of longRows(minutes, checkpoints)) {
    const [wx, px] = [w, p].map((r) => (r && !r.error ? read(r) : NaN));
    console.log(`  ${col(label, 46)}${col(show(w, read, d), 12)}${col(show(p, read, d), 16)}${col(ratio(wx, px), 10)}${target}`);
  }
}

function report(results, names) {
  const [w, p4, p0, b] = ['widget', 'four', 'none', 'before'].map((k) => results[k]);
  const withBefore = b.length > 0;
  console.log('');
  console.log(`Medians (min–max) over ${ok(w).length} widget, ${ok(p4).length} and ${ok(p0).length} peer starts`
    + `${withBefore ? `, ${ok(b).length} of the earlier build` : ''}; ratios of the medians; targets for information:`);
  console.log(`  ${col('', 34)}${col('widget', 22)}${col(names.four, 22)}${col(names.none, 22)}`
    + `${withBefore ? col('earlier build', 22) : ''}${col('w/peer 4', 10)}${col('w/peer 0', 10)}`
    + `${withBefore ? col('w/earlier', 10) : ''}target`);
  for (const [label, key, d, target] of ROWS) {
    const [wx, p4x, p0x, bx] = [w, p4, p0, b].map((rs) => values(key, rs));
    if (!wx.length && !p4x.length) continue;
    const wm = median(wx);
    console.log(`  ${col(label, 34)}${col(summary(wx, d), 22)}${col(summary(p4x, d), 22)}${col(summary(p0x, d), 22)}`
      + `${withBefore ? col(summary(bx, d), 22) : ''}${col(ratio(wm, median(p4x)), 10)}${col(ratio(wm, median(p0x)), 10)}`
      + `${withBefore ? col(ratio(wm, median(bx)), 10) : ''}${target}`);
  }
}

// The face figures and the host's command round trip, from their own benchmark scripts.
function faceFigures() {
  const names = readdirSync(HERE);
  // A shell script beside a module of the same name only wraps it.
  const scripts = names
    .filter((n) => /^(face-.+|host-commands)\.(mjs|sh)$/.test(n))
    .filter((n) => !(n.endsWith('.sh') && names.includes(n.replace(/\.sh$/, '.mjs'))))
    .sort();
  console.log('');
  console.log('Face and host command figures:');
  for (const name of scripts) {
    const cmd = name.endsWith('.sh') ? 'bash' : process.execPath;
    let out;
    try {
      out = execFileSync(cmd, [join(HERE, name)], {
        cwd: ROOT, encoding: 'utf8', timeout: 300000, stdio: ['ignore', 'pipe', 'pipe'],
      });
    } catch (err) {
      out = `${err.stdout || ''}failed: ${(err.stderr || err.message).trim().split('\n').pop()}\n`;
    }
    console.log(`  bench/${name}`);
    for (const line of out.trimEnd().split('\n')) console.log(`    ${line}`);
  }
}

function programs(binary, display) {
  const opts = { display, tz: TZ, lang: LANG };
  const cities = widgetFirstRunCities(HOME_CITY);
  const worldClocks = clocksWorldClocks(cities);
  // The setting goes into the fresh home through dconf, under a bus of its own, before the timed
  // start; the measured start then reads it from $XDG_CONFIG_HOME/dconf/user.
  const writeClocks = (env) => runUnderBus(['gsettings', 'set', 'org.gnome.clocks', 'world-clocks', worldClocks], env);
  // The widget's other cards: their settings are written into the fresh config folder before the
  // timed start, where a user's saved settings would be.
  const eight = widgetEightClockSettings(HOME_CITY);
  const first = widgetFirstRunSettings(HOME_CITY);
  const withPanel = { ...first, panelClock: first.cities[0].id };
  const widget = { command: binary, opts, search: ['--name', '^Zephalo World Clock$'], hideable: true };
  return {
    cities,
    eightCities: eight.cities.map((c) => c.name),
    panelCity: first.cities[0].name,
    widget,
    eight: { ...widget, visibleOnly: true, prepare: (env) => writeWidgetSettings(env.XDG_CONFIG_HOME, eight) },
    panel: { ...widget, hiddenOnly: true, prepare: (env) => writeWidgetSettings(env.XDG_CONFIG_HOME, withPanel) },
    before: BEFORE && { command: BEFORE, opts, search: ['--name', '^Zephalo World Clock$'], hideable: true },
    four: { command: 'gnome-clocks', opts, search: ['--name', '^Clocks$'], prepare: writeClocks },
    none: { command: 'gnome-clocks', opts, search: ['--name', '^Clocks$'] },
  };
}

async function main() {
  const binary = process.env.ZWC_BINARY || resolve(ROOT, 'build', 'zephalo-world-clock');
  if (!existsSync(binary)) throw new Error(`no widget binary at ${binary}: build it first`);
  for (const cmd of ['dbus-run-session', 'xdotool', ...(SHOTS ? ['xwd'] : [])]) {
    if (!hasCommand(cmd)) throw new Error(`${cmd} is missing`);
  }
  const withPeer = !NO_PEER && hasCommand('gnome-clocks') && hasCommand('gsettings');
  if (BEFORE && !existsSync(BEFORE)) throw new Error(`no earlier build at ${BEFORE}`);
  const clocks = `GNOME Clocks ${packageVersion('gnome-clocks')}`;
  const names = { four: 'peer, 4 clocks', none: 'peer, no clocks' };

  const display = await startXvfb();
  process.env.DISPLAY = display;
  startTray();
  const progs = programs(binary, display);
  if (SHOTS) mkdirSync(SHOTS, { recursive: true });
  console.log(`Widget ${binary}`);
  if (BEFORE) console.log(`Earlier build ${BEFORE}`);
  console.log(withPeer ? `Peer ${clocks}` : `Peer: ${NO_PEER ? 'left out (--no-peer)' : 'gnome-clocks is not installed'}; measuring the widget alone`);
  console.log(`Each under its own dbus-run-session, timed from its exec; TZ=${TZ}, LANG=${LANG}; `
    + `the clocks: ${progs.cities.join(', ')}`);
  console.log(`${ROUNDS} rounds on display ${display}; PSS at ${MEMORY_AT_MS / 1000} s after exec, CPU and `
    + `wake-ups over the next ${IDLE_WINDOW_MS / 1000} s visible and PSS again at their end, then (widget) `
    + `${HIDDEN_FIRST_MS / 1000} s and ${HIDDEN_SETTLED_MS / 60000} min hidden`);
  console.log(`  and the widget with eight clocks (${progs.eightCities.join(', ')}; visible only) and with `
    + `${progs.panelCity} in the panel (hidden only)`);
  if (LONG_MINUTES) {
    console.log(`then the long run: the widget and ${withPeer ? 'the peer with four clocks' : 'no peer'} side by side `
      + `for ${LONG_MINUTES} visible minutes`);
  }

  const order = [...(BEFORE ? ['before'] : []), 'widget', 'eight', 'panel', ...(withPeer ? ['four', 'none'] : [])];
  const label = Object.fromEntries(Object.entries({
    widget: 'widget', eight: 'widget, 8 clocks', panel: 'widget, panel', four: 'peer, 4 clocks', none: 'peer, no clocks',
    before: 'earlier build',
  }).map(([key, text]) => [key, text.padEnd(18)]));
  console.log(`warm-up, load average ${loadAverage()} (not counted; cold start, exec to mapped):`);
  // One start per program: the widget's other cards run the same binary and files.
  for (const key of order.filter((k) => !['none', 'eight', 'panel'].includes(k))) {
    const ms = await attempt(() => warmUp(progs[key]));
    console.log(`  ${label[key]}${ms.error ? `failed: ${ms.error}` : `${f(ms, 0)} ms`}`);
  }

  const results = { widget: [], eight: [], panel: [], four: [], none: [], before: [] };
  for (let round = 1; round <= ROUNDS; round++) {
    const load = loadAverage();
    console.log(`round ${round}, load average ${load}${busy(load) ? ' (busy machine: figures doubtful)' : ''}`);
    const turn = round % 2 ? order : [...order].reverse();
    const now = {};
    for (const key of turn) {
      const shot = SHOTS && round === 1 ? join(SHOTS, `${key}.png`) : null;
      now[key] = await attempt(() => measure(progs[key], { shot }));
      results[key].push(now[key]);
      console.log(startLine(label[key], now[key]));
    }
    for (const key of ['four', 'none', 'before']) {
      const line = now[key] && ratioLine(now.widget, now[key], key === 'before' ? 'earlier' : names[key]);
      if (line) console.log(line);
    }
    for (const line of featureLines(now)) console.log(line);
  }
  console.log(`load average at the end of the rounds ${loadAverage()}`);
  let long = null;
  if (LONG_MINUTES) {
    const load = loadAverage();
    console.log(`long run, ${LONG_MINUTES} minutes, load average ${load}${busy(load) ? ' (busy machine: figures doubtful)' : ''}`);
    const sides = [...(withPeer ? [{ key: 'four', program: progs.four }] : []), { key: 'widget', program: progs.widget }];
    long = await attempt(() => longRun(sides, {
      minutes: LONG_MINUTES, firstMs: MEMORY_AT_MS, mapTimeoutMs: MAP_TIMEOUT_MS, screenWidth: SCREEN_WIDTH,
      log: (line) => console.log(line),
    }));
    if (long.error) console.log(`  failed: ${long.error}`);
    else for (const key of Object.keys(long)) console.log(longLine(label[key], long[key]));
    console.log(`load average at the end ${loadAverage()}`);
  }
  report(results, names);
  featureReport(results);
  if (long && !long.error) longReport(long, LONG_MINUTES, checkpointsMs(LONG_MINUTES, MEMORY_AT_MS), names.four);
  stopStarted();
  if (WITH_FACE) faceFigures();
  if (results.widget.every((r) => r.error)) process.exitCode = 1;
}

try {
  await main();
} catch (err) {
  console.error(`peer benchmark: ${err.message}`);
  process.exitCode = 1;
} finally {
  stopStarted();
}
