// Planning across the team: the next (and previous) moment when everybody is in
// working hours, its controls and notices, and the meeting times copied with
// their time zones. Fixed clock, zone and locale in every test.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { closeBrowser, baseUrl, city, pageErrors } from './harness.mjs';
import { LDN, NYC, TYO, WED, openTeam as open } from './team-fixtures.mjs';

after(closeBrowser);

const T = { timeout: 120000 };

const BLR = city('Bengaluru', 'India', 'Asia/Kolkata', 'BLR');
const DXB = city('Dubai', 'United Arab Emirates', 'Asia/Dubai', 'DXB');

const shiftOf = (page) => page.evaluate(() => window.__zwcTest.getShift());
const setShift = (page, v) => page.evaluate((m) => window.__zwcTest.setShift(m), v);
const toastText = (page) => page.$eval('#toast', (t) => t.textContent);

// One press of the control, then the shift and the notice it left.
async function jump(page, how) {
  await page.evaluate(() => { document.getElementById('toast').textContent = ''; });
  if (how === 'button') await page.click('#btn-next');
  else {
    await page.focus('#scrub');
    await page.keyboard.press(how);
  }
  return [await shiftOf(page), await toastText(page)];
}

// Each case: the clocks, the instant, the shift to start from, then the
// presses in turn (PageDown = next, PageUp = previous) with the shift and the
// notice each one leaves.
const SEARCHES = [
  ['everyone, three times forward: the next window starts, never a later step of the one shown', [LDN, NYC], WED, 0, [
    ['PageDown', 1440, 'Everyone in work hours for 3h 55m'],
    ['PageDown', 2880, 'Everyone in work hours for 3h 55m'],
    ['PageDown', 2880, 'No other overlap within 3 days'],
  ]],
  ['previous from live goes back a day', [LDN, NYC], WED, 0, [
    ['PageUp', -1440, 'Everyone in work hours for 3h 55m'],
    ['PageUp', -2880, 'Everyone in work hours for 3h 55m'],
    // Before Monday's shared hours only Sunday and Monday morning remain: one of two at best.
    ['PageUp', -3180, 'Best: 1 of 2 in work hours for 13h 55m'],
  ]],
  ['a window later the same day: its first step', [LDN, NYC], '2026-03-04T12:05:00Z', 0, [
    ['PageDown', 120, 'Everyone in work hours for 3h 55m'],
  ]],
  ['nobody ever overlaps all three: the best two of three', [LDN, NYC, TYO], WED, 0, [
    ['PageDown', 1440, 'Best: 2 of 3 in work hours for 3h 55m'],
  ]],
  ['Friday to Monday, over the weekend and New York’s clock change: one hour earlier, one hour longer',
    [LDN, NYC], '2026-03-06T14:05:00Z', 0, [
      ['PageDown', 4260, 'Everyone in work hours for 4h 55m'],
    ]],
  ['a window starting at the last step of the range', [LDN, NYC], '2026-03-01T14:05:00Z', 2880, [
    ['PageDown', 4320, 'Everyone in work hours for 3h 55m'],
    ['PageDown', 4320, 'No other overlap within 3 days'],
  ]],
  ['the first step of the range starts a window when the step before it is out', [LDN, NYC], '2026-03-07T14:05:00Z', -4305, [
    ['PageUp', -4320, 'Everyone in work hours for 3h 55m'],
  ]],
  ['a window already under way at the first step is no start', [LDN, NYC], '2026-03-07T15:05:00Z', -4305, [
    ['PageUp', -4305, 'No other overlap within 3 days'],
  ]],
  ['only a Saturday step left ahead: nobody works there', [LDN, NYC], WED, 4305, [
    ['PageDown', 4305, 'No working hours in the next 3 days'],
  ]],
  ['public holidays are not work: Christmas Day is no window',
    [LDN, NYC], '2026-12-23T14:05:00Z', 0, [
      ['PageDown', 1440, 'Everyone in work hours for 3h 55m'],
      ['PageDown', 1440, 'No other overlap within 3 days'],
    ]],
  ['only a Saturday step left behind: the notice looks back', [LDN, NYC], '2026-03-10T14:05:00Z', -4305, [
    ['PageUp', -4305, 'No working hours in the previous 3 days'],
  ]],
];

