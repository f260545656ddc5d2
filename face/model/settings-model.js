// The settings model: the stored record's shape, its defaults and its repair.
// Pure: the record comes in, the repaired settings and the window switches go
// out; nothing here reads storage or the page.

import { CATALOG, cityForZone, zoneKey, zoneUsable } from './catalogue.js';
import { hostSystemZone } from './zone-rules.js';
import { LANGUAGES } from '../language/i18n.js';

// The most clocks the card holds: a team of eight fits, and the card stays
// whole on a small screen (the list scrolls inside it when the room is short).
export const MAX_CITIES = 8;
// A first run shows four clocks: the home base and three companions.
export const FIRST_RUN_CLOCKS = 4;
// The page's storage keys: the user's settings, and the face's own OS
// settings (opacity) that never travel with them.
export const SETTINGS_KEY = 'zq-world-clock';
export const OS_SETTINGS_KEY = 'zq-world-clock-os';
// The number of the last save the host kept a copy of (the bridge's keep).
export const SAVED_STAMP_KEY = 'zq-world-clock-saved';
// Fields of the loaded record that describe the window and the system, not
// the user's clocks; they are never written with the settings. The window's
// switches, the platform and the hotkey's keys live in the OS settings.
const OS_FIELDS = ['alwaysOnTop', 'opacity', 'openAtLogin', 'platform', 'hotkey', 'languages'];
// The OS settings before (or without) a host's report: the window's switches,
// the card's opacity, the platform, and the keys the desktop binds to show and
// hide the widget as the host reports them ("Ctrl+Alt+Shift+W"; empty when it
// reports none, or there is no host).
export const OS_DEFAULTS = Object.freeze({ alwaysOnTop: false, opacity: 1, openAtLogin: false, platform: 'web', hotkey: '' });
// Companions of the local city on a first run, each added only while its
// zone is not already shown.
export const FIRST_RUN_PICKS = ['New York', 'London', 'Dubai', 'Tokyo', 'San Francisco', 'Singapore'];

// Working hours. The settings panel and a row's editor offer the same ranges,
// start 5–12 and end 13–23. A clock's own pair outside them is dropped (the
// clock then follows everybody's hours, so nothing is lost); everybody's
// hours have no such fallback, so any hour of the day a stored record holds
// (0–24) is kept and every status still computes from it.
export const START_HOURS = { from: 5, to: 12 };
export const END_HOURS = { from: 13, to: 23 };
const inRange = (v, range) => Number.isInteger(v) && v >= range.from && v <= range.to;
const isHour = (v) => Number.isInteger(v) && v >= 0 && v <= 24;

export const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// The user's zone as the system sets it (TZ, else /etc/localtime), which the
// host reports; the engine's idea of it only without a host. The engine does
// not know the newest zones and may name an old one.
export function systemZone() {
  const fromHost = hostSystemZone();
  if (fromHost) return fromHost;
  let tz = '';
  try {
    tz = new Intl.DateTimeFormat().resolvedOptions().timeZone || '';
  } catch (_) {
    tz = '';
  }
  return tz || 'UTC';
}

export function systemHour12() {
  let cycle;
  try {
    cycle = new Intl.DateTimeFormat(undefined, { hour: 'numeric' }).resolvedOptions().hourCycle;
  } catch (_) {
    cycle = undefined;
  }
  return cycle ? cycle === 'h12' || cycle === 'h11' : true;
}

// First run: the local city as home base plus well-known companions.
// `system` is the machine's zone and clock style.
export function defaults(system = { zone: systemZone(), hour12: systemHour12() }) {
  const local = cityForZone(system.zone);
  const cities = [local];
  for (const name of FIRST_RUN_PICKS) {
    const c = CATALOG.find((x) => x.name === name);
    if (!c || cities.length >= FIRST_RUN_CLOCKS) continue;
    const key = zoneKey(c.tz);
    if (!cities.some((x) => x.tz === c.tz || zoneKey(x.tz) === key)) cities.push(c);
  }
  return {
    version: 1,
    cities: cities.map((c) => Object.assign({}, c)),
    homeId: local.id,
    theme: 'forest',
    hour12: system.hour12,
    size: 'm',
    density: 'scenic',
    workStart: 9,
    workEnd: 18,
    holidays: true,
  };
}

