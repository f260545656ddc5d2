// The built-in city catalogue, the zone helpers built on it and the add-city
// search's ranking. Pure: no page, no storage.
//
// Each row: name, country (also the key of the weekend rule), IANA zone, short
// code for the timeline, and optionally a landmark the skyline can draw. The
// order matters: first-run picks and search ties follow it.

import { cityName, countryName, localNamesReady } from '../language/local-names.js';
import { currentZoneName, hostHolds, hostZoneLinks, hostZoneNames, zoneRulesGeneration } from './zone-rules.js';

export const CITY_ROWS = [
  // North America
  ['San Francisco', 'United States', 'America/Los_Angeles', 'SF', 'goldengate'],
  ['Los Angeles', 'United States', 'America/Los_Angeles', 'LA'],
  ['San Diego', 'United States', 'America/Los_Angeles', 'SAN'],
  ['Seattle', 'United States', 'America/Los_Angeles', 'SEA', 'spaceneedle'],
  ['Portland', 'United States', 'America/Los_Angeles', 'PDX'],
  ['Las Vegas', 'United States', 'America/Los_Angeles', 'LAS'],
  ['Phoenix', 'United States', 'America/Phoenix', 'PHX'],
  ['Denver', 'United States', 'America/Denver', 'DEN'],
  ['Salt Lake City', 'United States', 'America/Denver', 'SLC'],
  ['Chicago', 'United States', 'America/Chicago', 'CHI'],
  ['Austin', 'United States', 'America/Chicago', 'AUS'],
  ['Dallas', 'United States', 'America/Chicago', 'DAL'],
  ['Houston', 'United States', 'America/Chicago', 'HOU'],
  ['Minneapolis', 'United States', 'America/Chicago', 'MSP'],
  ['New York', 'United States', 'America/New_York', 'NYC', 'empirestate'],
  ['Boston', 'United States', 'America/New_York', 'BOS'],
  ['Washington DC', 'United States', 'America/New_York', 'DC'],
  ['Atlanta', 'United States', 'America/New_York', 'ATL'],
  ['Miami', 'United States', 'America/New_York', 'MIA'],
  ['Detroit', 'United States', 'America/Detroit', 'DTW'],
  ['Anchorage', 'United States', 'America/Anchorage', 'ANC'],
  ['Honolulu', 'United States', 'Pacific/Honolulu', 'HNL'],
  ['Toronto', 'Canada', 'America/Toronto', 'TOR', 'cntower'],
  ['Montreal', 'Canada', 'America/Toronto', 'MTL'],
  ['Ottawa', 'Canada', 'America/Toronto', 'OTT'],
  ['Vancouver', 'Canada', 'America/Vancouver', 'VAN'],
  ['Calgary', 'Canada', 'America/Edmonton', 'YYC'],
  ['Halifax', 'Canada', 'America/Halifax', 'HFX'],
  ['St. John\'s', 'Canada', 'America/St_Johns', 'YYT'],
  ['Mexico City', 'Mexico', 'America/Mexico_City', 'MEX'],
  ['Guadalajara', 'Mexico', 'America/Mexico_City', 'GDL'],
  ['Monterrey', 'Mexico', 'America/Monterrey', 'MTY'],
  // Latin America and the Caribbean
  ['Panama City', 'Panama', 'America/Panama', 'PTY'],
  ['San José', 'Costa Rica', 'America/Costa_Rica', 'SJO'],
  ['Guatemala City', 'Guatemala', 'America/Guatemala', 'GUA'],
  ['Havana', 'Cuba', 'America/Havana', 'HAV'],
  ['San Juan', 'Puerto Rico', 'America/Puerto_Rico', 'SJU'],
  ['Kingston', 'Jamaica', 'America/Jamaica', 'KIN'],
  ['Bogotá', 'Colombia', 'America/Bogota', 'BOG'],
  ['Medellín', 'Colombia', 'America/Bogota', 'MDE'],
  ['Lima', 'Peru', 'America/Lima', 'LIM'],
  ['Quito', 'Ecuador', 'America/Guayaquil', 'UIO'],
  ['Caracas', 'Venezuela', 'America/Caracas', 'CCS'],
  ['Santiago', 'Chile', 'America/Santiago', 'SCL'],
  ['Buenos Aires', 'Argentina', 'America/Argentina/Buenos_Aires', 'BUE'],
  ['Montevideo', 'Uruguay', 'America/Montevideo', 'MVD'],
  ['São Paulo', 'Brazil', 'America/Sao_Paulo', 'SAO'],
  ['Rio de Janeiro', 'Brazil', 'America/Sao_Paulo', 'RIO'],
  ['Brasília', 'Brazil', 'America/Sao_Paulo', 'BSB'],
  // Europe
  ['London', 'United Kingdom', 'Europe/London', 'LDN', 'bigben'],
  ['Manchester', 'United Kingdom', 'Europe/London', 'MAN'],
  ['Edinburgh', 'United Kingdom', 'Europe/London', 'EDI'],
  ['Dublin', 'Ireland', 'Europe/Dublin', 'DUB'],
  ['Lisbon', 'Portugal', 'Europe/Lisbon', 'LIS'],
  ['Porto', 'Portugal', 'Europe/Lisbon', 'OPO'],
  ['Madrid', 'Spain', 'Europe/Madrid', 'MAD'],
  ['Barcelona', 'Spain', 'Europe/Madrid', 'BCN'],
  ['Paris', 'France', 'Europe/Paris', 'PAR', 'eiffel'],
  ['Brussels', 'Belgium', 'Europe/Brussels', 'BRU'],
  ['Amsterdam', 'Netherlands', 'Europe/Amsterdam', 'AMS'],
  ['Berlin', 'Germany', 'Europe/Berlin', 'BER'],
  ['Munich', 'Germany', 'Europe/Berlin', 'MUC'],
  ['Frankfurt', 'Germany', 'Europe/Berlin', 'FRA'],
  ['Hamburg', 'Germany', 'Europe/Berlin', 'HAM'],
  ['Zurich', 'Switzerland', 'Europe/Zurich', 'ZRH'],
  ['Geneva', 'Switzerland', 'Europe/Zurich', 'GVA'],
  ['Vienna', 'Austria', 'Europe/Vienna', 'VIE'],
  ['Milan', 'Italy', 'Europe/Rome', 'MIL'],
  ['Rome', 'Italy', 'Europe/Rome', 'ROM'],
  ['Copenhagen', 'Denmark', 'Europe/Copenhagen', 'CPH'],
  ['Oslo', 'Norway', 'Europe/Oslo', 'OSL'],
  ['Stockholm', 'Sweden', 'Europe/Stockholm', 'STO'],
  ['Helsinki', 'Finland', 'Europe/Helsinki', 'HEL'],
  ['Tallinn', 'Estonia', 'Europe/Tallinn', 'TLL'],
  ['Riga', 'Latvia', 'Europe/Riga', 'RIX'],
  ['Vilnius', 'Lithuania', 'Europe/Vilnius', 'VNO'],
  ['Warsaw', 'Poland', 'Europe/Warsaw', 'WAW'],
  ['Kraków', 'Poland', 'Europe/Warsaw', 'KRK'],
  ['Prague', 'Czechia', 'Europe/Prague', 'PRG'],
  ['Budapest', 'Hungary', 'Europe/Budapest', 'BUD'],
  ['Bucharest', 'Romania', 'Europe/Bucharest', 'BUH'],
  ['Sofia', 'Bulgaria', 'Europe/Sofia', 'SOF'],
  ['Belgrade', 'Serbia', 'Europe/Belgrade', 'BEG'],
  ['Zagreb', 'Croatia', 'Europe/Zagreb', 'ZAG'],
  ['Athens', 'Greece', 'Europe/Athens', 'ATH'],
  ['Kyiv', 'Ukraine', 'Europe/Kyiv', 'KYV'],
  ['Istanbul', 'Türkiye', 'Europe/Istanbul', 'IST'],
  ['Moscow', 'Russia', 'Europe/Moscow', 'MOW'],
  ['Reykjavík', 'Iceland', 'Atlantic/Reykjavik', 'REK'],
  // Middle East
  ['Dubai', 'UAE', 'Asia/Dubai', 'DXB', 'burj'],
  ['Abu Dhabi', 'UAE', 'Asia/Dubai', 'AUH'],
  ['Riyadh', 'Saudi Arabia', 'Asia/Riyadh', 'RUH', 'kingdom'],
  ['Jeddah', 'Saudi Arabia', 'Asia/Riyadh', 'JED'],
  ['Doha', 'Qatar', 'Asia/Qatar', 'DOH'],
  ['Kuwait City', 'Kuwait', 'Asia/Kuwait', 'KWI'],
  ['Manama', 'Bahrain', 'Asia/Bahrain', 'BAH'],
  ['Muscat', 'Oman', 'Asia/Muscat', 'MCT'],
  ['Tel Aviv', 'Israel', 'Asia/Jerusalem', 'TLV'],
  ['Amman', 'Jordan', 'Asia/Amman', 'AMM'],
  ['Beirut', 'Lebanon', 'Asia/Beirut', 'BEY'],
  ['Tehran', 'Iran', 'Asia/Tehran', 'THR'],
  ['Baghdad', 'Iraq', 'Asia/Baghdad', 'BGW'],
  // Africa
  ['Cairo', 'Egypt', 'Africa/Cairo', 'CAI'],
  ['Casablanca', 'Morocco', 'Africa/Casablanca', 'CAS'],
  ['Tunis', 'Tunisia', 'Africa/Tunis', 'TUN'],
  ['Lagos', 'Nigeria', 'Africa/Lagos', 'LOS'],
  ['Abuja', 'Nigeria', 'Africa/Lagos', 'ABV'],
  ['Accra', 'Ghana', 'Africa/Accra', 'ACC'],
  ['Dakar', 'Senegal', 'Africa/Dakar', 'DKR'],
  ['Nairobi', 'Kenya', 'Africa/Nairobi', 'NBO'],
  ['Addis Ababa', 'Ethiopia', 'Africa/Addis_Ababa', 'ADD'],
  ['Kampala', 'Uganda', 'Africa/Kampala', 'KLA'],
  ['Kigali', 'Rwanda', 'Africa/Kigali', 'KGL'],
  ['Dar es Salaam', 'Tanzania', 'Africa/Dar_es_Salaam', 'DAR'],
  ['Johannesburg', 'South Africa', 'Africa/Johannesburg', 'JNB'],
  ['Cape Town', 'South Africa', 'Africa/Johannesburg', 'CPT'],
  // South Asia
  ['Karachi', 'Pakistan', 'Asia/Karachi', 'KHI'],
  ['Lahore', 'Pakistan', 'Asia/Karachi', 'LHE'],
  ['Islamabad', 'Pakistan', 'Asia/Karachi', 'ISB'],
  ['Mumbai', 'India', 'Asia/Kolkata', 'BOM'],
  ['Delhi', 'India', 'Asia/Kolkata', 'DEL'],
  ['Hyderabad', 'India', 'Asia/Kolkata', 'HYD', 'charminar'],
  ['Bengaluru', 'India', 'Asia/Kolkata', 'BLR'],
  ['Chennai', 'India', 'Asia/Kolkata', 'MAA'],
  ['Pune', 'India', 'Asia/Kolkata', 'PNQ'],
  ['Kolkata', 'India', 'Asia/Kolkata', 'CCU'],
  ['Ahmedabad', 'India', 'Asia/Kolkata', 'AMD'],
  ['Kathmandu', 'Nepal', 'Asia/Kathmandu', 'KTM'],
  ['Colombo', 'Sri Lanka', 'Asia/Colombo', 'CMB'],
  ['Dhaka', 'Bangladesh', 'Asia/Dhaka', 'DAC'],
  ['Kabul', 'Afghanistan', 'Asia/Kabul', 'KBL'],
  ['Tashkent', 'Uzbekistan', 'Asia/Tashkent', 'TAS'],
  ['Almaty', 'Kazakhstan', 'Asia/Almaty', 'ALA'],
  // East and Southeast Asia
  ['Bangkok', 'Thailand', 'Asia/Bangkok', 'BKK'],
  ['Ho Chi Minh City', 'Vietnam', 'Asia/Ho_Chi_Minh', 'SGN'],
  ['Hanoi', 'Vietnam', 'Asia/Ho_Chi_Minh', 'HAN'],
  ['Kuala Lumpur', 'Malaysia', 'Asia/Kuala_Lumpur', 'KUL'],
  ['Singapore', 'Singapore', 'Asia/Singapore', 'SIN', 'marinabay'],
  ['Jakarta', 'Indonesia', 'Asia/Jakarta', 'JKT'],
  ['Bali', 'Indonesia', 'Asia/Makassar', 'DPS'],
  ['Manila', 'Philippines', 'Asia/Manila', 'MNL'],
  ['Hong Kong', 'China', 'Asia/Hong_Kong', 'HKG'],
  ['Shanghai', 'China', 'Asia/Shanghai', 'SHA', 'pearl'],
  ['Beijing', 'China', 'Asia/Shanghai', 'BJS'],
  ['Shenzhen', 'China', 'Asia/Shanghai', 'SZX'],
  ['Taipei', 'Taiwan', 'Asia/Taipei', 'TPE'],
  ['Seoul', 'South Korea', 'Asia/Seoul', 'SEL'],
  ['Tokyo', 'Japan', 'Asia/Tokyo', 'TYO', 'tokyotower'],
  ['Osaka', 'Japan', 'Asia/Tokyo', 'OSA'],
  // Oceania
  ['Perth', 'Australia', 'Australia/Perth', 'PER'],
  ['Adelaide', 'Australia', 'Australia/Adelaide', 'ADL'],
  ['Brisbane', 'Australia', 'Australia/Brisbane', 'BNE'],
  ['Sydney', 'Australia', 'Australia/Sydney', 'SYD', 'opera'],
  ['Melbourne', 'Australia', 'Australia/Melbourne', 'MEL'],
  ['Auckland', 'New Zealand', 'Pacific/Auckland', 'AKL'],
  ['Wellington', 'New Zealand', 'Pacific/Auckland', 'WLG'],
  ['Fiji', 'Fiji', 'Pacific/Fiji', 'SUV'],
  // Utility row: plain Coordinated Universal Time
  ['UTC', 'Coordinated Universal Time', 'UTC', 'UTC'],
];

