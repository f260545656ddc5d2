// Under a window manager that prevents focus stealing (xfwm4 with prevent_focus_stealing, its
// settings served by its own xfconfd on a private bus), a second launch that carries the
// launcher's startup identity gets the widget the focus away from the window the user clicked
// last. Skipped where xfwm4 is not installed.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { poll, skipReason, sleep, startApp, windowInfo, xprop, xtool } from './harness.mjs';
import { busMissing, startBus } from './bus.mjs';
import { pastShowFallback, xdotool } from './hooks.mjs';

const XFCONFD = '/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd';
const wmMissing = existsSync('/usr/bin/xfwm4') && existsSync(XFCONFD) ? false : 'xfwm4 is not installed';

const rootProp = (name) => xtool('xprop', ['-root', name]) ?? '';
const activeWindow = () => Number((rootProp('_NET_ACTIVE_WINDOW').match(/window id # (0x[0-9a-f]+)/i) || [])[1]);
const userTime = (wid) => Number((xprop(wid, '_NET_WM_USER_TIME').match(/=\s*(\d+)/) || [])[1]);

async function startWindowManager(bus) {
  const config = mkdtempSync(join(tmpdir(), 'zwc-xfwm4-'));
  const channel = join(config, 'xfce4', 'xfconf', 'xfce-perchannel-xml');
  mkdirSync(channel, { recursive: true });
  writeFileSync(join(channel, 'xfwm4.xml'), `<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfwm4" version="1.0">
  <property name="general" type="empty">
    <property name="prevent_focus_stealing" type="bool" value="true"/>
    <property name="use_compositing" type="bool" value="false"/>
  </property>
</channel>
`);
  const env = { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address, XDG_CONFIG_HOME: config, NO_AT_BRIDGE: '1' };
  const xfconfd = spawn(XFCONFD, [], { env, stdio: 'ignore' });
  const wm = spawn('xfwm4', ['--compositor=off'], { env, stdio: 'ignore' });
  await poll(() => /window id #/.test(rootProp('_NET_SUPPORTING_WM_CHECK')), { timeoutMs: 60000, intervalMs: 250, what: 'xfwm4 to manage the screen' });
  return async () => {
    for (const child of [wm, xfconfd]) {
      child.kill('SIGTERM');
      await Promise.race([new Promise((r) => child.once('exit', r)), sleep(3000)]);
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    }
    rmSync(config, { recursive: true, force: true });
  };
}

test('the identity of a second launch wins the focus from the last clicked window', { skip: skipReason || busMissing || wmMissing, timeout: 180000 }, async (t) => {
  const bus = await startBus();
  let stopWm = null;
  const apps = [];
  try {
    stopWm = await startWindowManager(bus);
    const widget = startApp();
    apps.push(widget);
    // Another program the user works in: a second widget with its own folders.
    const other = startApp();
    apps.push(other);
    const wid = Number(await widget.findWindow({ visible: true, timeoutMs: 30000 }));
    const otherWid = Number(await other.findWindow({ visible: true, timeoutMs: 30000 }));
    await pastShowFallback(widget);
    await pastShowFallback(other);

    // The user clicks into the other program: it has the focus and the newest user time.
    const place = windowInfo(otherWid);
    xdotool('mousemove', place.x + 40, place.y + 12, 'click', 1);
    await poll(() => activeWindow() === otherWid, { timeoutMs: 10000, what: 'the clicked window to have the focus' });
    const clicked = await poll(() => userTime(otherWid) || null, { timeoutMs: 5000, what: 'the click time' });

    // A launch without identity: the window manager may keep the focus where the user put it.
    const plain = startApp({ dirs: widget.dirs, env: { DESKTOP_STARTUP_ID: undefined } });
    assert.equal((await plain.waitForExit(15000)).code, 0);
    await plain.stop({ removeDirs: false });
    await sleep(1500);
    t.diagnostic(`without identity the focus went to ${activeWindow() === wid ? 'the widget' : 'the other window'}`);
    xdotool('mousemove', place.x + 40, place.y + 12, 'click', 1);
    await poll(() => activeWindow() === otherWid, { timeoutMs: 10000, what: 'the clicked window to have the focus again' });
    const clickedAgain = userTime(otherWid) || clicked;

    // The launcher's identity, stamped after the click, is the user's request.
    const second = startApp({ dirs: widget.dirs, env: { DESKTOP_STARTUP_ID: `launcher-9_TIME${clickedAgain + 10}` } });
    assert.equal((await second.waitForExit(15000)).code, 0);
    await second.stop({ removeDirs: false });
    await poll(() => activeWindow() === wid, { timeoutMs: 10000, what: 'the widget to have the focus' });
  } finally {
    for (const app of apps) await app.stop();
    if (stopWm) await stopWm();
    await bus.stop();
  }
});
