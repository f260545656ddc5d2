// A moment typed in one line: "3pm Tokyo", "Fri 16:00 Berlin", "tomorrow
// 10:00 London", "14:00 UTC+2", "10am Priya", "in 2 hours", "now". Pure: the
// text, the instant now, the settings and the language come in; what it
// understood (or why not) goes out. The words (today, tomorrow, am/pm, noon,
// "in"…) are the catalogue's, in the chosen language and in English alike;
// weekday names are the language's own from Intl; numbers and 24-hour times
// read the same in every language.

import { CATALOG, ZONES, nameKey, norm, searchCities, zoneKey } from './catalogue.js';
import { hostZoneNames } from './zone-rules.js';
import { systemZone } from './settings-model.js';
import { cityName } from '../language/local-names.js';
import { MINUTE_MS, fmtOff, homeOf, intlLocale, longDayName, offsetMin, timeText } from './time.js';
import { withinReach } from './preview.js';
import { _, fill, pgettext } from '../language/i18n.js';

const QUARTER_MS = 15 * MINUTE_MS;
const HOUR_MS = 60 * MINUTE_MS;

// Zone abbreviations people write in invitations. Most name one fixed offset
// ("14:00 CET" is 13:00 UTC in summer too); the North American pairs without
// S or D name the region's clock whatever its season.
const ABBREVIATIONS = {
  utc: 0, gmt: 0, z: 0, wet: 0, west: 60, bst: 60, cet: 60, cest: 120, met: 60, mest: 120, eet: 120, eest: 180,
  msk: 180, ist: 330, pkt: 300, sgt: 480, hkt: 480, awst: 480, jst: 540, kst: 540, acst: 570, acdt: 630,
  aest: 600, aedt: 660, nzst: 720, nzdt: 780, ast: -240, adt: -180, est: -300, edt: -240, cst: -360, cdt: -300,
  mst: -420, mdt: -360, pst: -480, pdt: -420, akst: -540, akdt: -480, hst: -600, brt: -180, art: -180,
  et: 'America/New_York', ct: 'America/Chicago', mt: 'America/Denver', pt: 'America/Los_Angeles',
};

const CJK = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}]/u;
const escapeRe = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// What the user typed, in one form: accents and case folded (as the add-city
// search does), full-width and Arabic-Indic digits as ASCII, Arabic vowel
// marks and the typographic apostrophe and minus left out.
export function foldTyped(text) {
  return norm(String(text == null ? '' : text).normalize('NFKC'))
    .replace(/[\u0660-\u0669]/g, (d) => String(d.charCodeAt(0) - 0x660))
    .replace(/[\u06f0-\u06f9]/g, (d) => String(d.charCodeAt(0) - 0x6f0))
    .replace(/[\u064b-\u065f\u0670\u0640]/g, '')
    .replace(/[\u2019\u2018]/g, "'")
    .replace(/\u2212/g, '-')
    .replace(/\s+/g, ' ')
    .trim();
}

// A catalogue entry lists a word's forms separated by "|"; English's forms
// are always understood too.
const forms = (translated, english) => [...new Set([...String(translated).split('|'), ...english.split('|')].map((w) => foldTyped(w)).filter(Boolean))];

// The words of the language (and of English), folded.
function wordsOf(locale) {
  return {
    // TRANSLATORS: typed into the time field: the words for "today", separated by | (every form is understood).
    today: forms(pgettext('typed time', 'today'), 'today'),
    // TRANSLATORS: typed into the time field: the words for "tomorrow", separated by |.
    tomorrow: forms(pgettext('typed time', 'tomorrow'), 'tomorrow'),
    // TRANSLATORS: typed into the time field: the words for "now" (back to the live time), separated by |.
    now: forms(pgettext('typed time', 'now'), 'now'),
    // TRANSLATORS: typed into the time field: the words for 12:00 midday, separated by |.
    noon: forms(pgettext('typed time', 'noon|midday'), 'noon|midday'),
    // TRANSLATORS: typed into the time field: the words for 00:00, separated by |.
    midnight: forms(pgettext('typed time', 'midnight'), 'midnight'),
    // TRANSLATORS: typed into the time field: the marks of a morning time on a 12-hour clock, separated by |.
    am: forms(pgettext('typed time', 'am|a.m.'), 'am|a.m.'),
    // TRANSLATORS: typed into the time field: the marks of an afternoon or evening time, separated by |.
    pm: forms(pgettext('typed time', 'pm|p.m.'), 'pm|p.m.'),
    // TRANSLATORS: typed into the time field: marks written after an hour, as in "15h30" or "15 Uhr", separated by |.
    hourMarks: forms(pgettext('typed time', "h|o'clock"), "h|o'clock"),
    // TRANSLATORS: typed into the time field: the words for hours in "in 2 hours", separated by |.
    hours: forms(pgettext('typed time', 'hours|hour|hrs|hr|h'), 'hours|hour|hrs|hr|h'),
    // TRANSLATORS: typed into the time field: the words for minutes in "in 30 minutes" (and after the minutes of a time, as in 15時30分), separated by |.
    minutes: forms(pgettext('typed time', 'minutes|minute|mins|min'), 'minutes|minute|mins|min'),
    // TRANSLATORS: typed into the time field: small words that may stand before a time, a day or a place ("at 3pm", "on Friday", "in Berlin"), separated by |.
    fillers: forms(pgettext('typed time', 'in|at|on'), 'in|at|on'),
    // TRANSLATORS: typed into the time field: a time from now, as in "in 2 hours"; {n} is a number, {unit} the word for hours or minutes. Keep both names.
    relative: [...new Set([pgettext('typed time', 'in {n} {unit}'), 'in {n} {unit}'])].map((t) => foldTyped(t)),
    weekdays: weekdayWords(locale),
  };
}

