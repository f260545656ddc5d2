// The clocks' summary for the tray tooltip: one line per clock in list order, at the live time,
// sent again when the minute, the list or the 12/24-hour choice changes, never for a preview.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, closeBrowser, city, settingsRecord, pageErrors } from './harness.mjs';

const T = { timeout: 90000 };

after(closeBrowser);

const CITIES = [
  city('London', 'GB', 'Europe/London', 'LDN'),
  city('Tokyo', 'JP', 'Asia/Tokyo', 'TYO', { label: 'Aiko' }),
  city('New York', 'US', 'America/New_York', 'NYC'),
];

// The three clocks at 12:05 UTC, with the page's clock paused.
const openClocks = () => openPage({
  hostStub: true,
  testHooks: true,
  paused: true,
  now: '2025-03-04T12:05:10Z',
  storage: { 'zq-world-clock': settingsRecord(CITIES) },
});

const summaries = async (h) =>
  (await h.calls()).filter((c) => c.name === 'set_tray_summary').map((c) => c.args.text);

test('the summary follows the live time, the list and the clock format', T, async () => {
  const h = await openClocks();
  try {
    const { page } = h;
    assert.deepEqual(await summaries(h), ['London 12:05 PM\nTokyo 9:05 PM\nNew York 7:05 AM']);

    // The next minute, once.
    await h.clock.runFor(60000);
    await h.clock.runFor(25000);
    assert.deepEqual((await summaries(h)).slice(1), ['London 12:06 PM\nTokyo 9:06 PM\nNew York 7:06 AM']);

    // A preview moves the card, not the summary.
    await page.focus('#scrub');
    await page.keyboard.press('Shift+ArrowRight');
    assert.match(await page.evaluate(() => document.querySelector('.row .t').textContent), /^1:00$/);
    assert.equal((await summaries(h)).length, 2);
    await page.keyboard.press('Home');

    // 24-hour clocks.
    await page.click('#btn-settings');
    await page.click('#panel-settings .seg[data-key="hour12"] button[data-v="false"]');
    assert.equal((await summaries(h)).at(-1), 'London 12:06\nTokyo 21:06\nNew York 07:06');

    // A removed clock leaves the summary; an empty list sends empty text.
    await page.evaluate(() => window.__zwcTest.removeCity('Tokyo|Asia/Tokyo'));
    assert.equal((await summaries(h)).at(-1), 'London 12:06\nNew York 07:06');
    await page.evaluate(() => {
      window.__zwcTest.removeCity('London|Europe/London');
      window.__zwcTest.removeCity('New York|America/New_York');
    });
    assert.equal((await summaries(h)).at(-1), '');
    assert.deepEqual(pageErrors(h.errors), []);
  } finally {
    await h.close();
  }
});

test('the summary stays within 400 characters', T, async () => {
  const h = await openPage({ hostStub: true, testHooks: true, paused: true });
  try {
    const long = 'x'.repeat(300);
    const text = await h.page.evaluate((name) => {
      const entry = { city: { name }, hour: 9, minute: 5 };
      return window.__zwcTest.traySummary([entry, entry]);
    }, long);
    assert.equal(Array.from(text).length, 400);
    assert.ok(text.startsWith(`${long} `));
  } finally {
    await h.close();
  }
});

// A hidden card is not redrawn (the widget may stay hidden all day); the tray's summary still
// follows the minute, and the card catches up the moment it shows.
test('while hidden only the summary keeps up; the card redraws on showing', T, async () => {
  const h = await openClocks();
  try {
    const { page } = h;
    const setVisibility = (state) => page.evaluate((s) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => s });
      document.dispatchEvent(new Event('visibilitychange'));
    }, state);
    const firstTime = () => page.evaluate(() => document.querySelector('.row .t').textContent);
    await setVisibility('hidden');
    await h.clock.runFor(60000);
    await h.clock.runFor(25000);
    assert.equal((await summaries(h)).at(-1), 'London 12:06 PM\nTokyo 9:06 PM\nNew York 7:06 AM');
    assert.equal(await firstTime(), '12:05');
    await setVisibility('visible');
    assert.equal(await firstTime(), '12:06');
    assert.deepEqual(pageErrors(h.errors), []);
  } finally {
    await h.close();
  }
});

