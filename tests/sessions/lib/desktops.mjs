// Real desktop sessions for the end-to-end tests, headless: each starts in a fresh run folder with
// its own home, XDG folders, session bus (and, for GNOME Shell, a private empty system bus), and
// records the id of every process it starts. stop() ends exactly those, the processes they
// started, and the services their bus activated (found by the run folder in their environment);
// nothing is ended by name. Every wait has a time limit.
//
//   const s = await startPlasmaWayland();
//   s.env        // what points a client at the session (bus, DISPLAY, XAUTHORITY, ...)
//   s.busctl('status', 'org.kde.StatusNotifierWatcher');
//   await s.stop();

import { execFileSync, spawn } from 'node:child_process';
import {
  appendFileSync, copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync,
} from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { busConfig } from '../../e2e/lib/bus.mjs';
import { poll, sleep, startApp, waitForState } from '../../e2e/lib/harness.mjs';
import { isRunning, processTree, processesWithEnv } from '../../lib/processes.mjs';
import { awayFromDesktop, dirsEnv, freshDirs } from '../../lib/session.mjs';

export const HERE = dirname(fileURLToPath(import.meta.url));
export const PYTHON = '/usr/bin/python3';
const ROOT = join(HERE, '..', '..', '..');

// Why the sessions of a kind cannot run here, or false.
export function missing(...paths) {
  const absent = paths.filter((p) => !existsSync(p));
  return absent.length ? `not installed: ${absent.join(', ')} (scripts/test installs them)` : false;
}

export const plasmaMissing = missing('/usr/bin/kwin_wayland', '/usr/bin/plasmashell', '/usr/bin/kded5',
  '/usr/bin/dbus-daemon', '/usr/bin/busctl', PYTHON);
export const plasmaX11Missing = missing('/usr/bin/kwin_x11', '/usr/bin/plasmashell', '/usr/bin/kded5',
  '/usr/bin/Xvfb', '/usr/bin/busctl');
export const gnomeMissing = missing('/usr/bin/gnome-shell', '/usr/bin/busctl', PYTHON,
  '/usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com');

// The document portal mounts its FUSE file system at $XDG_RUNTIME_DIR/doc. Killed with the
// session, it can leave the mount behind, dead, and the run folder then cannot be removed (unlink
// of the mount point fails with EISDIR). Such mounts are detached, lazily, before the removal.
function unmountUnder(folder) {
  let mounts = '';
  try {
    mounts = readFileSync('/proc/self/mounts', 'utf8');
  } catch {
    return;
  }
  const points = mounts.split('\n').map((l) => l.split(' ')[1])
    .filter((m) => m && m.startsWith(`${folder}/`))
    .sort((a, b) => b.length - a.length);
  for (const point of points) {
    for (const [cmd, args] of [['fusermount3', ['-u', '-z', point]], ['umount', ['-l', point]]]) {
      try {
        execFileSync(cmd, args, { stdio: 'ignore', timeout: 5000 });
        break;
      } catch {
        // Not that tool's mount, or not allowed: try the next.
      }
    }
  }
}