// The weekday names the language writes (full and short, from Intl) and the
// English ones: [[word, dow]]. A short form of one character (金, 五) would
// be found inside place names, so Japanese and Chinese give their full forms.
const weekdayCache = new Map();
function weekdayWords(locale) {
  let words = weekdayCache.get(locale);
  if (words) return words;
  const english = [
    ['sunday', 'sun'], ['monday', 'mon'], ['tuesday', 'tue', 'tues'], ['wednesday', 'wed'],
    ['thursday', 'thu', 'thur', 'thurs'], ['friday', 'fri'], ['saturday', 'sat'],
  ];
  const found = [];
  english.forEach((list, dow) => list.forEach((w) => found.push([w, dow])));
  for (const style of ['long', 'short']) {
    let format = null;
    try {
      format = new Intl.DateTimeFormat(intlLocale(locale), { weekday: style, timeZone: 'UTC' });
    } catch (_) {
      format = null;
    }
    if (!format) continue;
    for (let dow = 0; dow < 7; dow++) {
      const word = foldTyped(format.format(new Date(Date.UTC(2023, 0, 1 + dow)))).replace(/\.$/, '');
      if (!word || (CJK.test(word) && Array.from(word).length < 2)) continue;
      found.push([word, dow]);
      // 金曜日 is also written 金曜.
      if (CJK.test(word) && word.endsWith('日') && Array.from(word).length > 2) found.push([word.slice(0, -1), dow]);
    }
  }
  words = found.sort((a, b) => b[0].length - a[0].length);
  weekdayCache.set(locale, words);
  return words;
}

// One word as a pattern: a word of Latin, Arabic or other spaced scripts
// stands apart from the letters around it ("am" is not inside "amsterdam");
// Japanese and Chinese words are written against their neighbours.
const wordPattern = (w) => (CJK.test(w) ? escapeRe(w) : '(?<!\\p{L})' + escapeRe(w) + '(?!\\p{L})');
const alternation = (words) => '(?:' + [...words].sort((a, b) => b.length - a.length).map(wordPattern).join('|') + ')';

// Finds one of `words` in `s`; returns [s without it, the word] or null.
function take(s, words) {
  if (!words.length) return null;
  const m = new RegExp(alternation(words), 'u').exec(s);
  if (!m) return null;
  return [s.slice(0, m.index) + ' ' + s.slice(m.index + m[0].length), m[0]];
}

// "UTC+2", "GMT-5:30", "utc +05:30": an offset in minutes, taken out of `s`.
function takeOffset(s) {
  const m = /(?<!\p{L})(?:utc|gmt)\s*([+-])\s*(\d{1,2})(?::?(\d{2}))?(?!\d)/u.exec(s);
  if (!m) return null;
  const h = Number(m[2]);
  const min = m[3] ? Number(m[3]) : 0;
  if (h > 14 || min > 59) return null;
  return [s.slice(0, m.index) + ' ' + s.slice(m.index + m[0].length), (m[1] === '-' ? -1 : 1) * (h * 60 + min)];
}

