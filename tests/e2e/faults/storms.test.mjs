// Storms of events the desktop can throw at the widget: thousands of window moves in two seconds
// settle into a single snap; twenty launches at once leave exactly one widget, both when none
// runs yet and against a running, hidden widget, which is then shown, and every launch but the
// one that became the widget ends with code 0; a burst of hotkey presses leaves the window
// in the state the number of presses says, and the widget still answers.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';

import {
  freshDirs, poll, searchWindows, skipReason, sleep, startApp, windowInfo,
} from '../lib/harness.mjs';
import { invoke, pageEval, pageReady, pageSettled, pastShowFallback, startHooked } from '../lib/hooks.mjs';
import { record, runSeed, seededRandom } from '../../reliability/record.mjs';

const TIMEOUT = 120000;
const COMBO = 'ctrl+alt+shift+w';

const logLines = (app, prefix) => (existsSync(app.debugLogPath)
  ? readFileSync(app.debugLogPath, 'utf8').split('\n').filter((l) => l.startsWith(prefix))
  : []);

// One xdotool process running a chain of commands, so that the X server sees them back to back.
function xdotoolChain(args, timeoutMs = 30000) {
  execFileSync('xdotool', args.map(String), { timeout: timeoutMs, stdio: 'ignore' });
}

test('thousands of window moves in two seconds give exactly one snap', { skip: skipReason, timeout: TIMEOUT }, async (t) => {
  const app = startHooked({ env: { WC_DEBUG: '' } });
  let ok = false;
  let moves = 0;
  try {
    const wid = await app.findWindow({ visible: true, timeoutMs: 20000 });
    await pageReady(app);
    await pageSettled(app);
    await pastShowFallback(app);
    await sleep(800);  // the start-up snaps are done
    const snapsBefore = logLines(app, 'snap ').length;
    // One xdotool process moving the window back and forth over the middle of the screen, so
    // that no gap between moves comes near 350 ms even on a busy machine; it ends far from every
    // edge, where the snap keeps the window in place.
    const random = seededRandom(runSeed());
    const chain = [];
    for (let i = 0; i < 6000; i += 1) {
      chain.push('windowmove', wid, 400 + Math.floor(random() * 800), 200 + Math.floor(random() * 300));
    }
    chain.push('windowmove', wid, 700, 300);
    moves = 6001;
    const started = Date.now();
    xdotoolChain(chain, 60000);
    const spent = Date.now() - started;
    await poll(() => logLines(app, 'snap ').length > snapsBefore, { timeoutMs: 8000, what: 'the snap' });
    await sleep(1500);  // a second snap, if any, would have come by now
    const snaps = logLines(app, 'snap ').slice(snapsBefore);
    t.diagnostic(`${moves} moves in ${spent} ms gave ${snaps.length} snap(s): ${snaps.join(' | ')}`);
    assert.equal(snaps.length, 1, 'one snap for the whole storm');
    assert.match(snaps[0], /-> 700,300 /, 'the snap saw the final place');
    const info = windowInfo(wid);
    assert.deepEqual([info.x, info.y], [700, 300]);
    ok = true;
  } finally {
    record('storms', 'window move storm', { tried: moves, survived: ok ? moves : 0 });
    await app.stop();
  }
});

