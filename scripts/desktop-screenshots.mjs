#!/usr/bin/env node
// Screenshots of the widget in real headless desktop sessions, for the README: KDE Plasma on X11
// (the X server's own picture of the screen) and GNOME Shell on Wayland (through the shell's
// screenshot interface), each the widget with its corner of the screen and the panel holding its
// tray icon. Plasma is taken on X11: on Wayland, with plasmashell running, KWin's screenshot
// interface here often answered without ever writing the pixels. Writes
// docs/desktop-plasma.png and docs/desktop-gnome.png (or into the folder given as the argument).
//
//   node scripts/desktop-screenshots.mjs [OUT_DIR]

import { mkdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { ROOT, poll, startApp, windowInfo } from '../tests/e2e/lib/harness.mjs';
import {
  itemName, pixel, registeredItems, screenshot, startGnome, startPlasmaX11,
} from '../tests/sessions/lib/desktops.mjs';
import { encodePng } from '../tools/xwd-to-png.mjs';

const out = resolve(process.argv[2] || join(ROOT, 'docs'));
mkdirSync(out, { recursive: true });
if (process.getuid?.() === 0) process.env.QTWEBENGINE_DISABLE_SANDBOX = '1';

function crop(img, { x, y, width, height }) {
  x = Math.max(0, x); y = Math.max(0, y);
  width = Math.min(img.width - x, width); height = Math.min(img.height - y, height);
  const rows = Buffer.alloc(height * (1 + width * 3));
  let o = 0;
  for (let row = y; row < y + height; row += 1) {
    rows[o++] = 0;
    img.rgb.copy(rows, o, (row * img.width + x) * 3, (row * img.width + x + width) * 3);
    o += width * 3;
  }
  return encodePng(width, height, rows);
}

async function shoot(name, start, desktop, how, panelAt) {
  const s = await start();
  let app;
  try {
    s.adoptDisplay();
    app = startApp({ env: s.widgetEnv(desktop) });
    const wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
    await poll(() => registeredItems(s).includes(itemName(app.pid)), { timeoutMs: 60000, what: 'the tray item' });
    // Let the page, the fonts and the panel's icon settle, and the shell draw its wallpaper and
    // a bottom panel (the screen stays black until it has).
    await new Promise((r) => setTimeout(r, 6000));
    const drawn = (img) => [[img.width >> 2, img.height >> 1], ...(panelAt === 'bottom' ? [[5, img.height - 5]] : [])]
      .every(([x, y]) => pixel(img, x, y).some((c) => c > 12));
    const img = await poll(() => { const shot = screenshot(s, how); return drawn(shot) && shot; },
      { timeoutMs: 90000, intervalMs: 3000, what: 'the desktop drawn' });
    const w = windowInfo(wid);
    // The widget and the panel: from the widget's top to the screen's edge holding the panel.
    const margin = 40;
    let box;
    if (panelAt === 'bottom') {
      box = { x: 0, y: Math.max(0, w.y - margin), width: img.width, height: img.height - Math.max(0, w.y - margin) };
    } else {
      box = { x: 0, y: 0, width: img.width, height: Math.min(img.height, w.y + w.height + margin) };
    }
    const file = join(out, `desktop-${name}.png`);
    writeFileSync(file, crop(img, box));
    console.log(`wrote ${file} (${box.width}x${box.height}; widget at ${w.x},${w.y} ${w.width}x${w.height})`);
  } finally {
    await app?.stop();
    await s.stop();
  }
}

let failed = 0;
for (const [name, start, desktop, how, panelAt] of [
  ['plasma', () => startPlasmaX11(), 'KDE', 'x11', 'bottom'],
  ['gnome', () => startGnome(), 'GNOME', 'gnome', 'top'],
]) {
  try {
    await shoot(name, start, desktop, how, panelAt);
  } catch (err) {
    failed += 1;
    console.error(`no ${name} screenshot: ${err.message}`);
  }
}
process.exitCode = failed ? 1 : 0;