// The time of day in `s`: [s without it, hour, minute] or null. With am or
// pm the hour counts 1 to 12; Japanese and Chinese write the mark first
// ("午後3時", "下午3点").
function takeTime(s, w) {
  const noon = take(s, w.noon);
  if (noon) return [noon[0], 12, 0];
  const midnight = take(s, w.midnight);
  if (midnight) return [midnight[0], 0, 0];
  const marks = [...w.am, ...w.pm];
  const before = marks.filter((m) => CJK.test(m));
  const re = new RegExp(
    (before.length ? '(' + alternation(before) + ')?\\s*' : '()') +
      '(?<![\\d:.])(\\d{1,2})(?:\\s*(?:[:.]|' + alternation(w.hourMarks) + ')\\s*(\\d{2}))?(?!\\d)' +
      '(?:\\s*' + alternation([...w.hourMarks, ...w.minutes]) + ')?' +
      '(?:\\s*(' + alternation(marks) + '))?',
    'u',
  );
  const m = re.exec(s);
  if (!m) return null;
  let hour = Number(m[2]);
  const minute = m[3] ? Number(m[3]) : 0;
  let mark = m[1] || m[4] || '';
  let start = m.index;
  let end = m.index + m[0].length;
  // A 24-hour time keeps the word after it: German's "15 Uhr am Freitag" is
  // on Friday, not in the morning.
  if (mark && (hour < 1 || hour > 12)) {
    if (m[1]) start += m[0].indexOf(m[2]);
    else end -= m[4].length;
    mark = '';
  }
  if (minute > 59 || hour > 23) return null;
  if (mark) hour = (hour % 12) + (w.pm.includes(mark) ? 12 : 0);
  return [s.slice(0, start) + ' ' + s.slice(end), hour, minute];
}

// "in 2 hours", "in 90 minutes", "in 1.5 h" (and the language's own form,
// "dans 2 heures", "2時間後"): minutes from now, or null.
function relativeMinutes(s, w) {
  const units = alternation([...w.hours, ...w.minutes]);
  for (const template of w.relative) {
    const parts = template.split(/(\{n\}|\{unit\})/);
    if (!parts.includes('{n}') || !parts.includes('{unit}')) continue;
    const source = parts
      .map((p) => (p === '{n}' ? '(\\d+(?:[.,]\\d+)?)' : p === '{unit}' ? '(' + units + ')' : escapeRe(p.trim()).replace(/ /g, '\\s*')))
      .join('\\s*');
    const m = new RegExp('^' + source + '$', 'u').exec(s);
    if (!m) continue;
    const nFirst = parts.indexOf('{n}') < parts.indexOf('{unit}');
    const n = Number((nFirst ? m[1] : m[2]).replace(',', '.'));
    const unit = nFirst ? m[2] : m[1];
    return w.hours.includes(unit) ? n * 60 : n;
  }
  return null;
}

// A place: { name, tz } for a clock, a catalogue city or a zone, { name,
// offset } for a fixed offset; null when nothing goes by that name.
function placeOf(query, settings, locale) {
  const q = nameKey(query);
  const cities = settings ? settings.cities : [];
  for (const c of cities) {
    if (c.label && nameKey(c.label) === q) return { name: cityName(c, locale) + ' (' + c.label + ')', tz: c.tz };
  }
  for (const c of cities) {
    if (nameKey(c.name) === q || nameKey(cityName(c, locale)) === q || c.code.toLowerCase() === q) return { name: cityName(c, locale), tz: c.tz };
  }
  const abbr = Object.prototype.hasOwnProperty.call(ABBREVIATIONS, q) ? ABBREVIATIONS[q] : undefined;
  if (typeof abbr === 'number') return { name: query.trim().toUpperCase(), offset: abbr };
  if (typeof abbr === 'string') return { name: query.trim().toUpperCase(), tz: abbr, zone: true };
  if (query.includes('/')) {
    const typed = query.trim().replace(/ /g, '_').toLowerCase();
    const zone = [...(hostZoneNames() || []), ...ZONES, ...CATALOG.map((c) => c.tz)].find((z) => z.toLowerCase() === typed);
    if (zone && zoneKey(zone) !== null) return { name: zone, tz: zone, zone: true };
  }
  const found = searchCities(query, locale);
  const named = (c) => [c.name, cityName(c, locale)].map(nameKey);
  const exact = found.find((c) => named(c).includes(q));
  if (exact) return { name: cityName(exact, locale), tz: exact.tz };
  const start = q.length >= 3 && found.find((c) => named(c).some((n) => n.startsWith(q)));
  return start ? { name: cityName(start, locale), tz: start.tz } : null;
}

const offsetAt = (place, t) => (place.tz ? offsetMin(place.tz, new Date(t)) : place.offset);

// The instant of a wall-clock time (its UTC fields) at a place. A time the
// clocks skip when they go forward is read with the offset before the change
// (02:30 becomes 03:30); one they pass twice, the first time.
function instantOf(place, wall) {
  const before = offsetAt(place, wall - 14 * HOUR_MS);
  const after = offsetAt(place, wall + 14 * HOUR_MS);
  const holds = (off) => offsetAt(place, wall - off * MINUTE_MS) === off;
  const times = [before, after].filter(holds).map((off) => wall - off * MINUTE_MS);
  return times.length ? Math.min(...times) : wall - before * MINUTE_MS;
}

