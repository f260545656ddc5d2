// Public holidays in the day status: the status at fixed instants with the
// setting on and off, the pill and its tooltip, the colours, the "Holidays"
// switch and its repair, and a page without the table. The harness serves the
// table generated for 2025-2032.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, closeBrowser, city, settingsRecord, pageErrors } from './harness.mjs';

const T = { timeout: 90000 };
after(closeBrowser);

const LDN = city('London', 'United Kingdom', 'Europe/London', 'LON');
const BER = city('Berlin', 'Germany', 'Europe/Berlin', 'BER');
const TYO = city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO');
const SYD = city('Sydney', 'Australia', 'Australia/Sydney', 'SYD');
const GUA = city('Guatemala City', 'Guatemala', 'America/Guatemala', 'GUA');
const CHI = city('Chicago', 'United States', 'America/Chicago', 'CHI');
const CHI_ZONE = { id: 'Chicago|America/Chicago', name: 'Chicago', country: 'America', tz: 'America/Chicago', code: 'CHI' };
const KWI = city('Kuwait City', 'Kuwait', 'Asia/Kuwait', 'KWI');

const CHRISTMAS = '2026-12-25T14:05:00Z'; // Friday, 2:05 PM in London

test('the day status at fixed instants, with the setting on and off', T, async () => {
  // [what, city, instant, status with holidays on, status with them off]
  const cases = [
    ['London, Christmas Day 2:05 PM', LDN, CHRISTMAS, 'holiday Christmas Day', 'work'],
    ['Tokyo, Culture Day 10:00 AM', TYO, '2026-11-03T01:00:00Z', 'holiday Culture Day', 'work'],
    ['Sydney, Australia Day 10:00 AM (still the 25th in UTC)', SYD, '2026-01-25T23:00:00Z', 'holiday Australia Day', 'work'],
    ['Berlin, Unity Day on a Saturday', BER, '2026-10-03T08:00:00Z', 'weekend', 'weekend'],
    ['London, Wednesday 23 December 10:00 AM', LDN, '2026-12-23T10:00:00Z', 'work', 'work'],
    ['London, Christmas Day 6:30 AM: night first', LDN, '2026-12-25T06:30:00Z', 'sleep', 'sleep'],
    ['London, Christmas Day 7:30 AM, before work', LDN, '2026-12-25T07:30:00Z', 'holiday Christmas Day', 'edge'],
    ['London, Christmas Day 10:30 PM', LDN, '2026-12-25T22:30:00Z', 'sleep', 'sleep'],
    ['Guatemala, Christmas Eve 10:00 AM: the holiday starts at noon', GUA, '2026-12-24T16:00:00Z', 'work', 'work'],
    ['Guatemala, Christmas Eve 2:00 PM', GUA, '2026-12-24T20:00:00Z', 'holiday Christmas Eve', 'work'],
    ['Chicago, Thanksgiving 10:00 AM', CHI, '2026-11-26T16:00:00Z', 'holiday Thanksgiving Day', 'work'],
    ['a zone-derived Chicago, Thanksgiving 10:00 AM', CHI_ZONE, '2026-11-26T16:00:00Z', 'work', 'work'],
    ['Kuwait, National Day: a country the data lacks', KWI, '2026-02-25T07:00:00Z', 'work', 'work'],
    ['London, Christmas Day 2040: beyond the table', LDN, '2040-12-25T11:00:00Z', 'work', 'work'],
  ];
  const h = await openPage({ now: CHRISTMAS, paused: true, testHooks: true, storage: { 'zq-world-clock': settingsRecord([LDN]) } });
  try {
    const got = await h.page.evaluate((cases) => {
      const t = window.__zwcTest;
      const s = t.getSettings();
      return cases.map(([, c, at]) =>
        [true, false].map((on) => {
          Object.assign(s, { cities: [c], homeId: c.id, holidays: on });
          const status = t.snapshot(new Date(at))[0].status;
          return status.kind === 'holiday' ? `holiday ${status.name}` : status.kind;
        }),
      );
    }, cases);
    cases.forEach(([what, , , on, off], i) => assert.deepEqual(got[i], [on, off], what));
    assert.deepEqual(pageErrors(h.errors), []);
  } finally {
    await h.close();
  }
});

const pills = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('.row')].map((row) => {
      const p = row.querySelector('.pill');
      return [p.className, p.textContent, p.getAttribute('title'), !!p.querySelector('svg')];
    }),
  );