export class Session {
  constructor(kind) {
    this.kind = kind;
    const dirs = freshDirs(`zwc-${kind}-`);
    this.run = dirs.base;
    mkdirSync(join(this.run, 'log'));
    this.pids = [];
    this.children = [];
    this.startedAt = Date.now();
    this.timing = {};
    this.env = {
      ...awayFromDesktop(),
      ...dirsEnv(dirs),
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(this.run, 'runtime', 'bus')}`,
      LIBGL_ALWAYS_SOFTWARE: '1',
    };
  }

  mark(what) { this.timing[what] = Date.now() - this.startedAt; }

  log(name) {
    const path = join(this.run, 'log', `${name}.log`);
    return existsSync(path) ? readFileSync(path, 'utf8') : '';
  }

  // Starts a process of the session in the background, its output in log/NAME.log.
  start(name, cmd, args = [], { env = {} } = {}) {
    const out = join(this.run, 'log', `${name}.log`);
    writeFileSync(out, '');
    const child = spawn(cmd, args, {
      env: { ...this.env, ...env },
      cwd: this.env.HOME,
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true,
    });
    child.stdout.on('data', (b) => appendFileSync(out, b));
    child.stderr.on('data', (b) => appendFileSync(out, b));
    child.on('error', (err) => appendFileSync(out, `spawn failed: ${err.message}\n`));
    this.pids.push(child.pid);
    this.children.push(child);
    appendFileSync(join(this.run, 'pids'), `${child.pid} ${name}\n`);
    return child;
  }

  // Runs a tool on the session bus with a time limit; its stdout, or null when it fails.
  tool(cmd, args, { timeoutMs = 10000, env = {} } = {}) {
    try {
      return execFileSync(cmd, args, {
        env: { ...this.env, ...env },
        encoding: 'utf8',
        timeout: timeoutMs,
        stdio: ['ignore', 'pipe', 'pipe'],
      });
    } catch {
      return null;
    }
  }

  busctl(...args) { return this.tool('busctl', ['--user', ...args]); }

  owned(name) { return this.busctl('status', name) !== null; }

  waitName(name, timeoutMs = 60000) {
    return poll(() => this.owned(name), { timeoutMs, intervalMs: 200, what: `${name} on the ${this.kind} bus` })
      .then(() => this.mark(name));
  }

  async startBus() {
    const sock = join(this.run, 'runtime', 'bus');
    this.start('dbus', 'dbus-daemon', ['--session', '--nofork', `--address=unix:path=${sock}`]);
    await poll(() => existsSync(sock), { timeoutMs: 10000, what: 'the session bus' });
    // A record of every message, for the checks on who called whom.
    this.start('monitor', 'dbus-monitor', ['--session']);
  }

  // GNOME Shell asks logind over the system bus; this machine runs none, so a private empty one.
  async startSystemBus() {
    const sock = join(this.run, 'runtime', 'system_bus');
    const conf = join(this.run, 'sysbus.conf');
    writeFileSync(conf, busConfig({ type: 'system', listen: `unix:path=${sock}` }));
    this.start('sysbus', 'dbus-daemon', [`--config-file=${conf}`, '--nofork']);
    await poll(() => existsSync(sock), { timeoutMs: 10000, what: 'the private system bus' });
    this.env.DBUS_SYSTEM_BUS_ADDRESS = `unix:path=${sock}`;
  }

  // A private X server on a display number it picks itself.
  async startXvfb(extra = []) {
    const child = this.start('xvfb', 'Xvfb', ['-displayfd', '1', '-screen', '0', '1280x800x24',
      '-nolisten', 'tcp', '-noreset', ...extra]);
    let number = '';
    child.stdout.on('data', (b) => { number += b; });
    await poll(() => /^\d+\n/.test(number), { timeoutMs: 15000, what: 'Xvfb to report its display' });
    this.env.DISPLAY = `:${number.trim()}`;
  }

  // Tells the bus's activated services where the displays are, as a session start-up does.
  updateActivationEnv(...names) {
    this.tool('dbus-update-activation-environment', names);
  }

  // The processes of this session: those started, what they started, and the bus's activated
  // services (re-parented away, found by this run's folder in their environment).
  members() {
    const all = new Set([
      ...processTree(this.pids),
      ...processesWithEnv('XDG_RUNTIME_DIR', this.env.XDG_RUNTIME_DIR),
      ...processesWithEnv('DBUS_SESSION_BUS_ADDRESS', this.env.DBUS_SESSION_BUS_ADDRESS),
    ]);
    all.delete(process.pid);
    return [...all].filter(isRunning);
  }

  // Ends every process of the session: TERM, then KILL after the grace; removes the run folder
  // unless ZWC_KEEP_SESSIONS is set (then its logs stay for a look).
  async stop({ graceMs = 3000 } = {}) {
    // Two rounds: a dying shell may still start something.
    for (let round = 0; round < 2; round += 1) {
      const members = this.members();
      if (!members.length) break;
      for (const p of members) { try { process.kill(p, 'SIGTERM'); } catch { /* gone */ } }
      const deadline = Date.now() + graceMs;
      while (Date.now() < deadline && members.some(isRunning)) await sleep(100);
      for (const p of members.filter(isRunning)) { try { process.kill(p, 'SIGKILL'); } catch { /* gone */ } }
      await sleep(200);
    }
    if (process.env.ZWC_KEEP_SESSIONS) {
      console.log(`# session ${this.kind} kept in ${this.run}`);
    } else {
      unmountUnder(this.run);
      rmSync(this.run, { recursive: true, force: true });
    }
  }

  // The variables that point the widget at this session (its own folders come from the harness).
  widgetEnv(desktop) {
    const env = {
      DBUS_SESSION_BUS_ADDRESS: this.env.DBUS_SESSION_BUS_ADDRESS,
      DISPLAY: this.env.DISPLAY,
      XAUTHORITY: this.env.XAUTHORITY,
      XDG_CURRENT_DESKTOP: desktop,
      XDG_SESSION_TYPE: this.env.WAYLAND_DISPLAY ? 'wayland' : 'x11',
      // An X11 program: on Wayland it runs through XWayland, as it does for users.
      WAYLAND_DISPLAY: undefined,
      QT_QPA_PLATFORM: undefined,
      LIBGL_ALWAYS_SOFTWARE: undefined,
      WC_DEBUG: '',
    };
    return env;
  }

  // Points this process's X tools (the harness's xdotool, xwininfo) at the session's X display.
  adoptDisplay() {
    process.env.DISPLAY = this.env.DISPLAY;
    if (this.env.XAUTHORITY) process.env.XAUTHORITY = this.env.XAUTHORITY;
    else delete process.env.XAUTHORITY;
  }
}

