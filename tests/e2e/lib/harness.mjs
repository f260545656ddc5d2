// End-to-end harness: runs the real widget on the X display named by DISPLAY (scripts/test starts
// a private Xvfb) with a fresh home, XDG folders and temporary folder per start, and observes its
// window the way a desktop would, through xdotool, xprop and xwininfo.
//
//   const app = await startApp({ env: { WC_DEBUG: '' } });
//   const wid = await app.findWindow({ visible: true });
//   const props = xprop(wid, '_NET_WM_STATE');
//   await app.stop();

import { spawn, execFileSync } from 'node:child_process';
import { createWriteStream, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { dirsEnv, freshDirs, sandboxSwitch } from '../../lib/session.mjs';

// Every start's folders, made where the benchmarks and the desktop sessions make theirs.
export { dirsEnv, freshDirs };

export const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../../..');
// The widget as it ships, and the build whose page the tests can drive (hooks.mjs): the same
// widget with a remote control of its page linked in.
export const BINARY = process.env.ZWC_BINARY || join(ROOT, 'build', 'zephalo-world-clock');
export const TEST_BINARY = process.env.ZWC_TEST_BINARY || join(ROOT, 'build', 'zephalo-world-clock-test');
export const WINDOW_TITLE = 'Zephalo World Clock';
export const DEBUG_LOG_NAME = 'world-clock-debug.log';

// Reason to skip end-to-end tests on this machine, or false when they can run. A missing binary
// is no reason: the tests then fail, as the widget would for a user.
export const skipReason = process.env.DISPLAY
  ? false
  : 'no X display (DISPLAY is not set; scripts/test provides one)';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A skip reason naming the commands of the list that are not installed, or false.
export function missingTools(...tools) {
  const missing = tools.filter((tool) => {
    try {
      execFileSync('sh', ['-c', `command -v ${tool}`], { stdio: 'ignore', timeout: 5000 });
      return false;
    } catch {
      return true;
    }
  });
  return missing.length ? `missing ${missing.join(', ')}` : false;
}

// Calls fn until it returns a value other than undefined/null/false, or throws after timeoutMs.
export async function poll(fn, { timeoutMs = 10000, intervalMs = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await fn();
    if (value !== undefined && value !== null && value !== false) return value;
    if (Date.now() >= deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await sleep(intervalMs);
  }
}

// Runs an X tool synchronously with a time limit; returns its stdout, or null when it fails.
export function xtool(cmd, args, timeoutMs = 5000) {
  try {
    return execFileSync(cmd, args, {
      encoding: 'utf8',
      timeout: timeoutMs,
      stdio: ['ignore', 'pipe', 'ignore'],
    });
  } catch {
    return null;
  }
}

// Window ids with the widget's exact title, optionally only mapped ones and only of one process.
export function searchWindows({ visible = false, pid } = {}) {
  const args = ['search'];
  if (visible) args.push('--onlyvisible');
  if (pid) args.push('--all', '--pid', String(pid));
  args.push('--name', `^${WINDOW_TITLE}$`);
  const out = xtool('xdotool', args);
  return out ? out.split('\n').filter(Boolean) : [];
}

// Raw xprop output for the given properties of a window.
export function xprop(wid, ...props) {
  return xtool('xprop', ['-id', String(wid), ...props]) ?? '';
}

// The atoms of the window's _NET_WM_STATE.
export function netWmState(wid) {
  const line = xprop(wid, '_NET_WM_STATE');
  const m = line.match(/=\s*(.*)$/m);
  return m ? m[1].split(',').map((s) => s.trim()).filter(Boolean) : [];
}

// _MOTIF_WM_HINTS as { flags, functions, decorations } or null when the window has none.
export function motifHints(wid) {
  const m = xprop(wid, '_MOTIF_WM_HINTS').match(/=\s*(.*)$/m);
  if (!m) return null;
  const [flags, functions, decorations] = m[1].split(',').map((s) => Number(s.trim()));
  return { flags, functions, decorations };
}

// WM_NORMAL_HINTS minimum and maximum size, where set.
export function sizeHints(wid) {
  const out = xprop(wid, 'WM_NORMAL_HINTS');
  const size = (label) => {
    const m = out.match(new RegExp(`program specified ${label} size: (\\d+) by (\\d+)`));
    return m ? { width: Number(m[1]), height: Number(m[2]) } : null;
  };
  return { min: size('minimum'), max: size('maximum') };
}

// "Window shape extents: WxH+X+Y", or null when the window has no shape.
export function shapeExtents(wid) {
  const text = xtool('xwininfo', ['-shape', '-id', String(wid)]) || '';
  const m = text.match(/Window shape extents:\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)/);
  return m ? { width: +m[1], height: +m[2], x: +m[3], y: +m[4] } : null;
}

// Geometry and map state from xwininfo: { x, y, width, height, depth, mapState } or null.
export function windowInfo(wid) {
  const out = xtool('xwininfo', ['-id', String(wid)]);
  if (!out) return null;
  const num = (label) => Number((out.match(new RegExp(`${label}:\\s+(-?\\d+)`)) || [])[1]);
  return {
    x: num('Absolute upper-left X'),
    y: num('Absolute upper-left Y'),
    width: num('Width'),
    height: num('Height'),
    depth: num('Depth'),
    mapState: (out.match(/Map State:\s+(\w+)/) || [])[1],
  };
}

// The window's map state from xwininfo: "IsViewable", "IsUnMapped", or undefined when it is gone.
export const mapState = (wid) => windowInfo(wid)?.mapState;

// Waits until the window reaches that map state (a show or hide crosses the X server in well under
// the limit).
export const waitForState = (wid, state, timeoutMs = 5000) =>
  poll(() => mapState(wid) === state, { timeoutMs, what: `window ${state}` });

// Fresh folders whose host copy of the face's settings holds this record (the clocks and choices
// of a stored card), so the widget starts with it.
export function dirsWithSettings(settings) {
  const dirs = freshDirs();
  const folder = join(dirs.config, 'app.zephalo.WorldClock');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'settings.json'), JSON.stringify({ stamp: 1, settings: { version: 1, ...settings }, native: null }));
  return dirs;
}

