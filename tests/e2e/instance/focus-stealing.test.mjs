// A second launch gives the widget the focus even under a window manager that prevents focus
// stealing (metacity, on the private X server): the user works in another program, the widget
// is hidden, a launcher starts the widget again, and the widget comes forward with the focus.
// A control shows the window manager really refuses stale requests: another program's
// activation with a time older than the user's last input leaves the focus where it is.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { poll, skipReason, startApp, windowInfo } from '../lib/harness.mjs';
import { invoke, pageReady, pastShowFallback, startHooked } from '../lib/hooks.mjs';
import { activeWindow, typeInto, windowManagerMissing as missing, withWindowManager } from '../lib/window-manager.mjs';

const TIMEOUT = 120000;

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