test('twenty launches at once, first with no widget running, then against the hidden widget: one widget, shown; every other launch exits 0', { skip: skipReason, timeout: 2 * TIMEOUT }, async (t) => {
  const dirs = freshDirs();
  const cold = Array.from({ length: 20 }, (_, i) => startHooked({ dirs, args: [`--cold-${i}`] }));
  const launches = [];
  let coldSurvived = 0;
  let exitedZero = 0;
  try {
    // No widget yet: the twenty race for the one instance; one wins, the others hand over to it.
    await poll(() => cold.filter((l) => l.running).length <= 1, { timeoutMs: 40000, what: 'the extra launches to end' });
    await sleep(1000);
    const running = cold.filter((l) => l.running);
    const ended = cold.filter((l) => !l.running);
    coldSurvived = ended.filter((l) => l.exit.code === 0).length + (running.length === 1 ? 1 : 0);
    assert.equal(running.length, 1, 'one widget keeps running');
    for (const l of ended) assert.equal(l.exit.code, 0, l.output());
    const first = running[0];
    t.diagnostic(`the running widget is launch ${cold.indexOf(first) + 1} of 20`);
    const wid = await first.findWindow({ visible: true, timeoutMs: 20000 });
    assert.deepEqual(searchWindows(), [wid], 'exactly one widget window on the display');

    // Against the running widget, hidden: it comes back, and every launch ends with code 0.
    await pageReady(first);
    await pastShowFallback(first);
    await invoke(first, 'hide');
    await poll(() => windowInfo(wid)?.mapState === 'IsUnMapped', { what: 'the widget hidden' });

    for (let i = 0; i < 20; i += 1) launches.push(startApp({ dirs, args: [`--launch-${i}`] }));
    await Promise.all(launches.map((l) => l.waitForExit(60000)));
    exitedZero = launches.filter((l) => l.exit.code === 0).length;
    t.diagnostic(`exit codes: ${launches.map((l) => l.exit.code ?? l.exit.signal).join(' ')}`);
    assert.equal(exitedZero, 20, launches.map((l) => l.output()).filter(Boolean).join('\n'));

    await poll(() => windowInfo(wid)?.mapState === 'IsViewable', { what: 'the widget shown again' });
    assert.equal(searchWindows().length, 1, 'exactly one widget window on the display');
    assert.ok(first.running, 'the first widget runs on');
    assert.equal(await pageEval(first, "document.querySelectorAll('#list > *').length > 0"), true);
    assert.equal((await invoke(first, 'get_os')).platform, 'linux');
  } finally {
    record('storms', 'twenty launches at once, none running', { tried: 20, survived: coldSurvived });
    record('storms', 'twenty launches at once, one running', { tried: 20, survived: exitedZero });
    for (const l of [...launches, ...cold]) await l.stop({ removeDirs: false });
    rmSync(dirs.base, { recursive: true, force: true });
  }
});

test('a burst of hotkey presses leaves the window as the count of presses says', { skip: skipReason, timeout: TIMEOUT }, async (t) => {
  const app = startHooked();
  const random = seededRandom(runSeed());
  let bursts = 0;
  let consistent = 0;
  let presses = 0;
  try {
    const wid = await app.findWindow({ visible: true, timeoutMs: 20000 });
    await pageReady(app);
    await pastShowFallback(app);
    let visible = true;
    for (let round = 0; round < 4; round += 1) {
      const count = 15 + Math.floor(random() * 30);
      const chain = [];
      // Back to back, as fast as fingers never are; only a press in the very millisecond of the
      // last release is the X server's key repeat, so each press is a millisecond apart at least.
      for (let i = 0; i < count; i += 1) chain.push('key', '--delay', 0, COMBO, 'sleep', 0.005);
      xdotoolChain(chain);
      bursts += 1;
      presses += count;
      if (count % 2 === 1) visible = !visible;
      const want = visible ? 'IsViewable' : 'IsUnMapped';
      await sleep(800);  // every press handled by now
      const state = await poll(() => windowInfo(wid)?.mapState, { what: 'the map state' });
      t.diagnostic(`burst of ${count} presses: ${state}`);
      assert.equal(state, want, `after ${count} presses`);
      await sleep(400);
      assert.equal(windowInfo(wid)?.mapState, want, 'and it stays so');
      assert.equal(await pageEval(app, 'document.visibilityState'), visible ? 'visible' : 'hidden');
      consistent += 1;
    }
    assert.equal((await invoke(app, 'get_os')).platform, 'linux', 'the widget still answers');
  } finally {
    record('storms', 'hotkey bursts', { tried: bursts, survived: consistent, presses });
    xdotoolChain(['keyup', COMBO]);
    await app.stop();
  }
});