test('the pill: "Your holiday" at home, "Holiday" elsewhere, the name as tooltip, its own colours', T, async () => {
  const h = await openPage({
    now: CHRISTMAS,
    paused: true,
    testHooks: true,
    storage: { 'zq-world-clock': settingsRecord([LDN, BER, TYO]) },
  });
  try {
    assert.deepEqual(await pills(h.page), [
      // London's Monday is Boxing Day's substitute: back on Tuesday.
      ['pill holiday', 'Your holiday', 'Christmas Day\nBack at 9:00 AM Tue · in 3d 18h', true],
      ['pill holiday', 'Holiday', 'Christmas Day\nBack at 9:00 AM Mon · in 2d 17h', true],
      ['pill sleep', 'Asleep', 'Back at 9:00 AM Mon · in 2d 9h', true],
    ]);
    const look = await h.page.evaluate(() => {
      const t = window.__zwcTest;
      const ring = document.querySelector('.row .ring circle:nth-of-type(2)').getAttribute('stroke');
      const dot = document.querySelector('#dots .dot.home i').style.background;
      // A name is text, never markup, in the tooltip.
      const box = document.createElement('div');
      box.innerHTML = t.pill({ kind: 'holiday', name: 'Eve "A" <b>&</b>' }, false);
      const title = box.firstElementChild.getAttribute('title');
      const icons = ['work', 'edge', 'sleep', 'weekend', 'holiday'].map((k) => t.pill({ kind: k, left: 120, before: 30 }, false).replace(/^.*?(<svg.*<\/svg>).*$/, '$1'));
      // The pill's colours in both themes, next to the other four statuses.
      const card = document.getElementById('card');
      const pw = document.querySelector('.row .pw');
      const colours = {};
      for (const theme of ['forest', 'paper']) {
        card.dataset.theme = theme;
        colours[theme] = ['work', 'edge', 'sleep', 'weekend', 'holiday'].map((k) => {
          pw.innerHTML = t.pill({ kind: k, name: "x", left: 120, before: 30 }, false);
          const cs = getComputedStyle(pw.firstElementChild);
          return cs.backgroundColor + ' ' + cs.color;
        });
      }
      return { ring, dot, title, icons, colours, status: t.STATUS_COLOR };
    });
    assert.equal(look.ring, look.status.holiday);
    assert.ok(look.dot, 'the home dot is coloured');
    assert.equal(
      look.dot,
      await h.page.evaluate((c) => {
        const i = document.createElement('i');
        i.style.background = c;
        return i.style.background;
      }, look.status.holiday),
    );
    assert.equal(look.title, 'Eve "A" <b>&</b>');
    assert.equal(new Set(look.icons).size, 5, 'the holiday icon is its own');
    const statusColours = ['work', 'edge', 'sleep', 'weekend', 'holiday'].map((k) => look.status[k].toLowerCase());
    assert.equal(new Set(statusColours).size, 5, 'ring and dot colour of its own');
    for (const theme of ['forest', 'paper']) {
      assert.equal(new Set(look.colours[theme]).size, 5, `pill colours of its own in ${theme}`);
    }
    assert.deepEqual(pageErrors(h.errors), []);
  } finally {
    await h.close();
  }
});

const storedRecord = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('zq-world-clock')));

test('the Holidays switch is saved and turns the holiday status off and on', T, async () => {
  const h = await openPage({ now: CHRISTMAS, paused: true, testHooks: true, storage: { 'zq-world-clock': settingsRecord([LDN, BER]) } });
  try {
    await h.page.click('#btn-settings');
    const sw = '#panel-settings .switch[data-key="holidays"]';
    const state = () =>
      h.page.evaluate((sel) => {
        const el = document.querySelector(sel);
        return [el.getAttribute('aria-checked'), el.classList.contains('on'), document.activeElement === el];
      }, sw);
    await h.page.click(sw);
    assert.deepEqual(await state(), ['false', false, true]);
    assert.equal((await storedRecord(h.page)).holidays, false);
    assert.deepEqual((await pills(h.page)).map((p) => p.slice(0, 3)), [
      ['pill work', 'Your work hours', null],
      ['pill work', 'Good time to call', null],
    ]);
    await h.page.keyboard.press('Space');
    assert.deepEqual(await state(), ['true', true, true]);
    assert.equal((await storedRecord(h.page)).holidays, true);
    assert.deepEqual((await pills(h.page)).map((p) => p[0]), ['pill holiday', 'pill holiday']);
    assert.deepEqual(pageErrors(h.errors), []);
  } finally {
    await h.close();
  }
});

test('a stored holidays choice: false is kept, anything but true or false is repaired to true', T, async () => {
  const cases = [
    [false, false, 'pill work'],
    [true, true, 'pill holiday'],
    ['no', true, 'pill holiday'],
    [0, true, 'pill holiday'],
    [null, true, 'pill holiday'],
    [undefined, true, 'pill holiday'],
  ];
  for (const [stored, want, pill] of cases) {
    const record = settingsRecord([LDN]);
    if (stored !== undefined) record.holidays = stored;
    const h = await openPage({ now: CHRISTMAS, paused: true, storage: { 'zq-world-clock': record } });
    try {
      assert.equal((await storedRecord(h.page)).holidays, want, `stored ${JSON.stringify(stored)}`);
      assert.equal((await pills(h.page))[0][0], pill, `stored ${JSON.stringify(stored)}`);
    } finally {
      await h.close();
    }
  }
});

test('without the table the page boots as before and no day is a holiday', T, async () => {
  const h = await openPage({
    now: CHRISTMAS,
    paused: true,
    waitForBoot: false,
    storage: { 'zq-world-clock': settingsRecord([LDN]) },
  });
  try {
    await h.page.route('**/holidays.js', (route) => route.fulfill({ status: 404, body: 'not found' }));
    await h.page.reload({ waitUntil: 'load' });
    await h.page.waitForSelector('#list .row .pill');
    assert.deepEqual((await pills(h.page)).map((p) => p.slice(0, 3)), [['pill work', 'Your work hours', null]]);
    assert.deepEqual(pageErrors(h.errors), []);
  } finally {
    await h.close();
  }
});
