// The X11 shells, for real: KDE Plasma (kwin_x11, kded5, plasmashell) and GNOME Shell (--x11, with
// the AppIndicator extension) on Xvfb. In each: the tray item reaches the shell's watcher and
// Activate toggles the widget; the hotkey, typed into the X server, toggles it while another
// program has the focus and while it is hidden; a widget started before the panel gets its item
// registered once the panel is up. Plasma's panel draws the item's icon, seen on a screenshot.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { poll, shapeExtents, startApp, waitForState, windowInfo } from '../e2e/lib/harness.mjs';
import {
  activate, activateToggles, countColour, enableTray, gnomeMissing, itemName, otherWindow, pixel, plasmaX11Missing,
  registeredItems, screenshot, startGnome, startPanel, startPlasmaX11, widgetWithItem, xFocusName,
} from './lib/desktops.mjs';

const TIMEOUT = 240000;

// The tray icon is the logo: a disc of #0E2A1F, which nothing else in the light panel has. Shown,
// the panel's strip holds a few dozen pixels of it (about half of a 16-32 px icon); once the
// widget has quit, none.
const LOGO_DISC = [0x0e, 0x2a, 0x1f];
const PANEL_HEIGHT = 60;
async function iconInPanel(s, shown) {
  let last = 0;
  try {
    await poll(() => {
      const img = screenshot(s, 'x11');
      last = countColour(img, LOGO_DISC, { y: img.height - PANEL_HEIGHT, height: PANEL_HEIGHT, tol: 6 });
      return shown ? last >= 40 : last === 0;
    }, { timeoutMs: 30000, intervalMs: 1000 });
  } catch (err) {
    err.message += `: the tray icon ${shown ? 'in' : 'gone from'} the panel (${last} logo pixels)`;
    throw err;
  }
}

const debugLog = (app) => { try { return readFileSync(app.debugLogPath, 'utf8'); } catch { return ''; } };

const SHELLS = [
  // hotkey: the widget's log line once its hotkey is in place.
  // panelIcon: where the panel draws tray icons, checked on a screenshot.
  { name: 'Plasma on X11', desktop: 'KDE', hotkey: /listening for presses at \/component\//, skip: plasmaX11Missing, start: (o) => startPlasmaX11(o), late: (s) => startPanel(s), panelIcon: 'bottom' },
  { name: 'GNOME Shell on X11', desktop: 'GNOME', hotkey: /the hotkey uses an X grab/, skip: gnomeMissing, start: (o) => startGnome({ x11: true, tray: o.panel }), late: (s) => enableTray(s) },
];

for (const shell of SHELLS) {
  test(`${shell.name}: tray item, Activate, and the hotkey with the focus elsewhere`, { skip: shell.skip, timeout: TIMEOUT }, async () => {
    const s = await shell.start({ panel: true });
    let app;
    try {
      let wid;
      ({ app, wid } = await widgetWithItem(s, shell.desktop));
      if (shell.panelIcon) await iconInPanel(s, true);
      await activateToggles(s, app, wid);

      // KDE's shortcut service may still be starting (the bus starts it on the first call).
      await poll(() => shell.hotkey.test(debugLog(app)), { timeoutMs: 60000, intervalMs: 300, what: 'the hotkey to be in place' });
      otherWindow(s);
      await poll(() => xFocusName(s) === 'Another program', { timeoutMs: 20000, intervalMs: 300, what: 'the other window to have the focus' });
      // The log says the key is registered; KDE's service may grab it on the X server a moment
      // later, and a press before that goes to the focused window and is gone. Once one press
      // has hidden the widget, the grab is in place.
      for (let i = 0; ; i++) {
        s.tool('xdotool', ['key', 'ctrl+alt+shift+w']);
        try {
          await waitForState(wid, 'IsUnMapped', 3000);
          break;
        } catch (err) {
          if (i >= 5) throw err;
        }
      }
      s.tool('xdotool', ['key', 'ctrl+alt+shift+w']);
      await waitForState(wid, 'IsViewable', 8000);
      if (shell.panelIcon) {
        await app.stop();
        app = null;
        await iconInPanel(s, false);
      }
    } finally {
      await app?.stop();
      await s.stop();
    }
  });

  test(`${shell.name}: a widget started before the panel gets its item once the panel is up`, { skip: shell.skip, timeout: TIMEOUT }, async () => {
    const s = await shell.start({ panel: false });
    let app;
    try {
      s.adoptDisplay();
      app = startApp({ env: s.widgetEnv(shell.desktop) });
      await app.findWindow({ visible: true, timeoutMs: 30000 });
      await shell.late(s);
      await poll(() => registeredItems(s).includes(itemName(app.pid)), { timeoutMs: 90000, what: 'the item at the late watcher' });
    } finally {
      await app?.stop();
      await s.stop();
    }
  });
}

// Without a compositor the widget's window is cut to the card's rounded outline (KWin carries the
// shape over to its frame), so the card's margin and the rounded-off corners show the desktop, not
// black: compared pixel for pixel with the same spots once the widget is hidden.
test('Plasma on X11 without compositing: the desktop shows around the card and in its corners', { skip: plasmaX11Missing, timeout: TIMEOUT }, async () => {
  const s = await startPlasmaX11({ compositing: false });
  let app;
  try {
    let wid;
    ({ app, wid } = await widgetWithItem(s, 'KDE'));
    const win = windowInfo(wid);
    // The card sits MARGIN px inside the window, with rounded corners of a radius well over 8 px.
    const MARGIN = 22;
    const spots = [];
    for (const [x, y] of [[4, 4], [win.width - 5, 4], [4, win.height - 5], [win.width - 5, win.height - 5],
      [Math.floor(win.width / 2), 8], [8, Math.floor(win.height / 2)], [win.width - 9, Math.floor(win.height / 2)]]) spots.push([x, y, 'margin']);
    for (const [x, y] of [[MARGIN + 1, MARGIN + 1], [win.width - MARGIN - 2, MARGIN + 1]]) spots.push([x, y, 'corner']);
    const onScreen = spots.filter(([x, y]) => win.x + x >= 0 && win.y + y >= 0 && win.x + x < 1280 && win.y + y < 800);
    const at = (img, x, y) => pixel(img, win.x + x, win.y + y);
    // KWin may hold the compositing selection for a moment after it starts: the widget cuts its
    // window once the selection is free, and KWin's frame takes the cut a moment later.
    await poll(() => shapeExtents(wid), { timeoutMs: 30000, what: 'the widget\'s window cut to the card' });
    const probe = onScreen.find(([, , what]) => what === 'margin');
    let shown;
    await poll(() => {
      shown = screenshot(s, 'x11');
      return at(shown, probe[0], probe[1]).some((c) => c > 0);
    }, { timeoutMs: 20000, intervalMs: 500, what: 'the desktop around the card' });
    assert.notDeepEqual(at(shown, Math.floor(win.width / 2), Math.floor(win.height / 2)), [0, 0, 0], 'the card is drawn');
    assert.ok(activate(s, app.pid));
    await waitForState(wid, 'IsUnMapped');
    await new Promise((r) => setTimeout(r, 500));
    const desktop = screenshot(s, 'x11');
    for (const [x, y, what] of onScreen) {
      assert.deepEqual(at(shown, x, y), at(desktop, x, y), `the ${what} at ${x},${y} of the window shows the desktop`);
    }
    assert.ok(onScreen.length >= 6, `spots on the screen: ${onScreen.length}`);
  } finally {
    await app?.stop();
    await s.stop();
  }
});
