// Private X servers for the tests and the benchmarks, with an XEmbed tray on one where a desktop
// would have it, and waiting for a window to be mapped the way the end-to-end tests do (polling
// xdotool). Every server and tray started here is ended by its own process, never by name.
//
//   const display = await startXvfb('640x480x24');   // ":N"
//   stopXvfb(display);
//   usePrivateDisplay('1366x768x24', { skip });       // a whole test file on its own server

import { after, before } from 'node:test';
import { spawn, execFileSync } from 'node:child_process';
import { rmSync } from 'node:fs';

// The screen of a desktop, as scripts/test gives the end-to-end tests.
export const DESKTOP_SCREEN = '1920x1080x24';

const started = [];
const servers = new Map();

// Starts Xvfb with that screen on a display number it picks itself, keeping its state when a
// client disconnects (-noreset); resolves with ":N".
export function startXvfb(screen = DESKTOP_SCREEN) {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', screen, '-nolisten', 'tcp', '-noreset'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    started.push(xvfb);
    const timer = setTimeout(() => reject(new Error('Xvfb did not start within 20 s')), 20000);
    xvfb.once('error', (err) => reject(err));
    xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
    xvfb.stdio[3].once('data', (data) => {
      clearTimeout(timer);
      const display = `:${String(data).trim()}`;
      servers.set(display, xvfb);
      resolve(display);
    });
  });
}

// The process of a server startXvfb started, for what measures it.
export const xserverProcess = (display) => servers.get(display) || null;

// Ends one server startXvfb started.
export function stopXvfb(display) {
  const xvfb = servers.get(display);
  servers.delete(display);
  if (xvfb && xvfb.exitCode === null && xvfb.signalCode === null) xvfb.kill('SIGTERM');
}

// Runs the calling file's tests on a private X server of that screen ('640x480x24'): started
// before them, with DISPLAY (the X tools and every widget started) pointed at it, and ended after
// them. `setup(display)` runs once it is up; nothing starts when `skip` is set.
export function usePrivateDisplay(screen, { skip = false, setup } = {}) {
  let display = null;
  let savedDisplay;
  before(async () => {
    if (skip) return;
    display = await startXvfb(screen);
    if (setup) setup(display);
    savedDisplay = process.env.DISPLAY;
    process.env.DISPLAY = display;
  });
  after(() => {
    if (!display) return;
    if (savedDisplay === undefined) delete process.env.DISPLAY;
    else process.env.DISPLAY = savedDisplay;
    stopXvfb(display);
  });
}

// A tray (trayer) on the display, so that a tray icon is embedded as on a desktop; returns its
// process. A machine without trayer gets none, and its benchmarks measure without one.
export function startTray({ align = 'right', height = 24, args = [] } = {}) {
  const tray = spawn('trayer', ['--edge', 'top', '--align', align, '--widthtype', 'request',
    '--height', String(height), '--SetDockType', 'true', ...args], { stdio: 'ignore' });
  tray.on('error', () => {});
  started.push(tray);
  return tray;
}

// Ends what startXvfb and startTray started and still runs, newest first.
export function stopStarted() {
  for (const child of started.reverse()) {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  }
  started.length = 0;
  servers.clear();
}

// Mapped windows matching xdotool search arguments (e.g. ['--name', '^Clocks$']).
export function visibleWindows(searchArgs) {
  try {
    const out = execFileSync('xdotool', ['search', '--onlyvisible', ...searchArgs], {
      encoding: 'utf8',
      timeout: 5000,
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    return out.split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

// Polls until a window matching searchArgs is mapped; resolves with its id. Throws after timeoutMs
// or as soon as alive() says the program has gone.
export async function waitMapped(searchArgs, { timeoutMs = 30000, intervalMs = 10, alive = () => true } = {}) {
  const deadline = performance.now() + timeoutMs;
  for (;;) {
    const [wid] = visibleWindows(searchArgs);
    if (wid) return wid;
    if (!alive()) throw new Error('the program exited before its window was mapped');
    if (performance.now() >= deadline) throw new Error(`no mapped window within ${timeoutMs} ms`);
    await new Promise((r) => setTimeout(r, intervalMs));
  }
}

// Saves the part of the screen a window covers, with a margin, as a PNG (xwd and the project's
// own converter, nothing else).
export function screenshot(wid, outPng, margin = 16) {
  const geometry = execFileSync('xdotool', ['getwindowgeometry', '--shell', String(wid)], { encoding: 'utf8', timeout: 5000 });
  const g = Object.fromEntries(geometry.trim().split('\n').map((l) => l.split('=')));
  const dump = `${outPng}.xwd`;
  execFileSync('xwd', ['-root', '-silent', '-out', dump], { timeout: 10000 });
  const crop = [Math.max(0, g.X - margin), Math.max(0, g.Y - margin), Number(g.WIDTH) + 2 * margin, Number(g.HEIGHT) + 2 * margin];
  execFileSync(process.execPath, [new URL('../../tools/xwd-to-png.mjs', import.meta.url).pathname, dump, outPng,
    '--crop', crop.join(',')], { timeout: 30000 });
  rmSync(dump, { force: true });
}
