// Processor time of the widget while it sits idle on the desktop: visible and
// hidden, each over a fixed window (30 s by default), as a percentage of one
// core. Prints figures; asserts nothing.
//
// Widget mode (the default when build/zephalo-world-clock exists): the real
// binary on a private X server, with its own empty configuration folders.
// The figure is the widget's process tree (the host and every web-engine
// process it started); the X server's own share is printed beside it. The
// widget is hidden with its hotkey, as a user would; if the hotkey does not
// hide it, the window is unmapped instead and the output says so.
//
// Proxy mode (--proxy, or when the binary has not been built): the same page
// in headless Chromium through the face-test harness, visible only: headless
// Chromium keeps every page visible, so it has no hidden figure.
//
//   node bench/face-cpu.mjs [--seconds 30] [--runs 3] [--binary PATH]
//                           [--proxy] [--pulse box-shadow|smooth|none]
//
// --pulse (proxy mode) swaps the live dot's pulse for another form, to compare
// against: "box-shadow" is a growing spread shadow at the display's frame rate,
// "smooth" the same ring as a compositor animation at the display's frame
// rate, "none" no pulse at all.

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn, execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { cpuSecondsBetween, treeTicks } from './lib/procfs.mjs';
import { median } from './lib/stats.mjs';
import { startXvfb, xserverProcess } from '../tests/lib/xserver.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const TITLE = 'Zephalo World Clock';

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const SECONDS = Math.max(1, Number(option('--seconds', 30)));
const RUNS = Math.max(1, Number(option('--runs', 3)));
const BINARY = path.resolve(option('--binary', path.join(ROOT, 'build', 'zephalo-world-clock')));
const PULSE = option('--pulse', null);
const PROXY = process.argv.includes('--proxy') || !fs.existsSync(BINARY);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Percent of one core used by each process tree over `seconds`; groups map a
// name to the root pid of its tree.
async function measure(seconds, groups) {
  const read = () => Object.fromEntries(Object.entries(groups).map(([name, { root }]) => [name, treeTicks(root)]));
  const before = read();
  const t0 = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const after = read();
  const dt = Number(process.hrtime.bigint() - t0) / 1e9;
  const out = {};
  for (const name of Object.keys(groups)) out[name] = (cpuSecondsBetween(before[name], after[name]) / dt) * 100;
  return out;
}

function summary(label, values) {
  const s = [...values].sort((a, b) => a - b);
  const f = (x) => x.toFixed(2);
  return `${label}: median ${f(median(s))} %  (min ${f(s[0])}, max ${f(s[s.length - 1])}; runs ${s.map(f).join(', ')})`;
}

// ---- widget mode ----

function x(cmd, args, env) {
  try {
    return execFileSync(cmd, args, { env, stdio: ['ignore', 'pipe', 'ignore'], timeout: 5000 }).toString().trim();
  } catch {
    return '';
  }
}

async function stop(child) {
  if (!child || child.exitCode !== null || child.signalCode) return;
  child.kill('SIGTERM');
  for (let i = 0; i < 30 && child.exitCode === null && !child.signalCode; i++) await sleep(100);
  if (child.exitCode === null && !child.signalCode) child.kill('SIGKILL');
}

