// Clock rows in headless Chromium: what a row says at fixed instants, the
// header, and the row actions (home base, rename, remove with Undo, reorder,
// window move) and the refresh schedule, all with a fixed zone, locale and clock.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, openPage, closeBrowser, drawnBoxOf, pageErrors, settingsRecord as record, skipFor } from './harness.mjs';
import { drawnBox } from './widget-engine.mjs';

after(closeBrowser);

const T = { timeout: 45000 };
const KEY = 'zq-world-clock';

const LONDON = { id: 'London|Europe/London', name: 'London', country: 'United Kingdom', tz: 'Europe/London', code: 'LDN', landmark: 'bigben' };
const NEW_YORK = { id: 'New York|America/New_York', name: 'New York', country: 'United States', tz: 'America/New_York', code: 'NYC', landmark: 'liberty' };
const TOKYO = { id: 'Tokyo|Asia/Tokyo', name: 'Tokyo', country: 'Japan', tz: 'Asia/Tokyo', code: 'TYO', landmark: 'tokyotower' };
const KOLKATA = { id: 'Kolkata|Asia/Kolkata', name: 'Kolkata', country: 'India', tz: 'Asia/Kolkata', code: 'CCU', label: 'Priya' };
const DUBAI = { id: 'Dubai|Asia/Dubai', name: 'Dubai', country: 'United Arab Emirates', tz: 'Asia/Dubai', code: 'DXB' };
const ALL = [LONDON, NEW_YORK, TOKYO, KOLKATA];
// Four more: a full card of eight with ALL.
const MORE = [
  { id: 'Paris|Europe/Paris', name: 'Paris', country: 'France', tz: 'Europe/Paris', code: 'PAR' },
  { id: 'Lagos|Africa/Lagos', name: 'Lagos', country: 'Nigeria', tz: 'Africa/Lagos', code: 'LOS' },
  { id: 'Sydney|Australia/Sydney', name: 'Sydney', country: 'Australia', tz: 'Australia/Sydney', code: 'SYD' },
  { id: 'Lima|America/Lima', name: 'Lima', country: 'Peru', tz: 'America/Lima', code: 'LIM' },
];


// Counts whole writes of the settings record, so "saves nothing" is checkable.
function countSaves() {
  const setItem = Storage.prototype.setItem;
  window.__saves = 0;
  Storage.prototype.setItem = function (k, v) {
    if (k === 'zq-world-clock') window.__saves++;
    return setItem.call(this, k, v);
  };
}

async function open(opts = {}) {
  const p = await openPage({
    testHooks: true,
    paused: true,
    initScript: countSaves,
    storage: { [KEY]: opts.record || record(ALL) },
    ...opts,
  });
  p.at = async (iso) => {
    await p.clock.setSystemTime(iso);
    await p.page.evaluate(() => window.__zwcTest.refresh());
  };
  p.rows = () =>
    p.page.$$eval('#list .row', (rows) =>
      rows.map((r) => {
        const pill = r.querySelector('.pill');
        return {
          id: r.dataset.id,
          home: r.classList.contains('home'),
          star: !r.querySelector('.star').hidden,
          name: r.querySelector('.nm').textContent,
          sub: r.querySelector('.sub').textContent,
          pill: pill && pill.className,
          pillText: pill && pill.textContent,
          t: r.querySelector('.t').textContent,
          ap: r.querySelector('.ap').textContent,
          // The date line without the clock-change badge at its end (teammates.test.mjs).
          d: r.querySelector('.d').innerHTML.replace(/<span class="dst"[^>]*>DST<\/span>$/, ''),
          aria: r.getAttribute('aria-label'),
        };
      }),
    );
  p.stored = () => p.page.evaluate((k) => JSON.parse(localStorage.getItem(k)), KEY);
  p.saves = () => p.page.evaluate(() => window.__saves);
  p.toastText = () => p.page.$eval('#toast', (t) => (t.classList.contains('show') ? t.textContent.trim() : null));
  p.act = async (index, act) => {
    const row = p.page.locator('#list .row').nth(index);
    await row.hover();
    await row.locator(`[data-act="${act}"]`).click();
  };
  return p;
}