// Runs fn with a started session and stops it whatever happens.
export async function withSession(start, fn) {
  const s = await start();
  try {
    return await fn(s);
  } finally {
    await s.stop();
  }
}

// ---- KDE Plasma ------------------------------------------------------------------------------

const PLASMA_ENV = {
  XDG_CURRENT_DESKTOP: 'KDE',
  XDG_SESSION_DESKTOP: 'KDE',
  KDE_FULL_SESSION: 'true',
  KDE_SESSION_VERSION: '5',
  QT_LOGGING_RULES: 'kwin_*.debug=false',
};

// kded answers nothing for a while after it takes the watcher's name (one of its modules calls
// kded itself and waits out the bus's 25 s timeout): the session is up once the watcher answers.
export function watcherAnswers(s) {
  return s.busctl('--timeout=2', 'get-property', 'org.kde.StatusNotifierWatcher', '/StatusNotifierWatcher',
    'org.kde.StatusNotifierWatcher', 'ProtocolVersion') !== null;
}

async function startPanel(s) {
  s.start('kded', 'kded5');
  await s.waitName('org.kde.StatusNotifierWatcher', 90000);
  await poll(() => watcherAnswers(s), { timeoutMs: 90000, intervalMs: 500, what: 'kded\'s watcher to answer' });
  s.mark('watcher answers');
  s.start('plasmashell', 'plasmashell', ['--no-respawn']);
  await s.waitName('org.kde.plasmashell', 120000);
}

