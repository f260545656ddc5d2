// Each teammate's clock: its own working hours (status, repair, the row's
// editor), when an away teammate is back, and clock changes in the week ahead.
// Fixed clock, zone and locale in every test.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, closeBrowser, city, pageErrors, skipFor } from './harness.mjs';
import { LDN, NYC, TYO, WED, openTeam as open, SETTINGS_KEY as KEY } from './team-fixtures.mjs';

after(closeBrowser);

const T = { timeout: 120000 };

const LHI = city('Lord Howe Island', 'Australia', 'Australia/Lord_Howe', 'LHI');
const RUH = city('Riyadh', 'Saudi Arabia', 'Asia/Riyadh', 'RUH');

// What a row offers beyond its time: pill text and tooltip, the label read
// out, and the clock-change badge.
function rowNotes(page) {
  return page.$$eval('#list .row', (rows) => rows.map((r) => {
    const pill = r.querySelector('.pill');
    const dst = r.querySelector('.dst');
    return {
      pill: pill.textContent,
      tip: pill.getAttribute('title'),
      aria: r.getAttribute('aria-label'),
      dst: dst && !dst.hidden ? dst.textContent : null,
      dstTip: dst && !dst.hidden ? dst.getAttribute('title') : null,
    };
  }));
}

// Moves the paused clock to an instant and redraws.
async function at({ page, clock }, iso) {
  await clock.setSystemTime(iso);
  await page.evaluate(() => window.__zwcTest.refresh());
}

// The card with one clock, its home, at an instant.
async function showAt(h, c, iso) {
  await h.page.evaluate((cs) => {
    const s = window.__zwcTest.getSettings();
    s.cities = cs;
    s.homeId = cs[0].id;
    window.__zwcTest.rebuild();
  }, [c]);
  await at(h, iso);
}

