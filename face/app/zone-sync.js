// Keeps the host's zone rules (zone-rules.js) complete and current: the
// zones of new clocks, every zone while the search is open, old zone names
// the system's database no longer has, a database or user's zone that
// changed, and a span about to run out.

import { desk } from './bridge.js';
import { CATALOG, engineZoneKey } from '../model/catalogue.js';
import {
  addZoneLink, hasZoneRules, hostHolds, hostZoneNames, takeZoneRules, zoneRulesEndBefore, zonesAsked,
} from '../model/zone-rules.js';

// The rules are asked for again this long before they run out.
const RENEW_AHEAD_MS = 30 * 86400000;

let renewing = null;
// Zones asked about once, answered or not: a page without a host (or a host
// that cannot say) is not asked again at every redraw.
const asked = new Set();
let allAsked = false;

async function ask(zones, { names = false, replace = false } = {}) {
  for (const z of zones) asked.add(z);
  if (names) allAsked = true;
  return takeZoneRules(await desk.zoneRules(zones, names), { replace });
}

// A stored clock may carry a zone's old name (Europe/Kiev, Asia/Calcutta)
// that the database holds no file or link for (Debian 13 keeps them in
// tzdata-legacy). The engine still knows which zone the old name means; the
// database's zone of the same identity stands in for it.
async function findOldNames(zones) {
  const lost = zones.filter((z) => hostHolds(z) === false);
  if (!lost.length) return;
  if (!hostZoneNames()) await ask([], { names: true });
  const names = hostZoneNames() || [];
  const found = [];
  for (const zone of lost) {
    const key = engineZoneKey(zone);
    if (!key) continue;
    const match = names.find((n) => n === key) || names.find((n) => engineZoneKey(n) === key);
    if (match) found.push([zone, match]);
  }
  const unasked = found.map(([, match]) => match).filter((z) => !hasZoneRules(z));
  if (unasked.length) await ask(unasked);
  for (const [zone, match] of found) addZoneLink(zone, match);
}

const neverAsked = (z) => !asked.has(z) && hostHolds(z) === undefined;

// Resolves once the host has been asked about each of these zones.
export async function ensureZones(zones) {
  const missing = zones.filter(neverAsked);
  if (missing.length) await ask(missing);
  await findOldNames(zones);
}

// Whether some of these zones were never asked about.
export const zonesMissing = (zones) => zones.some(neverAsked);

// The search lists every zone of the database with its live time: the
// rules of all of them, once. Resolves true when they arrived just now.
export function offerAllZones() {
  if (hostZoneNames() || allAsked) return Promise.resolve(false);
  return ask([...new Set(CATALOG.map((c) => c.tz))], { names: true });
}

// Asks again for every zone known so far, replacing what was known: after
// the host said the database or the user's zone changed, or before the
// span runs out. Resolves true when new rules were taken.
export function renewZones() {
  if (!renewing) {
    const zones = zonesAsked();
    const names = hostZoneNames() !== null;
    renewing = ask(zones, { names, replace: true })
      .then(async (taken) => {
        if (taken) await findOldNames(zones);
        return taken;
      })
      .finally(() => {
        renewing = null;
      });
  }
  return renewing;
}

// Whether the rules run out within a month of `now` (ms).
export const zonesRunOutSoon = (now) => zoneRulesEndBefore(now + RENEW_AHEAD_MS);