export function makeId(name, zone) {
  return name + '|' + zone;
}

// A city for a zone the catalogue lacks: named after the zone's last part,
// with the region as its country (so it gets a Saturday-Sunday weekend).
export function cityFromZone(zone) {
  const parts = String(zone).split('/');
  const name = parts[parts.length - 1].replace(/_/g, ' ');
  return {
  id: makeId(name, zone),
  name,
  country: parts[0].replace(/_/g, ' '),
  tz: zone,
  code: name.replace(/[^A-Za-z]/g, '').slice(0, 3).toUpperCase(),
  };
}

// Accent- and case-blind form for matching what the user types: decomposed,
// without the combining accents of Latin, Greek and Cyrillic letters, case-
// folded ("Zürich", "ZURICH" -> "zurich"). Other marks stay and are composed
// again: a kana's voicing mark is part of the letter ("ガ" is not "カ").
export function norm(text) {
  return String(text)
    .normalize('NFD')
    .replace(/[\u0300-\u036f\u1ab0-\u1aff\u1dc0-\u1dff\u20d0-\u20ff\ufe20-\ufe2f]/g, '')
    .normalize('NFC')
    .toLowerCase();
}

// The engine's own name for a zone, or null when it does not know the zone.
// Engines report some zones under older aliases (Asia/Calcutta for
// Asia/Kolkata, Europe/Kiev for Europe/Kyiv). Zones the engine lists are its
// own names already; only the few others (aliases, UTC) need a formatter
// built to find out, which is too slow to do for the whole catalogue at
// every start.
let listed = [];
try {
  if (typeof Intl.supportedValuesOf === 'function') listed = Intl.supportedValuesOf('timeZone');
} catch (_) {
  listed = [];
}
const engineKeys = new Map(listed.map((z) => [z, z]));