// Plasma on Wayland: kwin_wayland --virtual with XWayland, then (unless panel: false) kded5 with
// the tray watcher and plasmashell. compose 'O2' draws with OpenGL (llvmpipe), which KWin's
// screenshot interface needs; 'Q' is lighter.
export async function startPlasmaWayland({ panel = true, compose = 'O2' } = {}) {
  const s = new Session('plasma-wayland');
  try {
    Object.assign(s.env, PLASMA_ENV, {
      XDG_SESSION_TYPE: 'wayland',
      DESKTOP_SESSION: 'plasmawayland',
      KWIN_COMPOSE: compose,
      // Lets the test's key client and screenshot caller in, as a trusted client would be.
      KWIN_WAYLAND_NO_PERMISSION_CHECKS: '1',
      KWIN_SCREENSHOT_NO_PERMISSION_CHECKS: '1',
    });
    await s.startBus();
    // The packaged kwin_wayland carries a file capability that a container lacking it may not
    // exec; a plain copy carries none.
    mkdirSync(join(s.run, 'bin'));
    const kwin = join(s.run, 'bin', 'kwin_wayland');
    copyFileSync('/usr/bin/kwin_wayland', kwin);
    execFileSync('chmod', ['755', kwin]);
    // KWin's "application" records the environment KWin gives its clients (the X display it
    // started XWayland on, and that display's authority file).
    const envFile = join(s.run, 'kwin-child.env');
    const dump = join(s.run, 'bin', 'dumpenv');
    writeFileSync(dump, `#!/bin/sh\nenv > "$1.tmp" && mv "$1.tmp" "$1"\n`, { mode: 0o755 });
    s.screen = { width: 1280, height: 800 };
    s.start('kwin', kwin, ['--virtual', '--xwayland', '--socket', 'wayland-zwc', '--width', String(s.screen.width),
      '--height', String(s.screen.height), `${dump} ${envFile}`]);
    await poll(() => existsSync(envFile), { timeoutMs: 90000, intervalMs: 200, what: `KWin to start (log: ${s.log('kwin').slice(-400)})` });
    s.mark('kwin');
    const child = Object.fromEntries(readFileSync(envFile, 'utf8').split('\n').filter((l) => l.includes('='))
      .map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1)]));
    s.env.DISPLAY = child.DISPLAY;
    s.env.WAYLAND_DISPLAY = child.WAYLAND_DISPLAY || 'wayland-zwc';
    if (child.XAUTHORITY) s.env.XAUTHORITY = child.XAUTHORITY;
    s.updateActivationEnv('DISPLAY', 'WAYLAND_DISPLAY', 'XAUTHORITY', 'XDG_CURRENT_DESKTOP',
      'XDG_SESSION_TYPE', 'KDE_FULL_SESSION', 'KDE_SESSION_VERSION');
    if (panel) await startPanel(s);
    return s;
  } catch (err) {
    await s.stop();
    throw err;
  }
}

export { startPanel };

// Plasma on X11: Xvfb, kwin_x11, then kded5 and plasmashell. compositing: false runs KWin with
// compositing off, as on a machine without a usable GPU driver.
export async function startPlasmaX11({ panel = true, compositing = true } = {}) {
  const s = new Session('plasma-x11');
  try {
    Object.assign(s.env, PLASMA_ENV, { XDG_SESSION_TYPE: 'x11', DESKTOP_SESSION: 'plasma' });
    if (compositing) s.env.KWIN_COMPOSE = 'O2';
    else s.env.KWIN_COMPOSE = 'N';
    await s.startXvfb();
    await s.startBus();
    s.start('kwin', 'kwin_x11');
    await s.waitName('org.kde.KWin', 60000);
    if (panel) await startPanel(s);
    return s;
  } catch (err) {
    await s.stop();
    throw err;
  }
}

// ---- GNOME Shell ------------------------------------------------------------------------------

export const APPINDICATOR = 'ubuntu-appindicators@ubuntu.com';

function gsettings(s, ...args) {
  if (s.tool('gsettings', ['set', ...args]) === null) throw new Error(`gsettings set ${args.join(' ')} failed`);
}