// A clock may keep its own working hours (a teammate on other hours).
export function hasOwnHours(c) {
  return inRange(c.workStart, START_HOURS) && inRange(c.workEnd, END_HOURS) && c.workStart < c.workEnd;
}

// An invalid pair is dropped whole; the clock follows the global hours again.
function repairOwnHours(c) {
  if (('workStart' in c || 'workEnd' in c) && !hasOwnHours(c)) {
    delete c.workStart;
    delete c.workEnd;
  }
}

// A stored clock the engine cannot compute (unknown zone, not a record)
// would break every redraw, and a repeated id would make two rows one; such
// entries are left out and the rest kept in order.
function usableCities(cities) {
  const seen = new Set();
  return cities.filter((c) => {
    if (!isRecord(c) || typeof c.id !== 'string' || typeof c.tz !== 'string') return false;
    // Text fields of another type are mended rather than the clock dropped.
    if (typeof c.name !== 'string') c.name = c.id.split('|')[0];
    for (const key of ['country', 'code']) if (typeof c[key] !== 'string') c[key] = '';
    if ('label' in c && typeof c.label !== 'string') delete c.label;
    repairOwnHours(c);
    if (seen.has(c.id) || !zoneUsable(c.tz)) return false;
    seen.add(c.id);
    return true;
  });
}

export const LANGUAGE_CHOICES = ['system', ...LANGUAGES.map(([tag]) => tag)];

const VALID_CHOICE = {
  homeId: (v) => v === null || typeof v === 'string',
  theme: (v) => v === 'forest' || v === 'paper' || v === 'auto',
  hour12: (v) => typeof v === 'boolean',
  size: (v) => v === 's' || v === 'm' || v === 'l',
  density: (v) => v === 'scenic' || v === 'compact',
  workStart: isHour,
  workEnd: isHour,
  holidays: (v) => typeof v === 'boolean',
  // The clock shown in the panel by the tray icon (its id), or none.
  panelClock: (v) => v === undefined || v === null || typeof v === 'string',
};

// The OS settings of a loaded record, over the ones already known.
export function osOf(rec, os = OS_DEFAULTS) {
  const out = Object.assign({}, os);
  out.alwaysOnTop = !!rec.alwaysOnTop;
  out.openAtLogin = !!rec.openAtLogin;
  if (rec.opacity != null) out.opacity = rec.opacity;
  if (rec.platform != null && rec.platform !== '') out.platform = rec.platform;
  if (typeof rec.hotkey === 'string') out.hotkey = rec.hotkey;
  return out;
}

// The user's settings from a loaded record: defaults for what is missing or
// unusable, landmarks as the catalogue draws them today (so cities stored
// before a landmark was drawn show it now), at most MAX_CITIES clocks with
// the home base kept.
export function settingsFrom(record, system) {
  const rec = isRecord(record) ? record : {};
  const loaded = {};
  for (const key of Object.keys(rec)) {
    if (OS_FIELDS.indexOf(key) < 0) loaded[key] = rec[key];
  }
  const s = defaults(system);
  if (Array.isArray(loaded.cities)) {
    Object.assign(s, loaded);
    s.cities = usableCities(s.cities);
    // A stored choice of the wrong type or out of range would leave the card unstyled or every
    // status wrong; that one field takes its default, the rest of the record is kept.
    const fresh = defaults(system);
    for (const key of Object.keys(VALID_CHOICE)) {
      if (VALID_CHOICE[key](s[key])) continue;
      if (key in fresh) s[key] = fresh[key];
      else delete s[key];
    }
    // The language: "system" (the desktop's) or a shipped one. A record
    // without the field follows the desktop and stays as it was written.
    if ('language' in s && !LANGUAGE_CHOICES.includes(s.language)) s.language = 'system';
  }
  const byId = new Map(CATALOG.map((c) => [c.id, c]));
  for (const c of s.cities) {
    const known = byId.get(c.id);
    if (!known) continue;
    if (known.landmark) c.landmark = known.landmark;
    else delete c.landmark;
  }
  if (s.cities.length > MAX_CITIES) {
    const first = s.cities.find((c) => c.id === s.homeId);
    const rest = s.cities.filter((c) => c !== first);
    s.cities = (first ? [first].concat(rest) : rest).slice(0, MAX_CITIES);
  }
  return s;
}
