// Shared by the team-planning face tests: the clocks they plan across and a page
// opened at a fixed, paused instant with those clocks stored.
import { openPage, city, settingsRecord } from './harness.mjs';

export const LDN = city('London', 'United Kingdom', 'Europe/London', 'LDN');
export const NYC = city('New York', 'United States', 'America/New_York', 'NYC');
export const TYO = city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO');

// Wednesday 4 March 2026, 14:05 UTC: London on GMT, New York still on EST
// (its clocks go forward on Sunday 8 March, London's on 29 March).
export const WED = '2026-03-04T14:05:00Z';

export const SETTINGS_KEY = 'zq-world-clock';

export function openTeam(cities, { now = WED, extra, ...opts } = {}) {
  return openPage({
    now,
    paused: true,
    testHooks: true,
    storage: { [SETTINGS_KEY]: settingsRecord(cities, extra) },
    ...opts,
  });
}
