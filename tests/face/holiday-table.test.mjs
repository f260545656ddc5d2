// The public holiday table the build generates: the country map against the
// catalogue, the days the generator takes from the holiday data, and the
// script it writes. No browser: the generator runs in Node.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { HOLIDAY_COUNTRIES } from '../../tools/holiday-countries.mjs';
import { CITY_ROWS } from '../../face/model/catalogue.js';
import {
  buildTable,
  buildYear,
  countryDays,
  encodeCountry,
  localDays,
  renderScript,
  yearRange,
} from '../../tools/gen-holidays.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const T = { timeout: 60000 };

function catalogueCountries() {
  return new Set(CITY_ROWS.map((row) => row[1]));
}

test('every catalogue country has its ISO code, and the map names no other country', T, () => {
  const catalogue = catalogueCountries();
  const unmapped = [...catalogue].filter((c) => !Object.hasOwn(HOLIDAY_COUNTRIES, c));
  assert.deepEqual(unmapped, []);
  const stale = Object.keys(HOLIDAY_COUNTRIES).filter((c) => !catalogue.has(c));
  assert.deepEqual(stale, []);
  const codes = Object.entries(HOLIDAY_COUNTRIES).filter(([, code]) => code !== null);
  for (const [country, code] of codes) assert.match(code, /^[A-Z]{2}$/, country);
  assert.equal(new Set(codes.map(([, code]) => code)).size, codes.length, 'one code per country');
  assert.deepEqual(
    Object.keys(HOLIDAY_COUNTRIES).filter((c) => HOLIDAY_COUNTRIES[c] === null),
    ['Coordinated Universal Time'],
  );
});

test('the build year sets the range: a year back, six ahead', T, () => {
  assert.deepEqual(yearRange(2026), { first: 2025, last: 2032 });
  assert.equal(buildYear({}, new Date('2026-12-15T12:00:00Z')), 2026);
  // Reproducible builds pin the year through SOURCE_DATE_EPOCH.
  assert.equal(buildYear({ SOURCE_DATE_EPOCH: '1735689600' }, new Date('2030-06-01T00:00:00Z')), 2025);
});

test('days of one holiday: whole days, an afternoon start, an eve not counted, a half last day dropped', T, () => {
  const at = (iso) => new Date(iso);
  const cases = [
    // [what, holiday of the data, expected days as "YYYY-MM-DD@minute"]
    ['a plain day', { date: '2026-12-25 00:00:00', start: at('2026-12-25T00:00:00Z'), end: at('2026-12-26T00:00:00Z') }, ['2026-12-25@0']],
    ['a 25-hour day (clocks go back)', { date: '2026-04-05 00:00:00', start: at('2026-04-04T13:00:00Z'), end: at('2026-04-05T14:00:00Z') }, ['2026-04-05@0']],
    ['from noon', { date: '2026-12-24 12:00:00', start: at('2026-12-24T18:00:00Z'), end: at('2026-12-25T06:00:00Z') }, ['2026-12-24@720']],
    ['evening to evening, four days', { date: '2026-03-19 00:00:00 -0600', start: at('2026-03-18T15:00:00Z'), end: at('2026-03-22T15:00:00Z') }, ['2026-03-19@0', '2026-03-20@0', '2026-03-21@0', '2026-03-22@0']],
    ['three days and a morning', { date: '2026-03-20 00:00:00 -0600', start: at('2026-03-19T15:00:00Z'), end: at('2026-03-23T09:00:00Z') }, ['2026-03-20@0', '2026-03-21@0', '2026-03-22@0']],
    ['across the new year', { date: '2026-12-31 00:00:00', start: at('2026-12-31T00:00:00Z'), end: at('2027-01-02T00:00:00Z') }, ['2026-12-31@0', '2027-01-01@0']],
  ];
  for (const [what, holiday, expected] of cases) {
    const days = localDays({ name: what, ...holiday }).map(
      (d) => `${d.y}-${String(d.m).padStart(2, '0')}-${String(d.d).padStart(2, '0')}@${d.from}`,
    );
    assert.deepEqual(days, expected, what);
  }
  assert.throws(() => localDays({ name: 'x', date: '25/12/2026', start: new Date(), end: new Date() }), /unexpected/);
});

