// Formats and names in the user's language, without a page: the formatters
// in English (unchanged), German, Japanese and Arabic; country names; the
// accent-blind search; and the build's table of local city and holiday names.
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import * as time from '../../face/model/time.js';
import { countryName, cityName } from '../../face/language/local-names.js';
import { CATALOG, norm, searchCities } from '../../face/model/catalogue.js';
import { COUNTRY_CODES } from '../../face/model/countries.js';
import { cityNames, holidayNames } from '../../tools/gen-local-names.mjs';
import { ENGINES, closeBrowser, openPage, skipFor } from './harness.mjs';

const T = { timeout: 30000 };
const at = (iso) => new Date(iso + 'Z'); // wall-clock fields as UTC fields, as the face keeps them

// [locale, date, 12-hour time, 24-hour time, one text, delta, duration, rough, weekday, tomorrow,
// yesterday, offset, five past midnight on a 12-hour clock, the scale's 6 AM, London's winter
// abbreviation], for Tuesday 4 March 2025 at 14:05; the same in Node and in each page engine.
// Engines apart: ICU 72 counts a 12-hour German clock from 0 unless told, writes "6 Uhr AM" and
// a bare "GMT" for offset zero.
const FORMAT_ROWS = [
  ['en', 'Tue, Mar 4', { t: '2:05', ap: 'PM' }, { t: '09:05', ap: '' }, '2:05 PM', '−1h 30m', '2h 30m', '2d 2h ahead', 'Sun', 'Tomorrow', 'Yesterday', 'UTC +5:30', '12:05 AM', '6a', 'GMT'],
  ['de', 'Di., 4. März', { t: '2:05', ap: 'PM', apFirst: false }, { t: '09:05', ap: '' }, '2:05 PM', '−1 Std., 30 Min.', '2 Std., 30 Min.', '2 Tg., 2 Std. ahead', 'So', 'Morgen', 'Gestern', 'UTC +5:30', '12:05 AM', '6 AM', ''],
  ['ja', '3月4日(火)', { t: '2:05', ap: '午後', apFirst: true }, { t: '09:05', ap: '' }, '午後2:05', '−1 時間 30 分', '2 時間 30 分', '2 日 2 時間 ahead', '日', '明日', '昨日', 'UTC +5:30', '午前12:05', '午前6時', ''],
  // Arabic in Latin digits, as Arabic desktops write clock times.
  ['ar', 'الثلاثاء، 4 مارس', { t: '2:05', ap: 'م', apFirst: false }, { t: '09:05', ap: '' }, '2:05 م', '−1 س و30 د', '2 س و30 د', 'يومان و2 س ahead', 'الأحد', 'غدًا', 'أمس', 'UTC +5:30', '12:05 ص', '6 ص', ''],
];
// Country names by code, from the engine.
const COUNTRY_ROWS = [['United Kingdom', 'de', 'Vereinigtes Königreich'], ['Japan', 'ja', '日本'], ['Türkiye', 'ar', 'تركيا']];

// What the formatters give for FORMAT_ROWS' locales; `time` is the face's time module.
function formatsOf(time, locales) {
  const tue = new Date('2025-03-04T14:05:00Z');
  return locales.map((l) => [time.dateText(tue, l), time.fmtTime(14, 5, true, l), time.fmtTime(9, 5, false, l), time.timeText(14, 5, true, l),
    time.fmtDelta(-90, l), time.fmtDur(150, l), time.roughDelta(3000, l), time.dayName(0, l),
    time.relativeDay(1, l), time.relativeDay(-1, l), time.fmtOff(330, l),
    time.timeText(0, 5, true, l), time.hourMark(6, true, l), time.abbr('Europe/London', new Date('2025-01-15T12:00:00Z'), l)]);
}

function checkFormats(got, where) {
  FORMAT_ROWS.forEach(([l, ...want], i) => assert.deepEqual(got[i], want, `${l} in ${where}`));
}

test('every formatter, in English and in German, Japanese and Arabic', T, () => {
  checkFormats(formatsOf(time, FORMAT_ROWS.map((r) => r[0])), 'Node');
  // English keeps its own forms exactly, whatever the engine's data says.
  assert.deepEqual(
    [time.fmtDur(45), time.fmtDur(0), time.fmtDur(59.6), time.roughDelta(-10), time.roughDelta(2880), time.fmtDelta(0), time.fmtOff(-480), time.hourMark(0), time.hourMark(18), time.hourMark(18, false)],
    ['45m', '0m', '1h', '0h back', '2d ahead', 'same time', 'UTC −8', '12a', '6p', '18:00'],
  );
  assert.equal(time.listText(['London 2:05 PM', 'Paris 3:05 PM']), 'London 2:05 PM, Paris 3:05 PM');
  assert.equal(time.timeText(0, 0, false, 'ar'), '00:00', 'no Arabic-Indic digits');
});

test('formatters are built once per language and options, not per call', T, () => {
  const before = time.intlCacheSize();
  for (let m = 0; m < 60; m++) time.timeText(10, m, true, 'de');
  const once = time.intlCacheSize();
  for (let m = 0; m < 60; m++) time.timeText(10, m, true, 'de');
  assert.ok(once - before <= 1);
  assert.equal(time.intlCacheSize(), once);
});

test('the snapshot writes its dates and abbreviations in the language', T, () => {
  const settings = { cities: [{ id: 'Berlin|Europe/Berlin', name: 'Berlin', country: 'Germany', tz: 'Europe/Berlin', code: 'BER' }], homeId: null, workStart: 9, workEnd: 17, hour12: true, holidays: false };
  const now = new Date('2025-03-04T12:00:00Z');
  assert.deepEqual([time.snapshot(settings, now, null)[0].date, time.snapshot(settings, now, null)[0].abbr], ['Tue, Mar 4', '']);
  const de = time.snapshot(settings, now, null, 'de')[0];
  assert.deepEqual([de.date, de.abbr], ['Di., 4. März', 'MEZ']);
});