export function engineZoneKey(zone) {
  if (!engineKeys.has(zone)) {
    let key = null;
    try {
      key = new Intl.DateTimeFormat('en-US', { timeZone: zone }).resolvedOptions().timeZone;
    } catch (_) {
      key = null;
    }
    engineKeys.set(zone, key);
  }
  return engineKeys.get(zone);
}

// One key per zone, whatever name it goes by: two zone names mean the same
// zone exactly when their keys are equal; null for a zone neither the
// system's database (through the host) nor the engine knows. The newest
// zones (America/Ciudad_Juarez) are known to the database only.
export function zoneKey(zone) {
  const current = currentZoneName(zone);
  const key = engineZoneKey(current);
  if (key !== null) return key;
  return hostHolds(current) ? current : null;
}

// Whether the card can compute times for a zone.
export const zoneUsable = (zone) => hostHolds(zone) === true || zoneKey(zone) !== null;

export const CATALOG = CITY_ROWS.map((row) => {
  const city = { id: makeId(row[0], row[2]), name: row[0], country: row[1], tz: row[2], code: row[3] };
  if (row[4]) city.landmark = row[4];
  return city;
});

// Every region/city zone the engine knows, for places the catalogue lacks.
export const ZONES = listed.filter((z) => z.indexOf('/') >= 0);

