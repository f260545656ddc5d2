// One widget per user and desktop: a second launch hands over to the running widget and ends with
// code 0, and a killed widget's leftover endpoint does not stop the next start. Twenty launches at
// once: faults/storms.test.mjs.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, chownSync, existsSync, lstatSync, mkdirSync, readdirSync, rmSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';

import { poll, skipReason, startApp, windowInfo } from '../lib/harness.mjs';
import { invoke, pageReady, pastShowFallback, startHooked } from '../lib/hooks.mjs';
import { record } from '../../reliability/record.mjs';

const TIMEOUT = 90000;

test('a second launch ends with code 0 and brings the hidden widget back', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = startHooked();
  let second = null;
  try {
    const wid = await app.findWindow({ visible: true });
    await pageReady(app);
    await pastShowFallback(app);
    await invoke(app, 'hide');
    await poll(() => windowInfo(wid).mapState === 'IsUnMapped', { what: 'the hidden widget' });

    second = startApp({ dirs: app.dirs, args: ['--some', 'argument'] });
    const exit = await second.waitForExit(5000);
    assert.equal(exit.code, 0, second.output());
    await poll(() => windowInfo(wid).mapState === 'IsViewable', { timeoutMs: 3000, what: 'the widget shown again' });
    assert.equal(second.windows().length, 0, 'the second launch made no window');

    // While visible, a further launch leaves it visible.
    const third = startApp({ dirs: app.dirs });
    assert.equal((await third.waitForExit(5000)).code, 0);
    await third.stop({ removeDirs: false });
    assert.equal(windowInfo(wid).mapState, 'IsViewable');
  } finally {
    if (second) await second.stop({ removeDirs: false });
    await app.stop({ removeDirs: true });
  }
});

// --toggle is what a desktop's own keyboard settings run where the widget holds no global key.
test('a launch with --toggle hides the shown widget, shows the hidden one, and ends at once', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = startHooked();
  try {
    const wid = await app.findWindow({ visible: true });
    await pageReady(app);
    await pastShowFallback(app);
    for (const expected of ['IsUnMapped', 'IsViewable']) {
      const toggle = startApp({ dirs: app.dirs, args: ['--toggle'] });
      try {
        const exit = await toggle.waitForExit(5000);
        assert.equal(exit.code, 0, toggle.output());
        assert.equal(toggle.windows().length, 0, 'the toggling launch made no window');
      } finally {
        await toggle.stop({ removeDirs: false });
      }
      await poll(() => windowInfo(wid).mapState === expected, { timeoutMs: 3000, what: `the widget ${expected}` });
    }
  } finally {
    await app.stop({ removeDirs: true });
  }
});

test('with no widget running, --toggle starts one, shown', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = startApp({ args: ['--toggle'] });
  try {
    await app.findWindow({ visible: true, timeoutMs: 15000 });
    assert.ok(app.running, 'the launch became the widget');
  } finally {
    await app.stop();
  }
});

test('a widget killed with SIGKILL does not block the next start', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const crashed = startApp();
  const dirs = crashed.dirs;
  let next = null;
  try {
    await crashed.findWindow({ visible: true });
    process.kill(-crashed.pid, 'SIGKILL');
    await crashed.waitForExit(5000);
    await crashed.stop({ removeDirs: false });
    const leftovers = readdirSync(dirs.runtime).filter((f) => f.startsWith('app.zephalo.WorldClock'));
    assert.ok(leftovers.length > 0, 'the killed widget left its endpoint behind');

    next = startApp({ dirs });
    await next.findWindow({ visible: true, timeoutMs: 15000 });
    assert.ok(next.running, 'the new start became the widget');
  } finally {
    if (next) await next.stop({ removeDirs: false });
    if (existsSync(dirs.base)) rmSync(dirs.base, { recursive: true, force: true });
  }
});

test('the endpoint is private to the user', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = startApp();
  try {
    await app.findWindow({ visible: true });
    const name = readdirSync(app.dirs.runtime).find((f) => f.startsWith('app.zephalo.WorldClock') && !f.endsWith('.lock'));
    assert.ok(name, 'endpoint in XDG_RUNTIME_DIR');
    const mode = statSync(join(app.dirs.runtime, name)).mode & 0o077;
    assert.equal(mode, 0, 'no access for group or others');
  } finally {
    await app.stop();
  }
});