test('country names come from the engine by code; English and codeless ones stay as they are', T, () => {
  assert.equal(countryName('United Kingdom', 'de'), 'Vereinigtes Königreich');
  assert.equal(countryName('Japan', 'ja'), '日本');
  assert.equal(countryName('Türkiye', 'ar'), 'تركيا');
  assert.equal(countryName('UAE', 'en'), 'UAE');
  assert.equal(countryName('Coordinated Universal Time', 'de'), 'Coordinated Universal Time');
  assert.equal(countryName('Europe', 'fr'), 'Europe', 'a zone region is no country');
  // Every catalogue country has a code, and the engine names every code.
  for (const c of new Set(CATALOG.map((x) => x.country))) {
    assert.ok(Object.hasOwn(COUNTRY_CODES, c), c);
    if (COUNTRY_CODES[c]) assert.notEqual(countryName(c, 'ja'), c, c);
  }
  // Without a loaded table a city keeps its catalogue name.
  assert.equal(cityName({ id: 'Tokyo|Asia/Tokyo', name: 'Tokyo' }, 'ja'), 'Tokyo');
});

test('search ignores accents and case, in names and countries', T, () => {
  assert.equal(norm('ZÜRICH'), 'zurich');
  assert.equal(norm('São Paulo'), 'sao paulo');
  assert.equal(norm('ガ'), 'ガ', 'a voicing mark is part of the kana');
  const first = (q, l) => (searchCities(q, l)[0] || {}).name;
  assert.equal(first('sao paulo'), 'São Paulo');
  assert.equal(first('KRAKOW'), 'Kraków');
  assert.equal(first('medellin'), 'Medellín');
  // A country's local name finds its cities, with or without accents.
  assert.equal(first('Vereinigtes Konigreich', 'de'), 'London');
  assert.equal(first('スイス', 'ja'), 'Zurich');
});

test('city names: only a city its zone is named after, in each language CLDR names it in', T, () => {
  const de = cityNames(['de']);
  assert.equal(de['Zurich|Europe/Zurich'], 'Zürich');
  assert.equal(de['Vienna|Europe/Vienna'], 'Wien');
  // CLDR writes "Reyk\u00adja\u00advík" with soft hyphens: without them it is the catalogue's name.
  assert.equal(de['Reykjavík|Atlantic/Reykjavik'], undefined);
  assert.ok(Object.values(de).every((n) => !n.includes('\u00ad')));
  assert.equal(de['Munich|Europe/Berlin'], undefined, 'Munich shares Berlin\'s zone: no name of its own');
  assert.equal(de['Berlin|Europe/Berlin'], undefined, 'the same name in German is not repeated');
  assert.equal(de["St. John's|America/St_Johns"], undefined, 'only the apostrophe differs');
  const ja = cityNames(['ja']);
  assert.equal(ja['Tokyo|Asia/Tokyo'], '東京');
  assert.equal(ja['Kolkata|Asia/Kolkata'], 'コルカタ', 'CLDR keys the zone as Asia/Calcutta');
  assert.equal(ja['San Francisco|America/Los_Angeles'], undefined);
  assert.equal(ja['UTC|UTC'], undefined);
  assert.equal(cityNames(['zh-Hans', 'zh'])['Tokyo|Asia/Tokyo'], '东京');
  assert.equal(cityNames(['pt'])['Mexico City|America/Mexico_City'], 'Cidade do México');
  assert.equal(cityNames(['ar'])['London|Europe/London'], 'لندن');
});

test('holiday names: the data\'s own name in the language, substitute days only when it names them', T, () => {
  const [de, ja, ar] = holidayNames([['de'], ['ja', 'jp'], ['ar']], 2027, 2027, { Germany: 'DE', Japan: 'JP', 'United Kingdom': 'GB' });
  assert.equal(de.Germany['Christmas Day'], '1. Weihnachtstag');
  assert.equal(de['United Kingdom']['Christmas Day (substitute day)'], 'Weihnachten (Ersatztag)');
  assert.equal(ja.Japan['Constitution Day'], '憲法記念日');
  // Arabic has "Christmas Day" but no word for a substitute day: that one stays English.
  assert.equal(ar['United Kingdom']['Christmas Day'], 'عيد الميلاد المجيد');
  assert.equal(ar['United Kingdom']['Christmas Day (substitute day)'], undefined);
});

// The formats come from the engine's ICU: the widget's (72) is not Debian's Chromium's, nor Node's.
after(closeBrowser);
for (const engine of ENGINES) {
  describe(`in the ${engine} engine`, { skip: skipFor(engine), timeout: 120000 }, () => {
    test('every formatter in the four languages, and country names by code', T, async () => {
      const h = await openPage({ engine, testHooks: true, paused: true });
      try {
        const got = await h.page.evaluate(`(async () => {
          const time = await import('${h.base}/model/time.js');
          const names = await import('${h.base}/language/local-names.js');
          return { formats: (${formatsOf})(time, ${JSON.stringify(FORMAT_ROWS.map((r) => r[0]))}),
            countries: ${JSON.stringify(COUNTRY_ROWS)}.map(([c, l]) => names.countryName(c, l)) };
        })()`);
        checkFormats(got.formats, engine);
        assert.deepEqual(got.countries, COUNTRY_ROWS.map((r) => r[2]));
      } finally {
        await h.close();
      }
    });
  });
}
