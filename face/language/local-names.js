// Names of places and public holidays in the card's language. Country names
// come from the engine (Intl.DisplayNames, by the country's code); city and
// holiday names from the table the build generates for each language
// (names-<tag>.js: Unicode CLDR's city names, the holiday data's names), of
// which only the chosen language's is loaded. Anything without a local name
// keeps its English one; a label the user typed is never touched.

import { COUNTRY_CODES } from '../model/countries.js';
import { LANGUAGES } from './i18n.js';

const isEnglish = (locale) => !locale || locale === 'en' || locale.startsWith('en-');

// The tags a names table exists for: the shipped languages.
export const NAMED_LOCALES = LANGUAGES.map(([tag]) => tag);

const regionNames = new Map();
// The country as the language names it ("Vereinigtes Königreich"); the
// catalogue's own spelling in English and for anything without a code.
export function countryName(country, locale = 'en') {
  if (isEnglish(locale)) return country;
  const code = Object.prototype.hasOwnProperty.call(COUNTRY_CODES, country) ? COUNTRY_CODES[country] : null;
  if (!code) return country;
  let names = regionNames.get(locale);
  if (names === undefined) {
    try {
      names = new Intl.DisplayNames([locale], { type: 'region', fallback: 'none' });
    } catch (_) {
      names = null;
    }
    regionNames.set(locale, names);
  }
  let name;
  try {
    name = names && names.of(code);
  } catch (_) {
    name = null;
  }
  return name || country;
}

// locale -> { cities, holidays } once loaded (null when it failed: English).
const loaded = new Map();
const loading = new Map();

// Loads the language's table; resolves when it can be used (English needs
// none). A language without a table, or a table that fails to load, leaves
// the English names.
export function loadLocalNames(locale) {
  if (isEnglish(locale) || NAMED_LOCALES.indexOf(locale) < 0) return Promise.resolve();
  if (loaded.has(locale)) return Promise.resolve();
  if (!loading.has(locale)) {
    loading.set(
      locale,
      import('../generated/names-' + locale + '.js').then(
        (m) => loaded.set(locale, { cities: m.CITY_NAMES || {}, holidays: m.HOLIDAY_NAMES || {} }),
        () => loaded.set(locale, null),
      ),
    );
  }
  return loading.get(locale);
}

// Whether the language's names are ready (always for English).
export const localNamesReady = (locale) => isEnglish(locale) || NAMED_LOCALES.indexOf(locale) < 0 || loaded.has(locale);

// A city's name in the language: the catalogue's city by its local name,
// any other place (a zone the catalogue lacks) as it is.
export function cityName(city, locale = 'en') {
  if (isEnglish(locale)) return city.name;
  const table = loaded.get(locale);
  const name = table && Object.prototype.hasOwnProperty.call(table.cities, city.id) ? table.cities[city.id] : null;
  return typeof name === 'string' && name ? name : city.name;
}

// The public holiday table with its names in the language (see
// public-holidays.js for its form). Holidays sharing a day are joined with
// " · " in the table; each is named on its own.
const HOLIDAY_JOIN = ' \u00b7 ';
const localized = new WeakMap(); // base table -> Map(locale -> table)
export function localHolidays(base, locale = 'en') {
  if (isEnglish(locale) || !base || typeof base !== 'object' || !base.countries) return base;
  const table = loaded.get(locale);
  if (!table) return base;
  let byLocale = localized.get(base);
  if (!byLocale) {
    byLocale = new Map();
    localized.set(base, byLocale);
  }
  if (byLocale.has(locale)) return byLocale.get(locale);
  const countries = {};
  for (const [country, entry] of Object.entries(base.countries)) {
    const names = Object.prototype.hasOwnProperty.call(table.holidays, country) ? table.holidays[country] : null;
    if (!names || !Array.isArray(entry) || typeof entry[0] !== 'string') {
      countries[country] = entry;
      continue;
    }
    const local = entry[0]
      .split('|')
      .map((joined) => joined.split(HOLIDAY_JOIN).map((n) => (typeof names[n] === 'string' ? names[n].replace(/\|/g, '/') : n)).join(HOLIDAY_JOIN))
      .join('|');
    countries[country] = [local, entry[1]];
  }
  const out = { ...base, countries };
  byLocale.set(locale, out);
  return out;
}
