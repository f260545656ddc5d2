// A window manager on the test's X server for the tests about what a desktop does with the
// widget's window: metacity, which honours _NET_WM_MOVERESIZE, keeps the stacking order and
// prevents focus stealing; and another program the user works in (fakes/other_app.py, a GTK
// window), started on the same private session bus.
//
//   await withWindowManager(async ({ bus, start }) => {
//     const editor = await start('Other app');
//     await typeInto(editor.wid);
//   });

import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import { ROOT, poll, xprop, xtool } from './harness.mjs';
import { busMissing, startBus, stopChild } from './bus.mjs';
import { xdotool } from './hooks.mjs';

const OTHER_APP = join(ROOT, 'tests', 'e2e', 'lib', 'fakes', 'other_app.py');

// Reason to skip the tests that need the window manager, or false.
export const windowManagerMissing = busMissing || (existsSync('/usr/bin/metacity') ? false : 'metacity is not installed');

export const activeWindow = () => Number(xtool('xdotool', ['getactivewindow']));

// The managed windows from bottom to top, as the window manager stacks them.
export function stackingOrder() {
  const line = xtool('xprop', ['-root', '_NET_CLIENT_LIST_STACKING']) ?? '';
  return (line.match(/0x[0-9a-f]+/g) ?? []).map(Number);
}

// Starts a GTK window titled `title`; resolves with { wid, present(time), keepAbove(on), stop() }.
async function startOtherApp(title, env) {
  const child = spawn('/usr/bin/python3', [OTHER_APP, title], { env, stdio: ['pipe', 'pipe', 'ignore'] });
  let said = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => { said += chunk; });
  await poll(() => said.includes('ready'), { timeoutMs: 15000, what: `${title} mapped` });
  const wid = Number(await poll(() => xtool('xdotool', ['search', '--name', `^${title}$`])?.split('\n')[0], { what: `${title} found` }));
  return {
    wid,
    present: (time) => child.stdin.write(`present ${time}\n`),
    keepAbove: (on) => child.stdin.write(`above ${on ? 1 : 0}\n`),
    stop: () => { child.stdin.end(); return stopChild(child); },
  };
}

// The X time of the user's last input in a GTK window (kept on its user-time window).
export function userTime(wid) {
  const holder = xprop(wid, '_NET_WM_USER_TIME_WINDOW').match(/0x[0-9a-f]+/)?.[0] ?? wid;
  return Number(xprop(holder, '_NET_WM_USER_TIME').match(/=\s*(\d+)/)?.[1]);
}

// Focuses the window as the user would and types into it; resolves with the input's X time.
export async function typeInto(wid) {
  xdotool('windowactivate', '--sync', wid);
  await poll(() => activeWindow() === wid, { what: 'the other program focused' });
  const before = userTime(wid) || 0;
  xdotool('key', 'a');
  return poll(() => { const t = userTime(wid); return t > before && t; }, { what: 'the input recorded' });
}

// The names of the root window's properties.
const rootProperties = () => new Set((xtool('xprop', ['-root']) ?? '').split('\n')
  .map((line) => line.match(/^([\w]+)\(/)?.[1]).filter(Boolean));

// Runs body({ env, bus, start }) with metacity managing the display; start(title) opens another
// program's window. Everything started here ends with the body, and so do the properties the
// window manager put on the root (it leaves _NET_SUPPORTED and the rest behind): Qt takes them for
// a running window manager and asks it for moves and focus that nobody then gives.
export async function withWindowManager(body) {
  const before = rootProperties();
  const bus = await startBus();
  const env = { ...process.env, ...bus.env, GSETTINGS_BACKEND: 'memory' };
  const wm = spawn('metacity', ['--no-composite'], { env, stdio: 'ignore' });
  const others = [];
  try {
    await poll(() => /window id/.test(xtool('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']) ?? ''), { what: 'the window manager' });
    await body({ env, bus, start: async (title) => { const o = await startOtherApp(title, env); others.push(o); return o; } });
  } finally {
    for (const o of others) await o.stop();
    await stopChild(wm);
    await bus.stop();
    for (const name of rootProperties()) if (!before.has(name)) xtool('xprop', ['-root', '-remove', name]);
  }
}
