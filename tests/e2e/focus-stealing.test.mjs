// A second launch gives the widget the focus even under a window manager that prevents focus
// stealing (metacity, on the private X server): the user works in another program, the widget
// is hidden, a launcher starts the widget again, and the widget comes forward with the focus.
// A control shows the window manager really refuses stale requests: another program's
// activation with a time older than the user's last input leaves the focus where it is.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import { ROOT, poll, skipReason, startApp, windowInfo, xprop, xtool } from './harness.mjs';
import { busMissing, startBus, stopChild } from './bus.mjs';
import { invoke, pageReady, pastShowFallback, startHooked, xdotool } from './hooks.mjs';

const TIMEOUT = 120000;
const OTHER_APP = join(ROOT, 'tests', 'e2e', 'fakes', 'other_app.py');
const missing = busMissing || (existsSync('/usr/bin/metacity') ? false : 'metacity is not installed');

const activeWindow = () => Number(xtool('xdotool', ['getactivewindow']));

// Starts a GTK window titled `title`; resolves with { wid, present(time), stop() }.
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
    stop: () => { child.stdin.end(); return stopChild(child); },
  };
}

// The X time of the user's last input in a GTK window (kept on its user-time window).
function userTime(wid) {
  const holder = xprop(wid, '_NET_WM_USER_TIME_WINDOW').match(/0x[0-9a-f]+/)?.[0] ?? wid;
  return Number(xprop(holder, '_NET_WM_USER_TIME').match(/=\s*(\d+)/)?.[1]);
}

// Focuses the window as the user would and types into it; resolves with the input's X time.
async function typeInto(wid) {
  xdotool('windowactivate', '--sync', wid);
  await poll(() => activeWindow() === wid, { what: 'the other program focused' });
  const before = userTime(wid) || 0;
  xdotool('key', 'a');
  return poll(() => { const t = userTime(wid); return t > before && t; }, { what: 'the input recorded' });
}

async function withWindowManager(body) {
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
  }
}

test('under focus-stealing prevention a second launch focuses the widget', { skip: skipReason || missing, timeout: TIMEOUT }, async () => {
  await withWindowManager(async ({ bus, start }) => {
    const app = startHooked({ env: bus.env });
    try {
      const wid = await app.findWindow({ visible: true });
      await pageReady(app);
      await pastShowFallback(app);
      const editor = await start('Other app');
      const bystander = await start('Third app');

      // The control: a stale activation is refused, a fresh one granted.
      let typed = await typeInto(editor.wid);
      bystander.present(typed - 60000);
      await new Promise((r) => setTimeout(r, 700));
      assert.equal(activeWindow(), editor.wid, 'the window manager refuses a stale activation');

      // From a launcher (a startup id with the click's time), and from a terminal (none).
      for (const launch of [(t) => ({ DESKTOP_STARTUP_ID: `launcher-2_TIME${t + 1}` }), () => ({ DESKTOP_STARTUP_ID: undefined })]) {
        await invoke(app, 'hide');
        await poll(() => windowInfo(wid).mapState === 'IsUnMapped', { what: 'the hidden widget' });
        typed = await typeInto(editor.wid);
        const second = startApp({ dirs: app.dirs, env: { ...bus.env, XDG_ACTIVATION_TOKEN: undefined, ...launch(typed) } });
        try {
          assert.equal((await second.waitForExit(10000)).code, 0, second.output());
        } finally {
          await second.stop({ removeDirs: false });
        }
        await poll(() => activeWindow() === Number(wid), { timeoutMs: 5000, what: 'the widget focused' });
        assert.equal(windowInfo(wid).mapState, 'IsViewable');
      }
    } finally {
      await app.stop();
    }
  });
});
