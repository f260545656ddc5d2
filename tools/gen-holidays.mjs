#!/usr/bin/env node
// Build tool: writes the public holiday table that the face loads as a classic script.
//
//   node tools/gen-holidays.mjs OUTPUT.js [--year YYYY]
//
// The table covers the build year - 1 to the build year + 6 (the build year is --year, else the
// year of SOURCE_DATE_EPOCH for reproducible builds, else the current year) and holds, for every
// catalogue country the holiday data knows, the national public holidays only: no regional,
// bank, school, optional or observance days. It is written to a temporary file and renamed into
// place, so an interrupted build never leaves half a table behind.
//
// The table is an ES module exporting PUBLIC_HOLIDAYS, which the face imports when it starts.
// Its format (kept as strings, so the page parses almost nothing at
// boot and decodes a country only when a clock of it asks):
//   { first: 2025, last: 2032, countries: { "United Kingdom": [NAMES, DAYS], ... } }
//   NAMES  the holiday names joined by "|"
//   DAYS   entries joined by ",", in date order: the year's offset from `first` (one digit), the
//          month and the day (two digits each), the index of the name in NAMES, and for a
//          holiday that begins during the day "@" and its local start time as HHMM.

import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import Holidays from 'date-holidays';
import { HOLIDAY_COUNTRIES } from './holiday-countries.mjs';

const DAY_MS = 86400000;
// A day counts as a whole holiday day when the holiday covers it to within this margin: the
// data measures its spans in real time, so a day with a daylight-saving change is an hour short
// or long.
const DST_SLACK_MS = 90 * 60000;
// Holidays on one date share a single entry; their names are joined with this separator.
const NAME_JOIN = ' \u00b7 ';

export function buildYear(env = process.env, now = new Date()) {
  const epoch = Number(env.SOURCE_DATE_EPOCH);
  if (env.SOURCE_DATE_EPOCH && Number.isFinite(epoch)) return new Date(epoch * 1000).getUTCFullYear();
  return now.getUTCFullYear();
}

export const yearRange = (year) => ({ first: year - 1, last: year + 6 });

// The local days one holiday of the data covers: [{ y, m, d, from }], `from` being the minute of
// the day it begins (0 for a whole day). The data's `date` is the local date and time the holiday
// begins, with a suffix such as "-0600" for days that begin the evening before (the Hebrew and
// Islamic calendars); such an eve is not counted, the day itself is. Trailing part days are not
// counted either: a holiday that ends at noon leaves the afternoon working.
export function localDays(h) {
  const m = /^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d)(?::\d\d)?(?: ([+-])(\d\d)(\d\d))?$/.exec(h.date);
  if (!m) throw new Error(`unexpected holiday date "${h.date}" (${h.name})`);
  const shift = m[6] ? (m[6] === '-' ? -1 : 1) * (Number(m[7]) * 60 + Number(m[8])) : 0;
  const from = Math.max(0, Number(m[4]) * 60 + Number(m[5]) + shift);
  const midnight = +h.start - (Number(m[4]) * 60 + Number(m[5]) + shift) * 60000;
  const end = +h.end - shift * 60000;
  const days = [];
  for (let k = 0; midnight + (k + 1) * DAY_MS <= end + DST_SLACK_MS; k++) {
    const day = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]) + k));
    days.push({ y: day.getUTCFullYear(), m: day.getUTCMonth() + 1, d: day.getUTCDate(), from: k ? 0 : from });
  }
  return days;
}

export const cleanName = (name) => String(name || '').replace(/\|/g, '/').trim();

// One country's public holidays within [first, last]: a Map from "YYYY-MM-DD" to
// { name, from }, in date order; null when the data does not know the country.
export function countryDays(code, first, last) {
  const hd = new Holidays();
  // init() accepts any code; only the country list tells what the data really covers.
  if (!Object.hasOwn(hd.getCountries(), code)) return null;
  hd.init(code, { languages: ['en'], types: ['public'] });
  const byDate = new Map();
  // The year before is asked too: a holiday of several days can reach into the first year.
  for (let year = first - 1; year <= last; year++) {
    for (const h of hd.getHolidays(year, 'en')) {
      if (h.type !== 'public') continue;
      for (const day of localDays(h)) {
        if (day.y < first || day.y > last) continue;
        const key = `${day.y}-${String(day.m).padStart(2, '0')}-${String(day.d).padStart(2, '0')}`;
        const seen = byDate.get(key);
        const name = cleanName(h.name);
        if (!seen) byDate.set(key, { name, from: day.from });
        else {
          if (!seen.name.split(NAME_JOIN).includes(name)) seen.name += NAME_JOIN + name;
          seen.from = Math.min(seen.from, day.from);
        }
      }
    }
  }
  return new Map([...byDate].sort((a, b) => (a[0] < b[0] ? -1 : 1)));
}

