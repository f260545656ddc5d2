// A screen shorter than the card (640 × 480): at every size and density, with the most clocks a
// card holds, the card is whole on the screen, header and footer included; where it would be
// taller than the work area its list scrolls inside it. On a private X server of that size.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dirsWithSettings, missingTools, usePrivateDisplay } from './harness.mjs';
import { pageEval, pageReady, pageSettled, settledCard, startHooked } from './hooks.mjs';
import { record } from '../reliability/record.mjs';

const APP = 'zephalo://app';
const SCREEN = { width: 640, height: 480 };
const TIMEOUT = 180000;

const skip = missingTools('Xvfb', 'xdotool', 'xwininfo');
usePrivateDisplay(`${SCREEN.width}x${SCREEN.height}x24`, { skip });

const city = (name, country, tz, code) => ({ id: `${name}|${tz}`, name, country, code, tz });
const CITIES = [
  city('Oslo', 'Norway', 'Europe/Oslo', 'OSL'), city('Lima', 'Peru', 'America/Lima', 'LIM'),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO'), city('Dubai', 'United Arab Emirates', 'Asia/Dubai', 'DXB'),
];

const LOOKS = ['s', 'm', 'l'].flatMap((size) => ['scenic', 'compact'].map((density) => ({ size, density })));

test('a card taller than a 640 × 480 screen stays whole: the list scrolls inside it', { skip, timeout: TIMEOUT }, async () => {
  const app = startHooked({ dirs: dirsWithSettings({ cities: CITIES, homeId: CITIES[0].id, size: 'm', density: 'scenic' }) });
  const problems = [];
  let scrolled = 0;
  try {
    const wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(app);
    await pageSettled(app);
    for (const look of LOOKS) {
      await pageEval(app, `import('${APP}/app/actions.js').then((a) => { a.setChoice('size', '${look.size}'); a.setChoice('density', '${look.density}'); return true; })`);
      const { win, parts: p } = await settledCard(app, wid, `the card at ${look.size}/${look.density}`);
      const onScreen = ([top, bottom]) => win.y + top >= 0 && win.y + bottom <= SCREEN.height && bottom <= win.height;
      const what = `${look.size}/${look.density}: window ${win.x},${win.y} ${win.width}x${win.height}, card ${p.card}, head ${p.head}, foot ${p.foot}`;
      if (!onScreen(p.card) || !onScreen(p.head) || !onScreen(p.foot)) problems.push(what);
      if (p.scrolls) scrolled += 1;
    }
  } finally {
    record('small-screen', 'card on a 640x480 screen', { tried: LOOKS.length, survived: LOOKS.length - problems.length, lost: 0, scrolled });
    await app.stop({ removeDirs: true });
  }
  assert.deepEqual(problems, [], 'the card, its header and its footer are on the screen');
  assert.ok(scrolled > 0, 'the taller looks scroll their list');
});
