#!/usr/bin/env node
// The widget side by side with a native world clock, GNOME Clocks (Debian's gnome-clocks, GTK 4),
// on one private X server: in each round the widget and then the peer start with fresh home and
// XDG folders, and for each the benchmark prints
//   - the time from exec until its window is mapped (for the widget, its first show),
//   - the summed PSS of its process tree 10 s after exec,
//   - the CPU its process tree uses over the next 30 s while it sits visible and untouched,
// then the medians, their spread and the ratio widget/peer, against the widget's targets. The
// face figures (bench/face-*.mjs) and the host's command round trip follow in the same report.
// The machine's load average is printed with each round: figures from a busy machine are noisy,
// which is why the two programs take turns.
//
//   node bench/peer.mjs [rounds=5] [--no-face]       (ZWC_BINARY selects another build)
//
// Each program runs under its own session bus (dbus-run-session), as on a desktop; the bus daemon
// and what it activates are scaffolding a desktop already has, so they are left out of both
// programs' figures. Summed PSS depends on what else runs on the machine (a library page that
// another program maps counts half), so where physical pages can be read (as root) the tree's
// resident pages counted once are printed beside it: the PSS it would have with nothing sharing.

import { spawn, execFileSync } from 'node:child_process';
import { existsSync, readdirSync, rmSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import {
  cpuSecondsBetween, findInTree, loadAverage, processTree, treePss, treeResidentOnceKiB, treeTicks,
} from './lib/procfs.mjs';
import { median, ratio, summary } from './lib/stats.mjs';
import { startTray, startXvfb, stopStarted, visibleWindows, waitMapped } from './lib/xserver.mjs';
import { freshDirs } from '../tests/e2e/harness.mjs';

const HERE = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const ROUNDS = Math.max(1, Number(args.find((a) => /^\d+$/.test(a))) || 5);
const WITH_FACE = !args.includes('--no-face');
const MEMORY_AT_MS = 10000;
const CPU_WINDOW_MS = 30000;
const MAP_TIMEOUT_MS = 60000;
const WIDGET_TITLE = 'Zephalo World Clock';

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

// Measures one running program: exec (startedAt) to mapped, PSS at 10 s, CPU over the next 30 s.
// measuredRoot() names the process whose tree is measured; stillMapped() checks that the window
// stayed visible all along.
async function measure({ startedAt, windowSearch, alive, measuredRoot }) {
  await waitMapped(windowSearch, { timeoutMs: MAP_TIMEOUT_MS, alive });
  const mappedMs = performance.now() - startedAt;
  await sleep(startedAt + MEMORY_AT_MS - performance.now());
  const root = measuredRoot();
  const pss = treePss(root);
  const once = treeResidentOnceKiB(root);
  const before = treeTicks(root);
  const cpuStart = performance.now();
  await sleep(CPU_WINDOW_MS);
  const after = treeTicks(root);
  const seconds = cpuSecondsBetween(before, after);
  const window = (performance.now() - cpuStart) / 1000;
  const visible = visibleWindows(windowSearch).length > 0;
  return {
    mappedMs,
    pssMiB: pss.kib / 1024,
    onceMiB: once === null ? NaN : once / 1024,
    processes: pss.processes,
    cpuPercent: (100 * seconds) / window,
    visible,
  };
}

// Ends the process group of the session a program runs in, and any member of its tree that left
// the group; only processes this benchmark started.
async function stopTree(child, graceMs = 3000) {
  const members = processTree(child.pid);
  const exited = new Promise((r) => (child.exitCode !== null || child.signalCode !== null ? r() : child.once('exit', r)));
  const signal = (sig) => {
    try { process.kill(-child.pid, sig); } catch { /* gone */ }
    for (const pid of members) {
      try { process.kill(pid, sig); } catch { /* gone */ }
    }
  };
  signal('SIGTERM');
  await Promise.race([exited, sleep(graceMs)]);
  signal('SIGKILL');
  await Promise.race([exited, sleep(graceMs)]);
}

// Runs a program as a desktop session would start it: with fresh home and XDG folders and its
// own session bus (a desktop has one; without it the widget's D-Bus library would spawn a bus
// of its own through dbus-launch, which outlives it), then measures it. The clock starts at the
// exec of dbus-run-session for both programs alike; the bus daemon is not part of the figures.
async function runInSession({ command, title, extraEnv = {} }) {
  const dirs = freshDirs('zwc-peer-');
  const env = {
    ...process.env,
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    TMPDIR: dirs.tmp,
    ...extraEnv,
  };
  delete env.DBUS_SESSION_BUS_ADDRESS;
  delete env.WC_DEBUG;
  const comm = basename(command).slice(0, 15);
  const startedAt = performance.now();
  const child = spawn('dbus-run-session', ['--', command], {
    env, cwd: dirs.home, stdio: 'ignore', detached: true,
  });
  let gone = false;
  child.once('exit', () => { gone = true; });
  child.once('error', () => { gone = true; });
  try {
    return await measure({
      startedAt,
      windowSearch: ['--name', title],
      alive: () => !gone,
      measuredRoot: () => findInTree(child.pid, comm) ?? child.pid,
    });
  } finally {
    await stopTree(child);
    rmSync(dirs.base, { recursive: true, force: true });
  }
}

const runWidget = (binary) => runInSession({
  command: binary,
  title: `^${WIDGET_TITLE}$`,
  // The web engine's own sandbox cannot start as root; only then is it switched off.
  extraEnv: process.getuid?.() === 0 ? { QTWEBENGINE_DISABLE_SANDBOX: '1' } : {},
});

const runPeer = () => runInSession({ command: 'gnome-clocks', title: '^Clocks$' });

function roundLine(label, r) {
  if (r.error) return `${label}: failed: ${r.error}`;
  const hidden = r.visible ? '' : ' (window was no longer mapped at the end!)';
  const once = Number.isNaN(r.onceMiB) ? '' : `, alone ${r.onceMiB.toFixed(1)} MiB`;
  return `${label}: mapped ${r.mappedMs.toFixed(0)} ms, PSS ${r.pssMiB.toFixed(1)} MiB${once} (${r.processes} processes), `
    + `CPU ${r.cpuPercent.toFixed(2)} %${hidden}`;
}

async function attempt(fn) {
  try {
    return await fn();
  } catch (err) {
    return { error: err.message.split('\n')[0] };
  }
}

function report(widget, peer, peerName) {
  const ok = (rs) => rs.filter((r) => !r.error);
  const w = ok(widget);
  const p = ok(peer);
  const col = (s, n) => String(s).padEnd(n);
  const rows = [
    ['exec to window mapped, ms', 'mappedMs', 0, (wm, pm) => wm <= pm, 'no slower than the peer'],
    ['PSS of the tree at 10 s, MiB', 'pssMiB', 1, (wm, pm) => wm <= 2 * pm, 'at most 2× the peer'],
    ['  alone (pages counted once)', 'onceMiB', 1, null, '(PSS with nothing else sharing)'],
    ['CPU visible and idle, % core', 'cpuPercent', 2, (wm) => wm <= 2, 'at most 2 % of one core'],
  ];
  console.log('');
  console.log(`Medians (min–max) over ${w.length} widget and ${p.length} peer rounds:`);
  console.log(`  ${col('', 30)}${col('widget', 24)}${col(peerName, 24)}${col('widget/peer', 13)}target`);
  for (const [label, key, decimals, meets, target] of rows) {
    const wx = w.map((r) => r[key]).filter((x) => !Number.isNaN(x));
    const px = p.map((r) => r[key]).filter((x) => !Number.isNaN(x));
    if (!meets && !wx.length) continue;
    const wm = median(wx);
    const pm = median(px);
    let verdict = 'n/a';
    if (!meets) verdict = '';
    else if (wx.length && (px.length || key === 'cpuPercent')) verdict = meets(wm, pm) ? 'met' : 'NOT met';
    console.log(`  ${col(label, 30)}${col(summary(wx, decimals), 24)}${col(summary(px, decimals), 24)}`
      + `${col(ratio(wm, pm), 13)}${target}${verdict ? `: ${verdict}` : ''}`);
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
        cwd: join(HERE, '..'), encoding: 'utf8', timeout: 300000, stdio: ['ignore', 'pipe', 'pipe'],
      });
    } catch (err) {
      out = `${err.stdout || ''}failed: ${(err.stderr || err.message).trim().split('\n').pop()}\n`;
    }
    console.log(`  bench/${name}`);
    for (const line of out.trimEnd().split('\n')) console.log(`    ${line}`);
  }
}