// The zones the search offers beside the catalogue: the system database's,
// by its current names, once the host has listed them; else the engine's.
function zoneChoices() {
  const names = hostZoneNames();
  return names ? names.filter((z) => z.indexOf('/') >= 0) : ZONES;
}

// What a blank search offers: the hubs most teams work with.
export const POPULAR = [
  'London', 'New York', 'San Francisco', 'Dubai', 'Singapore', 'Tokyo',
  'Sydney', 'Berlin', 'Bengaluru', 'Lagos', 'São Paulo', 'Toronto',
];
const CATALOG_HITS = 30; // catalogue results kept before other zones top the list up
export const MAX_RESULTS = 40;

// The names a catalogue city went by, or goes by in English beside its own:
// what people still type to find it.
export const OTHER_NAMES = {
  'Bengaluru': ['Bangalore'],
  'Mumbai': ['Bombay'],
  'Kolkata': ['Calcutta'],
  'Chennai': ['Madras'],
  'Pune': ['Poona'],
  'Dhaka': ['Dacca'],
  'Kyiv': ['Kiev'],
  'Ho Chi Minh City': ['Saigon'],
  'Beijing': ['Peking'],
  'Almaty': ['Alma-Ata'],
  'Kraków': ['Cracow'],
};

// Former names of catalogue cities: the list above, and the database's links
// within one region (Europe/Kiev for Europe/Kyiv, Asia/Saigon for
// Asia/Ho_Chi_Minh), each belonging to the city named after the current zone.
function formerNames() {
  const out = new Map();
  for (const c of CATALOG) if (OTHER_NAMES[c.name]) out.set(c.id, OTHER_NAMES[c.name].map(norm));
  for (const [old, current] of hostZoneLinks()) {
    const [oldRegion, ...oldRest] = old.split('/');
    const [region] = current.split('/');
    if (!oldRest.length || oldRegion !== region) continue;
    const city = catalogueCityForZone(current);
    if (!city) continue;
    const name = norm(oldRest[oldRest.length - 1].replace(/_/g, ' '));
    out.set(city.id, (out.get(city.id) || []).concat(name));
  }
  return out;
}

