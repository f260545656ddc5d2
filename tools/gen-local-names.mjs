#!/usr/bin/env node
// Build tool: writes, for every language the face ships, the names of places and public holidays
// in that language, one ES module per language that the face imports only when the language is
// chosen:
//
//   node tools/gen-local-names.mjs OUTDIR [--year YYYY]
//
// writes OUTDIR/names-<tag>.js for each language of po/LINGUAS (tag: pt_BR -> pt-BR), each exporting
//   CITY_NAMES     { <catalogue city id>: <local name> } from the Unicode CLDR exemplar city
//                  names of time zones (npm package cldr-dates-full). A catalogue city gets a
//                  name only when it is the city its zone is named after: its English name
//                  equals CLDR's English exemplar city of its zone (ignoring accents, case and
//                  the apostrophe's form). Munich, which shares Europe/Berlin, keeps its name.
//   HOLIDAY_NAMES  { <country as the catalogue spells it>: { <English name>: <local name> } }
//                  for the holidays in the public holiday table (same data, same years) whose
//                  data has a name in the language; the others stay English.
// Names equal to the English one are left out: the face falls back to English anyway.

import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import Holidays from 'date-holidays';
import { CITY_ROWS, makeId, norm } from '../face/model/catalogue.js';
import { shippedTags } from './linguas.mjs';
import { HOLIDAY_COUNTRIES } from './holiday-countries.mjs';
import { cleanName, targetAndYear, writeAtomically, yearRange } from './gen-holidays.mjs';

// Where the sources keep a language under another name: CLDR's "zh-Hans" is Simplified Chinese
// (and its plain "pt" Brazilian Portuguese, found as the base language); the holiday data writes
// Japanese as "jp".
const OTHER_KEYS = {
  ja: { holidays: ['jp'] },
  'zh-CN': { cldr: ['zh-Hans'], holidays: ['zh-hans'] },
};

// A shipped language: the face's tag, the CLDR locales to read and the language keys of the
// holiday data, most specific first, the base language last.
export function languageSources(tag) {
  const base = tag.split('-')[0];
  const other = OTHER_KEYS[tag] || {};
  const unique = (list) => [...new Set(list)];
  return {
    tag,
    cldr: unique([...(other.cldr || []), tag, base]),
    holidays: unique([tag.toLowerCase(), ...(other.holidays || []), base]),
  };
}

export const LANGUAGES = shippedTags().map(languageSources);

const require = createRequire(import.meta.url);

function cldrZones(locale) {
  let file;
  try {
    file = require.resolve(`cldr-dates-full/main/${locale}/timeZoneNames.json`);
  } catch {
    return null;
  }
  const json = JSON.parse(fs.readFileSync(file, 'utf8'));
  return json.main[locale].dates.timeZoneNames.zone;
}

// CLDR keys its zones by their oldest stable names (Asia/Calcutta, Asia/Saigon); the catalogue
// uses the current ones.
const CLDR_ZONE_ALIASES = {
  'Asia/Kolkata': 'Asia/Calcutta',
  'Asia/Ho_Chi_Minh': 'Asia/Saigon',
  'Asia/Kathmandu': 'Asia/Katmandu',
  'Europe/Kyiv': 'Europe/Kiev',
  'America/Argentina/Buenos_Aires': 'America/Buenos_Aires',
};

function zoneEntry(zones, tz) {
  for (const id of [tz, CLDR_ZONE_ALIASES[tz]]) {
    if (!id) continue;
    let node = zones;
    for (const part of id.split('/')) node = node && node[part];
    if (node && node._type === 'zone') return node;
  }
  return null;
}

// The exemplar city of a zone in a chain of locales; CLDR leaves it out where it equals the
// zone's own last part (root's value).
function exemplar(chain, tz) {
  for (const zones of chain) {
    const entry = zones && zoneEntry(zones, tz);
    if (entry && entry.exemplarCity) return entry.exemplarCity;
  }
  const id = CLDR_ZONE_ALIASES[tz] || tz;
  return id.split('/').pop().replace(/_/g, ' ');
}