// GNOME Shell starts in the overview, which holds the keyboard; once it has started, leave it as
// a user would.
async function leaveOverview(s) {
  await poll(() => /GNOME Shell started at/.test(s.log('gnome-shell')), { timeoutMs: 60000, intervalMs: 200, what: 'GNOME Shell to finish starting' });
  s.mark('shell started');
  await poll(() => {
    s.busctl('set-property', 'org.gnome.Shell', '/org/gnome/Shell', 'org.gnome.Shell', 'OverviewActive', 'b', 'false');
    return /false/.test(s.busctl('get-property', 'org.gnome.Shell', '/org/gnome/Shell', 'org.gnome.Shell', 'OverviewActive') || '');
  }, { timeoutMs: 20000, intervalMs: 500, what: 'the overview to close' });
}

// GNOME Shell on Wayland (headless, one virtual monitor) or, with x11: true, on Xvfb. The tray
// extension is enabled unless tray: false, or enabled later with enableTray(). The portal serves
// only GNOME's backends, as on a GNOME machine.
export async function startGnome({ x11 = false, tray = true, mediaKeys = false } = {}) {
  const s = new Session(x11 ? 'gnome-x11' : 'gnome-wayland');
  try {
    Object.assign(s.env, {
      XDG_CURRENT_DESKTOP: 'GNOME', XDG_SESSION_DESKTOP: 'gnome', DESKTOP_SESSION: 'gnome',
      XDG_SESSION_TYPE: x11 ? 'x11' : 'wayland',
    });
    if (x11) await s.startXvfb(['+extension', 'GLX']);
    await s.startBus();
    await s.startSystemBus();
    gsettings(s, 'org.gnome.shell', 'enabled-extensions', tray ? `['${APPINDICATOR}']` : '[]');
    gsettings(s, 'org.gnome.shell', 'disable-user-extensions', 'false');
    gsettings(s, 'org.gnome.shell', 'welcome-dialog-last-shown-version', "'999'");
    if (x11) {
      s.start('gnome-shell', 'gnome-shell', ['--x11', '--replace']);
    } else {
      s.start('gnome-shell', 'gnome-shell', ['--headless', '--wayland', '--virtual-monitor', '1280x800',
        '--wayland-display', 'wayland-zwc']);
    }
    await s.waitName('org.gnome.Shell', 120000);
    if (!x11) {
      const m = await poll(() => s.log('gnome-shell').match(/Using public X11 display (:\d+)/), { timeoutMs: 60000, intervalMs: 200, what: 'XWayland' });
      s.env.DISPLAY = m[1];
      s.env.WAYLAND_DISPLAY = 'wayland-zwc';
      // XWayland's authority file is named on its command line.
      const xa = await poll(() => {
        for (const p of s.members()) {
          let cmd = '';
          try { cmd = readFileSync(`/proc/${p}/cmdline`, 'utf8').split('\0'); } catch { continue; }
          const at = cmd.indexOf('-auth');
          if (/Xwayland$/.test(cmd[0] || '') && at > 0) return cmd[at + 1];
        }
        return null;
      }, { timeoutMs: 20000, what: 'XWayland\'s authority file' });
      s.env.XAUTHORITY = xa;
    }
    s.updateActivationEnv('DISPLAY', 'WAYLAND_DISPLAY', 'XAUTHORITY', 'XDG_CURRENT_DESKTOP', 'XDG_SESSION_TYPE');
    await leaveOverview(s);
    if (tray) await s.waitName('org.kde.StatusNotifierWatcher', 60000);
    if (mediaKeys) await startMediaKeys(s);
    return s;
  } catch (err) {
    await s.stop();
    throw err;
  }
}

export async function enableTray(s) {
  gsettings(s, 'org.gnome.shell', 'enabled-extensions', `['${APPINDICATOR}']`);
  await s.waitName('org.kde.StatusNotifierWatcher', 60000);
}

// GNOME's daemon that runs the custom keyboard shortcuts of Settings → Keyboard.
export async function startMediaKeys(s) {
  s.start('media-keys', '/usr/libexec/gsd-media-keys');
  await s.waitName('org.gnome.SettingsDaemon.MediaKeys', 60000);
}

