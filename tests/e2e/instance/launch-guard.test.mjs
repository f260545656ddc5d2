// One widget per user and display, whatever the display's name says, and hand-over messages taken
// only when whole: ":N" and ":N.0" started at once give one widget; a bare connection, a cut
// message or stray bytes on the socket show nothing; a launch whose startup identity no launcher
// makes still shows the widget, without passing that identity on.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, rmSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { connect } from 'node:net';
import { join } from 'node:path';

import { freshDirs, poll, searchWindows, skipReason, sleep, startApp, windowInfo, xprop } from '../lib/harness.mjs';
import { invoke, pageReady, pastShowFallback, startHooked } from '../lib/hooks.mjs';
import { record } from '../../reliability/record.mjs';

const SUITE = 'launch-guard';
const TIMEOUT = 90000;

// The X display's number, from the tests' own DISPLAY (":99" or ":99.0").
function displayNumber() {
  const m = String(process.env.DISPLAY || '').match(/:(\d+)/);
  return m ? m[1] : null;
}

test('DISPLAY=:N and :N.0 started at once give one widget', { skip: skipReason || (!displayNumber() && 'no X display number'), timeout: TIMEOUT }, async (t) => {
  const n = displayNumber();
  const ROUNDS = 2;
  let survived = 0;
  try {
    for (let round = 0; round < ROUNDS; round += 1) {
      const dirs = freshDirs();
      const apps = [
        startApp({ dirs, env: { DISPLAY: `:${n}` } }),
        startApp({ dirs, env: { DISPLAY: `:${n}.0` } }),
      ];
      try {
        const exited = await poll(
          () => apps.find((a) => !a.running) ?? null,
          { timeoutMs: 20000, intervalMs: 100, what: 'one of the two launches to hand over' },
        );
        assert.equal(exited.exit.code, 0, exited.output());
        const widget = apps.find((a) => a !== exited);
        await widget.findWindow({ visible: true });
        await sleep(1500);
        assert.ok(widget.running, 'the other is the widget');
        const windows = apps.flatMap((a) => searchWindows({ pid: a.pid }));
        t.diagnostic(`round ${round}: ${windows.length} window(s)`);
        assert.equal(windows.length, 1, 'one widget window');
        survived += 1;
      } finally {
        for (const app of apps) await app.stop({ removeDirs: false });
        rmSync(dirs.base, { recursive: true, force: true });
      }
    }
  } finally {
    record(SUITE, 'DISPLAY :N and :N.0 at once', { tried: ROUNDS, survived, lost: 0 });
  }
});

// Bytes sent to the widget's socket by something that is not a launch.
const NOT_A_LAUNCH = [
  ['a bare connection', null],
  ['a message cut short', '{"args":["zephalo-world-clock"],"cwd":"/","startup'],
  ['stray bytes', 'hello\n'],
  ['JSON that is no launch', '{"args":"x","cwd":"/","startup_id":""}\n'],
];

test('only a whole, well-formed hand-over shows the hidden widget', { skip: skipReason, timeout: TIMEOUT }, async (t) => {
  const app = startHooked();
  let tried = 0;
  let survived = 0;
  try {
    const wid = await app.findWindow({ visible: true });
    await pageReady(app);
    // The host shows the window once, 2.5 s after its set-up (which the loaded page follows),
    // whatever happened before; on a busy machine that can come later than the usual wait.
    await pastShowFallback(app);
    await sleep(2600);
    await invoke(app, 'hide');
    await poll(() => windowInfo(wid).mapState === 'IsUnMapped', { what: 'the hidden widget' });
    const socket = readdirSync(app.dirs.runtime).find((f) => f.startsWith('app.zephalo.WorldClock') && !f.endsWith('.lock'));
    assert.ok(socket, 'the widget listens');
    const path = join(app.dirs.runtime, socket);

    for (const [what, bytes] of NOT_A_LAUNCH) {
      tried += 1;
      await new Promise((resolve, reject) => {
        const client = connect(path, () => {
          if (bytes === null) client.end();
          else client.end(bytes);
        });
        client.on('error', reject);
        client.on('close', resolve);
        client.resume();
      });
      await sleep(1500);
      const state = windowInfo(wid).mapState;
      t.diagnostic(`${what}: ${state}`);
      assert.equal(state, 'IsUnMapped', `${what} shows nothing`);
      assert.ok(app.running, `${what}: the widget runs on`);
      survived += 1;
    }

    // A launch with an identity far beyond any launcher's still shows the widget; the identity is
    // not passed on to the window manager.
    tried += 1;
    const huge = `x${'y'.repeat(100000)}_TIME0`;
    const second = startApp({ dirs: app.dirs, env: { DESKTOP_STARTUP_ID: huge } });
    assert.equal((await second.waitForExit(20000)).code, 0, second.output());
    await second.stop({ removeDirs: false });
    await poll(() => windowInfo(wid).mapState === 'IsViewable', { timeoutMs: 10000, what: 'the widget shown' });
    assert.ok(!xprop(wid, '_NET_STARTUP_ID').includes('yyyyyyyy'), 'the oversized identity is not on the window');
    survived += 1;
  } finally {
    record(SUITE, 'hand-over messages that are no launch', { tried, survived, lost: 0 });
    await app.stop();
  }
});

// A second X server for the same user and home.
async function startSecondDisplay(t) {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  let text = '';
  child.stdio[3].on('data', (chunk) => { text += chunk; });
  await poll(() => /\n/.test(text) || null, { timeoutMs: 10000, what: 'the second X server' });
  t.diagnostic(`second display :${text.trim()}`);
  return { display: `:${text.trim()}`, stop: () => child.kill('SIGTERM') };
}

test('a start on another display of the same user ends and leaves the running widget alone', { skip: skipReason, timeout: TIMEOUT }, async (t) => {
  const second = await startSecondDisplay(t);
  const app = startHooked();
  let other = null;
  let survived = 0;
  try {
    await app.findWindow({ visible: true });
    await pageReady(app);
    other = startApp({ dirs: app.dirs, env: { DISPLAY: second.display } });
    const exit = await other.waitForExit(20000);
    assert.equal(exit.code, 0, other.output());
    assert.match(other.output(), /already runs for this user on display :/);
    assert.ok(app.running, 'the first widget runs on');
    survived += 1;
  } finally {
    record(SUITE, 'a second display, same user', { tried: 1, survived, lost: 0 });
    if (other) await other.stop({ removeDirs: false });
    await app.stop();
    second.stop();
  }
});
