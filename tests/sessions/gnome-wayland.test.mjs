// GNOME Shell on Wayland, for real: gnome-shell --headless with one virtual monitor, XWayland and
// the AppIndicator extension (the tray). The item registers with the extension's watcher and
// Activate toggles the widget; a widget started before the extension gets its item registered
// once the extension is up.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { poll, startApp, waitForState } from '../e2e/harness.mjs';
import {
  activate, enableTray, gnomeMissing, itemName, registeredItems, startGnome,
} from './session.mjs';

const TIMEOUT = 240000;

test('GNOME on Wayland: the item registers with the extension\'s watcher and Activate toggles', { skip: gnomeMissing, timeout: TIMEOUT }, async () => {
  const s = await startGnome();
  let app;
  try {
    s.adoptDisplay();
    app = startApp({ env: s.widgetEnv('GNOME') });
    const wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
    await poll(() => registeredItems(s).includes(itemName(app.pid)), { timeoutMs: 60000, what: 'the item at the watcher' });
    await new Promise((r) => setTimeout(r, Math.max(0, 5000 - app.elapsedMs())));
    assert.ok(activate(s, app.pid));
    await waitForState(wid, 'IsUnMapped');
    assert.ok(activate(s, app.pid));
    await waitForState(wid, 'IsViewable');
  } finally {
    await app?.stop();
    await s.stop();
  }
});

test('GNOME on Wayland: a widget started before the tray extension gets its item once it is up', { skip: gnomeMissing, timeout: TIMEOUT }, async () => {
  const s = await startGnome({ tray: false });
  let app;
  try {
    s.adoptDisplay();
    app = startApp({ env: s.widgetEnv('GNOME') });
    await app.findWindow({ visible: true, timeoutMs: 30000 });
    await enableTray(s);
    await poll(() => registeredItems(s).includes(itemName(app.pid)), { timeoutMs: 30000, what: 'the item at the late watcher' });
  } finally {
    await app?.stop();
    await s.stop();
  }
});
