// A screen shorter than the card (640 × 480): at every size and density, with the most clocks a
// card holds, the card is whole on the screen, header and footer included; where it would be
// taller than the work area its list scrolls inside it. On a private X server of that size.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOOKS, checkEveryLook, city, usePrivateScreen, withCard } from '../lib/card-on-screen.mjs';
import { record } from '../../reliability/record.mjs';

const SCREEN = { width: 640, height: 480 };
const TIMEOUT = 180000;

const skip = usePrivateScreen(SCREEN);

const CITIES = [
  city('Oslo', 'Norway', 'Europe/Oslo', 'OSL'), city('Lima', 'Peru', 'America/Lima', 'LIM'),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO'), city('Dubai', 'United Arab Emirates', 'Asia/Dubai', 'DXB'),
];

test('a card taller than a 640 × 480 screen stays whole: the list scrolls inside it', { skip, timeout: TIMEOUT }, async () => {
  const fits = { problems: [], scrolled: 0 };
  try {
    await withCard(CITIES, (app, wid) => checkEveryLook(app, wid, SCREEN, fits, { parts: ['card', 'head', 'foot'] }));
  } finally {
    record('small-screen', 'card on a 640x480 screen', {
      tried: LOOKS.length, survived: LOOKS.length - fits.problems.length, lost: 0, scrolled: fits.scrolled,
    });
  }
  assert.deepEqual(fits.problems, [], 'the card, its header and its footer are on the screen');
  assert.ok(fits.scrolled > 0, 'the taller looks scroll their list');
});