// Times, dates and labels are Intl's: checked in both engines.
for (const engine of ENGINES) {
  describe(`row contents at fixed instants [${engine}]`, { skip: skipFor(engine) }, () => {
    // London is home; New York, Tokyo and Kolkata (labelled "Priya") around it.
    // Each case: [instant, expected per row as [sub, pill class, pill text, time, marker, date line]].
    const CASES = [
      ['2025-03-04T12:00:00Z', 'Tuesday noon in London', [
        ['United Kingdom · GMT · UTC', 'pill work', 'Your work hours', '12:00', 'PM', 'Tue, Mar 4'],
        ['United States · EST · UTC −5', 'pill edge', 'Starts in 2h', '7:00', 'AM', 'Tue, Mar 4 · −5h'],
        ['Japan · UTC +9', 'pill edge', 'After hours', '9:00', 'PM', 'Tue, Mar 4 · +9h'],
        ['Priya · UTC +5:30', 'pill work', 'Ends in 30m', '5:30', 'PM', 'Tue, Mar 4 · +5h 30m'],
      ]],
      ['2025-03-04T17:00:00Z', 'one hour of work left at home; Tokyo tomorrow', [
        ['United Kingdom · GMT · UTC', 'pill work', 'Wrapping up · 1h', '5:00', 'PM', 'Tue, Mar 4'],
        ['United States · EST · UTC −5', 'pill work', 'Good time to call', '12:00', 'PM', 'Tue, Mar 4 · −5h'],
        ['Japan · UTC +9', 'pill sleep', 'Asleep', '2:00', 'AM', 'Wed · <b>Tomorrow</b> · +9h'],
        ['Priya · UTC +5:30', 'pill sleep', 'Asleep', '10:30', 'PM', 'Tue, Mar 4 · +5h 30m'],
      ]],
      ['2025-03-04T00:30:00Z', 'home asleep; New York yesterday', [
        ['United Kingdom · GMT · UTC', 'pill sleep', 'Your night', '12:30', 'AM', 'Tue, Mar 4'],
        ['United States · EST · UTC −5', 'pill edge', 'After hours', '7:30', 'PM', 'Mon · <b>Yesterday</b> · −5h'],
        ['Japan · UTC +9', 'pill work', 'Good time to call', '9:30', 'AM', 'Tue, Mar 4 · +9h'],
        ['Priya · UTC +5:30', 'pill sleep', 'Asleep', '6:00', 'AM', 'Tue, Mar 4 · +5h 30m'],
      ]],
      ['2025-03-04T22:15:00Z', 'work ending elsewhere, starting tomorrow in Tokyo', [
        ['United Kingdom · GMT · UTC', 'pill sleep', 'Your night', '10:15', 'PM', 'Tue, Mar 4'],
        ['United States · EST · UTC −5', 'pill work', 'Ends in 45m', '5:15', 'PM', 'Tue, Mar 4 · −5h'],
        ['Japan · UTC +9', 'pill edge', 'Starts in 1h 45m', '7:15', 'AM', 'Wed · <b>Tomorrow</b> · +9h'],
        ['Priya · UTC +5:30', 'pill sleep', 'Asleep', '3:45', 'AM', 'Wed · <b>Tomorrow</b> · +5h 30m'],
      ]],
      ['2025-03-08T12:00:00Z', 'Saturday', [
        ['United Kingdom · GMT · UTC', 'pill weekend', 'Your weekend', '12:00', 'PM', 'Sat, Mar 8'],
        ['United States · EST · UTC −5', 'pill weekend', 'Weekend', '7:00', 'AM', 'Sat, Mar 8 · −5h'],
        ['Japan · UTC +9', 'pill weekend', 'Weekend', '9:00', 'PM', 'Sat, Mar 8 · +9h'],
        ['Priya · UTC +5:30', 'pill weekend', 'Weekend', '5:30', 'PM', 'Sat, Mar 8 · +5h 30m'],
      ]],
      ['2025-07-01T12:00:00Z', 'summer time: GMT+1 is no abbreviation', [
        ['United Kingdom · UTC +1', 'pill work', 'Your work hours', '1:00', 'PM', 'Tue, Jul 1'],
        ['United States · EDT · UTC −4', 'pill edge', 'Starts in 1h', '8:00', 'AM', 'Tue, Jul 1 · −5h'],
        ['Japan · UTC +9', 'pill edge', 'After hours', '9:00', 'PM', 'Tue, Jul 1 · +8h'],
        ['Priya · UTC +5:30', 'pill work', 'Ends in 30m', '5:30', 'PM', 'Tue, Jul 1 · +4h 30m'],
      ]],
    ];

    test('sub line, pill, time, marker, date line and aria-label', T, async () => {
      const p = await open({ engine });
      try {
        for (const [instant, why, expected] of CASES) {
          await p.at(instant);
          const rows = await p.rows();
          assert.equal(rows.length, 4, why);
          rows.forEach((r, i) => {
            const [sub, pill, pillText, t, ap, d] = expected[i];
            const what = `${why}: ${r.name}`;
            assert.deepEqual([r.sub, r.pill, r.pillText, r.t, r.ap, r.d], [sub, pill, pillText, t, ap, d], what);
            const date = d.startsWith('Wed ·') || d.startsWith('Mon ·') ? null : d.split(' · ')[0];
            // What follows the date (back in, clock changes) is teammates.test.mjs's.
            if (date) assert.equal(r.aria.replace(/, (back in|clocks go) .*$/, ''), `${r.name}: ${t} ${ap}, ${date}`, what);
          });
        }
        // The Tomorrow/Yesterday rows still name the full date in their label.
        await p.at('2025-03-04T17:00:00Z');
        assert.equal((await p.rows())[2].aria, 'Tokyo: 2:00 AM, Wed, Mar 5, back in 7h');
        assert.deepEqual(p.errors.filter((e) => e.startsWith('pageerror')), []);
      } finally {
        await p.close();
      }
    });

    test('home star, the label markup and the day ring', T, async () => {
      const p = await open({ engine });
      try {
        await p.at('2025-03-04T12:00:00Z');
        const rows = await p.rows();
        assert.deepEqual(rows.map((r) => [r.home, r.star]), [[true, true], [false, false], [false, false], [false, false]]);
        const r = await p.page.$eval('#list .row:nth-child(4)', (row) => ({
          who: row.querySelector('.sub .who').textContent,
          arc: row.querySelector('.ring circle:nth-of-type(2)').getAttribute('stroke-dasharray'),
          color: row.querySelector('.ring circle:nth-of-type(2)').getAttribute('stroke'),
          glyph: row.querySelector('.ring g').getAttribute('fill'),
        }));
        // Kolkata at 17:30: 17.5 / 24 of the 131.9-long circle, work colour, sun.
        assert.deepEqual(r, { who: 'Priya', arc: '96.2 131.9', color: '#7fcf9f', glyph: '#f1c96b' });
        // Night at 21:00 in Tokyo: the moon in the night colour.
        assert.equal(await p.page.$eval('#list .row:nth-child(3) .ring g', (g) => g.getAttribute('fill')), '#c9d3e6');
      } finally {
        await p.close();
      }
    });

    test('24-hour clock: no marker in the time or the label', T, async () => {
      const p = await open({ engine, record: record([LONDON, NEW_YORK], { hour12: false }) });
      try {
        await p.at('2025-03-04T09:03:00Z');
        const rows = await p.rows();
        assert.deepEqual(rows.map((r) => [r.t, r.ap, r.aria]), [
          ['09:03', '', 'London: 09:03, Tue, Mar 4'],
          ['04:03', '', 'New York: 04:03, Tue, Mar 4, back in 4h 57m, clocks go forward 1h on Sun, Mar 9'],
        ]);
      } finally {
        await p.close();
      }
    });

    test('two days apart shows the full date, not Tomorrow or Yesterday', T, async () => {
      const KIRITIMATI = { id: 'Kiritimati|Pacific/Kiritimati', name: 'Kiritimati', country: 'Kiribati', tz: 'Pacific/Kiritimati', code: 'KIR' };
      const PAGO = { id: 'Pago Pago|Pacific/Pago_Pago', name: 'Pago Pago', country: 'American Samoa', tz: 'Pacific/Pago_Pago', code: 'PPG' };
      const p = await open({ engine, record: record([KIRITIMATI, PAGO]) });
      try {
        await p.at('2025-03-04T10:30:00Z');
        assert.deepEqual((await p.rows()).map((r) => r.d), ['Wed, Mar 5', 'Mon, Mar 3 · −25h']);
        await p.page.evaluate((id) => window.__zwcTest.setHome(id), PAGO.id);
        assert.deepEqual((await p.rows()).map((r) => r.d), ['Wed, Mar 5 · +25h', 'Mon, Mar 3']);
      } finally {
        await p.close();
      }
    });
  });
}