// The NAMES and DAYS strings of one country.
export function encodeCountry(days, first) {
  const names = [];
  const index = new Map();
  const entries = [];
  for (const [key, { name, from }] of days) {
    if (!index.has(name)) {
      index.set(name, names.length);
      names.push(name);
    }
    const [y, mm, dd] = key.split('-');
    const at = from ? '@' + String(Math.floor(from / 60)).padStart(2, '0') + String(from % 60).padStart(2, '0') : '';
    entries.push(`${Number(y) - first}${mm}${dd}${index.get(name)}${at}`);
  }
  return [names.join('|'), entries.join(',')];
}

// The whole table for the given country texts; `missing` lists the codes the data lacks.
export function buildTable(countries, first, last) {
  if (last - first > 9) throw new Error('the table keeps the year as one digit: at most ten years');
  const table = { first, last, countries: {} };
  const missing = [];
  for (const [text, code] of Object.entries(countries)) {
    if (!code) continue;
    const days = countryDays(code, first, last);
    if (!days) missing.push(code);
    else if (days.size) table.countries[text] = encodeCountry(days, first);
  }
  return { table, missing };
}

export function sourceInfo() {
  const require = createRequire(import.meta.url);
  const pkg = require('date-holidays/package.json');
  return { version: pkg.version, homepage: pkg.homepage, author: String(pkg.author || '').replace(/\s*<.*>/, '') };
}

export function renderScript(table, source) {
  return [
    `/* Zephalo World Clock: national public holidays of the catalogue's countries, ${table.first}\u2013${table.last}.`,
    ' * Generated at build time by tools/gen-holidays.mjs; do not edit.',
    ` * Source: date-holidays ${source.version} by ${source.author} (${source.homepage}).`,
    ' * Its holiday data is licensed CC BY-SA 4.0 (https://creativecommons.org/licenses/by-sa/4.0/),',
    ' * its code ISC. This table is adapted from that data and shared under CC BY-SA 4.0.',
    ' */',
    '',
    `export const PUBLIC_HOLIDAYS = ${JSON.stringify(table)};`,
    '',
  ].join('\n');
}

export function writeAtomically(file, text) {
  fs.mkdirSync(path.dirname(file), { recursive: true });
  // One temporary name per process: test runs may generate the same table side by side.
  const temp = `${file}.${process.pid}.tmp`;
  fs.writeFileSync(temp, text);
  fs.renameSync(temp, file);
}

// Writes the table for the given build year to OUTPUT; returns what it wrote.
export function generate(output, year) {
  const { first, last } = yearRange(year);
  const { table, missing } = buildTable(HOLIDAY_COUNTRIES, first, last);
  const text = renderScript(table, sourceInfo());
  writeAtomically(output, text);
  return { first, last, countries: Object.keys(table.countries).length, bytes: Buffer.byteLength(text), missing };
}

// A build tool's command line, "TARGET [--year YYYY]": the target and the year (the build's
// year when not given), or null after printing `usage` when either is missing or wrong.
export function targetAndYear(argv, usage) {
  const args = argv.slice(2);
  const target = args.find((a, i) => !a.startsWith('--') && args[i - 1] !== '--year');
  const yearAt = args.indexOf('--year');
  const year = yearAt >= 0 ? Number(args[yearAt + 1]) : buildYear();
  if (!target || !Number.isInteger(year)) {
    process.stderr.write(`usage: ${usage}\n`);
    return null;
  }
  return { target, year };
}

function main(argv) {
  const parsed = targetAndYear(argv, 'gen-holidays OUTPUT.js [--year YYYY]');
  if (!parsed) return 2;
  const { target: output, year } = parsed;
  const done = generate(output, year);
  process.stdout.write(`${output}: ${done.countries} countries, ${done.first}-${done.last}, ${done.bytes} bytes\n`);
  if (done.missing.length) process.stdout.write(`no holiday data for: ${done.missing.join(' ')}\n`);
  return 0;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.exitCode = main(process.argv);
}