// Without XDG_RUNTIME_DIR the endpoint and its lock live in the shared temporary folder, in a
// folder of the user's own that nobody else may own or enter.
test("without a runtime folder: a private folder of the user's own; another user's is refused", { skip: skipReason, timeout: TIMEOUT }, async (t) => {
  const env = { XDG_RUNTIME_DIR: undefined };
  const uid = process.getuid();
  const folderIn = (dirs) => join(dirs.tmp, `app.zephalo.WorldClock-${uid}`);

  await t.test('made private, used, and found by a second launch', async () => {
    const first = startApp({ env });
    await first.stop({ removeDirs: false });
    const dirs = first.dirs;
    // Left open to everyone by someone: closed again before use.
    rmSync(folderIn(dirs), { recursive: true, force: true });
    mkdirSync(folderIn(dirs));
    chmodSync(folderIn(dirs), 0o777);
    const app = startApp({ env, dirs });
    try {
      await app.findWindow({ visible: true });
      const folder = lstatSync(folderIn(dirs));
      assert.ok(folder.isDirectory());
      assert.equal(folder.uid, uid);
      assert.equal(folder.mode & 0o777, 0o700);
      assert.ok(readdirSync(folderIn(dirs)).some((f) => f.startsWith('app.zephalo.WorldClock') && !f.endsWith('.lock')),
        'the endpoint is in the folder');
      const second = startApp({ env, dirs });
      assert.equal((await second.waitForExit(10000)).code, 0, second.output());
      await second.stop({ removeDirs: false });
    } finally {
      await app.stop({ removeDirs: true });
    }
  });

  // Another user (an unprivileged uid, through setpriv) takes the usual name first: the widget
  // refuses it, every launch meets in the same further folder of the user's own, and a second
  // launch still hands over instead of starting a second widget.
  await t.test("another user's folder: refused on stderr, and still one widget", { skip: uid === 0 ? false : 'needs root to act as another user through setpriv' }, async () => {
    const first = startApp({ env });
    await first.stop({ removeDirs: false });
    const dirs = first.dirs;
    rmSync(folderIn(dirs), { recursive: true, force: true });
    // A shared temporary folder, as /tmp is (the test's folder around it only to pass through).
    chmodSync(dirs.base, 0o711);
    chmodSync(dirs.tmp, 0o1777);
    execFileSync('setpriv', ['--reuid=65534', '--regid=65534', '--clear-groups', 'mkdir', '-m', '0777', folderIn(dirs)], { timeout: 5000 });
    assert.equal(lstatSync(folderIn(dirs)).uid, 65534, "the other user's folder");
    const app = startApp({ env, dirs });
    let second = null;
    let ok = false;
    try {
      await app.findWindow({ visible: true });
      assert.match(app.output(), new RegExp(`single instance: not using ${folderIn(dirs)}: it belongs to another user; using ${folderIn(dirs)}\\.1`));
      const own = lstatSync(`${folderIn(dirs)}.1`);
      assert.equal(own.uid, uid);
      assert.equal(own.mode & 0o777, 0o700);
      second = startApp({ env, dirs });
      assert.equal((await second.waitForExit(10000)).code, 0, second.output());
      assert.equal(second.windows().length, 0, 'the second launch made no window');
      assert.doesNotMatch(second.output(), /still closing/);
      assert.ok(app.running, 'the first widget runs on');
      assert.deepEqual(readdirSync(folderIn(dirs)), [], 'nothing put into it');
      assert.equal(statSync(folderIn(dirs)).mode & 0o777, 0o777, 'left as it was');
      ok = true;
    } finally {
      record('instance', "another user's folder in the temporary folder", { tried: 1, survived: ok ? 1 : 0, lost: 0 });
      if (second) await second.stop({ removeDirs: false });
      await app.stop({ removeDirs: true });
    }
  });
});
