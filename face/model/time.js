// Zone arithmetic, the day status of a clock and the formatters. Pure: every
// function takes the instant and the settings it needs as arguments.

import { holidayOn } from './public-holidays.js';
import { hasOwnHours } from './settings-model.js';
import { _, fill, pgettext } from '../language/i18n.js';
import { zoneRule } from './zone-rules.js';

export const DAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
export const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const MINUS = '\u2212';
export const DAY_MS = 86400000;
export const MINUTE_MS = 60000;

// Weekend days (0 = Sunday) where they differ from Saturday and Sunday,
// keyed by the country as the catalogue spells it.
const FRI_SAT = [5, 6];
export const WEEKENDS = new Map([
  ['Saudi Arabia', FRI_SAT],
  ['Qatar', FRI_SAT],
  ['Kuwait', FRI_SAT],
  ['Bahrain', FRI_SAT],
  ['Oman', FRI_SAT],
  ['Jordan', FRI_SAT],
  ['Iraq', FRI_SAT],
  ['Egypt', FRI_SAT],
  ['Israel', FRI_SAT],
  ['Iran', [5]],
  ['Afghanistan', [5]],
  ['Nepal', [6]],
]);
const SAT_SUN = [0, 6];
// Outside 7:00-22:00 nobody should be called, whatever their working hours.
const WAKE = 7;
const BEDTIME = 22;

// Daytime for the pictures: the row's day ring and the skyline show a sun
// from 06:00 to 18:30 local time and a moon otherwise.
export const SUNRISE_HOUR = 6;
export const SUNSET_HOUR = 18.5;
export const isDaytime = (hourOfDay) => hourOfDay >= SUNRISE_HOUR && hourOfDay < SUNSET_HOUR;

// Building a zone formatter is costly and every redraw needs two per
// clock, so each is built once per zone and kept for the page's life.
const offsetFormats = new Map();
const abbrFormats = new Map();

export const formatCacheSizes = () => [offsetFormats.size, abbrFormats.size];

function zoneText(cache, style, tz, at, locale = 'en') {
  const key = isEnglish(locale) ? tz : locale + '|' + tz;
  let f = cache.get(key);
  if (!f) {
    f = new Intl.DateTimeFormat(isEnglish(locale) ? 'en-US' : intlLocale(locale), { timeZone: tz, timeZoneName: style });
    cache.set(key, f);
  }
  const part = f.formatToParts(at).find((p) => p.type === 'timeZoneName');
  return part ? part.value : '';
}

// What the engine itself says of a zone; NaN or '' for a zone it does not
// know (the newest zones of the system's database).
function engineOffset(tz, at) {
  let text;
  try {
    text = zoneText(offsetFormats, 'longOffset', tz, at);
  } catch (_) {
    return NaN;
  }
  const m = /GMT([+-])(\d{1,2}):?(\d{2})?/.exec(text);
  if (!m) return 0;
  return (m[1] === '-' ? -1 : 1) * (Number(m[2]) * 60 + Number(m[3] || 0));
}

function engineAbbr(tz, at, locale) {
  try {
    return zoneText(abbrFormats, 'short', tz, at, locale);
  } catch (_) {
    return '';
  }
}

// Only real abbreviations (EST, CET, GMT; in German MEZ); "GMT+9" or "UTC"
// say nothing the offset text does not already say. Outside English a bare
// "GMT" is no name of the zone's but the language's way of writing offset
// zero: ICU 72 (the widget's engine) writes it so where later versions write
// "GMT+0".
const isAbbr = (name, locale) => /^[A-Z]{2,5}$/.test(name) && name !== 'UTC' && !(name === 'GMT' && !isEnglish(locale));

// Minutes east of UTC: from the system's database when the host gave the
// zone's rules, else from the engine's "GMT+05:30" style name.
export function offsetMin(tz, at) {
  const rule = zoneRule(tz, +at);
  if (rule) return rule.off;
  const off = engineOffset(tz, at);
  return Number.isNaN(off) ? 0 : off;
}

// The zone's abbreviation in the card's language, or ''. The engine's name
// belongs to the engine's rules: where they give another offset than the
// system's (Mexico City has kept standard time since 2022, the engine still
// says "CDT" in summer), the database's own abbreviation stands instead,
// or none.
export function abbr(tz, at, locale = 'en') {
  const rule = zoneRule(tz, +at);
  const name = engineAbbr(tz, at, locale);
  if (!rule) return isAbbr(name, locale) ? name : '';
  if (name && engineOffset(tz, at) === rule.off) return isAbbr(name, locale) ? name : '';
  return isAbbr(rule.abbr, locale) ? rule.abbr : '';
}

export const pad2 = (n) => String(n).padStart(2, '0');

