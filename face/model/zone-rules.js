// The zone rules the host reads from the system's time zone database (its
// answer to zone_rules): for each zone, the offsets and abbreviations over a
// span of time, the user's own zone, and, once asked for, the database's zone
// names and its links from old names to current ones. Pure: the answers come
// in, lookups go out.
//
// The web engine carries its own copy of the rules, years older than the
// system's (Asia/Almaty, Mexico, Egypt, Fiji and others have changed since),
// and does not know the newest zones at all. While the host has given a
// zone's rules, they are the clock's only source; the engine's stay the
// fallback for a page without a host.

// Offsets in use lie within a day either way.
const MAX_OFFSET = 1560;

let rules = new Map(); // zone -> [[start ms, offset min, abbreviation], ...]
let span = null; // { from, until } in ms
let systemName = null;
let names = null; // the database's zone names, once asked for
let links = new Map(); // old name -> current name
let generation = 0;

// The periods of one zone as the host sends them, or null when malformed.
function periodsOf(value) {
  if (!Array.isArray(value) || !value.length) return null;
  let last = -Infinity;
  for (const p of value) {
    if (!Array.isArray(p) || p.length !== 3) return null;
    const [start, off, abbr] = p;
    if (!Number.isFinite(start) || start <= last || !Number.isInteger(off) || Math.abs(off) > MAX_OFFSET) return null;
    if (typeof abbr !== 'string') return null;
    last = start;
  }
  return value;
}

const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// Takes one answer of the host. `replace` starts over (the database changed):
// zones not in this answer are forgotten. Returns whether it was an answer.
export function takeZoneRules(answer, { replace = false } = {}) {
  if (!isRecord(answer) || !isRecord(answer.zones) || !Number.isFinite(answer.from) || !Number.isFinite(answer.until)) return false;
  if (replace) {
    rules = new Map();
    links = new Map();
    names = null;
  }
  for (const [zone, value] of Object.entries(answer.zones)) rules.set(zone, periodsOf(value));
  span = { from: answer.from, until: answer.until };
  if (typeof answer.system === 'string' && answer.system) systemName = answer.system;
  if (Array.isArray(answer.names)) names = answer.names.filter((n) => typeof n === 'string');
  if (isRecord(answer.links)) {
    for (const [old, current] of Object.entries(answer.links)) if (typeof current === 'string') links.set(old, current);
  }
  generation += 1;
  return true;
}

// The current name of an old one, by the database's links (and the matches
// found since); any other name as it is.
export const currentZoneName = (zone) => links.get(zone) || zone;

// A zone's periods under its own name or the current name of an old one.
function periodsFor(zone) {
  return rules.get(zone) || rules.get(currentZoneName(zone)) || null;
}

// The offset (minutes east of UTC) and abbreviation of a zone at an instant
// (ms), or null when the host gave no rules for the zone or for that time.
export function zoneRule(zone, t) {
  if (!span || t < span.from || t > span.until) return null;
  const periods = periodsFor(zone);
  if (!periods) return null;
  let lo = 0;
  let hi = periods.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (periods[mid][0] <= t) lo = mid;
    else hi = mid - 1;
  }
  return { off: periods[lo][1], abbr: periods[lo][2] };
}

// Whether the host's database holds the zone (true), does not (false), or
// the host has not been asked about it (undefined).
export function hostHolds(zone) {
  if (periodsFor(zone)) return true;
  if (names && names.includes(zone)) return true;
  return rules.has(zone) ? false : undefined;
}

// Whether the host gave this zone's rules.
export const hasZoneRules = (zone) => !!periodsFor(zone);

// Records that an old name the database has no link for means this zone.
export function addZoneLink(old, current) {
  if (old !== current && periodsFor(current)) {
    links.set(old, current);
    generation += 1;
  }
}

// The zones asked about so far, for asking again after a change.
export const zonesAsked = () => [...rules.keys()];
// The user's zone as the system sets it, or null before the host said.
export const hostSystemZone = () => systemName;
// The database's zone names, or null until asked for.
export const hostZoneNames = () => names;
// The database's links from old names, as [old, current] pairs.
export const hostZoneLinks = () => [...links];
// Changes with every answer taken: what was computed from older rules is stale.
export const zoneRulesGeneration = () => generation;
// Whether the rules run out before `t` (ms): time to ask again.
export const zoneRulesEndBefore = (t) => !!span && span.until < t;
