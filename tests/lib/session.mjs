// A program started as a desktop session starts it: fresh home and XDG folders, an environment
// that keeps nothing of the developer's own desktop, and (for the side-by-side benchmark) its own
// session bus with the processes that belong to the start sorted into the program's own tree, the
// helpers started for it, and the bus scaffolding. The end-to-end harness and the real desktop
// sessions make their folders and environments here too.

import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';

import { commOf, findInTree, processTree, processesWithEnv, programOf } from './processes.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, Math.max(0, ms)));

// A fresh home with its own XDG folders, so a started program finds no state of an earlier one.
export function freshDirs(prefix = 'zwc-e2e-') {
  const base = mkdtempSync(join(tmpdir(), prefix));
  const dirs = {
    base,
    home: join(base, 'home'),
    config: join(base, 'config'),
    data: join(base, 'data'),
    cache: join(base, 'cache'),
    runtime: join(base, 'runtime'),
    tmp: join(base, 'tmp'),
  };
  for (const key of ['home', 'config', 'data', 'cache', 'tmp']) mkdirSync(dirs[key]);
  mkdirSync(dirs.runtime, { mode: 0o700 });
  return dirs;
}

// The variables that point a program at the fresh folders of freshDirs.
export function dirsEnv(dirs) {
  return {
    HOME: dirs.home,
    XDG_CONFIG_HOME: dirs.config,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_RUNTIME_DIR: dirs.runtime,
    TMPDIR: dirs.tmp,
  };
}

// What ties a process to the desktop it was started from (its displays, buses and session
// manager) and the widget's own debug and test switches: none of it reaches a fresh session.
const DESKTOP_VARIABLES = ['DISPLAY', 'WAYLAND_DISPLAY', 'XAUTHORITY', 'QT_QPA_PLATFORM', 'SESSION_MANAGER',
  'DBUS_SESSION_BUS_ADDRESS', 'DBUS_SYSTEM_BUS_ADDRESS', 'WC_DEBUG', 'ZWC_TEST_HOOKS'];

// This process's environment without DESKTOP_VARIABLES (and without the LC_ variables when a
// session is to have one locale only).
export function awayFromDesktop(env = process.env, { locale = true } = {}) {
  const out = { ...env };
  for (const key of DESKTOP_VARIABLES) delete out[key];
  if (!locale) for (const key of Object.keys(out)) if (key.startsWith('LC_')) delete out[key];
  return out;
}

