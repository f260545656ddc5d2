// Team planning: zone offsets ahead, when a clock is back in work, the next
// clock change and the overlap search. Pure: the instant, the settings and
// the holiday table come in as arguments; only caches are kept here.
//
// Everything here asks statusOf whether a clock is in work, so whatever
// statusOf counts as not working is not working here either.

import { DAY_MS, MINUTE_MS, dateText, dayKey, dayName, daysHoursText, fmtDur, offsetMin, statusOf, timeText } from './time.js';
import { hasOwnHours } from './settings-model.js';
import { zoneRulesGeneration } from './zone-rules.js';
import { GRID_MS, ceilQuarter, earliest, floorQuarter, latest } from './preview.js';
import { _, fill } from '../language/i18n.js';

const ZONE_SAMPLE_MS = 12 * 3600000; // no zone changes its offset twice within this
const BACK_AHEAD_MS = 8 * DAY_MS;
const CHANGE_AHEAD_MS = 7 * DAY_MS;
const WINDOW_CAP_MS = 8 * DAY_MS;

// A zone's offsets over a span: the offset at its start and each change
// within it, found by sampling twice a day and bisecting to the minute. One
// span per zone is kept and widened only when a question falls outside it,
// and made again when the host's zone rules change.
const zoneSpans = new Map();
export function zoneSpan(tz, from, to) {
  const known = zoneSpans.get(tz);
  if (known && known.rules === zoneRulesGeneration() && known.from <= from && to <= known.to) return known;
  const lo = Math.floor((from - 2 * DAY_MS) / 3600000) * 3600000;
  const hi = to + 4 * DAY_MS;
  const span = { from: lo, to: hi, off0: offsetMin(tz, new Date(lo)), changes: [], rules: zoneRulesGeneration() };
  let prevT = lo;
  let prevOff = span.off0;
  while (prevT < hi) {
    const t = Math.min(prevT + ZONE_SAMPLE_MS, hi);
    const off = offsetMin(tz, new Date(t));
    if (off !== prevOff) span.changes.push({ at: firstOffsetChange(tz, prevT, t, prevOff), off });
    prevT = t;
    prevOff = off;
  }
  zoneSpans.set(tz, span);
  return span;
}

// The first whole minute in (a, b] whose offset is no longer `off`.
function firstOffsetChange(tz, a, b, off) {
  let lo = Math.floor(a / MINUTE_MS);
  let hi = Math.ceil(b / MINUTE_MS);
  while (hi - lo > 1) {
    const mid = Math.floor((lo + hi) / 2);
    if (offsetMin(tz, new Date(mid * MINUTE_MS)) === off) lo = mid;
    else hi = mid;
  }
  return hi * MINUTE_MS;
}

function offsetIn(span, t) {
  let off = span.off0;
  for (const ch of span.changes) {
    if (ch.at > t) break;
    off = ch.off;
  }
  return off;
}

// Local wall-clock fields of a clock at an instant, as UTC fields of a Date.
export function localDate(c, t) {
  return new Date(t + offsetIn(zoneSpan(c.tz, t, t), t) * MINUTE_MS);
}

function statusAt(c, t, settings, holidays) {
  const l = localDate(c, t);
  return statusOf(c, l.getUTCHours() + l.getUTCMinutes() / 60, l.getUTCDay(), dayKey(l), settings, holidays);
}

// Waits up to a day to the minute; longer ones in whole days and hours.
export function waitText(min, locale = 'en') {
  if (min < 1440) return fmtDur(min, locale);
  const days = Math.floor(min / 1440);
  const hours = Math.floor((min - days * 1440) / 60);
  return daysHoursText(days, hours, locale);
}

// When a clock that is not in work at t is next in work (an instant), or
// null when not within eight days. The answer holds for every later instant
// up to it as long as nothing that decides a status has changed: `rulesKey`
// stands for all of that (the settings as text), so the minute tick and the
// scrubber mostly reuse it.
const backMemo = new Map();
export function backAt(c, t, rulesKey, settings, holidays) {
  const hit = backMemo.get(c.id);
  if (hit && hit.rulesKey === rulesKey && hit.rules === zoneRulesGeneration() && hit.from <= t && (hit.at === null ? t === hit.from : t < hit.at)) return hit.at;
  zoneSpan(c.tz, t, t + BACK_AHEAD_MS);
  let at = null;
  for (let u = Math.floor(t / GRID_MS) * GRID_MS + GRID_MS; u <= t + BACK_AHEAD_MS; u += GRID_MS) {
    if (statusAt(c, u, settings, holidays).kind === 'work') {
      at = u;
      break;
    }
  }
  backMemo.set(c.id, { rulesKey, rules: zoneRulesGeneration(), from: t, at });
  return at;
}

// The next change of a zone's offset within a week of t, or null.
export function clockChange(tz, t) {
  const span = zoneSpan(tz, t, t + CHANGE_AHEAD_MS);
  const before = offsetIn(span, t);
  const next = span.changes.find((ch) => ch.at > t);
  if (!next || next.at > t + CHANGE_AHEAD_MS) return null;
  return { at: next.at, before, after: next.off };
}