describe('header and in-place updates', () => {
  test('date, Live or Planning, tagline; rows and unchanged scenes kept', T, async () => {
    const p = await open();
    try {
      await p.at('2025-03-04T12:00:00Z');
      const head = () =>
        p.page.evaluate(() => ({
          date: document.getElementById('today-date').textContent,
          state: document.getElementById('today-state').textContent,
          planning: document.getElementById('today-state').classList.contains('planning'),
          tagline: document.getElementById('tagline').innerHTML,
        }));
      assert.deepEqual(await head(), { date: 'Tue, Mar 4', state: 'Live', planning: false, tagline: '4 cities. <em>No borders.</em>' });

      // Mark the elements; a plain refresh must keep them (no rebuild) and must
      // not re-insert a skyline that is still in the same ten-minute step.
      await p.page.evaluate(() => {
        document.querySelectorAll('#list .row').forEach((r) => {
          r.__mark = true;
          r.querySelector('.scene').firstElementChild.__mark = true;
        });
      });
      const marks = () =>
        p.page.$$eval('#list .row', (rs) => rs.map((r) => [!!r.__mark, !!r.querySelector('.scene').firstElementChild.__mark]));
      await p.at('2025-03-04T12:05:00Z');
      assert.deepEqual(await marks(), [[true, true], [true, true], [true, true], [true, true]]);
      await p.at('2025-03-04T12:10:00Z');
      assert.deepEqual(await marks(), [[true, false], [true, false], [true, false], [true, false]]);

      await p.page.evaluate(() => window.__zwcTest.setShift(120));
      assert.deepEqual(await head(), { date: 'Tue, Mar 4', state: 'Planning', planning: true, tagline: 'Previewing <em>2h ahead</em>' });
      assert.equal((await p.rows())[0].t, '2:15', '12:10 PM and two hours, on the quarter hour');
      await p.page.evaluate(() => window.__zwcTest.setShift(0));
      assert.equal((await head()).state, 'Live');
    } finally {
      await p.close();
    }
  });

  test('one city says "1 city"', T, async () => {
    const p = await open({ record: record([TOKYO]) });
    try {
      assert.equal(await p.page.$eval('#tagline', (t) => t.innerHTML), '1 city. <em>No borders.</em>');
    } finally {
      await p.close();
    }
  });
});