// The web engine's sandbox cannot start as root; the switch that turns it off is set then only.
export function sandboxSwitch(env) {
  if (process.getuid?.() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
  else delete env.QTWEBENGINE_DISABLE_SANDBOX;
  return env;
}

// The desktop portal and its services: with a desktop's portal packages installed, a program's
// first call on its bus activates xdg-desktop-portal, its backends, the document portal and the
// permission store (together some 90 MiB). A desktop session runs them once for all its apps, so
// they are not one program's cost; the benchmark reports them apart.
const SHARED_SERVICE = /^xdg-(desktop-portal|document-portal|permission-store)(-|$)/;
export const isSharedService = (pid) => SHARED_SERVICE.test(programOf(pid));

// The environment every measured program gets, the same for all of them: this one's, without any
// session bus, debug switch or Wayland display, with fresh home and XDG folders, the given X
// display, one locale and one time zone (the zone decides the widget's first-run home city, and
// so which clocks both programs show). The web engine's sandbox cannot start as root; the switch
// that turns it off is set for every program alike, and only the widget reads it.
export function sessionEnv(dirs, { display, tz, lang }) {
  return sandboxSwitch({ ...awayFromDesktop(process.env, { locale: false }), ...dirsEnv(dirs), DISPLAY: display, TZ: tz, LANG: lang });
}

// Runs argv to the end under a session bus of its own with the given environment, untimed: how a
// setting is written into a fresh home before the measured start (dconf's writer is activated on
// that bus, writes $XDG_CONFIG_HOME/dconf/user and ends with it).
export function runUnderBus(argv, env, timeoutMs = 30000) {
  execFileSync('dbus-run-session', ['--', ...argv], {
    env, cwd: env.HOME, stdio: ['ignore', 'ignore', 'pipe'], timeout: timeoutMs,
  });
}

// What a setup's bus activated ends with that bus; waits for it, and ends a straggler, so that the
// measured start finds no process of the setup.
function settleHelpers(home) {
  for (let i = 0; i < 40 && processesWithEnv('HOME', home).length; i++) execFileSync('sleep', ['0.05']);
  for (const pid of processesWithEnv('HOME', home)) {
    try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
  }
}

// Starts `dbus-run-session -- command` with fresh folders; prepare(env) runs first, untimed.
// startedAt is taken just before the exec of dbus-run-session, the same point for every program.
export function startSession({ command, opts, prepare }) {
  const dirs = freshDirs('zwc-peer-');
  const env = sessionEnv(dirs, opts);
  if (prepare) {
    prepare(env);
    settleHelpers(dirs.home);
  }
  const comm = basename(command).slice(0, 15);
  const startedAt = performance.now();
  const child = spawn('dbus-run-session', ['--', command], {
    env, cwd: dirs.home, stdio: 'ignore', detached: true,
  });
  let gone = false;
  child.once('exit', () => { gone = true; });
  child.once('error', () => { gone = true; });

  // Which processes count, by one rule for every program:
  //   - own: the program's process tree (it and all its descendants);
  //   - helpers: every other process that carries this start's fresh HOME, except the scaffolding:
  //     what the bus activated for the program (dconf-service, the accessibility bus launcher with
  //     its own bus daemon and registry, …). The bus is private to this start and the program its
  //     only client, so whatever runs on it runs for the program alone;
  //   - shared: the desktop portal's services among those (see SHARED_SERVICE), which a desktop
  //     session runs once for all its apps; measured, but apart from the program's figures;
  //   - scaffolding, not counted: dbus-run-session and the session bus daemon, which every desktop
  //     session already has and which both programs need alike.
  const members = () => {
    const root = findInTree(child.pid, comm);
    const own = root === null ? [] : processTree(root);
    const ownSet = new Set(own);
    const scaffolding = new Set(processTree(child.pid)
      .filter((pid) => pid === child.pid || (!ownSet.has(pid) && commOf(pid) === 'dbus-daemon')));
    const started = processesWithEnv('HOME', dirs.home)
      .filter((pid) => !ownSet.has(pid) && !scaffolding.has(pid));
    const shared = started.filter(isSharedService);
    const helpers = started.filter((pid) => !shared.includes(pid));
    return { own, helpers, shared, all: [...own, ...helpers] };
  };

  // Ends every process of this start: the session's process group, its tree, and the helpers
  // that left the tree; all of them carry this start's HOME, so only what it started is hit.
  const stop = async (graceMs = 3000) => {
    const exited = new Promise((r) => (child.exitCode !== null || child.signalCode !== null ? r() : child.once('exit', r)));
    const targets = () => [...new Set([...processTree(child.pid), ...processesWithEnv('HOME', dirs.home)])];
    const signal = (sig, pids) => {
      try { process.kill(-child.pid, sig); } catch { /* gone */ }
      for (const pid of pids) {
        try { process.kill(pid, sig); } catch { /* gone */ }
      }
    };
    signal('SIGTERM', targets());
    await Promise.race([exited, sleep(graceMs)]);
    for (let i = 0; i < 20 && processesWithEnv('HOME', dirs.home).length; i++) await sleep(100);
    signal('SIGKILL', targets());
    await Promise.race([exited, sleep(graceMs)]);
    rmSync(dirs.base, { recursive: true, force: true });
  };

  return { child, dirs, env, startedAt, alive: () => !gone, members, stop };
}
