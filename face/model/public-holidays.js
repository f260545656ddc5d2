// Public holidays: lookups in the table the build generates (holidays.js).
// Pure: the table is passed in.
//
// The table is { first, last, countries: { <country as the catalogue spells
// it>: [names joined by "|", days joined by ","] } }, where a day is the year's
// offset from `first`, MMDD, the index of its name and, for a holiday that
// begins during the day, "@HHMM". The strings cost almost nothing to load; a
// country's days are decoded at its first lookup. A country or year the table
// does not cover has no holidays, and so does every country while the table
// is missing.

const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// table -> Map(country -> Map(local midnight in ms -> { name, from }))
const decoded = new WeakMap();

function decodeHolidays(entry, first) {
  const days = new Map();
  if (!Array.isArray(entry) || typeof entry[0] !== 'string' || typeof entry[1] !== 'string') return days;
  const names = entry[0].split('|');
  for (const item of entry[1].split(',')) {
    const m = /^(\d)(\d\d)(\d\d)(\d+)(?:@(\d\d)(\d\d))?$/.exec(item);
    if (!m || names[m[4]] === undefined) continue;
    const from = m[5] ? Number(m[5]) + Number(m[6]) / 60 : 0;
    days.set(Date.UTC(first + Number(m[1]), Number(m[2]) - 1, Number(m[3])), { name: names[m[4]], from });
  }
  return days;
}

// The holiday of a country on a local date, given as the UTC midnight (ms)
// that carries the local year, month and day: { name, from } where `from` is
// the local hour it begins; null when there is none.
export function holidayOn(table, country, day) {
  if (!isRecord(table) || !isRecord(table.countries) || !Number.isInteger(table.first)) return null;
  if (!Object.prototype.hasOwnProperty.call(table.countries, country)) return null;
  let countries = decoded.get(table);
  if (!countries) {
    countries = new Map();
    decoded.set(table, countries);
  }
  let days = countries.get(country);
  if (!days) {
    days = decodeHolidays(table.countries[country], table.first);
    countries.set(country, days);
  }
  return days.get(day) || null;
}