describe('row actions', () => {
  test('make home base: in place, saved, noticed, also when already home', T, async () => {
    const p = await open();
    try {
      await p.at('2025-03-04T12:00:00Z');
      await p.page.evaluate(() => document.querySelectorAll('#list .row').forEach((r) => (r.__mark = true)));
      const saves = await p.saves();
      await p.act(1, 'home');
      const rows = await p.rows();
      assert.deepEqual(rows.map((r) => [r.home, r.star]), [[false, false], [true, true], [false, false], [false, false]]);
      assert.equal(rows[1].pillText, 'Starts in 2h');
      assert.equal(rows[1].d, 'Tue, Mar 4');
      assert.deepEqual([rows[0].pillText, rows[0].d], ['Good time to call', 'Tue, Mar 4 · +5h']);
      assert.equal((await p.stored()).homeId, NEW_YORK.id);
      assert.equal(await p.toastText(), 'New York is now home base');
      assert.ok(await p.page.$$eval('#list .row', (rs) => rs.every((r) => r.__mark)), 'rows were rebuilt');
      assert.equal(await p.saves(), saves + 1);

      await p.clock.runFor(2000);
      assert.equal(await p.toastText(), null);
      await p.act(1, 'home');
      assert.equal(await p.saves(), saves + 2);
      assert.equal(await p.toastText(), 'New York is now home base');
    } finally {
      await p.close();
    }
  });

  test('rename: commit, markup kept literal, blank removes, Escape cancels', T, async () => {
    const p = await open();
    try {
      const field = p.page.locator('#list .row:nth-child(2) input.rename');
      await p.act(1, 'rename');
      assert.equal(await field.getAttribute('placeholder'), 'Teammate or team, e.g. Vellamy · Design');
      assert.equal(await field.getAttribute('maxlength'), '32');
      await field.pressSequentially('  <b>Ana</b> & "co"  ');
      await field.press('Enter');
      assert.equal(await field.count(), 0);
      const sub = await p.page.$eval('#list .row:nth-child(2) .sub', (s) => ({ who: s.querySelector('.who').textContent, bold: s.querySelectorAll('b').length }));
      assert.deepEqual(sub, { who: '<b>Ana</b> & "co"', bold: 0 });
      assert.equal((await p.stored()).cities[1].label, '<b>Ana</b> & "co"');

      // Reopened, the field holds the label as typed, quotes included.
      await p.act(1, 'rename');
      assert.equal(await field.inputValue(), '<b>Ana</b> & "co"');
      await field.fill('Ana');
      await field.press('Escape');
      assert.equal((await p.rows())[1].sub, '<b>Ana</b> & "co" · EST · UTC −5');
      assert.equal((await p.stored()).cities[1].label, '<b>Ana</b> & "co"');

      // Only blanks: the label goes, the country comes back.
      await p.act(1, 'rename');
      await field.fill('   ');
      await field.press('Enter');
      assert.equal((await p.rows())[1].sub, 'United States · EST · UTC −5');
      assert.equal('label' in (await p.stored()).cities[1], false);

      // Leaving the field commits, like Enter.
      await p.act(2, 'rename');
      await p.page.locator('#list .row:nth-child(3) input.rename').fill('Kenji');
      await p.page.click('#tagline');
      assert.equal((await p.rows())[2].sub, 'Kenji · UTC +9');
      assert.equal((await p.stored()).cities[2].label, 'Kenji');
      assert.deepEqual(p.errors.filter((e) => e.startsWith('pageerror')), []);
    } finally {
      await p.close();
    }
  });

  test('rename by double click; Escape keeps an open panel and a preview', T, async () => {
    const p = await open();
    try {
      await p.page.evaluate(() => window.__zwcTest.setShift(60));
      await p.page.click('#btn-settings');
      assert.equal(await p.page.$eval('#panel-settings', (e) => e.hidden), false);
      await p.page.dblclick('#list .row:nth-child(1) .nm');
      const field = p.page.locator('#list .row:nth-child(1) input.rename');
      assert.equal(await field.count(), 1);
      await field.fill('Me');
      await field.press('Escape');
      assert.equal(await field.count(), 0);
      assert.equal(await p.page.$eval('#panel-settings', (e) => e.hidden), false);
      assert.equal(await p.page.evaluate(() => window.__zwcTest.getShift()), 60);
      assert.equal('label' in (await p.stored()).cities[0], false);
    } finally {
      await p.close();
    }
  });

  test('a refresh while a rename is open keeps what is being typed', T, async () => {
    const p = await open();
    try {
      await p.act(2, 'rename');
      const field = p.page.locator('#list .row:nth-child(3) input.rename');
      await field.pressSequentially('Ken');
      await p.clock.runFor(61000); // the 20-second refresh and a minute tick
      assert.equal(await field.inputValue(), 'Ken');
      assert.ok(await field.evaluate((f) => document.activeElement === f));
      await field.pressSequentially('ji');
      await field.press('Enter');
      assert.equal((await p.rows())[2].sub, 'Kenji · UTC +9');
    } finally {
      await p.close();
    }
  });

  test('remove and Undo: position, home base, new row', T, async () => {
    const p = await open();
    try {
      await p.act(2, 'remove');
      assert.deepEqual((await p.rows()).map((r) => r.name), ['London', 'New York', 'Kolkata']);
      assert.deepEqual((await p.stored()).cities.map((c) => c.name), ['London', 'New York', 'Kolkata']);
      assert.equal(await p.toastText(), 'Removed Tokyo Undo');
      assert.equal(await p.page.$eval('#toast', (t) => getComputedStyle(t).pointerEvents), 'auto');
      await p.clock.runFor(4000); // still offered after four seconds
      await p.page.click('#toast button');
      assert.deepEqual((await p.rows()).map((r) => r.name), ['London', 'New York', 'Tokyo', 'Kolkata']);
      assert.deepEqual((await p.stored()).cities.map((c) => c.name), ['London', 'New York', 'Tokyo', 'Kolkata']);
      assert.deepEqual(await p.page.$$eval('#list .row', (rs) => rs.map((r) => r.classList.contains('new'))), [false, false, true, false]);
      // The rebuilt rows, the restored one included, all carry their skyline.
      assert.deepEqual(await p.page.$$eval('#list .row .scene', (ss) => ss.map((s) => !!s.querySelector('svg'))), [true, true, true, true]);
      assert.equal(await p.toastText(), null);

      // The home base: the next first city takes over, and Undo gives it back.
      await p.act(0, 'remove');
      assert.equal((await p.stored()).homeId, NEW_YORK.id);
      assert.deepEqual((await p.rows()).map((r) => r.home), [true, false, false]);
      await p.page.click('#toast button');
      assert.equal((await p.stored()).homeId, LONDON.id);
      assert.deepEqual((await p.rows()).map((r) => [r.name, r.home]), [['London', true], ['New York', false], ['Tokyo', false], ['Kolkata', false]]);
    } finally {
      await p.close();
    }
  });

  test('the Undo notice stays under the pointer or the focus, keeps a late click from the link below, answers Ctrl+Z', T, async () => {
    const p = await open({ hostStub: true });
    const { page } = p;
    const names = async () => (await p.rows()).map((r) => r.name);
    try {
      // The pointer resting on the notice keeps it past its five seconds; leaving gives it its time again.
      await p.act(3, 'remove');
      await page.hover('#toast');
      await p.clock.runFor(9000);
      assert.equal(await p.toastText(), 'Removed Kolkata Undo');
      await page.mouse.move(5, 5);
      await p.clock.runFor(4000);
      assert.equal(await p.toastText(), 'Removed Kolkata Undo');
      await p.clock.runFor(1100);
      assert.equal(await p.toastText(), null);

      // The focus on its action keeps it too.
      await p.act(2, 'remove');
      await page.focus('#toast button');
      await p.clock.runFor(9000);
      assert.equal(await p.toastText(), 'Removed Tokyo Undo');
      await page.evaluate(() => document.activeElement.blur());
      await p.clock.runFor(5100);
      assert.equal(await p.toastText(), null);

      // A click aimed at Undo that lands just as the notice goes ends on the notice, not on the
      // footer's site link underneath (which a click there a moment later does open).
      await p.act(1, 'remove');
      const box = await page.locator('#toast button').boundingBox();
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      await p.clock.runFor(5000);
      assert.equal(await p.toastText(), null);
      await page.mouse.click(x, y);
      assert.deepEqual(await names(), ['London']);
      assert.deepEqual((await p.calls()).filter((c) => c.name === 'open_site'), []);
      await p.clock.runFor(1000);
      assert.ok(await page.evaluate(([px, py]) => !!document.elementFromPoint(px, py).closest('#cta'), [x, y]), 'the site link lies under the notice');

      // Ctrl+Z while the notice shows brings the clock back; once it has gone, nothing.
      await p.act(0, 'remove');
      await page.mouse.move(5, 5);
      await page.keyboard.press('Control+z');
      assert.deepEqual(await names(), ['London']);
      assert.equal(await p.toastText(), null);
      await p.act(0, 'remove');
      await p.clock.runFor(5100);
      await page.keyboard.press('Control+z');
      assert.deepEqual(await names(), []);
      assert.deepEqual(pageErrors(p.errors), []);
    } finally {
      await p.close();
    }
  });

  test('removing the last city: empty state, no footer, header keeps its date', T, async () => {
    const p = await open({ record: record([TOKYO]) });
    try {
      await p.at('2025-03-04T12:00:00Z');
      await p.act(0, 'remove');
      const s = await p.page.evaluate(() => ({
        rows: document.querySelectorAll('#list .row').length,
        empty: document.getElementById('empty').hidden,
        foot: document.getElementById('foot').hidden,
        tagline: document.getElementById('tagline').innerHTML,
        date: document.getElementById('today-date').textContent,
      }));
      assert.deepEqual(s, { rows: 0, empty: false, foot: true, tagline: '0 cities. <em>No borders.</em>', date: 'Tue, Mar 4' });
      assert.equal((await p.stored()).homeId, null);
      await p.page.click('#toast button');
      assert.deepEqual((await p.rows()).map((r) => [r.name, r.home]), [['Tokyo', true]]);
      assert.equal(await p.page.$eval('#foot', (f) => f.hidden), false);
    } finally {
      await p.close();
    }
  });

  test('Undo refuses a ninth clock and a city already back, and says why', T, async () => {
    const p = await open({ record: record([...ALL, ...MORE]) });
    try {
      // Another city takes the free slot while the Undo notice is up.
      await p.act(1, 'remove');
      await p.page.evaluate((c) => {
        window.__zwcTest.getSettings().cities.push(c);
        window.__zwcTest.rebuild();
      }, DUBAI);
      const saves = await p.saves();
      await p.page.click('#toast button');
      assert.deepEqual((await p.rows()).map((r) => r.name), ['London', 'Tokyo', 'Kolkata', ...MORE.map((c) => c.name), 'Dubai']);
      assert.equal(await p.toastText(), '8 clocks max. Remove one to bring New York back.');
      assert.equal(await p.saves(), saves);

      // The same city added again while its Undo is up.
      await p.act(7, 'remove');
      await p.page.evaluate((c) => {
        window.__zwcTest.getSettings().cities.push(c);
        window.__zwcTest.rebuild();
      }, DUBAI);
      await p.page.click('#toast button');
      assert.deepEqual((await p.rows()).map((r) => r.name), ['London', 'Tokyo', 'Kolkata', ...MORE.map((c) => c.name), 'Dubai']);
      assert.equal(await p.toastText(), 'Dubai is already back on the list.');
    } finally {
      await p.close();
    }
  });
});

