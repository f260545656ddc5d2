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
const previewOf = (page) => page.evaluate(() => window.__zwcTest.getPreview());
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
  return [await previewOf(page), await toastText(page)];
}

// Each case: the clocks, the instant, the shift to start from (minutes from
// now, landing on the nearest quarter hour), then the presses in turn
// (PageDown = next, PageUp = previous) with the previewed quarter hour and
// the notice each one leaves. New York's 9:00 AM is 14:00 UTC until 8 March.
const day = (d, hm) => `2026-${d}T${hm}:00.000Z`;
const SEARCHES = [
  ['everyone, three times forward: the next window starts, never a later step of the one shown', [LDN, NYC], WED, 0, [
    ['PageDown', day('03-05', '14:00'), 'Everyone in work hours for 4h'],
    ['PageDown', day('03-06', '14:00'), 'Everyone in work hours for 4h'],
    ['PageDown', day('03-06', '14:00'), 'No other overlap within 3 days'],
  ]],
  ['previous from live at 2:05 PM: the window that began five minutes ago, then a day back each time', [LDN, NYC], WED, 0, [
    ['PageUp', day('03-04', '14:00'), 'Everyone in work hours for 4h'],
    ['PageUp', day('03-03', '14:00'), 'Everyone in work hours for 4h'],
    ['PageUp', day('03-02', '14:00'), 'Everyone in work hours for 4h'],
    // Before Monday's shared hours only Sunday afternoon and Monday morning remain: one of two at best.
    ['PageUp', day('03-02', '09:00'), 'Best: 1 of 2 in work hours for 14h'],
  ]],
  ['a window later the same day: its first quarter hour', [LDN, NYC], '2026-03-04T12:05:00Z', 0, [
    ['PageDown', day('03-04', '14:00'), 'Everyone in work hours for 4h'],
  ]],
  ['nobody ever overlaps all three: the best two of three', [LDN, NYC, TYO], WED, 0, [
    ['PageDown', day('03-05', '14:00'), 'Best: 2 of 3 in work hours for 4h'],
  ]],
  ['Friday to Monday, over the weekend and New York’s clock change: one hour earlier, one hour longer',
    [LDN, NYC], '2026-03-06T14:05:00Z', 0, [
      ['PageDown', day('03-09', '13:00'), 'Everyone in work hours for 5h'],
    ]],
  ['a window starting at the last quarter hour of the range', [LDN, NYC], '2026-03-01T14:05:00Z', 2880, [
    ['PageDown', day('03-04', '14:00'), 'Everyone in work hours for 4h'],
    ['PageDown', day('03-04', '14:00'), 'No other overlap within 3 days'],
  ]],
  ['the first quarter hour of the range starts a window when the one before it is out', [LDN, NYC], '2026-03-07T13:55:00Z', -4305, [
    ['PageUp', day('03-04', '14:00'), 'Everyone in work hours for 4h'],
  ]],
  ['a window already under way at the first quarter hour is no start', [LDN, NYC], '2026-03-07T15:05:00Z', -4305, [
    ['PageUp', day('03-04', '15:15'), 'No other overlap within 3 days'],
  ]],
  ['only a Saturday quarter hour left ahead: nobody works there', [LDN, NYC], WED, 4305, [
    ['PageDown', day('03-07', '13:45'), 'No working hours in the next 3 days'],
  ]],
  ['public holidays are not work: Christmas Day is no window',
    [LDN, NYC], '2026-12-23T14:05:00Z', 0, [
      ['PageDown', day('12-24', '14:00'), 'Everyone in work hours for 4h'],
      ['PageDown', day('12-24', '14:00'), 'No other overlap within 3 days'],
    ]],
  ['only a Saturday quarter hour left behind: the notice looks back', [LDN, NYC], '2026-03-10T14:05:00Z', -4290, [
    ['PageUp', day('03-07', '14:30'), 'No working hours in the previous 3 days'],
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
      for (const [key, at, notice] of presses) {
        assert.deepEqual(await jump(page, key), [at, notice], `${name}: ${key}`);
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
    assert.deepEqual(await jump(page, 'button'), [day('03-05', '14:00'), 'Everyone in work hours for 4h']);
    assert.equal(await page.$eval('#plan-state', (e) => e.textContent), 'Preview · Thu 2:00 PM');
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
    await setShift(page, 60); // 10:05 AM in New York, on its quarter hour: 10:00 AM
    const zoned = [
      'Wed, Mar 4 · 3:00 PM GMT — London (Vellamy) ★',
      'Wed, Mar 4 · 10:00 AM EST — New York',
      'Wed, Mar 4 · 8:30 PM UTC +5:30 — Bengaluru',
      'Thu, Mar 5 · 12:00 AM UTC +9 — Tokyo',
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
    await setShift(page, 4320); // the last quarter hour within three days: 14:00 UTC
    await page.click('#btn-copy', { modifiers: ['Shift'] });
    await page.waitForFunction(() => document.getElementById('toast').textContent !== '', null, { timeout: 3000 });
    assert.equal(await clipboard(page), [
      'Mon, Mar 9 · 10:00 EDT — New York ★',
      'Mon, Mar 9 · 14:00 GMT — London',
      'Mon, Mar 9 · 18:00 UTC +4 — Dubai',
    ].join('\n'));
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});