// "In the panel": one clock of the card beside or in the tray icon, as its label or short code and
// its time in the card's format and language, sent with the summary; nothing by default.
test('the panel shows the chosen clock as the card writes it, and nothing by default', T, async () => {
  const h = await openClocks();
  try {
    const { page } = h;
    const trayCalls = async () => (await h.calls()).filter((c) => c.name === 'set_tray_summary').map((c) => c.args);
    const lastPanel = async () => (await trayCalls()).at(-1).panel;
    // Nothing: no clock travels with the summary.
    assert.ok((await trayCalls()).every((a) => !('panel' in a)));

    await page.click('#btn-settings');
    const select = '#panel-settings select#panel-clock';
    assert.equal(await page.getAttribute(select, 'aria-label'), 'In the panel');
    assert.deepEqual(await page.$$eval(`${select} option`, (os) => os.map((o) => [o.value, o.textContent, o.selected])), [
      ['', 'Nothing', true],
      ['London|Europe/London', 'London', false],
      ['Tokyo|Asia/Tokyo', 'Aiko', false],
      ['New York|America/New_York', 'New York', false],
    ]);

    // A labelled clock shows its label; the guide is the widest time of the day.
    await page.selectOption(select, 'Tokyo|Asia/Tokyo');
    assert.deepEqual(await lastPanel(), { label: 'Aiko 9:05 PM', guide: 'Aiko 12:58 AM', hours: '9', minutes: '05', half: false });
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('zq-world-clock')).panelClock), 'Tokyo|Asia/Tokyo');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'panel-clock');

    // The minute, also while the card is hidden.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await h.clock.runFor(60000);
    await h.clock.runFor(25000);
    assert.equal((await lastPanel()).label, 'Aiko 9:06 PM');
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
      document.dispatchEvent(new Event('visibilitychange'));
    });

    // At once with the clock format, the clock, its label and the language.
    await page.click('#panel-settings .seg[data-key="hour12"] button[data-v="false"]');
    assert.deepEqual(await lastPanel(), { label: 'Aiko 21:06', guide: 'Aiko 00:58', hours: '21', minutes: '06', half: false });
    await page.selectOption(select, 'London|Europe/London');
    assert.equal((await lastPanel()).label, 'LDN 12:06');
    await page.selectOption(select, 'Tokyo|Asia/Tokyo');
    const row = page.locator('#list .row').nth(1);
    await row.hover();
    await row.locator('[data-act="rename"]').click();
    await page.locator('#list .row:nth-child(2) input.rename').fill('Priya');
    await page.locator('#list .row:nth-child(2) input.rename').press('Enter');
    assert.equal((await lastPanel()).label, 'Priya 21:06');
    await page.evaluate(() => window.__zwcTest.setLocale('ar'));
    // The digits as the card writes them in that language, whichever its engine uses.
    const arabic = await lastPanel();
    const cardTime = await page.evaluate(() => window.__zwcTest.fmtTime(21, 6).t);
    assert.equal(arabic.label, `Priya ${cardTime}`);
    assert.equal(`${arabic.hours}:${arabic.minutes}`, cardTime);
    await page.evaluate(() => window.__zwcTest.setLocale('en'));

    // A clock off the card shows nothing, and "Nothing" sends none.
    await page.evaluate(() => window.__zwcTest.removeCity('Tokyo|Asia/Tokyo'));
    assert.equal('panel' in (await trayCalls()).at(-1), false);
    await page.click('#btn-settings');
    await page.click('#btn-settings');
    assert.equal(await page.$eval(select, (s) => s.value), '');
    await page.selectOption(select, 'New York|America/New_York');
    assert.equal((await lastPanel()).label, 'NYC 07:06');
    await page.selectOption(select, '');
    assert.equal('panel' in (await trayCalls()).at(-1), false);
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('zq-world-clock')).panelClock), null);
    assert.deepEqual(pageErrors(h.errors), []);
  } finally {
    await h.close();
  }
});

test('a stored panel clock of the wrong type is dropped, the rest kept', T, async () => {
  const h = await openPage({ hostStub: true, testHooks: true, paused: true });
  try {
    const repaired = await h.page.evaluate((cities) => [5, 'Tokyo|Asia/Tokyo', null].map((panelClock) =>
      window.__zwcTest.settingsFrom({ version: 1, cities, homeId: cities[0].id, panelClock })), CITIES);
    assert.deepEqual(repaired.map((s) => [s.panelClock, s.cities.length]), [[undefined, 3], ['Tokyo|Asia/Tokyo', 3], [null, 3]]);
    assert.equal('panelClock' in repaired[0], false);
  } finally {
    await h.close();
  }
});