// The tools a row shows on hover take the ring's place and leave the time, the day period and
// the city's name uncovered, at every size, in both densities and both directions. The boxes are
// the same whether the tools show or not, so no hover is needed.
describe('the row tools leave the texts free', () => {
  const overlaps = (looks) => {
    const drawn = DRAWN;
    const out = [];
    const meets = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    for (const { size, density, dir } of looks) {
      document.documentElement.dir = dir;
      const S = window.__zwcTest.getSettings();
      S.size = size;
      S.density = density;
      window.__zwcTest.applyLook();
      for (const row of document.querySelectorAll('#list .row')) {
        const box = drawn(row);
        const texts = ['.t', '.ap', '.nm'].map((sel) => [sel, drawn(row.querySelector(sel))]).filter(([, b]) => b.width > 0);
        for (const tool of row.querySelectorAll('.tools button')) {
          const t = drawn(tool);
          const inside = t.x >= box.x - 0.5 && t.y >= box.y - 0.5 && t.x + t.width <= box.x + box.width + 0.5 && t.y + t.height <= box.y + box.height + 0.5;
          const hit = texts.filter(([, b]) => meets(t, b)).map(([sel]) => sel);
          if (hit.length || !inside) out.push(`${size}/${density}/${dir} ${row.dataset.id} ${tool.dataset.act}: ${inside ? 'over ' + hit.join(' ') : 'outside the row'}`);
        }
      }
    }
    document.documentElement.dir = 'ltr';
    return out;
  };
  const LOOKS = ['s', 'm', 'l'].flatMap((size) => ['scenic', 'compact'].flatMap((density) => ['ltr', 'rtl'].map((dir) => ({ size, density, dir }))));
  for (const engine of ENGINES) {
    test(`at every size and density, in both directions [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
      // Wide times: 12:48 PM in London, 9:48 PM in Tokyo.
      const p = await openPage({ engine, testHooks: true, paused: true, now: '2025-03-04T12:48:00Z', storage: { [KEY]: record(ALL) } });
      try {
        await p.page.evaluate(() => document.fonts.ready);
        const found = await p.page.evaluate(`(() => { const DRAWN = ${drawnBox}; return (${overlaps})(${JSON.stringify(LOOKS)}); })()`);
        assert.deepEqual(found, []);
      } finally {
        await p.close();
      }
    });
  }
});

// The pointer's events are the engine's: the grip is dragged in both.
for (const engine of ENGINES) {
  describe(`reorder by the grip [${engine}]`, { skip: skipFor(engine) }, () => {
    // Drags the grip of row `index` by `pitches` row pitches (row height + 8).
    async function dragGrip(p, index, pitches, { release = true } = {}) {
      const row = `#list .row:nth-child(${index + 1})`;
      // Rows still entering move under the pointer (in the widget the entrance runs in real time).
      await p.page.waitForFunction(() => !document.querySelector('#list .row.new'), null, { timeout: 3000 }).catch(() => {});
      await p.page.hover(row);
      const box = await drawnBoxOf(p.page, `${row} .grip`);
      // The row's height as the page measures it: the protocol's box of a row still in its
      // entrance animation can be off by a rounding error.
      const rowHeight = (await drawnBoxOf(p.page, row)).height;
      const pitch = rowHeight + 8;
      const x = box.x + box.width / 2;
      const y = box.y + box.height / 2;
      await p.page.mouse.move(x, y);
      await p.page.mouse.down();
      await p.page.mouse.move(x, y + (pitch * pitches) / 2, { steps: 3 });
      await p.page.mouse.move(x, y + pitch * pitches, { steps: 3 });
      if (release) await p.page.mouse.up();
      return pitch;
    }
    const names = async (p) => (await p.rows()).map((r) => r.name);

    test('a short drag changes and saves nothing', T, async () => {
      const p = await open({ engine });
      try {
        const saves = await p.saves();
        await dragGrip(p, 1, 0.45);
        assert.deepEqual(await names(p), ['London', 'New York', 'Tokyo', 'Kolkata']);
        assert.equal(await p.saves(), saves);
        assert.equal(await p.page.$$eval('#list .row', (rs) => rs.some((r) => r.style.transform || r.classList.contains('dragging'))), false);
        assert.equal(await p.page.$eval('#card', (c) => c.classList.contains('moving')), false);
      } finally {
        await p.close();
      }
    });

    test('rows make way during the drag; the drop moves and saves', T, async () => {
      const p = await open({ engine });
      try {
        const pitch = await dragGrip(p, 0, 1.6, { release: false });
        const during = await p.page.$$eval('#list .row', (rs) => rs.map((r) => [r.classList.contains('dragging'), r.style.transform]));
        assert.equal(during[0][0], true);
        // The row's box is read again at the press, a moment later in its entrance: a rounding apart.
        const shifts = during.slice(1).map((d) => (d[1] ? Number(/^translateY\((.+)px\)$/.exec(d[1])[1]) : d[1]));
        assert.equal(shifts[2], '');
        for (const y of shifts.slice(0, 2)) assert.ok(Math.abs(y + pitch) < 0.01, `${y} is the pitch ${pitch} up`);
        await p.page.mouse.up();
        assert.deepEqual(await names(p), ['New York', 'Tokyo', 'London', 'Kolkata']);
        assert.deepEqual((await p.stored()).cities.map((c) => c.name), ['New York', 'Tokyo', 'London', 'Kolkata']);
        // The home base follows its city, not its place.
        assert.equal((await p.rows())[2].home, true);
      } finally {
        await p.close();
      }
    });

    test('drags far past either end stop at the first or last place', T, async () => {
      const p = await open({ engine });
      try {
        await dragGrip(p, 2, -10);
        assert.deepEqual(await names(p), ['Tokyo', 'London', 'New York', 'Kolkata']);
        await dragGrip(p, 1, 10);
        assert.deepEqual(await names(p), ['Tokyo', 'New York', 'Kolkata', 'London']);
      } finally {
        await p.close();
      }
    });
  });
}

