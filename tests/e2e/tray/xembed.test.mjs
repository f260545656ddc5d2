// The notification-area icon in a real XEmbed tray (trayer): a left click shows and hides the
// widget, a right click opens the menu without toggling, the menu's items act, and Quit ends the
// widget with code 0. Skipped where trayer is not installed.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { mapState, poll, skipReason, sleep, waitForState, windowInfo, xtool } from '../lib/harness.mjs';
import { pageEval, pageReady, pastShowFallback, startHooked, xdotool } from '../lib/hooks.mjs';
import { startTray } from '../../lib/xserver.mjs';

const trayerMissing = xtool('sh', ['-c', 'command -v trayer']) === null ? 'trayer is not installed' : false;


// Mapped windows of the app's process (all criteria must match).
const visibleWindows = (app) =>
  (xtool('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(app.pid), '--name', '.*']) || '')
    .split('\n').filter(Boolean);


// The icon is the app's small window embedded in the tray.
async function findIcon(app, mainWid) {
  return poll(() => {
    const ids = visibleWindows(app).filter((id) => id !== mainWid);
    const icon = ids.map((id) => ({ id, info: windowInfo(id) })).find((w) => w.info && w.info.width <= 64);
    return icon || null;
  }, { timeoutMs: 10000, what: 'the tray icon' });
}

// Windows of the app that are mapped, other than the main window and the icon.
const popups = (app, known) => visibleWindows(app).filter((id) => !known.includes(id));

test('tray icon and menu in an XEmbed tray', { skip: skipReason || trayerMissing, timeout: 90000 }, async (t) => {
  const trayer = startTray({ align: 'left', height: 32, args: ['--transparent', 'false'] });
  const app = startHooked();
  try {
    const wid = await app.findWindow({ visible: true });
    await pageReady(app);
    await pastShowFallback(app);
    const icon = await findIcon(app, wid);
    const x = icon.info.x + Math.floor(icon.info.width / 2);
    const y = icon.info.y + Math.floor(icon.info.height / 2);
    const known = [wid, icon.id];
    const openMenu = async () => {
      await sleep(300);  // the previous menu lets go of the pointer
      xdotool('mousemove', x, y, 'click', 3);
      await poll(() => popups(app, known).length > 0, { timeoutMs: 3000, what: 'the menu' });
    };

    await t.test('left click hides, then shows', async () => {
      xdotool('mousemove', x, y, 'click', 1);
      await waitForState(wid, 'IsUnMapped');
      xdotool('click', 1);
      await waitForState(wid, 'IsViewable');
    });

    await t.test('right click opens the menu and toggles nothing', async () => {
      await openMenu();
      await sleep(300);
      assert.equal(mapState(wid), 'IsViewable');
      xdotool('key', 'Escape');
      await poll(() => popups(app, known).length === 0, { timeoutMs: 3000, what: 'the menu to close' });
    });

    await t.test('"Show / hide widget" toggles', async () => {
      await openMenu();
      xdotool('key', 'Down', 'Return');
      await waitForState(wid, 'IsUnMapped');
    });

    await t.test('"Add a city…" shows the widget and sends ui:open "add"', async () => {
      await pageEval(app, "(zephaloHost.listen('ui:open', (p) => { window.__uiOpen = p; }), 'listening')");
      await openMenu();
      xdotool('key', 'Down', 'Down', 'Return');
      await waitForState(wid, 'IsViewable');
      assert.equal(await poll(() => pageEval(app, 'window.__uiOpen || null'), { timeoutMs: 3000, what: 'ui:open' }), 'add');
    });

    await t.test('"Quit Zephalo World Clock" ends the widget with code 0', async () => {
      await openMenu();
      xdotool('key', 'Up', 'Return');
      const exit = await app.waitForExit(5000);
      assert.equal(exit.code, 0);
    });
  } finally {
    await app.stop();
    trayer.kill('SIGTERM');
  }
});