// What the parser understood, as the field says it: "Friday 16:00 in
// Berlin", "Friday 2:00 PM UTC+2".
export function understoodText(found, hour12, locale) {
  const local = new Date(found.at + offsetAt(found.place, found.at) * MINUTE_MS);
  const values = {
    day: longDayName(local.getUTCDay(), locale),
    time: timeText(local.getUTCHours(), local.getUTCMinutes(), hour12, locale),
    place: found.place.name,
  };
  // TRANSLATORS: what the time field understood: {day} a weekday, {time} a time, {place} a city or a zone.
  if (found.place.tz && !found.place.zone) return fill(_('{day} {time} in {place}'), values);
  // TRANSLATORS: what the time field understood at a zone or an offset: "Friday 2:00 PM UTC+2".
  return fill(_('{day} {time} {place}'), values);
}

// Reads `text` typed at instant `now` (ms). The answer:
//   { kind: 'empty' }            nothing typed
//   { kind: 'live' }             "now": back to the live time
//   { kind: 'at', at, place }    a moment (ms, on its quarter hour) at a place
//   { kind: 'beyond', at, place } the same, more than three days away
//   { kind: 'unread' }           no time in it
//   { kind: 'place', query }     a time, but no place called `query`
export function readTypedTime(text, { now, settings, locale = 'en' }) {
  let s = foldTyped(text);
  if (!s) return { kind: 'empty' };
  const w = wordsOf(locale);
  if (w.now.includes(s)) return { kind: 'live' };
  const home = homeOf(settings);
  const homePlace = home ? { name: cityName(home, locale), tz: home.tz } : { name: systemZone(), tz: systemZone(), zone: true };
  const ahead = relativeMinutes(s, w);
  if (ahead !== null) return moment(now + ahead * MINUTE_MS, homePlace, now);

  const offset = takeOffset(s);
  if (offset) s = offset[0];
  const time = takeTime(s, w);
  if (!time) return { kind: 'unread' };
  s = time[0];
  let days = 0;
  let weekday = null;
  const tomorrow = take(s, w.tomorrow);
  if (tomorrow) {
    s = tomorrow[0];
    days = 1;
  } else {
    const today = take(s, w.today);
    if (today) s = today[0];
    else {
      const day = take(s, w.weekdays.map((x) => x[0]));
      if (day) {
        s = day[0];
        weekday = w.weekdays.find((x) => x[0] === day[1])[1];
      }
    }
  }
  for (let more = take(s, w.fillers); more; more = take(s, w.fillers)) s = more[0];
  const query = s.replace(/[,;!?、。，،]/g, ' ').replace(/\s+/g, ' ').trim();
  let place = homePlace;
  if (offset) {
    if (query) return { kind: 'place', query: asTyped(text, query) };
    place = { name: fmtOff(offset[1], locale), offset: offset[1] };
  } else if (query) {
    place = placeOf(query, settings, locale);
    if (!place) return { kind: 'place', query: asTyped(text, query) };
  }
  // The day is the place's own: "tomorrow 10:00 Tokyo" is tomorrow in Tokyo.
  const local = new Date(now + offsetAt(place, now) * MINUTE_MS);
  if (weekday !== null) days = (weekday - local.getUTCDay() + 7) % 7;
  const wall = Date.UTC(local.getUTCFullYear(), local.getUTCMonth(), local.getUTCDate() + days, time[1], time[2]);
  return moment(instantOf(place, wall), place, now);
}

// The words of `text` that fold to `query`, as the user wrote them.
function asTyped(text, query) {
  const words = String(text).trim().split(/\s+/);
  for (let n = words.length; n > 0; n--) {
    for (let i = 0; i + n <= words.length; i++) {
      const run = words.slice(i, i + n).join(' ');
      if (foldTyped(run).replace(/[,;!?、。，،]/g, '').trim() === query) return run;
    }
  }
  return query;
}

function moment(t, place, now) {
  const at = Math.round(t / QUARTER_MS) * QUARTER_MS;
  return { kind: withinReach(at, now) ? 'at' : 'beyond', at, place };
}

// The field's line under what is typed: what it understood, or why not.
export function typedTimeNote(found, hour12, locale) {
  switch (found.kind) {
    case 'at':
      return understoodText(found, hour12, locale);
    case 'beyond':
      // TRANSLATORS: the time field: {moment} is what was understood, e.g. "Friday 16:00 in Berlin".
      return fill(_('{moment} is more than 3 days away'), { moment: understoodText(found, hour12, locale) });
    case 'live':
      return _('Back to live');
    case 'place':
      // TRANSLATORS: the time field found no clock, city or zone by the name typed; the example is typed as is.
      return fill(_('No place called “{place}”. Try “10am London”.'), { place: found.query });
    case 'unread':
      // TRANSLATORS: the time field could not read a time; the examples are typed as they stand.
      return _('Type a time, such as “3pm Tokyo” or “Fri 16:00 Berlin”.');
    default:
      return '';
  }
}