describe('moving the window', () => {
  test('a press outside the controls moves the window; controls do not', T, async () => {
    const p = await open({ hostStub: true });
    try {
      const drags = async () => (await p.calls()).filter((c) => c.name === 'drag').length;
      const box = await p.page.locator('.head .title h1').boundingBox();
      await p.page.mouse.move(box.x + 5, box.y + 5);
      await p.page.mouse.down();
      assert.equal(await p.page.$eval('#card', (c) => c.classList.contains('moving')), true);
      assert.equal(await drags(), 1);
      await p.page.mouse.up();
      assert.equal(await p.page.$eval('#card', (c) => c.classList.contains('moving')), false);

      // A row outside its grip and tools is a handle too.
      const t = await p.page.locator('#list .row:nth-child(2) .t').boundingBox();
      await p.page.mouse.move(t.x + 2, t.y + 2);
      await p.page.mouse.down();
      await p.page.mouse.up();
      assert.equal(await drags(), 2);

      for (const sel of ['#btn-add', '#scrub', '#list .row:nth-child(1) .grip']) {
        await p.page.locator('#list .row:nth-child(1)').hover();
        const b = await p.page.locator(sel).boundingBox();
        await p.page.mouse.move(b.x + b.width / 2, b.y + b.height / 2);
        await p.page.mouse.down();
        await p.page.mouse.up();
      }
      assert.equal(await drags(), 2);
    } finally {
      await p.close();
    }
  });
});

