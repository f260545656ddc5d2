// Control+Alt+Shift+W shows and hides the widget from anywhere: one toggle per press, none for a
// release or for the key repeating while held; and a combination another client already holds
// does not stop the widget from starting.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { mapState, skipReason, sleep, startApp, waitForState } from './harness.mjs';
import { pastShowFallback, xdotool } from './hooks.mjs';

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
    // The combination stays with the client that held it first.
    xdotool('key', COMBO);
    await waitForState(holderWid, 'IsUnMapped');
    await sleep(300);
    assert.equal(mapState(wid), 'IsViewable');
  } finally {
    if (second) await second.stop();
    await holder.stop();
  }
});