// ---- what the tests look at -----------------------------------------------------------------

// A window of another program (GTK), which takes the focus when it opens: on the session's
// Wayland display when it has one, else on its X display.
export function otherWindow(s, title = 'Another program') {
  return s.start('other', PYTHON, ['-c', `
import gi
gi.require_version('Gtk', '3.0')
from gi.repository import Gtk
w = Gtk.Window(title=${JSON.stringify(title)})
w.set_default_size(400, 300)
w.move(700, 100)
w.connect('destroy', Gtk.main_quit)
w.show_all()
w.present()
Gtk.main()
`], { env: { GDK_BACKEND: s.env.WAYLAND_DISPLAY ? 'wayland' : 'x11' } });
}

// The X window that has the input focus, by title (X11 sessions).
export function xFocusName(s) {
  return (s.tool('xdotool', ['getwindowfocus', 'getwindowname']) || '').trim();
}

export const itemName = (pid) => `org.kde.StatusNotifierItem-${pid}-1`;

export function registeredItems(s) {
  return s.busctl('get-property', 'org.kde.StatusNotifierWatcher', '/StatusNotifierWatcher',
    'org.kde.StatusNotifierWatcher', 'RegisteredStatusNotifierItems') || '';
}

export function activate(s, pid) {
  return s.busctl('call', itemName(pid), '/StatusNotifierItem', 'org.kde.StatusNotifierItem', 'Activate', 'ii', '0', '0') !== null;
}

// Starts the widget in the session (through `start`, startApp or the hooked test build, with its
// options) and waits until its window shows, its item is at the shell's watcher, and it is past
// its own showing (the page's ready and the show fallback), so that a hide is not undone.
// Resolves { app, wid }; on failure the widget is stopped.
export async function widgetWithItem(s, desktop, { start = startApp, options = {} } = {}) {
  s.adoptDisplay();
  const app = start({ ...options, env: { ...s.widgetEnv(desktop), ...(options.env || {}) } });
  try {
    const wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
    await poll(() => registeredItems(s).includes(itemName(app.pid)), { timeoutMs: 60000, what: 'the item at the watcher' });
    await sleep(Math.max(0, 5000 - app.elapsedMs()));
    return { app, wid };
  } catch (err) {
    await app.stop();
    throw err;
  }
}

// The item's Activate hides the shown widget, and shows it again.
export async function activateToggles(s, app, wid) {
  for (const state of ['IsUnMapped', 'IsViewable']) {
    if (!activate(s, app.pid)) throw new Error('the item\'s Activate failed');
    await waitForState(wid, state);
  }
}

// The key client for KWin's fake-input protocol, built once into build/sessions/.
export function fakeKeyTool() {
  const out = join(ROOT, 'build', 'sessions');
  const bin = join(out, 'fakekey');
  const src = join(HERE, 'fakekey.c');
  if (existsSync(bin)) return bin;
  mkdirSync(out, { recursive: true });
  const proto = '/usr/share/plasma-wayland-protocols/fake-input.xml';
  execFileSync('wayland-scanner', ['client-header', proto, join(out, 'fake-input-client-protocol.h')]);
  execFileSync('wayland-scanner', ['private-code', proto, join(out, 'fake-input-protocol.c')]);
  execFileSync('cc', ['-O2', '-Wall', '-Wextra', `-I${out}`, '-o', bin, src, join(out, 'fake-input-protocol.c'), '-lwayland-client'], { timeout: 60000 });
  return bin;
}

// Linux input key codes of Ctrl, Alt, Shift and W, pressed in that order.
export const CTRL_ALT_SHIFT_W = [29, 56, 42, 17];
export const CTRL_ALT_SHIFT_Q = [29, 56, 42, 16];

// Real key presses through KWin: the compositor sees them as a keyboard's.
export function kwinKeys(s, codes) {
  const r = s.tool(fakeKeyTool(), codes.map(String), { timeoutMs: 10000 });
  if (r === null) throw new Error('the fake-input client failed');
}

