// Accessibility audit of the face with axe-core, injected into the page: the main view, both
// panels, a preview, the notice with its action, compact density, both themes and the
// high-contrast variant. Findings of impact "serious" or "critical" fail the test.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { ENGINES, openPage, closeBrowser, settingsRecord as record, city, skipFor } from './harness.mjs';
import { textContrast } from './text-contrast.mjs';

after(closeBrowser);

const T = { timeout: 240000 };
const KEY = 'zq-world-clock';
const AXE = readFileSync(new URL('../../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');

const FOUR = [
  city('London', 'United Kingdom', 'Europe/London', 'LDN', { landmark: 'bigben' }),
  city('New York', 'United States', 'America/New_York', 'NYC', { landmark: 'liberty', label: 'Sam · Sales' }),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO', { landmark: 'tokyotower' }),
  city('Dubai', 'United Arab Emirates', 'Asia/Dubai', 'DXB'),
];

// axe schedules its checks on timers, so the page's clock runs (from a fixed instant).
async function open(theme, cities = FOUR, engine = 'chromium') {
  const p = await openPage({
    engine,
    testHooks: true,
    hostStub: engine === 'chromium',
    now: '2025-03-04T21:00:00Z',
    storage: { [KEY]: record(cities, { theme }) },
  });
  await p.page.evaluate(AXE + ';0');
  return p;
}

// Serious and critical findings, one line each: rule, impact and the first few elements.
async function audit(page, options = {}) {
  const result = await page.evaluate((o) => window.axe.run(document, o), { resultTypes: ['violations'], ...options });
  return result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 4).map((n) => n.target.join(' ')).join(', ')}`);
}

const setLook = (page, patch) =>
  page.evaluate((q) => {
    Object.assign(window.__zwcTest.getSettings(), q);
    window.__zwcTest.applyLook();
    window.__zwcTest.refresh();
  }, patch);

// Walks one page through the states the user can reach and collects findings per state.
async function walk(p) {
  const { page } = p;
  const found = {};
  const check = async (name, options) => {
    // A panel fading in or a notice fading out would be measured half transparent: audit the
    // state once its transitions have ended.
    await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished.catch(() => {}))));
    const f = await audit(page, options);
    if (f.length) found[name] = f;
  };
  await check('main view');
  await setLook(page, { density: 'compact' });
  await check('compact');
  await setLook(page, { density: 'scenic' });
  await page.click('#btn-add');
  await page.fill('#q', 'ber');
  await check('add panel with results');
  await page.fill('#q', 'zzzz');
  await check('add panel without results');
  await page.click('#btn-settings');
  await check('settings panel');
  await page.click('#btn-settings');
  await page.focus('#scrub');
  await page.keyboard.press('Shift+ArrowRight');
  await check('previewing');
  await page.evaluate(() => window.__zwcTest.removeCity(window.__zwcTest.getSettings().cities[3].id));
  await check('notice with Undo');
  // With a slot free the search offers cities. London is on the card: its result is dimmed,
  // unavailable to assistive technology, and so not held to the contrast rule of an active control.
  await page.click('#btn-add');
  await page.fill('#q', 'ber');
  await check('add panel with results, a slot free');
  await page.fill('#q', 'lon');
  await page.keyboard.press('ArrowDown'); // the highlight leaves it: it shows dimmed
  await check('add panel with a city already on the card');
  await page.click('#btn-add');
  // Four more fill the card's eight.
  await page.evaluate(() => ['lima', 'paris', 'lagos', 'sydney'].forEach((q) => window.__zwcTest.addCity(window.__zwcTest.search(q)[0])));
  await page.click('#btn-add');
  await check('add panel, every clock in use');
  await page.click('#btn-add');
  // The notice of the added city goes away on its own; the high-contrast states are audited
  // without it, so that its fading out cannot overlap them.
  await page.waitForFunction(() => !document.getElementById('toast').classList.contains('show'), null, { timeout: 5000 });
  // High contrast: solid backings everywhere, so axe can measure every text against 7:1.
  // The desktop's switch as the host sends it (the widget's real host has no desktop here).
  if (p.emit) await p.emit('desktop:settings', { contrast: 'high' });
  else await page.evaluate(() => window.__zwcTest.applyDesktop({ contrast: 'high' }));
  await check('high contrast', { runOnly: ['color-contrast', 'color-contrast-enhanced'] });
  await page.click('#btn-settings');
  await check('high contrast, settings panel', { runOnly: ['color-contrast', 'color-contrast-enhanced'] });
  return found;
}

describe('axe-core audit', () => {
  for (const engine of ENGINES) {
  for (const theme of ['forest', 'paper']) {
    test(`${theme} theme: no serious or critical finding in any state [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
      const p = await open(theme, FOUR, engine);
      try {
        assert.deepEqual(await walk(p), {});
        assert.deepEqual(p.errors.filter((e) => e.startsWith('pageerror')), []);
      } finally {
        await p.close();
      }
    });
  }
  }

  test('the empty list', T, async () => {
    const p = await open('paper', []);
    try {
      assert.deepEqual(await audit(p.page), []);
    } finally {
      await p.close();
    }
  });
});