async function main() {
  const binary = process.env.ZWC_BINARY || resolve(HERE, '..', 'build', 'zephalo-world-clock');
  if (!existsSync(binary)) throw new Error(`no widget binary at ${binary}: build it first`);
  if (!hasCommand('dbus-run-session')) throw new Error('dbus-run-session is missing (Debian package dbus)');
  const peerAvailable = hasCommand('gnome-clocks');
  const peerName = `GNOME Clocks ${packageVersion('gnome-clocks')}`;

  process.env.DISPLAY = await startXvfb();
  startTray();
  console.log(`Widget ${binary}`);
  console.log(peerAvailable
    ? `Peer ${peerName}; each under its own dbus-run-session`
    : 'Peer: gnome-clocks is not installed; measuring the widget alone');
  console.log(`${ROUNDS} rounds on display ${process.env.DISPLAY}; PSS at ${MEMORY_AT_MS / 1000} s after exec, `
    + `CPU over the following ${CPU_WINDOW_MS / 1000} s`);

  const widget = [];
  const peer = [];
  for (let round = 1; round <= ROUNDS; round++) {
    console.log(`round ${round}, load average ${loadAverage()}`);
    widget.push(await attempt(() => runWidget(binary)));
    console.log(`  ${roundLine('widget', widget.at(-1))}`);
    if (peerAvailable) {
      peer.push(await attempt(runPeer));
      console.log(`  ${roundLine('peer  ', peer.at(-1))}`);
    }
  }
  console.log(`load average at the end ${loadAverage()}`);
  report(widget, peer, peerName);
  stopStarted();
  if (WITH_FACE) faceFigures();
  if (widget.every((r) => r.error)) process.exitCode = 1;
}

try {
  await main();
} catch (err) {
  console.error(`peer benchmark: ${err.message}`);
  process.exitCode = 1;
} finally {
  stopStarted();
}