describe('refresh schedule', () => {
  // An update writes only what changed, so the probe makes the header date
  // stale: it is right again after the next update, not before. Answers
  // whether an update came since the last probe.
  const staleDate = (page) =>
    page.evaluate(() => {
      const date = document.getElementById('today-date');
      const was = date.textContent;
      date.textContent = '?';
      return was !== '?';
    });

  test('50 ms after each minute, every 20 s, on becoming visible', T, async () => {
    const p = await open({ now: '2025-03-04T12:00:30Z' });
    try {
      const refreshed = () => staleDate(p.page);
      const time = async () => (await p.rows())[0].t;
      await refreshed();

      await p.clock.runFor(19999);
      assert.equal(await refreshed(), false);
      await p.clock.runFor(1); // 12:00:50, the 20-second refresh
      assert.equal(await refreshed(), true);
      await p.clock.runFor(10049); // 12:01:00.049
      assert.equal(await time(), '12:00');
      assert.equal(await refreshed(), false);
      await p.clock.runFor(1); // 12:01:00.050
      assert.equal(await time(), '12:01');
      assert.equal(await refreshed(), true);
      // The refreshes at :10, :30, :50, then the next tick.
      for (const [ms, want] of [[10000, true], [19000, false], [1000, true], [20000, true], [9999, false], [1, true]]) {
        await p.clock.runFor(ms);
        assert.equal(await refreshed(), want, `after ${ms} ms more`);
      }
      assert.equal(await time(), '12:02');

      await p.page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
      assert.equal(await refreshed(), true);

      // A jump of the system clock (resume from sleep): right within 20 s,
      // although the tick still waits for the old boundary.
      await p.clock.setSystemTime('2025-03-04T15:37:10Z');
      await p.clock.runFor(20000);
      assert.equal(await time(), '3:37');
    } finally {
      await p.close();
    }
  });

  test('in the widget only the host\'s minute redraws, also before the settings are in', T, async () => {
    const p = await open({
      now: '2025-03-04T12:00:30Z',
      waitForBoot: false,
      hostStub: { minutes: false, answers: { load_settings: { delay: 300 } } },
    });
    try {
      // A minute while the settings are still on their way draws nothing;
      // the boot draws the card.
      await p.emit('minute', {});
      await p.clock.runFor(300);
      await p.page.waitForFunction(() => window.__zwcTest.booted, null, { timeout: 5000 });
      const time = async () => (await p.rows())[0].t;
      assert.equal(await time(), '12:00');
      const refreshed = () => staleDate(p.page);
      await refreshed();

      // No minute timer and no 20-second refresh of the page's own.
      await p.clock.runFor(5 * 60000);
      assert.equal(await refreshed(), false);
      assert.equal(await time(), '12:00');
      await p.emit('minute', {});
      assert.equal(await time(), '12:05');
      assert.equal(await refreshed(), true);

      // The system clock set (the host sends the minute at once).
      await p.clock.setSystemTime('2025-03-04T15:37:10Z');
      await p.emit('minute', {});
      assert.equal(await time(), '3:37');

      await p.page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
      assert.equal(await refreshed(), true);
      assert.deepEqual(pageErrors(p.errors), []);
    } finally {
      await p.close();
    }
  });
});