// ---- Local formats ----
//
// English keeps the hand-written forms below, character for character: the
// copied meeting text and everything users already know read exactly so.
// Every other language takes its weekdays, months, dates, day periods,
// units and lists from Intl. `locale` is a BCP 47 tag ("de", "pt-BR"); the
// formatters default to "en".
//
// Arabic is written with Latin digits (0-9): Arabic desktops on Linux (the
// C library's Arabic locales and the desktops built on them) show clock
// times and dates in Latin digits unless the user asks otherwise, and a
// time copied into an invitation or compared with "UTC+5:30" must read the
// same to every teammate. ICU's default for plain "ar" is Arabic-Indic
// digits, so the numbering system is named explicitly.
const isEnglish = (locale) => !locale || locale === 'en' || locale.startsWith('en-');

export function intlLocale(locale) {
  if (!locale) return 'en';
  return locale === 'ar' || locale.startsWith('ar-') ? locale + '-u-nu-latn' : locale;
}

// Building an Intl formatter costs far more than using one, and the card
// formats dozens of values a minute: one formatter per kind, language and
// options for the page's life.
const intlCache = new Map();
function intl(Kind, locale, options) {
  const key = Kind.name + '|' + locale + '|' + JSON.stringify(options);
  let f = intlCache.get(key);
  if (!f) {
    f = new Kind(intlLocale(locale), options);
    intlCache.set(key, f);
  }
  return f;
}
export const intlCacheSize = () => intlCache.size;

// Wall-clock fields are carried as the UTC fields of a Date, so every date
// and time formatter reads them in UTC.
const dateFormat = (locale, options) => intl(Intl.DateTimeFormat, locale, { timeZone: 'UTC', ...options });

// A whole number in the language's digits, without grouping.
export const numText = (n, locale) => (isEnglish(locale) ? String(n) : intl(Intl.NumberFormat, locale, { useGrouping: false }).format(n));

// Days, hours and minutes as one compact duration: "2d 3h", "1h 30m"; in
// other languages the short units of the language, listed as its narrow
// unit lists do ("1 Std., 30 Min.", "1 h 30 min", "1小时30分钟"; Japanese
// keeps a space between its units: "1 時間 30 分"). The narrow units would
// be shorter still but mix Latin letters into Japanese and German.
// `parts` are [count, unit] pairs, in order.
function unitsText(parts, locale) {
  if (isEnglish(locale)) return parts.map(([n, u]) => n + u[0]).join(' ');
  const pieces = parts.map(([n, u]) => intl(Intl.NumberFormat, locale, { style: 'unit', unit: u, unitDisplay: 'short' }).format(n));
  const style = locale === 'ja' || locale.startsWith('ja-') ? 'short' : 'narrow';
  return intl(Intl.ListFormat, locale, { type: 'unit', style }).format(pieces);
}

// The short name of a weekday (0 = Sunday).
export function dayName(dow, locale = 'en') {
  if (isEnglish(locale)) return DAYS[dow];
  // 1 January 2023 was a Sunday.
  return dateFormat(locale, { weekday: 'short' }).format(new Date(Date.UTC(2023, 0, 1 + dow)));
}

// The full name of a weekday (0 = Sunday): "Friday", "Freitag", "金曜日".
const LONG_DAYS = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];
export function longDayName(dow, locale = 'en') {
  if (isEnglish(locale)) return LONG_DAYS[dow];
  return dateFormat(locale, { weekday: 'long' }).format(new Date(Date.UTC(2023, 0, 1 + dow)));
}

// "Tomorrow" or "Yesterday" for a day offset of 1 or -1.
export function relativeDay(offset, locale = 'en') {
  if (isEnglish(locale)) return offset > 0 ? 'Tomorrow' : 'Yesterday';
  const text = intl(Intl.RelativeTimeFormat, locale, { numeric: 'auto' }).format(offset > 0 ? 1 : -1, 'day');
  // It stands alone as a label, so it starts like one.
  return text.charAt(0).toLocaleUpperCase(locale) + text.slice(1);
}

// The UTC offset as the card writes it: "UTC +5:30", "UTC −8", "UTC".
export function fmtOff(off, locale = 'en') {
  if (!off) return 'UTC';
  const a = Math.abs(off);
  const h = Math.floor(a / 60);
  const m = a % 60;
  return 'UTC ' + (off < 0 ? MINUS : '+') + numText(h, locale) + (m ? ':' + numText(pad2(m), locale).padStart(2, numText(0, locale)) : '');
}

export function fmtDelta(d, locale = 'en') {
  // TRANSLATORS: a clock's difference from the home base when there is none.
  if (!d) return pgettext('time difference', 'same time');
  const a = Math.abs(d);
  const h = Math.floor(a / 60);
  const m = a % 60;
  const parts = [];
  if (h) parts.push([h, 'hour']);
  if (m) parts.push([m, 'minute']);
  return (d < 0 ? MINUS : '+') + unitsText(parts, locale);
}