export function changeText(ch, locale = 'en') {
  const d = ch.after - ch.before;
  const values = { time: fmtDur(Math.abs(d), locale), date: dateText(new Date(ch.at + ch.after * MINUTE_MS), locale) };
  // TRANSLATORS: the clock change ahead, completing "Clocks go …": e.g.
  // "forward 1h on Sun, Mar 30" ({time} is a duration, {date} a date).
  return fill(d > 0 ? _('forward {time} on {date}') : _('back {time} on {date}'), values);
}

// A row's planning notes at the instant shown (an entry of snapshot()):
// `tips` for the pill's tooltip (the holiday, own hours, when the clock is
// back), `change` (the text after "Clocks go ", or '') for the date line's
// badge, and `spoken`, what the row's label gains; in the language `locale`.
export function planNotes(entry, at, settings, holidays, locale = 'en') {
  const t = Math.floor(+at / MINUTE_MS) * MINUTE_MS;
  const c = entry.city;
  const hour12 = settings.hour12;
  const tips = [];
  let spoken = '';
  if (entry.status.kind === 'holiday') tips.push(entry.status.name);
  // TRANSLATORS: a clock's own working hours, e.g. "Works 9:00 AM – 5:00 PM".
  if (hasOwnHours(c)) tips.push(fill(_('Works {start} – {end}'), { start: timeText(c.workStart, 0, hour12, locale), end: timeText(c.workEnd, 0, hour12, locale) }));
  if (entry.status.kind !== 'work') {
    const back = backAt(c, t, JSON.stringify(settings), settings, holidays);
    if (back !== null) {
      const wait = waitText(Math.round((back - t) / MINUTE_MS), locale);
      const l = localDate(c, back);
      // TRANSLATORS: when a clock is next in work: {time} a time, {day} a short
      // weekday, {wait} a duration, e.g. "Back at 9:00 AM Mon · in 2d 3h".
      tips.push(fill(_('Back at {time} {day} · in {wait}'), { time: timeText(l.getUTCHours(), l.getUTCMinutes(), hour12, locale), day: dayName(l.getUTCDay(), locale), wait }));
      // TRANSLATORS: spoken after a row's time; note the leading comma.
      spoken += fill(_(', back in {wait}'), { wait });
    }
  }
  const ch = clockChange(c.tz, t);
  const change = ch ? changeText(ch, locale) : '';
  // TRANSLATORS: spoken after a row's time; {change} is e.g. "forward 1h on Sun, Mar 30".
  if (ch) spoken += fill(_(', clocks go {change}'), { change });
  return { tips, change, spoken };
}

function workCount(t, settings, holidays) {
  let n = 0;
  for (const c of settings.cities) if (statusAt(c, t, settings, holidays).kind === 'work') n++;
  return n;
}

// How long the window at t (where at least `needed` clocks are in work)
// lasts, in minutes: to the first minute with fewer.
function windowLength(t, needed, settings, holidays) {
  const cap = t + WINDOW_CAP_MS;
  let prev = t;
  for (let g = Math.floor(t / GRID_MS) * GRID_MS + GRID_MS; g <= cap; g += GRID_MS) {
    if (workCount(g, settings, holidays) < needed) {
      for (let u = prev + MINUTE_MS; u < g; u += MINUTE_MS) {
        if (workCount(u, settings, holidays) < needed) return (u - t) / MINUTE_MS;
      }
      return (g - t) / MINUTE_MS;
    }
    prev = g;
  }
  return (cap - t) / MINUTE_MS;
}

// The next (dir 1) or previous (dir -1) quarter hour from the preview `at`
// (null: live) where a window starts in which as many clocks as ever in that
// direction are in work; all of them when that happens at all. `now` is the
// live instant (ms). Returns { to, text } with `to` the quarter hour (ms) or,
// when the preview should stay, { text }; null without clocks.
export function findOverlap(dir, { settings, at = null, now, holidays, locale = 'en' }) {
  const n = settings ? settings.cities.length : 0;
  if (!n) return null;
  const from = at !== null ? at : now;
  const first = dir > 0 ? floorQuarter(from) + GRID_MS : earliest(now);
  const last = dir > 0 ? latest(now) : ceilQuarter(from) - GRID_MS;
  for (const c of settings.cities) zoneSpan(c.tz, first - GRID_MS, last + WINDOW_CAP_MS);
  if (first > last) return { text: _('No other overlap within 3 days') };
  // counts[i] is the count at first + (i - 1) quarters: one before the range, then the range.
  const counts = [];
  for (let g = first - GRID_MS; g <= last; g += GRID_MS) counts.push(workCount(g, settings, holidays));
  let most = 0;
  for (let i = 1; i < counts.length; i++) most = Math.max(most, counts[i]);
  if (most === 0) return { text: dir > 0 ? _('No working hours in the next 3 days') : _('No working hours in the previous 3 days') };
  let to = null;
  for (let i = 1; i < counts.length; i++) {
    if (counts[i] >= most && counts[i - 1] < most) {
      to = first + (i - 1) * GRID_MS;
      if (dir > 0) break;
    }
  }
  if (to === null) return { text: _('No other overlap within 3 days') };
  const len = fmtDur(windowLength(to, most, settings, holidays), locale);
  // TRANSLATORS: {time} is a duration such as "2h 30m"; {most} and {count} are numbers of clocks.
  const text = most === n ? fill(_('Everyone in work hours for {time}'), { time: len })
    : fill(_('Best: {most} of {count} in work hours for {time}'), { most, count: n, time: len });
  return { to, text };
}
