// A team of eight on a 1366 × 768 screen: at every size, density and shipped language the card is
// whole on the screen, header, timeline and footer included, and where it would be taller than the
// work area its list scrolls inside it. On a private X server of that size, in the widget's engine.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageEval } from '../lib/hooks.mjs';
import { checkEveryLook, city, usePrivateScreen, withCard } from '../lib/card-on-screen.mjs';

const APP = 'zephalo://app';
const SCREEN = { width: 1366, height: 768 };
const TIMEOUT = 400000;

const skip = usePrivateScreen(SCREEN);

// Eight clocks, three of them an hour apart and two in one zone, with long names and labels.
const CITIES = [
  city('London', 'United Kingdom', 'Europe/London', 'LON', 'Vellamy · Design'), city('Lisbon', 'Portugal', 'Europe/Lisbon', 'LIS'),
  city('Paris', 'France', 'Europe/Paris', 'PAR', 'Mireille'), city('Helsinki', 'Finland', 'Europe/Helsinki', 'HEL'),
  city('San Francisco', 'United States', 'America/Los_Angeles', 'SFO', 'Platform team'), city('São Paulo', 'Brazil', 'America/Sao_Paulo', 'SAO'),
  city('Kolkata', 'India', 'Asia/Kolkata', 'CCU', 'Priya'), city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO'),
];
const LANGUAGES = ['en', 'de', 'fr', 'es', 'pt-BR', 'ja', 'zh-CN', 'ar'];

test('eight clocks on a 1366 × 768 screen: the card stays whole at every size, density and language', { skip, timeout: TIMEOUT }, async () => {
  const fits = { problems: [], scrolled: 0 };
  await withCard(CITIES, async (app, wid) => {
    for (const language of LANGUAGES) {
      await pageEval(app, `import('${APP}/app/actions.js').then((a) => a.setLanguage('${language}')).then(() => true)`);
      await checkEveryLook(app, wid, SCREEN, fits, {
        label: `${language} `,
        parts: ['card', 'head', 'track', 'foot'],
        check: (parts) => parts.rows === CITIES.length,
      });
    }
  });
  assert.deepEqual(fits.problems, [], 'eight rows; the card, its header, timeline and footer on the screen');
  // Scenic rows at size L are taller than the screen: that list scrolls inside the card.
  assert.ok(fits.scrolled > 0, 'the taller looks scroll their list');
});