// The header's coarse "how far am I previewing", to the nearest hour.
export function roughDelta(d, locale = 'en') {
  const a = Math.abs(d);
  const days = Math.floor(a / 1440);
  const hours = Math.round((a % 1440) / 60);
  const parts = [];
  if (days) parts.push([days, 'day']);
  if (hours || !days) parts.push([hours, 'hour']);
  const time = unitsText(parts, locale);
  // TRANSLATORS: how far the preview is from now, e.g. "3h ahead" (later) or
  // "2d 19h back" (earlier); {time} is a duration.
  return fill(d > 0 ? pgettext('preview', '{time} ahead') : pgettext('preview', '{time} back'), { time });
}

export function fmtDur(min, locale = 'en') {
  let h = Math.floor(min / 60);
  let rest = Math.round(min - h * 60);
  if (rest === 60) {
    h += 1;
    rest = 0;
  }
  const parts = h ? [[h, 'hour']] : [[rest, 'minute']];
  if (h && rest) parts.push([rest, 'minute']);
  return unitsText(parts, locale);
}

// Days and hours, for waits longer than a day: "1d 3h" ("1d" without hours).
export function daysHoursText(days, hours, locale = 'en') {
  const parts = [[days, 'day']];
  if (hours) parts.push([hours, 'hour']);
  return unitsText(parts, locale);
}

// A time of day as the clock face shows it: { t: "2:05", ap: "PM" } on a
// 12-hour clock, { t: "14:05", ap: "" } on a 24-hour one. Languages that
// write the day period first ("午後2:05") say so with `apFirst`.
export function fmtTime(h, m, hour12 = true, locale = 'en') {
  if (isEnglish(locale)) {
    if (hour12) return { t: (h % 12 || 12) + ':' + pad2(m), ap: h < 12 ? 'AM' : 'PM' };
    return { t: pad2(h) + ':' + pad2(m), ap: '' };
  }
  const parts = timeFormat(locale, hour12).formatToParts(new Date(Date.UTC(2000, 0, 1, h, m)));
  const at = parts.findIndex((p) => p.type === 'dayPeriod');
  if (at < 0) return { t: parts.map((p) => p.value).join(''), ap: '' };
  const rest = parts.filter((_, i) => i !== at).map((p) => p.value).join('').trim();
  return { t: rest, ap: parts[at].value, apFirst: at === 0 };
}

// A 12-hour clock counts from 12 ("12:05 AM", "午前12:05"), a 24-hour one from
// 00. The cycle is named, not left to `hour12: true`: the widget's engine
// (Chromium 102, the rules of ECMA-402 before 2023) turns that into a clock
// counting from 0 for every language whose usual clock is 24-hour ("0:05 AM",
// "0 Uhr AM" in German), where later engines count from 12.
const H12 = { hourCycle: 'h12' };
function timeFormat(locale, hour12) {
  return hour12
    ? dateFormat(locale, { hour: 'numeric', minute: '2-digit', ...H12 })
    : dateFormat(locale, { hour: '2-digit', minute: '2-digit', hourCycle: 'h23' });
}

// ICU 72's data (CLDR 42, the widget's engine) puts a narrow no-break space
// before the day period ("2:05\u202fPM"), where other versions, and every
// chat or mail a copied time is pasted into, have a plain space.
const plainSpaces = (text) => text.replace(/\u202f/g, ' ');

// The same as one piece of text: "2:05 PM" or "14:05" ("午後2:05").
export function timeText(h, m, hour12 = true, locale = 'en') {
  if (!isEnglish(locale)) return plainSpaces(timeFormat(locale, hour12).format(new Date(Date.UTC(2000, 0, 1, h, m))));
  const ft = fmtTime(h, m, hour12);
  return ft.ap ? ft.t + ' ' + ft.ap : ft.t;
}

// The hour and its day period as the language writes them, without a word
// of the clock's between: ICU 72 (the widget's engine) writes German's as
// "6 Uhr AM", later versions "6 AM"; "午前6時" keeps its counter.
const hourAlone = (parts) =>
  plainSpaces(parts.map((p) => (p.type === 'literal' && /[A-Za-z]/.test(p.value) ? ' ' : p.value)).join('').replace(/\s+/g, ' ').trim());

// An hour alone, for the scrubber's scale: "6a" in English on a 12-hour clock, "06:00" or
// "午前6時" elsewhere.
export function hourMark(h, hour12 = true, locale = 'en') {
  if (isEnglish(locale) && hour12) return (h % 12 || 12) + (h < 12 ? 'a' : 'p');
  return hour12
    ? hourAlone(dateFormat(locale, { hour: 'numeric', ...H12 }).formatToParts(new Date(Date.UTC(2000, 0, 1, h))))
    : timeText(h, 0, false, locale);
}

