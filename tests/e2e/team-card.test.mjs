// A team of eight on a 1366 × 768 screen: at every size, density and shipped language the card is
// whole on the screen, header, timeline and footer included, and where it would be taller than the
// work area its list scrolls inside it. On a private X server of that size, in the widget's engine.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dirsWithSettings, missingTools, usePrivateDisplay } from './harness.mjs';
import { pageEval, pageReady, pageSettled, settledCard, startHooked } from './hooks.mjs';

const APP = 'zephalo://app';
const SCREEN = { width: 1366, height: 768 };
const TIMEOUT = 400000;

const skip = missingTools('Xvfb', 'xdotool', 'xwininfo');
usePrivateDisplay(`${SCREEN.width}x${SCREEN.height}x24`, { skip });

const city = (name, country, tz, code, label) => ({ id: `${name}|${tz}`, name, country, code, tz, ...(label ? { label } : {}) });
// Eight clocks, three of them an hour apart and two in one zone, with long names and labels.
const CITIES = [
  city('London', 'United Kingdom', 'Europe/London', 'LON', 'Vellamy · Design'), city('Lisbon', 'Portugal', 'Europe/Lisbon', 'LIS'),
  city('Paris', 'France', 'Europe/Paris', 'PAR', 'Mireille'), city('Helsinki', 'Finland', 'Europe/Helsinki', 'HEL'),
  city('San Francisco', 'United States', 'America/Los_Angeles', 'SFO', 'Platform team'), city('São Paulo', 'Brazil', 'America/Sao_Paulo', 'SAO'),
  city('Kolkata', 'India', 'Asia/Kolkata', 'CCU', 'Priya'), city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO'),
];
const LANGUAGES = ['en', 'de', 'fr', 'es', 'pt-BR', 'ja', 'zh-CN', 'ar'];
const LOOKS = ['s', 'm', 'l'].flatMap((size) => ['scenic', 'compact'].map((density) => ({ size, density })));

test('eight clocks on a 1366 × 768 screen: the card stays whole at every size, density and language', { skip, timeout: TIMEOUT }, async () => {
  const app = startHooked({ dirs: dirsWithSettings({ cities: CITIES, homeId: CITIES[0].id, size: 'm', density: 'scenic' }) });
  const problems = [];
  let scrolled = 0;
  try {
    const wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(app);
    await pageSettled(app);
    for (const language of LANGUAGES) {
      await pageEval(app, `import('${APP}/app/actions.js').then((a) => a.setLanguage('${language}')).then(() => true)`);
      for (const look of LOOKS) {
        await pageEval(app, `import('${APP}/app/actions.js').then((a) => { a.setChoice('size', '${look.size}'); a.setChoice('density', '${look.density}'); return true; })`);
        const { win, parts: p } = await settledCard(app, wid, `the card at ${language} ${look.size}/${look.density}`);
        const onScreen = ([top, bottom]) => win.y + top >= 0 && win.y + bottom <= SCREEN.height && bottom <= win.height;
        const what = `${language} ${look.size}/${look.density}: window ${win.x},${win.y} ${win.width}x${win.height}, card ${p.card}, head ${p.head}, track ${p.track}, foot ${p.foot}`;
        if (p.rows !== CITIES.length || ![p.card, p.head, p.track, p.foot].every(onScreen)) problems.push(what);
        if (p.scrolls) scrolled += 1;
      }
    }
  } finally {
    await app.stop({ removeDirs: true });
  }
  assert.deepEqual(problems, [], 'eight rows; the card, its header, timeline and footer on the screen');
  // Scenic rows at size L are taller than the screen: that list scrolls inside the card.
  assert.ok(scrolled > 0, 'the taller looks scroll their list');
});