// axe-core leaves text over the skyline scenes undecided; the rendered pixels decide it here, glyph
// by glyph (text-contrast.mjs), on the card of the README's pictures (New York's tower, Bengaluru's
// buildings): every three hours of a day, so that each row passes through night, dawn, noon and
// dusk, its dark buildings, lit windows and bright skies behind its texts.
describe('text over the skylines', () => {
  const ROW_TEXT = ['#list .row .nm', '#list .row .sub', '#list .row .pill', '#list .row .t', '#list .row .ap', '#list .row .d'];
  const CARD = [
    city('London', 'United Kingdom', 'Europe/London', 'LDN', { landmark: 'bigben' }),
    city('New York', 'United States', 'America/New_York', 'NYC', { landmark: 'empirestate' }),
    city('Bengaluru', 'India', 'Asia/Kolkata', 'BLR', { label: 'Priya · Design' }),
    city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO', { landmark: 'tokyotower' }),
  ];
  const MOMENTS = [0, 3, 6, 9, 12, 15, 18, 21].map((h) => [`2025-03-04T${String(h).padStart(2, '0')}:05:00Z`, 'scenic'])
    .concat([['2025-03-04T14:05:00Z', 'compact'], ['2025-03-04T02:05:00Z', 'compact']]);
  // The widget's engine draws the captures: its own page per moment, as its clock cannot be moved.
  for (const engine of ENGINES) {
    for (const theme of ['paper', 'forest']) {
      test(`${theme} theme: every glyph of a row's texts reads at 4.5:1, of the large times at 3:1 [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
        const weak = [];
        let measured = 0;
        let p = null;
        try {
          for (const [iso, density] of MOMENTS) {
            if (!p || engine === 'widget') {
              if (p) await p.close();
              p = await openPage({ engine, testHooks: true, paused: true, now: iso, storage: { [KEY]: record(CARD, { theme }) } });
              await p.page.evaluate(() => document.fonts.ready);
            } else {
              await p.clock.setSystemTime(iso);
            }
            await setLook(p.page, { density });
            for (const r of await textContrast(p.page, ROW_TEXT)) {
              if (r.ratio !== null) measured += 1;
              if (r.ratio !== null && r.ratio < r.needed) weak.push(`${iso} ${density} "${r.text}" at "${r.glyph}": ${r.ratio.toFixed(2)}`);
            }
          }
          assert.deepEqual(weak, []);
          assert.ok(measured >= ROW_TEXT.length * MOMENTS.length * 3, `texts measured: ${measured}`);
        } finally {
          if (p) await p.close();
        }
      });
    }
  }
});