// Items of a spoken or written list: "London 2:05 PM, Paris 3:05 PM" in
// English, the language's own list elsewhere ("、" in Japanese, "، " in Arabic).
export function listText(items, locale = 'en') {
  if (isEnglish(locale)) return items.join(', ');
  return intl(Intl.ListFormat, locale, { type: 'unit', style: 'short' }).format(items);
}

// The local date of a wall-clock Date (UTC fields): "Mon, Jan 5", "Mo., 5. Jan.".
export function dateText(local, locale = 'en') {
  if (isEnglish(locale)) return DAYS[local.getUTCDay()] + ', ' + MONTHS[local.getUTCMonth()] + ' ' + local.getUTCDate();
  return dateFormat(locale, { weekday: 'short', month: 'short', day: 'numeric' }).format(local);
}

// The local date of a wall-clock Date (UTC fields) as the UTC midnight in ms
// that carries it: the key of the holiday table.
export const dayKey = (local) => Date.UTC(local.getUTCFullYear(), local.getUTCMonth(), local.getUTCDate());

// What the local hour means for a call. Night wins over the weekend, and
// the weekend over a public holiday. A clock with its own working hours is
// judged by them instead of the global ones.
// A status is { kind: 'sleep' | 'weekend' | 'holiday' | 'work' | 'edge' } plus,
// for a holiday, its `name`, for work, `left` (minutes until work ends) and,
// for edge, either `before` (minutes until work starts) or `after: true`
// (work is over for the day). `day` is the local date as the UTC midnight
// (ms) carrying it; without it no day counts as a holiday. `holidays` is the
// public holiday table (or null), consulted while the settings' switch is on.
export function statusOf(city, hourOfDay, dow, day, settings, holidays) {
  const own = hasOwnHours(city);
  const ws = own ? city.workStart : settings.workStart;
  const we = own ? city.workEnd : settings.workEnd;
  if (hourOfDay < WAKE || hourOfDay >= BEDTIME) return { kind: 'sleep' };
  if ((WEEKENDS.get(city.country) || SAT_SUN).indexOf(dow) >= 0) return { kind: 'weekend' };
  if (settings.holidays !== false && day !== undefined) {
    const h = holidayOn(holidays, city.country, day);
    if (h && hourOfDay >= h.from) return { kind: 'holiday', name: h.name };
  }
  if (ws <= hourOfDay && hourOfDay < we) return { kind: 'work', left: (we - hourOfDay) * 60 };
  if (hourOfDay < ws) return { kind: 'edge', before: (ws - hourOfDay) * 60 };
  return { kind: 'edge', after: true };
}

// The home base: the city named by homeId, else the first; none without clocks.
export function homeOf(settings) {
  if (!settings || !settings.cities.length) return null;
  return settings.cities.find((c) => c.id === settings.homeId) || settings.cities[0];
}

// Every clock at one instant, with offsets and abbreviations valid then
// (a preview across a daylight-saving change shows the later ones). One
// entry per clock, in list order:
//   city       the city record          off        its UTC offset in minutes
//   hour, minute  local time            hourOfDay  the same as fractional hours
//   dow        local weekday, 0 Sunday  dayOffset  days ahead of the home day (-1, 0, 1)
//   diff       minutes ahead of home    isHome     whether it is the home base
//   status     its status (above)       date  "Mon, Jan 5"; abbr  "CET" or ''
// `locale` is the language of the date and the abbreviation.
export function snapshot(settings, at, holidays, locale = 'en') {
  const base = homeOf(settings);
  if (!base) return [];
  const t = +at;
  const offs = settings.cities.map((c) => offsetMin(c.tz, at));
  const homeOff = offs[settings.cities.indexOf(base)];
  const homeDay = dayKey(new Date(t + homeOff * MINUTE_MS));
  return settings.cities.map((city, i) => {
    const off = offs[i];
    const local = new Date(t + off * MINUTE_MS);
    const hour = local.getUTCHours();
    const minute = local.getUTCMinutes();
    const dow = local.getUTCDay();
    const hourOfDay = hour + minute / 60;
    const day = dayKey(local);
    return {
      city,
      off,
      hour,
      minute,
      hourOfDay,
      dow,
      dayOffset: Math.round((day - homeDay) / DAY_MS),
      diff: off - homeOff,
      isHome: city.id === base.id,
      status: statusOf(city, hourOfDay, dow, day, settings, holidays),
      date: dateText(local, locale),
      abbr: abbr(city.tz, at, locale),
    };
  });
}
