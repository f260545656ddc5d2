// The host's zone rules in the page, without a page: what an answer holds, how a lookup reads it at
// the edges of its periods and span, and how offsets and abbreviations follow it over the engine's
// own rules (Node's, here).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { abbr, offsetMin } from '../../face/model/time.js';
import {
  addZoneLink, hostHolds, hostSystemZone, takeZoneRules, zoneRule, zoneRulesGeneration,
} from '../../face/model/zone-rules.js';

const T = { timeout: 30000 };
const JULY = Date.UTC(2027, 6, 15, 12);
const CHANGE = JULY + 3600000;
const answer = (zones, extra = {}) => ({ version: '2099a', system: 'Asia/Almaty', from: JULY - 8 * 86400000, until: JULY + 800 * 86400000, zones, ...extra });

test('an answer: periods by their start, the span, the user zone, unknown and malformed zones', T, () => {
  const before = zoneRulesGeneration();
  assert.equal(takeZoneRules(answer({
    'Test/Shift': [[JULY - 8 * 86400000, 120, 'TST'], [CHANGE, 180, 'TSTX']],
    'Nowhere/Land': null,
    'Bad/Order': [[CHANGE, 60, 'A'], [JULY, 120, 'B']],
    'Bad/Offset': [[JULY, 5000, 'X']],
    'Bad/Shape': [[JULY, 60]],
  }), { replace: true }), true);
  assert.ok(zoneRulesGeneration() > before, 'what was computed from older rules is stale');
  const cases = [
    ['Test/Shift', CHANGE - 1, { off: 120, abbr: 'TST' }],
    ['Test/Shift', CHANGE, { off: 180, abbr: 'TSTX' }],
    ['Test/Shift', JULY + 800 * 86400000, { off: 180, abbr: 'TSTX' }],
    // Outside the span the host said nothing.
    ['Test/Shift', JULY - 9 * 86400000, null],
    ['Test/Shift', JULY + 801 * 86400000, null],
    ['Nowhere/Land', JULY, null],
    ['Bad/Order', JULY, null],
    ['Bad/Offset', JULY, null],
    ['Bad/Shape', JULY, null],
    ['Never/Asked', JULY, null],
  ];
  for (const [zone, t, want] of cases) assert.deepEqual(zoneRule(zone, t), want, `${zone} at ${t - JULY}`);
  assert.deepEqual(['Test/Shift', 'Nowhere/Land', 'Bad/Order', 'Never/Asked'].map(hostHolds), [true, false, false, undefined]);
  assert.equal(hostSystemZone(), 'Asia/Almaty');
  for (const bad of [null, [], {}, { zones: {} }, { zones: [], from: 0, until: 1 }, { zones: {}, from: 'a', until: 1 }]) {
    assert.equal(takeZoneRules(bad), false, JSON.stringify(bad));
  }
  assert.deepEqual(zoneRule('Test/Shift', CHANGE), { off: 180, abbr: 'TSTX' }, 'a refused answer changes nothing');
});

test('old names: through the database links or a match found later; a replacing answer forgets them', T, () => {
  takeZoneRules(answer({ 'Europe/Kyiv': [[JULY - 8 * 86400000, 150, 'KYT']] }, { names: ['Europe/Kyiv'], links: { 'Europe/Kiev': 'Europe/Kyiv' } }), { replace: true });
  assert.deepEqual(zoneRule('Europe/Kiev', JULY), { off: 150, abbr: 'KYT' });
  takeZoneRules(answer({ 'Europe/Kyiv': [[JULY - 8 * 86400000, 150, 'KYT']], 'Asia/Saigon': null }), { replace: true });
  assert.equal(zoneRule('Europe/Kiev', JULY), null);
  addZoneLink('Asia/Saigon', 'Asia/Ho_Chi_Minh');
  assert.equal(zoneRule('Asia/Saigon', JULY), null, 'no link to a zone without rules');
  addZoneLink('Asia/Saigon', 'Europe/Kyiv');
  assert.deepEqual(zoneRule('Asia/Saigon', JULY), { off: 150, abbr: 'KYT' });
});

test('offsets and abbreviations follow the host; the engine name stands only where its offset is true', T, () => {
  const start = JULY - 8 * 86400000;
  takeZoneRules(answer({
    // The engine says EDT (UTC-4) in July; a database that says otherwise wins, name and all.
    'America/New_York': [[start, -300, 'EST']],
    'America/Chicago': [[start, -300, 'CDT']],
    'Asia/Almaty': [[start, 300, '+05']],
    'America/Ciudad_Juarez': [[start, -360, 'MDT']],
    'Test/Unknown': [[start, 330, 'XYZ']],
    'Europe/Berlin': [[start, 120, 'CEST']],
  }), { replace: true });
  const at = new Date(JULY);
  const cases = [
    ['America/New_York', 'en', -300, 'EST'],
    ['America/Chicago', 'en', -300, 'CDT'],
    ['Asia/Almaty', 'en', 300, ''],
    ['America/Ciudad_Juarez', 'en', -360, 'MDT'],
    ['Test/Unknown', 'en', 330, 'XYZ'],
    ['Europe/Berlin', 'de', 120, 'MESZ'],
    // Not given by the host: the engine's rules, as in a plain browser.
    ['Asia/Tokyo', 'en', 540, ''],
  ];
  for (const [tz, locale, off, ab] of cases) {
    assert.equal(offsetMin(tz, at), off, `offset of ${tz}`);
    assert.equal(abbr(tz, at, locale), ab, `abbreviation of ${tz} in ${locale}`);
  }
});