// The matching forms of every catalogue city in a language: its English
// name and country and, in another language, their local names too, and its
// former names.
const searchForms = new Map();
function formsOf(locale) {
  const key = locale + '|' + zoneRulesGeneration();
  let forms = searchForms.get(key);
  if (!forms) {
    const former = formerNames();
    forms = CATALOG.map((c) => {
      const names = [norm(c.name)];
      const countries = [norm(c.country)];
      const localName = norm(cityName(c, locale));
      const localCountry = norm(countryName(c.country, locale));
      if (localName !== names[0]) names.push(localName);
      if (localCountry !== countries[0]) countries.push(localCountry);
      for (const n of former.get(c.id) || []) if (!names.includes(n)) names.push(n);
      return { names, countries };
    });
    // Kept only once the language's names are in: before that they are English only.
    if (localNamesReady(locale)) searchForms.set(key, forms);
  }
  return forms;
}

// Catalogue cities first, best match first (exact code, name start, name,
// country start, country, zone), then zones the catalogue has no city for.
// A city's and a country's names match in English and in `locale`.
export function searchCities(query, locale = 'en') {
  const q = norm(String(query == null ? '' : query).trim());
  if (!q) return POPULAR.map((n) => CATALOG.find((c) => c.name === n)).filter(Boolean);
  const qz = q.replace(/ /g, '_');
  const scored = [];
  const forms = formsOf(locale);
  CATALOG.forEach((c, i) => {
  const { names, countries } = forms[i];
  let rank;
  if (c.code.toLowerCase() === q) rank = 0;
  else if (names.some((n) => n.startsWith(q))) rank = 1;
  else if (names.some((n) => n.includes(q))) rank = 2;
  else if (countries.some((n) => n.startsWith(q))) rank = 3;
  else if (countries.some((n) => n.includes(q))) rank = 4;
  else if (norm(c.tz).includes(qz)) rank = 5;
  else return;
  if (!zoneUsable(c.tz)) return;
  scored.push({ c, rank, i });
  });
  scored.sort((a, b) => a.rank - b.rank || a.i - b.i);
  const out = scored.slice(0, CATALOG_HITS).map((x) => x.c);
  const listedIds = new Set(out.map((c) => c.id));
  // Old zone names match too (Asia/Rangoon, now Asia/Yangon): the database's
  // list holds the current names only.
  const links = hostZoneLinks().map(([old]) => old).filter((z) => z.indexOf('/') >= 0);
  for (const z of zoneChoices().concat(links)) {
    if (out.length >= MAX_RESULTS) break;
    if (!norm(z.replace(/_/g, ' ')).includes(q)) continue;
    const city = zoneResult(z, forms);
    if (!city || listedIds.has(city.id)) continue;
    listedIds.add(city.id);
    out.push(city);
  }
  return out;
}

