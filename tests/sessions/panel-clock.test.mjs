// A teammate's time in the panel of a real shell, on Xvfb, seen on screenshots: GNOME Shell's
// AppIndicator extension draws the item's label beside the icon in the top bar, and Plasma's
// panel draws the icon that shows the time in place of the logo. Both turn with the minute while
// the card is hidden. (The crops are kept as PNG files in the run folder, ZWC_KEEP_SESSIONS=1.)

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { poll, sleep, waitForState } from '../e2e/lib/harness.mjs';
import { pageEval, pageReady, startHooked } from '../e2e/lib/hooks.mjs';
import { encodePng } from '../../tools/xwd-to-png.mjs';
import {
  activate, countColour, gnomeMissing, plasmaX11Missing, screenshot, startGnome, startPlasmaX11, widgetWithItem,
} from './lib/desktops.mjs';

const TIMEOUT = 300000;
const toBoundary = () => 60000 - (Date.now() % 60000);
// The logo's disc (#0E2A1F), which nothing else in either panel has.
const LOGO_DISC = [0x0e, 0x2a, 0x1f];

// A rectangle of a screenshot, as { width, height, rgb }, saved beside the session's logs.
function crop(s, img, { x, y, width, height }, name) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let row = 0; row < height; row++) {
    img.rgb.copy(rgb, row * width * 3, ((y + row) * img.width + x) * 3, ((y + row) * img.width + x + width) * 3);
  }
  const rows = Buffer.alloc(height * (width * 3 + 1));
  for (let row = 0; row < height; row++) rgb.copy(rows, row * (width * 3 + 1) + 1, row * width * 3, (row + 1) * width * 3);
  writeFileSync(join(s.run, `${name}.png`), encodePng(width, height, rows));
  return { width, height, rgb };
}

// Chooses the first clock for the panel in the settings panel; its short code.
const chooseFirstClock = (app) => pageEval(app, `(() => {
  document.getElementById('btn-settings').click();
  const select = document.getElementById('panel-clock');
  select.value = select.options[1].value;
  select.dispatchEvent(new Event('change', { bubbles: true }));
  document.getElementById('btn-settings').click();
  return JSON.parse(localStorage.getItem('zq-world-clock')).cities[0].code;
})()`);

// The widget hidden from its tray item, as a user would, far enough from the next minute that
// what follows sees one minute turn.
async function hideBeforeAMinute(s, app, wid) {
  if (toBoundary() < 20000) await sleep(toBoundary() + 1500);
  assert.ok(activate(s, app.pid));
  await waitForState(wid, 'IsUnMapped');
}

test('GNOME Shell on X11: the label in the top bar beside the icon, turning with the minute', { skip: gnomeMissing, timeout: TIMEOUT }, async () => {
  const s = await startGnome({ x11: true });
  let app;
  try {
    let wid;
    ({ app, wid } = await widgetWithItem(s, 'GNOME', { start: startHooked }));
    await pageReady(app, 30000);
    // The status area: the top bar's right third, clear of the shell's own clock in the middle.
    const { width } = screenshot(s, 'x11');
    const area = { x: Math.floor(width * 2 / 3), y: 0, width: width - Math.floor(width * 2 / 3), height: 32 };
    // The label's text is drawn in the bar's light text colour.
    const light = (img) => countColour(img, [0xff, 0xff, 0xff], { tol: 40 });
    let before;
    await poll(() => {
      before = crop(s, screenshot(s, 'x11'), area, 'gnome-before');
      return countColour(before, LOGO_DISC, { tol: 6 }) > 20;
    }, { timeoutMs: 30000, intervalMs: 1000, what: 'the icon in the top bar' });

    await hideBeforeAMinute(s, app, wid);
    const code = await chooseFirstClock(app);
    let labelled;
    await poll(() => {
      labelled = crop(s, screenshot(s, 'x11'), area, 'gnome-label');
      return light(labelled) > light(before) + 30 && labelled;
    }, { timeoutMs: 20000, intervalMs: 1000, what: `the label ("${code} …") drawn in the top bar` });
    assert.ok(countColour(labelled, LOGO_DISC, { tol: 6 }) > 20, 'the plain icon beside the label');

    let turned;
    await poll(() => {
      turned = crop(s, screenshot(s, 'x11'), area, 'gnome-next-minute');
      return !turned.rgb.equals(labelled.rgb) && turned;
    }, { timeoutMs: toBoundary() + 20000, intervalMs: 1000, what: 'the label to turn with the minute' });
    assert.ok(light(turned) > light(before) + 30, 'the label is still drawn');
  } finally {
    await app?.stop();
    await s.stop();
  }
});

test('Plasma on X11: the icon in the panel shows the time and turns with the minute', { skip: plasmaX11Missing, timeout: TIMEOUT }, async () => {
  const s = await startPlasmaX11();
  let app;
  try {
    let wid;
    ({ app, wid } = await widgetWithItem(s, 'KDE', { start: startHooked }));
    await pageReady(app, 30000);
    // The logo in the panel's strip marks where the tray draws the icon.
    const strip = 60;
    let icon;
    await poll(() => {
      const img = screenshot(s, 'x11');
      const xs = [];
      const ys = [];
      for (let y = img.height - strip; y < img.height; y++) {
        for (let x = 0; x < img.width; x++) {
          const i = (y * img.width + x) * 3;
          if (Math.abs(img.rgb[i] - LOGO_DISC[0]) <= 6 && Math.abs(img.rgb[i + 1] - LOGO_DISC[1]) <= 6 && Math.abs(img.rgb[i + 2] - LOGO_DISC[2]) <= 6) {
            xs.push(x);
            ys.push(y);
          }
        }
      }
      if (xs.length < 40) return false;
      icon = { x: Math.min(...xs) - 2, y: Math.min(...ys) - 2, width: Math.max(...xs) - Math.min(...xs) + 5, height: Math.max(...ys) - Math.min(...ys) + 5 };
      crop(s, img, icon, 'plasma-before');
      return true;
    }, { timeoutMs: 30000, intervalMs: 1000, what: 'the logo in the panel' });

    await hideBeforeAMinute(s, app, wid);
    await chooseFirstClock(app);
    let timed;
    await poll(() => {
      timed = crop(s, screenshot(s, 'x11'), icon, 'plasma-time');
      return countColour(timed, LOGO_DISC, { tol: 6 }) === 0 && timed;
    }, { timeoutMs: 20000, intervalMs: 1000, what: 'the time in place of the logo' });
    // Digits: ink in the panel's text colour, well apart from the panel behind it.
    const corner = [timed.rgb[0], timed.rgb[1], timed.rgb[2]];
    const inked = timed.width * timed.height - countColour(timed, corner, { tol: 40 });
    assert.ok(inked > 20, `the digits' ink (${inked} pixels)`);

    await poll(() => {
      const turned = crop(s, screenshot(s, 'x11'), icon, 'plasma-next-minute');
      return !turned.rgb.equals(timed.rgb) && countColour(turned, LOGO_DISC, { tol: 6 }) === 0;
    }, { timeoutMs: toBoundary() + 20000, intervalMs: 1000, what: 'the icon to turn with the minute' });
  } finally {
    await app?.stop();
    await s.stop();
  }
});
