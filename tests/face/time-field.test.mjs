// The typed-time field on the card: Ctrl+T opens it, what it understood shows
// before the preview moves, Enter moves it, what it cannot read or what lies
// beyond three days says so and moves nothing, Escape leaves the field and
// keeps the preview. Weekday names and times are the engine's Intl: both engines.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, city, closeBrowser, openPage, pageErrors, settingsRecord, skipFor } from './harness.mjs';
import { CASES } from './typed-time-cases.mjs';

after(closeBrowser);

const T = { timeout: 60000 };
const LDN = city('London', 'United Kingdom', 'Europe/London', 'LDN');
const BER = city('Berlin', 'Germany', 'Europe/Berlin', 'BER');
const TYO = city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO');
// Tuesday 4 March 2025, 14:05 UTC.
const NOW = '2025-03-04T14:05:00Z';

async function open(engine, cities, { locale } = {}) {
  const h = await openPage({ engine, now: NOW, paused: true, testHooks: true, storage: { 'zq-world-clock': settingsRecord(cities) } });
  if (locale) await h.page.evaluate((tag) => window.__zwcTest.setLocale(tag), locale);
  return h;
}

const fieldState = (page) => page.evaluate(() => ({
  open: !document.getElementById('goto').hidden,
  focused: document.activeElement && document.activeElement.id,
  note: document.getElementById('goto-note').textContent,
  preview: window.__zwcTest.getPreview(),
}));

async function typeInto(page, text) {
  await page.evaluate(() => {
    const field = document.getElementById('goto-q');
    field.value = '';
    field.dispatchEvent(new Event('input'));
  });
  await page.keyboard.type(text);
}

for (const engine of ENGINES) {
  test(`type a time: understood at once, moved on Enter, refused beyond three days, left with Escape [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const { page, errors, close } = await open(engine, [LDN, BER]);
    try {
      await page.keyboard.press('Control+t');
      assert.deepEqual(await fieldState(page), { open: true, focused: 'goto-q', note: '', preview: null });
      await typeInto(page, 'Thu 16:00 Berlin');
      assert.deepEqual(await fieldState(page), { open: true, focused: 'goto-q', note: 'Thursday 4:00 PM in Berlin', preview: null });
      await page.keyboard.press('Enter');
      const moved = await fieldState(page);
      assert.equal(moved.preview, '2025-03-06T15:00:00.000Z');
      assert.equal(moved.open, false);
      assert.equal(moved.focused, 'scrub', 'the arrow keys refine the moment from there');
      assert.equal(await page.textContent('#plan-state'), 'Preview · Thu 3:00 PM');
      assert.equal(await page.textContent('#toast'), 'Thursday 4:00 PM in Berlin');

      // Beyond three days: said as soon as it is typed, and Enter moves nothing.
      await page.keyboard.press('Control+t');
      await typeInto(page, 'Mon 9:00 Berlin');
      assert.equal((await fieldState(page)).note, 'Monday 9:00 AM in Berlin is more than 3 days away');
      await page.keyboard.press('Enter');
      assert.equal((await fieldState(page)).preview, '2025-03-06T15:00:00.000Z');
      // Unreadable: quiet while typing, an example on Enter.
      await typeInto(page, 'next week');
      assert.equal((await fieldState(page)).note, '');
      await page.keyboard.press('Enter');
      assert.deepEqual(await fieldState(page), {
        open: true, focused: 'goto-q', note: 'Type a time, such as “3pm Tokyo” or “Fri 16:00 Berlin”.', preview: '2025-03-06T15:00:00.000Z',
      });
      // Escape leaves the field only; a second Escape ends the preview.
      await page.keyboard.press('Escape');
      assert.deepEqual(await fieldState(page), { open: false, focused: 'scrub', note: 'Type a time, such as “3pm Tokyo” or “Fri 16:00 Berlin”.', preview: '2025-03-06T15:00:00.000Z' });
      await page.keyboard.press('Escape');
      assert.equal((await fieldState(page)).preview, null);
      // "now" from the button's field goes back to live.
      await page.click('#btn-goto');
      await typeInto(page, '3pm');
      await page.keyboard.press('Enter');
      assert.equal((await fieldState(page)).preview, '2025-03-04T15:00:00.000Z');
      await page.click('#btn-goto');
      await typeInto(page, 'now');
      await page.keyboard.press('Enter');
      assert.deepEqual(await fieldState(page), { open: false, focused: 'scrub', note: 'Back to live', preview: null });
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });

  test(`typed in German and Japanese, places by their local names [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const cases = [
      ['de', 'morgen 15 Uhr Tokio', '2025-03-05T06:00:00.000Z', 'Mittwoch 3:00 PM in Tokio'],
      ['ja', '木曜日 午前9時 ベルリン', '2025-03-06T08:00:00.000Z', 'ベルリンの木曜日 午前9:00'],
    ];
    for (const [locale, typed, at, note] of cases) {
      const { page, errors, close } = await open(engine, [LDN, TYO], { locale });
      try {
        await page.keyboard.press('Control+t');
        await typeInto(page, typed);
        assert.equal((await fieldState(page)).note, note, locale);
        await page.keyboard.press('Enter');
        assert.equal((await fieldState(page)).preview, at, locale);
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    }
  });
}

// The parser's whole table in the page's engine: its Intl writes the weekday names it reads.
for (const engine of ENGINES) {
  test(`the typed-time table in the page [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const { page, errors, close } = await open(engine, [LDN]);
    try {
      const wrong = [];
      for (const [code, settings, now, phrases] of CASES) {
        const locale = code.replace('_', '-');
        await page.evaluate((tag) => window.__zwcTest.setLocale(tag), locale);
        const got = await page.evaluate(async ([s, t, p, tag]) => {
          const { readTypedTime } = await import('./model/typed-time.js');
          return p.map(([typed]) => {
            const found = readTypedTime(typed, { now: Date.parse(t), settings: s, locale: tag });
            return found.kind === 'at' ? new Date(found.at).toISOString().slice(0, 16) : found.kind;
          });
        }, [settings, now, phrases, locale]);
        phrases.forEach(([typed, want], i) => {
          if (got[i] !== want) wrong.push(`${code}: "${typed}" gave ${got[i]}, not ${want}`);
        });
      }
      assert.deepEqual(wrong, []);
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });
}