const sameName = (a, b) => norm(a).replace(/[’']/g, "'") === norm(b).replace(/[’']/g, "'");

// { id: local name } for one language.
export function cityNames(cldrLocales, rows = CITY_ROWS) {
  const english = [cldrZones('en')];
  const chain = cldrLocales.map(cldrZones).filter(Boolean);
  if (!chain.length) throw new Error(`no CLDR time zone names for ${cldrLocales.join(', ')}`);
  const names = {};
  for (const [name, , tz] of rows) {
    if (tz === 'UTC' || !sameName(name, exemplar(english, tz))) continue;
    // CLDR marks hyphenation points in a few long names with soft hyphens; the card never
    // breaks a name, and search must match what the user types.
    const local = exemplar(chain, tz).replace(/\u00ad/g, '');
    if (local && local.replace(/’/g, "'") !== name) names[makeId(name, tz)] = local;
  }
  return names;
}

function pick(names, keys) {
  if (!names || typeof names !== 'object') return null;
  for (const k of keys) if (typeof names[k] === 'string' && names[k]) return names[k];
  return null;
}

// For each list of language keys, { country: { English name: local name } } for the public
// holidays of [first, last], read as gen-holidays reads them (the data is walked once for all
// languages). A substitute day is named only when the data also names "substitute day" in the
// language.
export function holidayNames(languageKeyLists, first, last, countries = HOLIDAY_COUNTRIES) {
  const out = languageKeyLists.map(() => ({}));
  for (const [text, code] of Object.entries(countries)) {
    if (!code) continue;
    const hd = new Holidays();
    if (!Object.hasOwn(hd.getCountries(), code)) continue;
    hd.init(code, { languages: ['en'], types: ['public'] });
    const substituteNames = hd.__data && hd.__data.getSubstitueNames ? hd.__data.getSubstitueNames() : null;
    const names = languageKeyLists.map(() => ({}));
    for (let year = first - 1; year <= last; year++) {
      for (const h of hd.getHolidays(year, 'en')) {
        if (h.type !== 'public') continue;
        const rule = hd.holidays && hd.holidays[h.rule];
        const english = cleanName(h.name);
        languageKeyLists.forEach((keys, i) => {
          let local = pick(rule && rule.name, keys);
          const substitute = h.substitute ? pick(substituteNames, keys) : '';
          if (!local || (h.substitute && !substitute)) return;
          if (h.substitute) local += ` (${substitute})`;
          local = cleanName(local);
          if (local && local !== english) names[i][english] = local;
        });
      }
    }
    names.forEach((n, i) => {
      if (Object.keys(n).length) out[i][text] = n;
    });
  }
  return out;
}

export function renderNames(tag, cities, holidays) {
  return [
    `/* Zephalo World Clock: names of places and public holidays in "${tag}".`,
    ' * Generated at build time by tools/gen-local-names.mjs; do not edit.',
    ' * City names: Unicode CLDR (cldr-dates-full), Unicode License v3.',
    ' * Holiday names: date-holidays, data licensed CC BY-SA 4.0.',
    ' */',
    '',
    `export const CITY_NAMES = ${JSON.stringify(cities)};`,
    `export const HOLIDAY_NAMES = ${JSON.stringify(holidays)};`,
    '',
  ].join('\n');
}

export function generate(outDir, year) {
  const { first, last } = yearRange(year);
  const done = [];
  const holidayTables = holidayNames(LANGUAGES.map((l) => l.holidays), first, last);
  for (const [i, lang] of LANGUAGES.entries()) {
    const cities = cityNames(lang.cldr);
    const holidays = holidayTables[i];
    const file = path.join(outDir, `names-${lang.tag}.js`);
    writeAtomically(file, renderNames(lang.tag, cities, holidays));
    done.push({ tag: lang.tag, cities: Object.keys(cities).length, countries: Object.keys(holidays).length });
  }
  return done;
}

function main(argv) {
  const parsed = targetAndYear(argv, 'gen-local-names OUTDIR [--year YYYY]');
  if (!parsed) return 2;
  const { target: outDir, year } = parsed;
  for (const d of generate(outDir, year)) {
    process.stdout.write(`names-${d.tag}.js: ${d.cities} cities, holidays of ${d.countries} countries\n`);
  }
  return 0;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.exitCode = main(process.argv);
}