function appEnvironment(dirs, extra) {
  const env = { ...process.env };
  delete env.WC_DEBUG;  // the log is on only when a test asks for it
  Object.assign(env, dirsEnv(dirs));
  // No session bus: without one, D-Bus clients in the widget would start a bus of their own
  // through dbus-launch that outlives every start; and a developer's own bus would put the tray
  // icon on their desktop's panel instead of the test's tray. A test that needs a bus passes one.
  env.DBUS_SESSION_BUS_ADDRESS = 'disabled:';
  sandboxSwitch(env);
  for (const [key, value] of Object.entries(extra || {})) {
    if (value === undefined) delete env[key];
    else env[key] = value;
  }
  return env;
}

// Starts the widget, without a session bus unless env gives it one. Options: env (extra
// variables; undefined removes one), dirs (reuse the folders of an earlier start, e.g. to test a
// restart), args, binary (a copy of the widget elsewhere; default BINARY).
export function startApp({ env, dirs, args = [], binary = BINARY } = {}) {
  if (!existsSync(binary)) throw new Error(`no widget binary at ${binary}: build it first`);
  const own = !dirs;
  dirs = dirs || freshDirs();
  const outputPath = join(dirs.base, `output-${Date.now()}.log`);
  const output = createWriteStream(outputPath);
  const startedAt = performance.now();
  // Its own process group, so stopping it also ends the web engine's helper processes.
  const child = spawn(binary, args, {
    env: appEnvironment(dirs, env),
    cwd: dirs.home,
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  child.stdout.pipe(output, { end: false });
  child.stderr.pipe(output, { end: false });
  child.once('close', () => output.end());
  const exited = new Promise((resolveExit) => {
    child.once('exit', (code, signal) => resolveExit({ code, signal, at: performance.now() }));
    child.once('error', (err) => resolveExit({ code: null, signal: null, error: err }));
  });
  let exit = null;
  exited.then((e) => { exit = e; });

  const debugLogPath = join(dirs.tmp, DEBUG_LOG_NAME);
  const app = {
    pid: child.pid,
    child,
    dirs,
    startedAt,
    exited,
    get exit() { return exit; },
    get running() { return exit === null; },
    elapsedMs: () => performance.now() - startedAt,
    output: () => (existsSync(outputPath) ? readFileSync(outputPath, 'utf8') : ''),
    debugLogPath,
    // The debug log so far ('' until the widget writes its first line).
    debugLog: () => (existsSync(debugLogPath) ? readFileSync(debugLogPath, 'utf8') : ''),
    windows: (opts = {}) => searchWindows({ ...opts, pid: child.pid }),
    findWindow: (opts = {}) => findWindow(app, opts),
    waitForExit: (timeoutMs = 10000) => waitForExit(app, timeoutMs),
    stop: (opts = {}) => stopApp(app, { ...opts, removeDirs: opts.removeDirs ?? own }),
  };
  return app;
}

// The id of the app's main window; visible: true waits until it is mapped.
export async function findWindow(app, { visible = false, timeoutMs = 15000, intervalMs = 50 } = {}) {
  return poll(
    () => {
      if (!app.running) throw new Error(`widget exited early: ${JSON.stringify(app.exit)}\n${app.output()}`);
      return searchWindows({ visible, pid: app.pid })[0];
    },
    { timeoutMs, intervalMs, what: `${visible ? 'a visible' : 'the'} widget window` },
  );
}

export async function waitForExit(app, timeoutMs = 10000) {
  const timer = sleep(timeoutMs).then(() => null);
  const result = await Promise.race([app.exited, timer]);
  if (!result) throw new Error(`widget still running after ${timeoutMs} ms`);
  return result;
}

function signalGroup(pid, signal) {
  try {
    process.kill(-pid, signal);
  } catch {
    // The group is already gone.
  }
}

// Ends the widget (and its helper processes) if it still runs, then removes its folders.
export async function stopApp(app, { graceMs = 3000, removeDirs = true } = {}) {
  if (app.running) {
    signalGroup(app.pid, 'SIGTERM');
    const done = await Promise.race([app.exited, sleep(graceMs).then(() => null)]);
    if (!done) {
      signalGroup(app.pid, 'SIGKILL');
      await Promise.race([app.exited, sleep(graceMs)]);
    }
  }
  // Helper processes may outlive the main one for a moment.
  signalGroup(app.pid, 'SIGKILL');
  if (removeDirs) rmSync(app.dirs.base, { recursive: true, force: true });
  return app.exit;
}