// Real key presses through Mutter's RemoteDesktop interface.
export function mutterKeys(s, codes) {
  const r = s.tool(PYTHON, [join(HERE, 'mutter_keys.py'), ...codes.map(String)], { timeoutMs: 20000 });
  if (r === null) throw new Error('the RemoteDesktop key client failed');
}

// The windows KWin manages, through a script run inside KWin: [{ caption, cls, pid, active }].
export async function kwinWindows(s) {
  const script = join(s.run, `windows-${Date.now()}.js`);
  writeFileSync(script, `workspace.clientList().forEach(function (c) {
  print("ZWCWIN " + JSON.stringify({ caption: c.caption, cls: String(c.resourceClass), pid: c.pid,
    active: c === workspace.activeClient }));
});
print("ZWCWIN end");
`);
  const before = s.log('kwin').length;
  const name = `zwc_windows_${Date.now()}`;
  const out = s.busctl('call', 'org.kde.KWin', '/Scripting', 'org.kde.kwin.Scripting', 'loadScript', 'ss', script, name);
  if (!out) throw new Error('KWin would not load the script');
  const id = out.trim().split(/\s+/)[1];
  if (s.busctl('call', 'org.kde.KWin', `/Scripting/Script${id}`, 'org.kde.kwin.Script', 'run') === null) {
    s.busctl('call', 'org.kde.KWin', `/${id}`, 'org.kde.kwin.Script', 'run');
  }
  const text = await poll(() => {
    const t = s.log('kwin').slice(before);
    return /ZWCWIN end/.test(t) && t;
  }, { timeoutMs: 10000, what: 'KWin\'s window list' });
  s.busctl('call', 'org.kde.KWin', '/Scripting', 'org.kde.kwin.Scripting', 'unloadScript', 's', name);
  return text.split('\n').map((l) => l.match(/ZWCWIN (\{.*\})/)).filter(Boolean).map((m) => JSON.parse(m[1]));
}

// A screenshot of the whole screen as { width, height, rgb } (3 bytes a pixel), through the
// compositor's own interface (KWin's ScreenShot2, GNOME Shell's Screenshot) or, on a plain X
// server, xwd.
export function screenshot(s, how) {
  const raw = join(s.run, `shot-${Date.now()}.raw`);
  const size = how === 'kwin' ? [`${s.screen.width}x${s.screen.height}`] : [];
  // KWin's first capture in a session may answer and then never write its pixels; the next ones
  // come within a few seconds.
  for (let tries = how === 'kwin' ? 3 : 1; tries > 0; tries -= 1) {
    if (s.tool(PYTHON, [join(HERE, 'screenshot.py'), how, raw, ...size], { timeoutMs: 30000 }) !== null) break;
  }
  if (!existsSync(raw)) throw new Error(`no ${how} screenshot`);
  const buf = readFileSync(raw);
  rmSync(raw);
  const width = buf.readUInt32LE(0);
  const height = buf.readUInt32LE(4);
  return { width, height, rgb: buf.subarray(8) };
}

export const pixel = (img, x, y) => {
  const i = (y * img.width + x) * 3;
  return [img.rgb[i], img.rgb[i + 1], img.rgb[i + 2]];
};

// Pixels in the rectangle within tolerance of the colour.
export function countColour(img, [r, g, b], { x = 0, y = 0, width = img.width, height = img.height, tol = 24 } = {}) {
  let n = 0;
  for (let yy = Math.max(0, y); yy < Math.min(img.height, y + height); yy += 1) {
    for (let xx = Math.max(0, x); xx < Math.min(img.width, x + width); xx += 1) {
      const [pr, pg, pb] = pixel(img, xx, yy);
      if (Math.abs(pr - r) <= tol && Math.abs(pg - g) <= tol && Math.abs(pb - b) <= tol) n += 1;
    }
  }
  return n;
}
