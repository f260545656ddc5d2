// The hotkey is the key at the W position of a US keyboard on every layout: keycode 25 under the
// evdev key codes, whatever the layout makes it type (Z on French AZERTY, ц on Russian), and the
// key that types w elsewhere on the keyboard does nothing. A keymap that moves the position to
// another keycode while the widget runs moves the hotkey with it.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { mapState, skipReason, sleep, startApp, waitForState, xtool } from '../lib/harness.mjs';
import { pastShowFallback, xdotool } from '../lib/hooks.mjs';

const TIMEOUT = 120000;
const W_POSITION = 25;  // <AD02> in the evdev key codes
// Time for the widget to see the new keymap and grab again.
const SETTLE_MS = 1500;

const setxkbmapMissing = xtool('sh', ['-c', 'command -v setxkbmap && command -v xkbcomp']) === null
  ? 'setxkbmap or xkbcomp is not installed'
  : false;


function setLayout(layout) {
  assert.notEqual(xtool('setxkbmap', ['-layout', layout]), null, `setxkbmap ${layout}`);
}

// Presses Control+Alt+Shift with the key of the given keycode (xdotool takes a number as one).
const pressAt = (keycode) => xdotool('key', `ctrl+alt+shift+${keycode}`);

async function togglesTwice(wid, keycode, what) {
  pressAt(keycode);
  await waitForState(wid, 'IsUnMapped').catch((err) => { throw new Error(`${what}: ${err.message}`); });
  pressAt(keycode);
  await waitForState(wid, 'IsViewable').catch((err) => { throw new Error(`${what}: ${err.message}`); });
}

async function staysVisible(wid, keys, what) {
  xdotool('key', keys);
  await sleep(700);
  assert.equal(mapState(wid), 'IsViewable', what);
}

test('the W position toggles on every layout, the key labelled W does not', { skip: skipReason || setxkbmapMissing, timeout: TIMEOUT }, async () => {
  // Started under AZERTY: the key labelled W (keycode 52 there) must not be the one grabbed.
  setLayout('fr');
  const app = startApp();
  try {
    const wid = await app.findWindow({ visible: true });
    await pastShowFallback(app);
    await togglesTwice(wid, W_POSITION, 'fr');
    await staysVisible(wid, 'ctrl+alt+shift+w', 'fr: the key labelled W is not the hotkey');
    for (const layout of ['de', 'ru', 'us,ru', 'ru,us', 'us']) {
      setLayout(layout);
      await sleep(SETTLE_MS);
      await togglesTwice(wid, W_POSITION, layout);
    }
    await staysVisible(wid, 'ctrl+alt+shift+q', 'us: another letter is not the hotkey');
  } finally {
    setLayout('us');
    await app.stop();
  }
});

test('a keymap that moves the W position moves the hotkey', { skip: skipReason || setxkbmapMissing, timeout: TIMEOUT }, async () => {
  setLayout('us');
  const app = startApp();
  try {
    const wid = await app.findWindow({ visible: true });
    await pastShowFallback(app);
    await togglesTwice(wid, W_POSITION, 'us');
    // Swap the W position with the full stop's (keycode 60).
    const keymap = xtool('setxkbmap', ['-print', '-layout', 'us']);
    const swapped = keymap.replace(/xkb_keycodes\s*\{\s*include\s*"([^"]+)"\s*\};/,
      'xkb_keycodes { include "$1" <AD02> = 60; <AB09> = 25; };');
    assert.notEqual(swapped, keymap, 'the keymap has the expected form');
    const file = join(app.dirs.tmp, 'swapped.xkb');
    writeFileSync(file, swapped);
    assert.notEqual(xtool('xkbcomp', ['-w', '0', file, process.env.DISPLAY], 15000), null, 'xkbcomp loads the keymap');
    await sleep(SETTLE_MS);
    await togglesTwice(wid, 60, 'the moved position');
    await staysVisible(wid, `ctrl+alt+shift+${W_POSITION}`, 'the old keycode is no longer grabbed');
  } finally {
    setLayout('us');
    await app.stop();
  }
});