async function widgetMode() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zwc-face-cpu-'));
  const runtime = path.join(dir, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  let xvfb = null;
  let app = null;
  try {
    const display = await startXvfb();
    xvfb = xserverProcess(display);
    const env = {
      ...process.env,
      DISPLAY: display,
      HOME: dir,
      XDG_CONFIG_HOME: path.join(dir, 'config'),
      XDG_DATA_HOME: path.join(dir, 'data'),
      XDG_CACHE_HOME: path.join(dir, 'cache'),
      XDG_RUNTIME_DIR: runtime,
      TMPDIR: dir,
    };
    delete env.WAYLAND_DISPLAY;
    delete env.WC_DEBUG;
    // No session bus: one started through dbus-launch would outlive the widget.
    env.DBUS_SESSION_BUS_ADDRESS = 'disabled:';
    if (process.getuid && process.getuid() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';
    console.log(`widget: ${path.relative(ROOT, BINARY) || BINARY} on a private X server ${display}`);
    app = spawn(BINARY, [], { env, stdio: ['ignore', 'ignore', 'ignore'] });

    const visible = () => x('xdotool', ['search', '--onlyvisible', '--name', `^${TITLE}$`], env).split('\n')[0];
    let wid = '';
    for (let i = 0; i < 400 && !wid; i++) {
      if (app.exitCode !== null) throw new Error(`the widget exited with ${app.exitCode}`);
      wid = visible();
      if (!wid) await sleep(100);
    }
    if (!wid) throw new Error('the widget did not show within 40 s');
    await sleep(10000); // first fit, fonts, scenes and entrance animations settle

    const toggle = async (wantVisible) => {
      x('xdotool', ['key', '--clearmodifiers', 'ctrl+alt+shift+w'], env);
      for (let i = 0; i < 30; i++) {
        if (!!visible() === wantVisible) return 'hotkey';
        await sleep(100);
      }
      x('xdotool', [wantVisible ? 'windowmap' : 'windowunmap', wid], env);
      return 'unmap';
    };

    const groups = { widget: { root: app.pid }, xserver: { root: xvfb.pid } };
    const shown = { widget: [], xserver: [] };
    const hidden = { widget: [], xserver: [] };
    const ways = new Set();
    for (let run = 0; run < RUNS; run++) {
      const v = await measure(SECONDS, groups);
      shown.widget.push(v.widget);
      shown.xserver.push(v.xserver);
      ways.add(await toggle(false));
      await sleep(3000);
      const h = await measure(SECONDS, groups);
      hidden.widget.push(h.widget);
      hidden.xserver.push(h.xserver);
      await toggle(true);
      await sleep(5000);
    }
    const how = ways.has('unmap')
      ? 'hidden by unmapping the window (the hotkey did not hide it; the page may not know it is hidden)'
      : 'hidden with the hotkey Ctrl+Alt+Shift+W';
    console.log(`% of one core over ${SECONDS} s, ${RUNS} run(s); ${how}`);
    console.log(summary('visible, idle  widget (host + web engine)', shown.widget));
    console.log(summary('visible, idle  X server                  ', shown.xserver));
    console.log(summary('hidden         widget (host + web engine)', hidden.widget));
    console.log(summary('hidden         X server                  ', hidden.xserver));
  } finally {
    await stop(app);
    await stop(xvfb);
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// ---- proxy mode ----

const PULSES = {
  'box-shadow':
    '.state::after{display:none!important}' +
    '.state::before{animation:zwc-bench-bs 2.4s infinite}' +
    '@keyframes zwc-bench-bs{0%{box-shadow:0 0 0 0 rgba(111,207,151,.55)}' +
    '70%{box-shadow:0 0 0 6px rgba(111,207,151,0)}100%{box-shadow:0 0 0 0 rgba(111,207,151,0)}}',
  smooth:
    '.state::after{animation:zwc-bench-sm 2.4s infinite!important}' +
    '@keyframes zwc-bench-sm{0%{transform:scale(1);opacity:1}70%{transform:scale(3);opacity:0}' +
    '100%{transform:scale(1);opacity:0}}',
  none: '.state::after{animation:none!important}',
};

async function proxyMode() {
  if (PULSE && !PULSES[PULSE]) throw new Error(`unknown --pulse ${PULSE}`);
  const { openPage, closeBrowser } = await import('../tests/face/harness.mjs');
  console.log(
    `proxy: headless Chromium (--disable-gpu) through the face-test harness${fs.existsSync(BINARY) ? '' : ' (the widget binary is not built)'}` +
      (PULSE ? `; pulse replaced by "${PULSE}"` : ''),
  );
  const session = await openPage({ now: null, viewport: { width: 384, height: 560 } });
  try {
    if (PULSE) await session.page.addStyleTag({ content: PULSES[PULSE] });
    await sleep(5000);
    const groups = { browser: { root: process.pid } };
    const shown = [];
    for (let run = 0; run < RUNS; run++) shown.push((await measure(SECONDS, groups)).browser);
    console.log(`% of one core over ${SECONDS} s, ${RUNS} run(s); the whole browser (all its processes)`);
    console.log(summary('visible, idle', shown));
    console.log('hidden       : not measured (headless Chromium keeps every page visible)');
  } finally {
    await session.close();
    await closeBrowser();
  }
}

await (PROXY ? proxyMode() : widgetMode());