test('next and previous overlap: where each press goes and what it says', T, async () => {
  // One page for the whole table: each case sets its clocks and its instant.
  const { page, clock, errors, close } = await open([LDN]);
  try {
    for (const [name, cities, now, from, presses] of SEARCHES) {
      await clock.setSystemTime(now);
      await page.evaluate(([cs, s]) => {
        const t = window.__zwcTest;
        const settings = t.getSettings();
        settings.cities = cs;
        settings.homeId = cs[0].id;
        t.rebuild();
        t.setShift(s);
      }, [cities, from]);
      for (const [key, shift, notice] of presses) {
        assert.deepEqual(await jump(page, key), [shift, notice], `${name}: ${key}`);
      }
    }
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('a jump is an ordinary preview: the plan bar shows it and it returns to live after 90 s', T, async () => {
  const { page, clock, errors, close } = await open([LDN, NYC]);
  try {
    assert.deepEqual(await jump(page, 'button'), [1440, 'Everyone in work hours for 3h 55m']);
    assert.equal(await page.$eval('#plan-state', (e) => e.textContent), 'Preview · Thu 2:05 PM');
    assert.equal(await page.$eval('#card', (c) => c.classList.contains('previewing')), true);
    await clock.runFor(91000);
    assert.equal(await shiftOf(page), 0);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('the button: named, shown whenever there are clocks; PageDown and PageUp keep the page still', T, async () => {
  const { page, errors, close } = await open([LDN, NYC]);
  try {
    const btn = page.locator('#btn-next');
    assert.equal(await btn.getAttribute('aria-label'), 'Next overlap');
    assert.equal(await btn.isVisible(), true, 'at live');
    await setShift(page, 60);
    assert.equal(await btn.isVisible(), true, 'while previewing');
    // The default action of PageDown would scroll the list or the page.
    await page.evaluate(() => {
      window.__seen = [];
      document.addEventListener('keydown', (e) => window.__seen.push(e.key + ':' + e.defaultPrevented));
    });
    await page.focus('#scrub');
    await page.keyboard.press('PageDown');
    await page.keyboard.press('PageUp');
    assert.deepEqual(await page.evaluate(() => window.__seen), ['PageDown:true', 'PageUp:true']);
    // Without clocks there is nothing to search for.
    await page.evaluate(() => window.__zwcTest.removeCity(window.__zwcTest.getSettings().cities[0].id));
    await page.evaluate(() => window.__zwcTest.removeCity(window.__zwcTest.getSettings().cities[0].id));
    assert.equal(await btn.isVisible(), false);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

async function grantClipboard(page) {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: await baseUrl() });
}
const clipboard = (page) => page.evaluate(() => navigator.clipboard.readText());

test('copy with time zones: Shift+click and Ctrl+Shift+C add the abbreviation or the offset', T, async () => {
  const labelled = { ...LDN, label: 'Vellamy' };
  const { page, errors, close } = await open([labelled, NYC, BLR, TYO]);
  try {
    await grantClipboard(page);
    await setShift(page, 60); // 10:05 AM in New York
    const zoned = [
      'Wed, Mar 4 · 3:05 PM GMT — London (Vellamy) ★',
      'Wed, Mar 4 · 10:05 AM EST — New York',
      'Wed, Mar 4 · 8:35 PM UTC +5:30 — Bengaluru',
      'Thu, Mar 5 · 12:05 AM UTC +9 — Tokyo',
    ].join('\n');
    const waitNotice = (text) =>
      page.waitForFunction((t) => document.getElementById('toast').textContent === t, text, { timeout: 3000 });

    await page.click('#btn-copy', { modifiers: ['Shift'] });
    await waitNotice('Meeting times copied with time zones');
    assert.equal(await clipboard(page), zoned);

    await page.click('#btn-copy');
    await waitNotice('Meeting times copied');
    assert.equal(await clipboard(page), zoned.replace(/ (GMT|EST|UTC \+5:30|UTC \+9) —/g, ' —'));

    await page.evaluate(() => navigator.clipboard.writeText(''));
    await page.keyboard.press('Control+Shift+C');
    await waitNotice('Meeting times copied with time zones');
    assert.equal(await clipboard(page), zoned);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('copy with time zones in 24-hour form across a clock change: the zone of the previewed instant', T, async () => {
  // Friday; three days on, New York has moved to summer time.
  const { page, errors, close } = await open([NYC, LDN, DXB], { now: '2026-03-06T14:05:00Z', extra: { hour12: false } });
  try {
    await grantClipboard(page);
    await setShift(page, 4320);
    await page.click('#btn-copy', { modifiers: ['Shift'] });
    await page.waitForFunction(() => document.getElementById('toast').textContent !== '', null, { timeout: 3000 });
    assert.equal(await clipboard(page), [
      'Mon, Mar 9 · 10:05 EDT — New York ★',
      'Mon, Mar 9 · 14:05 GMT — London',
      'Mon, Mar 9 · 18:05 UTC +4 — Dubai',
    ].join('\n'));
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});