// The editor's steps are read through Playwright's locators, which only Debian's Chromium has here;
// the keys they press are checked in both engines (access.test.mjs).
describe('own working hours', () => {
  test('statusOf uses a clock’s own hours instead of the global ones; the sleep band still wins', T, async () => {
    const { page, errors, close } = await open([LDN]);
    try {
      const own = { ...NYC, workStart: 12, workEnd: 20 };
      const early = { ...NYC, workStart: 5, workEnd: 13 };
      // [city, hf, dow, global start, global end, status]
      const cases = [
        [own, 9 + 5 / 60, 3, 9, 18, { kind: 'edge', before: 175 }],
        [own, 12, 3, 9, 18, { kind: 'work', left: 480 }],
        [own, 19.5, 3, 9, 18, { kind: 'work', left: 30 }],
        [own, 20, 3, 9, 18, { kind: 'edge', after: true }],
        [own, 12, 3, 13, 14, { kind: 'work', left: 480 }],
        [own, 12, 6, 9, 18, { kind: 'weekend' }],
        [own, 21.5, 3, 9, 18, { kind: 'edge', after: true }],
        [early, 6, 3, 9, 18, { kind: 'sleep' }],
        [early, 7, 3, 9, 18, { kind: 'work', left: 360 }],
        [NYC, 12, 3, 13, 14, { kind: 'edge', before: 60 }],
      ];
      const got = await page.evaluate((cs) => cs.map(([c, hf, dow, ws, we]) => {
        const s = window.__zwcTest.getSettings();
        s.workStart = ws;
        s.workEnd = we;
        const st = window.__zwcTest.statusOf(c, hf, dow);
        if (st.left !== undefined) st.left = Math.round(st.left);
        if (st.before !== undefined) st.before = Math.round(st.before);
        return st;
      }), cases);
      cases.forEach((c, i) => assert.deepEqual(got[i], c[5], `case ${i}`));
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });

  test('a row with its own hours: pill, ring colour and tooltip follow them', T, async () => {
    // 9:05 AM in New York.
    const own = { ...NYC, workStart: 12, workEnd: 20 };
    for (const [hour12, tip] of [[true, 'Works 12:00 PM – 8:00 PM'], [false, 'Works 12:00 – 20:00']]) {
      const { page, errors, close } = await open([LDN, own], { extra: { hour12 } });
      try {
        const [, ny] = await rowNotes(page);
        assert.equal(ny.pill, 'Starts in 2h 55m');
        assert.equal(ny.tip.split('\n')[0], tip);
        const arc = await page.$eval('#list .row:nth-child(2) .ring circle:nth-of-type(2)', (c) => c.getAttribute('stroke'));
        assert.equal(arc, '#d9b56f', 'edge colour, not work');
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    }
  });

  test('repair keeps a valid pair and drops an invalid one, keeping the rest of the city', T, async () => {
    const pairs = [
      [{ workStart: 12, workEnd: 20 }, { workStart: 12, workEnd: 20 }],
      [{ workStart: 5, workEnd: 23 }, { workStart: 5, workEnd: 23 }],
      [{ workStart: '12', workEnd: 20 }, {}],
      [{ workStart: 12.5, workEnd: 20 }, {}],
      [{ workStart: 4, workEnd: 20 }, {}],
      [{ workStart: 13, workEnd: 20 }, {}],
      [{ workStart: 9, workEnd: 24 }, {}],
      [{ workStart: 9, workEnd: 12 }, {}],
      [{ workStart: 12 }, {}],
      [{ workEnd: 20 }, {}],
      [{ workStart: null, workEnd: null }, {}],
    ];
    const cities = pairs.map(([pair], i) => ({ ...city('Clock' + i, 'United States', 'America/New_York', 'C' + i), label: 'L' + i, ...pair }));
    // Four clocks at most per page.
    for (let from = 0; from < cities.length; from += 4) {
      const batch = cities.slice(from, from + 4);
      const { page, errors, close } = await open(batch);
      try {
        const stored = await page.evaluate((k) => JSON.parse(localStorage.getItem(k)).cities, KEY);
        batch.forEach((c, j) => {
          const { workStart, workEnd, ...rest } = c;
          void workStart;
          void workEnd;
          assert.deepEqual(stored[j], { ...rest, ...pairs[from + j][1] }, JSON.stringify(pairs[from + j][0]));
        });
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    }
  });

  test('the row’s "Work hours" editor, by keyboard: choose, use the default, leave with Escape', T, async () => {
    const { page, errors, close } = await open([LDN, NYC]);
    try {
      await setShiftAndPanel(page);
      await page.focus('#list .row:nth-child(2) [data-act="rename"]');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Work hours');
      await page.keyboard.press('Enter');
      const ed = page.locator('#list .row:nth-child(2) .hours-ed');
      assert.equal(await ed.isVisible(), true);
      // The lists start at the hours in force: the global 9 to 18.
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Work starts');
      assert.deepEqual(await ed.locator('select').evaluateAll((s) => s.map((x) => x.value)), ['9', '18']);
      // Three hours later, then to the end list and an hour earlier.
      for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowDown');
      await page.keyboard.press('Tab');
      await page.keyboard.press('ArrowUp');
      let stored = await page.evaluate((k) => JSON.parse(localStorage.getItem(k)).cities[1], KEY);
      assert.deepEqual([stored.workStart, stored.workEnd], [12, 17]);
      // 9:20 AM in New York, previewed on its quarter hour 9:15 AM: the pill follows at once.
      assert.equal((await rowNotes(page))[1].pill, 'Starts in 2h 45m');
      assert.match((await rowNotes(page))[1].tip, /^Works 12:00 PM – 5:00 PM/);

      // Escape closes the editor only: the settings panel and the preview stay.
      await page.keyboard.press('Escape');
      assert.equal(await ed.count(), 0);
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Work hours');
      assert.equal(await page.locator('#panel-settings').isVisible(), true);
      assert.notEqual(await page.evaluate(() => window.__zwcTest.getPreview()), null);

      // "Use default" clears the clock's own hours.
      await page.keyboard.press('Enter');
      await page.keyboard.press('Tab');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Use default');
      await page.keyboard.press('Enter');
      stored = await page.evaluate((k) => JSON.parse(localStorage.getItem(k)).cities[1], KEY);
      assert.equal('workStart' in stored || 'workEnd' in stored, false);
      assert.equal(await ed.count(), 0);
      assert.equal((await rowNotes(page))[1].pill, 'Good time to call');
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });

  test('the editor closes when the focus leaves it, and by pointer it works the same', T, async () => {
    const { page, errors, close } = await open([LDN, NYC]);
    try {
      const row = page.locator('#list .row').nth(1);
      await row.hover();
      await row.locator('[data-act="hours"]').click();
      await row.locator('.hours-ed select').nth(1).selectOption('20');
      const stored = await page.evaluate((k) => JSON.parse(localStorage.getItem(k)).cities[1], KEY);
      assert.deepEqual([stored.workStart, stored.workEnd], [9, 20]);
      await page.focus('#scrub');
      assert.equal(await row.locator('.hours-ed').count(), 0);
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });
});

// A small preview and the settings panel open, so that the editor's Escape
// can be seen to touch neither.
async function setShiftAndPanel(page) {
  await page.evaluate(() => window.__zwcTest.setShift(15));
  await page.click('#btn-settings');
}

// When a clock is back and when its clocks change come from the zone rules: in the widget, its
// host's; both engines.
for (const engine of ENGINES) {
  describe(`back at [${engine}]`, { skip: skipFor(engine) }, () => {
    // Each case: the clock, the instant, and the pill's tooltip (null: none).
    const CASES = [
      ['asleep: Tokyo at 11:05 PM on a Wednesday', TYO, WED, 'Back at 9:00 AM Thu · in 9h 55m'],
      ['before hours', LDN, '2026-03-04T07:05:00Z', 'Back at 9:00 AM Wed · in 1h 55m'],
      ['a minute before', LDN, '2026-03-04T08:59:00Z', 'Back at 9:00 AM Wed · in 1m'],
      ['at the start: in work', LDN, '2026-03-04T09:00:00Z', null],
      ['the last minute of work', LDN, '2026-03-04T17:59:00Z', null],
      ['at the end of hours', LDN, '2026-03-04T18:00:00Z', 'Back at 9:00 AM Thu · in 15h'],
      ['Friday evening, across the weekend', LDN, '2026-03-06T18:30:00Z', 'Back at 9:00 AM Mon · in 2d 14h'],
      ['Saturday morning', LDN, '2026-03-07T10:00:00Z', 'Back at 9:00 AM Mon · in 1d 23h'],
      ['Sunday at nine: exactly a day', LDN, '2026-03-08T09:00:00Z', 'Back at 9:00 AM Mon · in 1d'],
      ['a weekend with a clock change: an hour shorter', NYC, '2026-03-07T15:00:00Z', 'Back at 9:00 AM Mon · in 1d 22h'],
      ['a Friday–Saturday weekend', RUH, '2026-03-06T06:00:00Z', 'Back at 9:00 AM Sun · in 2d'],
    ];
    test('the tooltip of a row out of work says when that clock is back, and its label says how long', T, async () => {
      const h = await open([LDN], { engine });
      const { page, errors, close } = h;
      try {
        for (const [name, c, now, tip] of CASES) {
          await showAt(h, c, now);
          const [row] = await rowNotes(page);
          assert.equal(row.tip, tip, name);
          if (tip) assert.ok(row.aria.split(', ').includes('back in ' + tip.split(' · in ')[1]), `${name}: ${row.aria}`);
          else assert.ok(!row.aria.includes('back in'), name);
        }
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    });

    test('from the previewed instant, with own hours, and none when no work comes within 8 days', T, async () => {
      const own = { ...NYC, workStart: 12, workEnd: 20 };
      const idle = city('Idle', 'Nowhere', 'Europe/London', 'IDL');
      const h = await open([LDN, own], { engine });
      const { page, errors, close } = h;
      try {
        assert.deepEqual((await rowNotes(page))[1].tip, 'Works 12:00 PM – 8:00 PM\nBack at 12:00 PM Wed · in 2h 55m');
        assert.equal((await rowNotes(page))[0].tip, null, 'London is in work');
        await page.evaluate(() => window.__zwcTest.setShift(4 * 60)); // 6:05 PM in London, previewed at 6:00 PM
        const [ldn, ny] = await rowNotes(page);
        assert.equal(ldn.tip, 'Back at 9:00 AM Thu · in 15h');
        assert.equal(ny.tip, 'Works 12:00 PM – 8:00 PM', 'New York is in work at 1:00 PM');
        // A country that rests every day never comes back.
        await page.evaluate((c) => {
          window.__zwcTest.WEEKENDS.set('Nowhere', [0, 1, 2, 3, 4, 5, 6]);
          window.__zwcTest.addCity(c);
        }, idle);
        const notes = await rowNotes(page);
        assert.equal(notes[2].tip, null);
        assert.ok(!notes[2].aria.includes('back in'));
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    });
  });
}

for (const engine of ENGINES) {
  describe(`clock changes ahead [${engine}]`, { skip: skipFor(engine) }, () => {
    // Each case: the clock, the instant, and the badge's tooltip (null: no badge).
    const CASES = [
      ['New York four days ahead', NYC, WED, 'Clocks go forward 1h on Sun, Mar 8'],
      ['New York, exactly seven days ahead', NYC, '2026-03-01T07:00:00Z', 'Clocks go forward 1h on Sun, Mar 8'],
      ['New York, a minute more than seven days ahead', NYC, '2026-03-01T06:59:00Z', null],
      ['New York the minute before', NYC, '2026-03-08T06:59:00Z', 'Clocks go forward 1h on Sun, Mar 8'],
      ['New York after its change', NYC, '2026-03-08T07:00:00Z', null],
      ['London, the week before', LDN, '2026-03-25T12:00:00Z', 'Clocks go forward 1h on Sun, Mar 29'],
      ['London, nine days before', LDN, '2026-03-20T12:00:00Z', null],
      ['London in the autumn', LDN, '2026-10-21T12:00:00Z', 'Clocks go back 1h on Sun, Oct 25'],
      ['Lord Howe Island: half an hour back', LHI, '2026-04-01T00:00:00Z', 'Clocks go back 30m on Sun, Apr 5'],
      ['Lord Howe Island: half an hour forward', LHI, '2026-09-30T00:00:00Z', 'Clocks go forward 30m on Sun, Oct 4'],
      ['Tokyo never changes', TYO, WED, null],
    ];
    test('the badge and its tooltip, and the label read out', T, async () => {
      const h = await open([LDN], { engine });
      const { page, errors, close } = h;
      try {
        for (const [name, c, now, tip] of CASES) {
          await showAt(h, c, now);
          const [row] = await rowNotes(page);
          assert.deepEqual([row.dst, row.dstTip], tip ? ['DST', tip] : [null, null], name);
          if (tip) assert.ok(row.aria.endsWith(', ' + tip.replace('Clocks', 'clocks')), `${name}: ${row.aria}`);
          else assert.ok(!row.aria.includes('clocks go'), name);
        }
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    });

    test('the badge follows the preview, and is found by bisection, not minute by minute', T, async () => {
      // Friday 6 March: New York's change is on Sunday.
      const h = await open([NYC, TYO], {
        engine,
        now: '2026-03-06T14:05:00Z',
        initScript: () => {
          const real = Intl.DateTimeFormat.prototype.formatToParts;
          window.__parts = 0;
          Intl.DateTimeFormat.prototype.formatToParts = function (...a) {
            window.__parts++;
            return real.apply(this, a);
          };
        },
      });
      const { page, errors, close } = h;
      try {
        assert.equal((await rowNotes(page))[0].dst, 'DST');
        // Boot, one update and the week's search together ask the engine a few
        // dozen times; a minute-by-minute scan would take ten thousand.
        assert.ok(await page.evaluate(() => window.__parts) < 400, String(await page.evaluate(() => window.__parts)));
        await page.evaluate(() => window.__zwcTest.setShift(-4320)); // Tuesday
        assert.equal((await rowNotes(page))[0].dstTip, 'Clocks go forward 1h on Sun, Mar 8');
        await page.evaluate(() => window.__zwcTest.setShift(4320)); // Monday, past the change
        assert.equal((await rowNotes(page))[0].dst, null);
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    });
  });
}

