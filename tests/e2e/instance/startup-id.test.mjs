// A second launch carries its startup identity to the running widget: the launcher's
// DESKTOP_STARTUP_ID (X11), else XDG_ACTIVATION_TOKEN (Wayland, where XWayland shares one set
// of identities with it), becomes the window's _NET_STARTUP_ID when the widget comes forward,
// which window managers that prevent focus stealing accept as the user's request.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { poll, skipReason, startApp, windowInfo, xprop } from '../lib/harness.mjs';
import { invoke, pageReady, pastShowFallback, startHooked } from '../lib/hooks.mjs';

const TIMEOUT = 90000;

const startupId = (wid) => (xprop(wid, '_NET_STARTUP_ID').match(/=\s*"(.*)"/) || [])[1];

async function secondLaunch(first, env) {
  const second = startApp({ dirs: first.dirs, env });
  try {
    assert.equal((await second.waitForExit(10000)).code, 0, second.output());
  } finally {
    await second.stop({ removeDirs: false });
  }
}

test('the second launch hands over its startup identity', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = startHooked();
  try {
    const wid = await app.findWindow({ visible: true });
    await pageReady(app);
    await pastShowFallback(app);
    const cases = [
      [{ DESKTOP_STARTUP_ID: 'launcher-1_TIME4242', XDG_ACTIVATION_TOKEN: undefined }, 'launcher-1_TIME4242'],
      [{ DESKTOP_STARTUP_ID: undefined, XDG_ACTIVATION_TOKEN: 'wayland-token-7' }, 'wayland-token-7'],
      [{ DESKTOP_STARTUP_ID: 'x11-id_TIME99', XDG_ACTIVATION_TOKEN: 'wayland-token-8' }, 'x11-id_TIME99'],
    ];
    for (const [env, expected] of cases) {
      await invoke(app, 'hide');
      await poll(() => windowInfo(wid).mapState === 'IsUnMapped', { what: 'the hidden widget' });
      await secondLaunch(app, env);
      await poll(() => windowInfo(wid).mapState === 'IsViewable', { timeoutMs: 5000, what: 'the widget shown' });
      assert.equal(await poll(() => startupId(wid) === expected && expected, { timeoutMs: 5000, what: `_NET_STARTUP_ID ${expected}` }), expected);
    }
    // A launch without an identity leaves the last one alone and still brings the widget back.
    await invoke(app, 'hide');
    await secondLaunch(app, { DESKTOP_STARTUP_ID: undefined, XDG_ACTIVATION_TOKEN: undefined });
    await poll(() => windowInfo(wid).mapState === 'IsViewable', { timeoutMs: 5000, what: 'the widget shown' });
  } finally {
    await app.stop();
  }
});
