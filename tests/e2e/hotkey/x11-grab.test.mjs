// Control+Alt+Shift+W shows and hides the widget from anywhere: one toggle per press, none for a
// release or for the key repeating while held; a press on a widget another window covers brings
// it forward instead of hiding it; and a combination another client already holds does not stop
// the widget from starting.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { mapState, poll, skipReason, sleep, startApp, waitForState, windowInfo, xprop } from '../lib/harness.mjs';
import { pastShowFallback, xdotool } from '../lib/hooks.mjs';
import {
  activeWindow, stackingOrder, typeInto, windowManagerMissing, withWindowManager,
} from '../lib/window-manager.mjs';

const TIMEOUT = 60000;
const COMBO = 'ctrl+alt+shift+w';


test('the hotkey hides and shows the widget', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = startApp();
  try {
    const wid = await app.findWindow({ visible: true });
    await pastShowFallback(app);
    xdotool('key', COMBO);
    await waitForState(wid, 'IsUnMapped');
    xdotool('key', COMBO);
    await waitForState(wid, 'IsViewable');
    // With NumLock and CapsLock on, it is the same combination.
    xdotool('key', 'Num_Lock', 'Caps_Lock');
    try {
      xdotool('key', COMBO);
      await waitForState(wid, 'IsUnMapped');
      xdotool('key', COMBO);
      await waitForState(wid, 'IsViewable');
    } finally {
      xdotool('key', 'Num_Lock', 'Caps_Lock');
    }
    // W alone, or with fewer modifiers, is ordinary typing.
    xdotool('key', 'ctrl+alt+w');
    xdotool('key', 'w');
    await sleep(500);
    assert.equal(mapState(wid), 'IsViewable');
  } finally {
    await app.stop();
  }
});

test('a press on a covered widget brings it forward; a press on the one in front hides it', { skip: skipReason || windowManagerMissing, timeout: TIMEOUT }, async () => {
  await withWindowManager(async ({ bus, start }) => {
    const app = startApp({ env: bus.env });
    try {
      const wid = Number(await app.findWindow({ visible: true }));
      await pastShowFallback(app);
      const editor = await start('Other app');
      const card = windowInfo(wid);
      const above = (a, b) => { const order = stackingOrder(); return order.indexOf(a) > order.indexOf(b); };

      // The user works in another window that lies over the card.
      xdotool('windowmove', editor.wid, card.x + 40, card.y + 40);
      await typeInto(editor.wid);
      await poll(() => above(editor.wid, wid), { what: 'the other window over the card' });
      xdotool('key', COMBO);
      await poll(() => activeWindow() === wid && above(wid, editor.wid), { timeoutMs: 5000, what: 'the card raised and focused' });
      assert.equal(mapState(wid), 'IsViewable');
      // Now in front: the next press hides it, the one after shows it again.
      xdotool('key', COMBO);
      await waitForState(wid, 'IsUnMapped');
      await typeInto(editor.wid);
      xdotool('key', COMBO);
      await waitForState(wid, 'IsViewable');
      await poll(() => activeWindow() === wid && above(wid, editor.wid), { timeoutMs: 5000, what: 'the card shown with the focus' });
      // With the focus, the card is in front even under a window kept above it.
      editor.keepAbove(true);
      await poll(() => above(editor.wid, wid), { what: 'the other window kept above the card' });
      assert.equal(activeWindow(), wid);
      xdotool('key', COMBO);
      await waitForState(wid, 'IsUnMapped');
      editor.keepAbove(false);

      // Uncovered but without the focus, the card is in front all the same: a press hides it, also
      // when the other window reaches into the transparent margin around the card.
      for (const [what, right] of [['over the margin only', card.x + 12], ['away from the card', card.x - 100]]) {
        if (mapState(wid) !== 'IsViewable') {
          xdotool('key', COMBO);
          await waitForState(wid, 'IsViewable');
        }
        // The window manager puts the frame's corner where asked: its borders are counted in.
        const [left, frameRight] = (xprop(editor.wid, '_NET_FRAME_EXTENTS').match(/\d+/g) ?? [0, 0]).map(Number);
        xdotool('windowmove', editor.wid, right - frameRight - 300 - left, card.y + 100);
        const edge = await poll(() => { const i = windowInfo(editor.wid); const e = i.x + i.width + frameRight; return Math.abs(e - right) <= 2 && e; }, { what: `the other window ${what}` });
        assert.ok(edge <= card.x + 12 && (edge > card.x) === (what === 'over the margin only'), `${what}: other window's frame ends at ${edge}`);
        await typeInto(editor.wid);
        xdotool('key', COMBO);
        await waitForState(wid, 'IsUnMapped');
      }
    } finally {
      await app.stop();
    }
  });
});

test('holding the combination toggles once', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = startApp();
  try {
    const wid = await app.findWindow({ visible: true });
    await pastShowFallback(app);
    xdotool('keydown', COMBO);
    // Long enough for the X server's key repeat to start (660 ms by default) and run a while.
    await sleep(1500);
    xdotool('keyup', COMBO);
    await sleep(700);
    assert.equal(mapState(wid), 'IsUnMapped', 'one toggle: hidden, not flickering back');
    xdotool('key', COMBO);
    await waitForState(wid, 'IsViewable');
  } finally {
    xdotool('keyup', COMBO);
    await app.stop();
  }
});

test('the widget starts when another client already holds the combination', { skip: skipReason, timeout: TIMEOUT }, async () => {
  // A first widget with its own folders (so its own single-instance endpoint) takes the grab.
  const holder = startApp();
  let second = null;
  try {
    const holderWid = await holder.findWindow({ visible: true });
    second = startApp();
    const wid = await second.findWindow({ visible: true });
    await pastShowFallback(holder);
    assert.ok(second.running);
    assert.doesNotMatch(second.output(), /BadAccess|X Error/i, 'no X error spam');
    // The combination stays with the client that held it first. Both start at the same place:
    // the second is moved off the first, which would otherwise come forward, not hide.
    xdotool('windowmove', wid, 100, 100);
    await poll(() => windowInfo(wid).x === 100, { what: 'the second widget moved away' });
    await sleep(500);  // past the snap after that move
    xdotool('key', COMBO);
    await waitForState(holderWid, 'IsUnMapped');
    await sleep(300);
    assert.equal(mapState(wid), 'IsViewable');
  } finally {
    if (second) await second.stop();
    await holder.stop();
  }
});