// The widget builds its card before the window shows it: the rows are whole from the first frame.
test('a card built while the page is hidden has its rows filled in; later minutes wait for it to show', T, async () => {
  const p = await open({
    now: '2025-03-04T12:00:30Z',
    initScript: () => {
      window.__visibility = 'hidden';
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => window.__visibility });
    },
  });
  try {
    assert.deepEqual((await p.rows()).map((r) => [r.name, r.t, r.ap]),
      [['London', '12:00', 'PM'], ['New York', '7:00', 'AM'], ['Tokyo', '9:00', 'PM'], ['Kolkata', '5:30', 'PM']]);
    await p.clock.runFor(60000);
    assert.equal((await p.rows())[0].t, '12:00', 'a hidden card is not redrawn');
    await p.page.evaluate(() => {
      window.__visibility = 'visible';
      document.dispatchEvent(new Event('visibilitychange'));
    });
    assert.equal((await p.rows())[0].t, '12:01');
  } finally {
    await p.close();
  }
});

test('a refresh that finds nothing new writes nothing; the next minute rewrites the times', T, async () => {
  const p = await open({ now: '2025-03-04T12:00:30Z' });
  try {
    await p.page.evaluate(() => {
      window.__writes = [];
      new MutationObserver((ms) => {
        for (const m of ms) {
          // The live dot's held frames are not a refresh.
          if (m.attributeName !== 'data-pulse') window.__writes.push(m.target.className || m.target.nodeName);
        }
      }).observe(document.getElementById('card'), { subtree: true, childList: true, attributes: true, characterData: true });
    });
    const writes = () => p.page.evaluate(() => window.__writes.splice(0));
    await p.clock.runFor(20000); // 12:00:50
    assert.deepEqual(await writes(), []);
    await p.clock.runFor(10050); // 12:01:00.050
    assert.ok((await writes()).includes('t'), 'the times are rewritten');
  } finally {
    await p.close();
  }
});

describe('pointer drags', () => {
  // Each drag is started with the mouse, then its element loses the pointer
  // capture (as when the element leaves the page or another drag takes the
  // pointer). Every drag must end there: no state left behind, and later
  // moves and the release change nothing more.
  test('a lost pointer capture ends the window move, the scrubber and the grip reorder', T, async () => {
    const p = await open();
    try {
      await p.page.evaluate(() => {
        window.__ends = 0;
        window.__zwcTest.desk.dragEnd = () => window.__ends++;
        document.addEventListener('pointerdown', (e) => (window.__pid = e.pointerId), true);
      });
      const press = async (sel, dx, dy) => {
        const b = await p.page.locator(sel).first().boundingBox();
        const x = b.x + b.width / 2;
        const y = b.y + b.height / 2;
        await p.page.mouse.move(x, y);
        await p.page.mouse.down();
        await p.page.mouse.move(x + dx, y + dy, { steps: 3 });
        at = { x: x + dx, y: y + dy };
        return { x, y };
      };
      // The engine reports the lost capture before the next pointer event.
      let at = null;
      const lose = async (sel) => {
        await p.page.$eval(sel, (el) => el.releasePointerCapture(window.__pid));
        await p.page.mouse.move(at.x + 1, at.y + 1);
      };
      const finish = async ({ x, y }) => {
        await p.page.mouse.move(x + 120, y + 160, { steps: 3 });
        await p.page.mouse.up();
      };
      const shift = () => p.page.evaluate(() => window.__zwcTest.getShift());

      // Window move.
      const title = await press('.head .title h1', 4, 4);
      assert.equal(await p.page.$eval('#card', (c) => c.classList.contains('moving')), true);
      await lose('#card');
      assert.equal(await p.page.$eval('#card', (c) => c.classList.contains('moving')), false);
      assert.equal(await p.page.evaluate(() => window.__ends), 1);
      await finish(title);
      assert.equal(await p.page.evaluate(() => window.__ends), 1, 'ended once');

      // Scrubber: the preview stays where the drag left it.
      const trackW = (await p.page.locator('#track').boundingBox()).width;
      const scrub = await press('#scrub', trackW / 8, 0);
      const during = await shift();
      assert.ok(during > 0);
      await lose('#scrub');
      assert.equal(await p.page.$eval('#scrub', (s) => s.classList.contains('active')), false);
      await finish(scrub);
      assert.equal(await shift(), during);
      await p.page.evaluate(() => window.__zwcTest.setShift(0));

      // Grip reorder: the drop happens where the drag stood, once.
      await p.page.locator('#list .row').nth(0).hover();
      const pitch = (await p.page.locator('#list .row').nth(0).boundingBox()).height + 8;
      const grip = await press('#list .row .grip', 0, pitch * 1.6);
      await lose('#list .row .grip');
      const names = async () => (await p.rows()).map((r) => r.name);
      assert.deepEqual(await names(), ['New York', 'Tokyo', 'London', 'Kolkata']);
      assert.equal(await p.page.$$eval('#list .row', (rs) => rs.some((r) => r.style.transform || r.classList.contains('dragging'))), false);
      const saves = await p.saves();
      await finish(grip);
      assert.deepEqual(await names(), ['New York', 'Tokyo', 'London', 'Kolkata']);
      assert.equal(await p.saves(), saves);
    } finally {
      await p.close();
    }
  });
});
