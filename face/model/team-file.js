// The team file: a team's clocks, their labels and hours, the home base and
// everybody's working hours, as a small JSON text anyone can import
// (docs/team-file.md). Pure: text in, a checked team or a reason out; what
// an import would change, worked out against the card's clocks.
//
// A team file is outside input: it is read within bounds (size, nesting),
// every name is plain text with its control characters taken out, and a
// file that cannot be read whole changes nothing.

import { CATALOG, makeId } from './catalogue.js';
import { MAX_CITIES, hasOwnHours, isRecord } from './settings-model.js';
import { _, fill, ngettext } from '../language/i18n.js';

export const TEAM_FORMAT = 'zephalo-world-clock-team';
export const TEAM_VERSION = 1;
export const TEAM_MAX_BYTES = 64 * 1024;
export const TEAM_MAX_DEPTH = 8; // the file itself nests four deep
export const TEAM_EXTENSION = '.zwcteam';
export const TEAM_MIME = 'application/x-zephalo-team+json';
export const LABEL_MAX = 32; // as a typed label (the rename field's maxlength)
const NAME_MAX = 64;
const CODE_MAX = 8;

const isHour = (v) => Number.isInteger(v) && v >= 0 && v <= 24;

// The file for the card's clocks as they are, in their order.
export function encodeTeam(settings) {
  const clocks = settings.cities.map((c) => {
    const clock = { city: { name: c.name, country: c.country || '', zone: c.tz, code: c.code || '' } };
    if (c.label) clock.label = c.label;
    if (hasOwnHours(c)) clock.hours = { start: c.workStart, end: c.workEnd };
    if (c.id === settings.homeId) clock.home = true;
    return clock;
  });
  const team = { format: TEAM_FORMAT, version: TEAM_VERSION, workHours: { start: settings.workStart, end: settings.workEnd }, clocks };
  return JSON.stringify(team, null, 2) + '\n';
}

// UTF-8 length without an encoder (the text was decoded once already).
function utf8Bytes(text) {
  let n = 0;
  for (const ch of text) {
    const c = ch.codePointAt(0);
    n += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  }
  return n;
}

// The deepest nesting of arrays and objects, found before parsing: a value
// nested thousands deep would exhaust the engine's stack in JSON.parse.
function nestingDepth(text, limit) {
  let depth = 0;
  let most = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const ch = text[i];
    if (inString) {
      if (ch === '\\') i++;
      else if (ch === '"') inString = false;
    } else if (ch === '"') {
      inString = true;
    } else if (ch === '[' || ch === '{') {
      depth++;
      if (depth > most) most = depth;
      if (most > limit) return most;
    } else if (ch === ']' || ch === '}') {
      depth--;
    }
  }
  return most;
}

// Names are text: markup stays as typed (the card escapes it), controls and
// line breaks become spaces, runs of spaces one, and the length is bounded.
// Returns [text, cut].
export function plainText(value, max) {
  // eslint-disable-next-line no-control-regex
  const flat = String(value).replace(/[\u0000-\u001f\u007f-\u009f\u2028\u2029]/g, ' ').replace(/\s+/g, ' ').trim();
  const chars = Array.from(flat);
  return chars.length > max ? [chars.slice(0, max).join('').trim(), true] : [flat, false];
}

const failure = (code, text, extra = {}) => ({ ok: false, code, text, ...extra });

// A file the host could not hand over: too large to be a team file (it is
// then not read at all), or not readable.
export function unreadTeam(problem) {
  if (problem === 'too-large') return failure('too-large', fill(_('This file is larger than {size} KiB: it is not a team file.'), { size: TEAM_MAX_BYTES / 1024 }));
  return failure('unreadable', _('The team file could not be read.'));
}