test('a small fixture of countries against the data: national public days only', T, () => {
  const fixture = {
    'United Kingdom': 'GB',
    Japan: 'JP',
    Australia: 'AU',
    'Saudi Arabia': 'SA',
    Guatemala: 'GT',
    Kuwait: 'KW',
    'Coordinated Universal Time': null,
  };
  const { table, missing } = buildTable(fixture, 2026, 2027);
  assert.deepEqual(missing, ['KW'], 'a country the data lacks is reported, not invented');
  assert.deepEqual(Object.keys(table.countries), ['United Kingdom', 'Japan', 'Australia', 'Saudi Arabia', 'Guatemala']);
  assert.equal(table.first, 2026);
  assert.equal(table.last, 2027);

  const days = (code) => countryDays(code, 2026, 2027);
  const inYear = (map, year) =>
    [...map].filter(([k]) => k.startsWith(year)).map(([k, v]) => k.slice(5) + ' ' + v.name + (v.from ? '@' + v.from : ''));
  // England's summer bank holiday is regional and Christmas Eve is no public
  // holiday; the substitute for Boxing Day on a Saturday is.
  assert.deepEqual(inYear(days('GB'), '2026'), [
    '01-01 New Year’s Day',
    '04-03 Good Friday',
    '04-06 Easter Monday',
    '05-04 Early May bank holiday',
    '05-25 Spring bank holiday',
    '12-25 Christmas Day',
    '12-26 Boxing Day',
    '12-28 Boxing Day (substitute day)',
  ]);
  const jp = days('JP');
  assert.equal(jp.get('2026-11-03').name, 'Culture Day');
  assert.equal(jp.get('2026-05-06').name, 'Constitution Day (substitute day)');
  assert.equal(days('AU').get('2026-01-26').name, 'Australia Day');
  // Eid al-Fitr: four days, the eve before them not included.
  assert.deepEqual(inYear(days('SA'), '2026').filter((d) => d.includes('Fitr')).map((d) => d.slice(0, 5)), ['03-19', '03-20', '03-21', '03-22']);
  assert.equal(days('GT').get('2026-12-24').from, 12 * 60, 'Christmas Eve is a holiday from noon');
  for (const map of [jp, days('GB')]) {
    assert.ok([...map.keys()].every((k) => k >= '2026-01-01' && k <= '2027-12-31'), 'only the years asked for');
  }
});

test('encoding: names once each, entries in date order with the year offset and a start time', T, () => {
  const days = new Map([
    ['2026-12-24', { name: 'Christmas Eve', from: 720 }],
    ['2026-12-25', { name: 'Christmas Day', from: 0 }],
    ['2027-12-25', { name: 'Christmas Day', from: 0 }],
  ]);
  assert.deepEqual(encodeCountry(days, 2026), ['Christmas Eve|Christmas Day', '012240@1200,012251,112251']);
});

test('the script: a header naming source and licences, one export, nothing else', T, async () => {
  const { table } = buildTable({ 'United Kingdom': 'GB' }, 2026, 2027);
  const text = renderScript(table, { version: '9.9.9', author: 'someone', homepage: 'https://example.invalid/dh' });
  const header = text.slice(0, text.indexOf('*/'));
  for (const must of ['date-holidays 9.9.9', 'CC BY-SA 4.0', 'ISC', '2026\u20132027', 'do not edit']) {
    assert.ok(header.includes(must), `header names ${must}`);
  }
  const module = await import('data:text/javascript;base64,' + Buffer.from(text).toString('base64'));
  assert.deepEqual(Object.keys(module), ['PUBLIC_HOLIDAYS']);
  assert.deepEqual(module.PUBLIC_HOLIDAYS, table);
});
