// QT_SCALE_FACTOR: a value the card cannot be drawn whole at (below 1, which the web engine does not
// draw; zero or negative; so large that the screen is smaller than the card) is ignored with a line
// on stderr, and every factor taken gives a whole card on the screen, laid out at the window's size.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { skipReason, windowInfo, xtool } from '../lib/harness.mjs';
import { pageEval, pageReady, pageSettled, startHooked } from '../lib/hooks.mjs';
import { record } from '../../reliability/record.mjs';

const APP = 'zephalo://app';
const TIMEOUT = 90000;

// [value, taken]
const FACTORS = [['0.5', false], ['0', false], ['-3', false], ['100', false], ['2', true]];

// The card as drawn, in device pixels of the window, and the page's layout size in device pixels.
const drawn = (app) => pageEval(app, `import('${APP}/view/dom.js').then((d) => {
  const r = d.viewportRect(document.getElementById('card'));
  const k = devicePixelRatio;
  return JSON.stringify({ left: r.left * k, top: r.top * k, right: r.right * k, bottom: r.bottom * k,
    layout: [innerWidth * k, innerHeight * k], dpr: k });
})`).then(JSON.parse);

for (const [value, taken] of FACTORS) {
  test(`QT_SCALE_FACTOR=${value}: ${taken ? 'taken' : 'ignored with a line on stderr'}, and the card is whole on the screen`, { skip: skipReason, timeout: TIMEOUT }, async () => {
    const [screenWidth, screenHeight] = (xtool('xdotool', ['getdisplaygeometry']) || '1920 1080').trim().split(/\s+/).map(Number);
    const app = startHooked({ env: { QT_SCALE_FACTOR: value, WC_DEBUG: '' } });
    let ok = false;
    try {
      const wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
      await pageReady(app);
      await pageSettled(app);
      const refused = new RegExp(`^QT_SCALE_FACTOR=${value.replace('.', '\\.')} ignored: `, 'm');
      if (taken) assert.doesNotMatch(app.output(), refused);
      else assert.match(app.output(), refused);
      const win = windowInfo(wid);
      const card = await drawn(app);
      assert.equal(card.dpr, taken ? Number(value) : 1, 'the page draws at the factor taken');
      const what = `window ${win.x},${win.y} ${win.width}x${win.height}, card ${JSON.stringify(card)}`;
      assert.ok(Math.abs(card.layout[0] - win.width) <= 1 && Math.abs(card.layout[1] - win.height) <= 1, `laid out at the window's size: ${what}`);
      assert.ok(win.x + card.left >= 0 && win.y + card.top >= 0
        && win.x + card.right <= screenWidth && win.y + card.bottom <= screenHeight, `the card on the screen: ${what}`);
      assert.ok(card.bottom <= win.height && card.right <= win.width, `the card inside the window: ${what}`);
      ok = true;
    } finally {
      record('scale-factor', `QT_SCALE_FACTOR=${value}`, { tried: 1, survived: ok ? 1 : 0, lost: 0 });
      await app.stop();
    }
  });
}
