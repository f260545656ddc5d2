// A full card of eight clocks: every list of the clocks holds all eight: the tray's summary, the
// copied times, the spoken preview, the overlap search, and the keyboard reorder down a list that
// scrolls inside the card. Debian's Chromium with a stub host (the calls it records).
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, closeBrowser, city, settingsRecord, pageErrors } from './harness.mjs';

const T = { timeout: 90000 };

after(closeBrowser);

const EIGHT = [
  city('London', 'United Kingdom', 'Europe/London', 'LDN', { label: 'Vellamy · Design' }),
  city('Lisbon', 'Portugal', 'Europe/Lisbon', 'LIS'),
  city('Paris', 'France', 'Europe/Paris', 'PAR', { label: 'Mireille' }),
  city('Helsinki', 'Finland', 'Europe/Helsinki', 'HEL'),
  city('New York', 'United States', 'America/New_York', 'NYC'),
  city('San Francisco', 'United States', 'America/Los_Angeles', 'SFO', { label: 'Platform team' }),
  city('Kolkata', 'India', 'Asia/Kolkata', 'CCU', { label: 'Priya' }),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO'),
];
const NAMES = EIGHT.map((c) => c.name);

// Copies go to a list the test reads, whatever the clipboard allows.
function recordCopies() {
  window.__copied = [];
  Object.defineProperty(navigator, 'clipboard', { value: { writeText: (t) => (window.__copied.push(t), Promise.resolve()) } });
}

test('eight clocks in the tray, the copied times, the spoken preview, the overlap search and the keyboard reorder', T, async () => {
  const h = await openPage({
    hostStub: true, testHooks: true, paused: true, now: '2025-03-04T12:05:10Z',
    storage: { 'zq-world-clock': settingsRecord(EIGHT) }, initScript: recordCopies, viewport: { width: 460, height: 900 },
  });
  const { page } = h;
  try {
    const tray = (await h.calls()).filter((c) => c.name === 'set_tray_summary').at(-1).args.text.split('\n');
    assert.deepEqual(tray.map((l) => l.replace(/ \d.*$/, '')), NAMES);

    await page.focus('#scrub');
    await page.keyboard.press('Shift+ArrowRight'); // an hour on from the quarter hour nearest 12:05
    await page.click('#btn-copy');
    const copied = (await page.evaluate(() => window.__copied.at(-1))).split('\n');
    assert.equal(copied.length, 8);
    assert.match(copied[0], /1:00 PM — London \(Vellamy · Design\) ★$/);
    assert.match(copied[6], /6:30 PM — Kolkata \(Priya\)$/);

    await h.clock.runFor(1000);
    const spoken = await page.$eval('#announcer', (el) => el.textContent);
    for (const name of NAMES) assert.ok(spoken.includes(name), `${name} in "${spoken}"`);
    await page.keyboard.press('Home');

    const overlap = await page.evaluate(() => window.__zwcTest.findOverlap(1).text);
    assert.match(overlap, /^Best: \d of 8 in work hours for /);

    // The list scrolls inside the card; the moved row keeps the focus and comes into view.
    const scrolls = await page.$eval('#list', (l) => l.scrollHeight > l.clientHeight + 1);
    assert.ok(scrolls, 'eight scenic rows scroll in a card of this height');
    await page.focus('#list .row');
    for (let i = 0; i < 7; i++) await page.keyboard.press('Alt+ArrowDown');
    assert.deepEqual(await page.evaluate(() => window.__zwcTest.getSettings().cities.map((c) => c.name)), [...NAMES.slice(1), 'London']);
    assert.equal(await page.$eval('#announcer', (el) => el.textContent.trim()), 'London moved to position 8 of 8');
    const seen = await page.evaluate(() => {
      const row = document.activeElement.closest('.row');
      const r = row.getBoundingClientRect();
      const l = document.getElementById('list').getBoundingClientRect();
      return { name: row.querySelector('.nm').textContent, inside: r.top >= l.top - 1 && r.bottom <= l.bottom + 1 };
    });
    assert.deepEqual(seen, { name: 'London', inside: true });
    await page.keyboard.press('Alt+ArrowDown'); // already last: nothing moves
    assert.equal(await page.evaluate(() => window.__zwcTest.getSettings().cities.at(-1).name), 'London');
    assert.deepEqual(pageErrors(h.errors), []);
  } finally {
    await h.close();
  }
});
