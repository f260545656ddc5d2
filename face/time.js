// Zone arithmetic, the day status of a clock and the formatters. Pure: every
// function takes the instant and the settings it needs as arguments.

import { holidayOn } from './public-holidays.js';
import { hasOwnHours } from './settings-model.js';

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

function zoneText(cache, style, tz, at) {
  let f = cache.get(tz);
  if (!f) {
    f = new Intl.DateTimeFormat('en-US', { timeZone: tz, timeZoneName: style });
    cache.set(tz, f);
  }
  const part = f.formatToParts(at).find((p) => p.type === 'timeZoneName');
  return part ? part.value : '';
}

// Minutes east of UTC, read from the engine's "GMT+05:30" style name.
export function offsetMin(tz, at) {
  const m = /GMT([+-])(\d{1,2}):?(\d{2})?/.exec(zoneText(offsetFormats, 'longOffset', tz, at));
  if (!m) return 0;
  return (m[1] === '-' ? -1 : 1) * (Number(m[2]) * 60 + Number(m[3] || 0));
}

// Only real abbreviations (EST, CET, GMT); "GMT+9" or "UTC" say nothing the
// offset text does not already say.
export function abbr(tz, at) {
  const name = zoneText(abbrFormats, 'short', tz, at);
  return /^[A-Z]{2,5}$/.test(name) && name !== 'UTC' ? name : '';
}

export const pad2 = (n) => String(n).padStart(2, '0');

export function fmtOff(off) {
  if (!off) return 'UTC';
  const a = Math.abs(off);
  const h = Math.floor(a / 60);
  const m = a % 60;
  return 'UTC ' + (off < 0 ? MINUS : '+') + h + (m ? ':' + pad2(m) : '');
}

export function fmtDelta(d) {
  if (!d) return 'same time';
  const a = Math.abs(d);
  const h = Math.floor(a / 60);
  const m = a % 60;
  const parts = [];
  if (h) parts.push(h + 'h');
  if (m) parts.push(m + 'm');
  return (d < 0 ? MINUS : '+') + parts.join(' ');
}

// The header's coarse "how far am I previewing", to the nearest hour.
export function roughDelta(d) {
  const a = Math.abs(d);
  const days = Math.floor(a / 1440);
  const hours = Math.round((a % 1440) / 60);
  const text = ((days ? days + 'd ' : '') + (hours || !days ? hours + 'h' : '')).trim();
  return text + (d > 0 ? ' ahead' : ' back');
}

export function fmtDur(min) {
  let h = Math.floor(min / 60);
  let rest = Math.round(min - h * 60);
  if (rest === 60) {
    h += 1;
    rest = 0;
  }
  if (h) return h + 'h' + (rest ? ' ' + rest + 'm' : '');
  return rest + 'm';
}

// A time of day as the clock face shows it: { t: "2:05", ap: "PM" } on a
// 12-hour clock, { t: "14:05", ap: "" } on a 24-hour one.
export function fmtTime(h, m, hour12 = true) {
  if (hour12) return { t: (h % 12 || 12) + ':' + pad2(m), ap: h < 12 ? 'AM' : 'PM' };
  return { t: pad2(h) + ':' + pad2(m), ap: '' };
}

// The same as one piece of text: "2:05 PM" or "14:05".
export function timeText(h, m, hour12 = true) {
  const ft = fmtTime(h, m, hour12);
  return ft.ap ? ft.t + ' ' + ft.ap : ft.t;
}

export const dateText = (local) => DAYS[local.getUTCDay()] + ', ' + MONTHS[local.getUTCMonth()] + ' ' + local.getUTCDate();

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
export function snapshot(settings, at, holidays) {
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
      date: dateText(local),
      abbr: abbr(city.tz, at),
    };
  });
}