// The same name however it is written: accents, case, blanks and punctuation
// left out ("Sao Paulo" and "São Paulo", "St Johns" and "St. John's").
export const nameKey = (text) => norm(text).replace(/[^\p{L}\p{N}]+/gu, '');

// What a zone the search matched adds to the catalogue's results: for an old
// name, the city of its current zone (US/Eastern: New York; Asia/Rangoon:
// Yangon); nothing for a zone named after a catalogue city under any of its
// names (the catalogue's ranking has placed that city already); else a city
// made from the zone.
function zoneResult(zone, forms) {
  const current = currentZoneName(zone);
  if (current !== zone) return cityForZone(current);
  const named = nameKey(zone.split('/').pop().replace(/_/g, ' '));
  const key = zoneKey(zone);
  if (key !== null && CATALOG.some((c, j) => zoneKey(c.tz) === key && forms[j].names.some((n) => nameKey(n) === named))) return null;
  return cityFromZone(zone);
}

// The engine may report the system zone under an older alias
// (Asia/Calcutta); the catalogue's own spelling finds the right city.
export function catalogSpelling(tz) {
  const key = zoneKey(tz);
  const hit = key && CATALOG.find((c) => zoneKey(c.tz) === key);
  return hit ? hit.tz : tz;
}

// The catalogue's city for a zone by its catalogue spelling (the one named
// after the zone first), or none.
function catalogueCityForZone(tz) {
  const last = tz.split('/').pop().replace(/_/g, ' ');
  return CATALOG.find((c) => c.tz === tz && c.name === last) || CATALOG.find((c) => c.tz === tz) || null;
}

// The catalogue's city for a zone, or one made from the zone's name.
export function cityForZone(zone) {
  const tz = catalogSpelling(zone);
  return catalogueCityForZone(tz) || cityFromZone(tz);
}