// Reads a team file's text. `zoneKnown(zone)` says whether the card can
// compute a zone. Returns { ok: true, team, notes } with team = { clocks
// (city records as the card stores them), homeId, workStart, workEnd }, or
// { ok: false, code, text } and, for a team larger than the card, `first`:
// the team of the first clocks that fit.
export function decodeTeam(text, { zoneKnown = () => true, maxClocks = MAX_CITIES } = {}) {
  if (typeof text !== 'string' || !text.trim()) return failure('empty', _('The team file is empty.'));
  if (text.length > TEAM_MAX_BYTES || utf8Bytes(text) > TEAM_MAX_BYTES) return unreadTeam('too-large');
  if (nestingDepth(text, TEAM_MAX_DEPTH) > TEAM_MAX_DEPTH) return failure('too-deep', _('This file is nested too deeply: it is not a team file.'));
  let file;
  try {
    file = JSON.parse(text.replace(/^\ufeff/, ''));
  } catch (_e) {
    return failure('not-json', _('This is not a team file: it is not JSON.'));
  }
  if (!isRecord(file) || file.format !== TEAM_FORMAT) return failure('other-format', _('This is not a team file of Zephalo World Clock.'));
  if (!Number.isInteger(file.version) || file.version < 1) return failure('other-format', _('This is not a team file of Zephalo World Clock.'));
  if (file.version > TEAM_VERSION) {
    return failure('newer-version', fill(_('This team file is of a newer version ({version}). Update the widget to import it.'), { version: file.version }));
  }
  if (!Array.isArray(file.clocks) || !file.clocks.length) return failure('no-clocks', _('The team file holds no clocks.'));

  const notes = [];
  const clocks = [];
  const ids = new Set();
  let homeId = null;
  let cutLabels = 0;
  for (let i = 0; i < file.clocks.length; i++) {
    const entry = file.clocks[i];
    const place = isRecord(entry) && isRecord(entry.city) ? entry.city : null;
    if (!place || typeof place.zone !== 'string' || typeof place.name !== 'string') {
      return failure('bad-clock', fill(_('Clock {n} of the team file has no city or time zone.'), { n: i + 1 }));
    }
    const [name] = plainText(place.name, NAME_MAX);
    const zone = place.zone.trim();
    if (!name || !zone) return failure('bad-clock', fill(_('Clock {n} of the team file has no city or time zone.'), { n: i + 1 }));
    const [shownZone] = plainText(zone, NAME_MAX);
    if (zone.length > NAME_MAX || !zoneKnown(zone)) {
      return failure('unknown-zone', fill(_('The time zone “{zone}” of {city} is unknown here.'), { zone: shownZone, city: name }));
    }
    const id = makeId(name, zone);
    if (ids.has(id)) {
      notes.push(fill(_('{city} is in the file twice; the first one is kept.'), { city: name }));
      continue;
    }
    ids.add(id);
    const known = CATALOG.find((c) => c.id === id);
    const rec = { id, name, country: plainText(typeof place.country === 'string' ? place.country : '', NAME_MAX)[0], tz: zone, code: plainText(typeof place.code === 'string' ? place.code : '', CODE_MAX)[0] };
    if (known && known.landmark) rec.landmark = known.landmark;
    if (typeof entry.label === 'string') {
      const [label, cut] = plainText(entry.label, LABEL_MAX);
      if (label) rec.label = label;
      if (cut) cutLabels++;
    }
    const hours = isRecord(entry.hours) ? { workStart: entry.hours.start, workEnd: entry.hours.end } : null;
    if (hours && hasOwnHours(hours)) Object.assign(rec, hours);
    if (entry.home === true && homeId === null) homeId = id;
    clocks.push(rec);
  }
  if (cutLabels) {
    notes.push(fill(ngettext('{n} label is longer than {max} characters and is cut.', '{n} labels are longer than {max} characters and are cut.', cutLabels), { n: cutLabels, max: LABEL_MAX }));
  }
  const hours = isRecord(file.workHours) ? file.workHours : {};
  const workHours = isHour(hours.start) && isHour(hours.end) && hours.start < hours.end ? { workStart: hours.start, workEnd: hours.end } : null;
  const team = { clocks, homeId: homeId || clocks[0].id, ...(workHours || {}) };
  if (clocks.length > maxClocks) {
    const first = clocks.slice(0, maxClocks);
    const firstTeam = { ...team, clocks: first, homeId: first.some((c) => c.id === team.homeId) ? team.homeId : first[0].id };
    // TRANSLATORS: {count} is more than {max}, the most clocks the card holds.
    return failure('too-many', fill(_('The team has {count} clocks; the card holds {max}.'), { count: clocks.length, max: maxClocks }),
      { first: { ok: true, team: firstTeam, notes } });
  }
  return { ok: true, team, notes };
}

// What an import changes on a card: the clocks that come in, stay (the same
// city, perhaps with another label or hours) and go, and the home base
// after it.
export function teamChanges(settings, team) {
  const before = new Map(settings.cities.map((c) => [c.id, c]));
  const after = new Set(team.clocks.map((c) => c.id));
  return {
    come: team.clocks.filter((c) => !before.has(c.id)),
    stay: team.clocks.filter((c) => before.has(c.id)),
    go: settings.cities.filter((c) => !after.has(c.id)),
    home: team.clocks.find((c) => c.id === team.homeId) || null,
    homeChanges: team.homeId !== settings.homeId,
    hoursChange: team.workStart !== undefined && (team.workStart !== settings.workStart || team.workEnd !== settings.workEnd),
  };
}

// The card's settings with the team in: its clocks in the file's order, its
// home base and, when the file has them, everybody's hours.
export function withTeam(settings, team) {
  const next = Object.assign({}, settings, { cities: team.clocks.map((c) => Object.assign({}, c)), homeId: team.homeId });
  if (team.workStart !== undefined) {
    next.workStart = team.workStart;
    next.workEnd = team.workEnd;
  }
  return next;
}

