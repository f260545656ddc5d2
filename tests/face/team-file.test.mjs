// The team file in Node: the round trip of a team of eight, what an import would change, and a
// table of bad files, each refused with its reason and nothing taken from it.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { TEAM_FORMAT, TEAM_MAX_BYTES, decodeTeam, encodeTeam, teamChanges, withTeam } from '../../face/model/team-file.js';

const T = { timeout: 30000 };
const ZONES = new Set(['Europe/London', 'Europe/Paris', 'Europe/Helsinki', 'America/New_York', 'America/Los_Angeles', 'Asia/Tokyo', 'Asia/Kolkata', 'Australia/Sydney', 'America/Sao_Paulo']);
const zoneKnown = (z) => ZONES.has(z);

const city = (name, country, tz, code, extra = {}) => ({ id: `${name}|${tz}`, name, country, tz, code, ...extra });
const EIGHT = [
  city('London', 'United Kingdom', 'Europe/London', 'LDN', { label: 'Vellamy · Design' }),
  city('Paris', 'France', 'Europe/Paris', 'PAR', { label: 'Mireille', workStart: 8, workEnd: 16 }),
  city('Helsinki', 'Finland', 'Europe/Helsinki', 'HEL'),
  city('New York', 'United States', 'America/New_York', 'NYC', { label: 'Sam · Sales' }),
  city('San Francisco', 'United States', 'America/Los_Angeles', 'SFO', { label: 'Platform team', workStart: 10, workEnd: 19 }),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO'),
  city('Kolkata', 'India', 'Asia/Kolkata', 'CCU', { label: 'Priya' }),
  city('Sydney', 'Australia', 'Australia/Sydney', 'SYD'),
];
const SETTINGS = { version: 1, cities: EIGHT, homeId: EIGHT[3].id, workStart: 8, workEnd: 17, theme: 'paper', size: 'm' };

test('round trip: a team of eight comes back clock for clock, in a few kilobytes of readable JSON', T, () => {
  const text = encodeTeam(SETTINGS);
  assert.ok(text.length < 3000, `${text.length} bytes`);
  assert.match(text, /\n {2}"format": "zephalo-world-clock-team",\n/);
  const read = decodeTeam(text, { zoneKnown });
  assert.equal(read.ok, true, read.text);
  assert.deepEqual(read.notes, []);
  // Into a fresh profile: the card's settings are the exporter's, but for what is the user's own.
  const fresh = { version: 1, cities: [city('Oslo', 'Norway', 'Europe/Oslo', 'OSL')], homeId: 'Oslo|Europe/Oslo', workStart: 9, workEnd: 18, theme: 'forest' };
  const after = withTeam(fresh, read.team);
  // Landmarks are not in the file: a catalogue city gets the one the catalogue draws.
  const drawn = (c) => {
    const { landmark, ...rest } = c;
    return rest;
  };
  assert.deepEqual(after.cities.map(drawn), EIGHT.map(drawn));
  assert.equal(after.cities[1].landmark, 'eiffel');
  assert.equal(after.homeId, SETTINGS.homeId);
  assert.deepEqual([after.workStart, after.workEnd, after.theme], [8, 17, 'forest']);
  // And exported again, the same file.
  assert.equal(encodeTeam(after), text);
});

test('what an import changes: clocks in, kept and gone, the home base and the hours', T, () => {
  const card = { cities: [EIGHT[0], city('Oslo', 'Norway', 'Europe/Oslo', 'OSL'), EIGHT[5]], homeId: 'Oslo|Europe/Oslo', workStart: 9, workEnd: 18 };
  const { team } = decodeTeam(encodeTeam({ ...SETTINGS, cities: EIGHT.slice(0, 4) }), { zoneKnown });
  const c = teamChanges(card, team);
  assert.deepEqual(c.come.map((x) => x.name), ['Paris', 'Helsinki', 'New York']);
  assert.deepEqual(c.stay.map((x) => x.name), ['London']);
  assert.deepEqual(c.go.map((x) => x.name), ['Oslo', 'Tokyo']);
  assert.equal(c.home.name, 'New York');
  assert.equal(c.homeChanges, true);
  assert.equal(c.hoursChange, true);
});

const file = (over = {}, clocks = [{ city: { name: 'London', country: 'United Kingdom', zone: 'Europe/London', code: 'LDN' }, home: true }]) =>
  JSON.stringify({ format: TEAM_FORMAT, version: 1, workHours: { start: 9, end: 18 }, clocks, ...over });
const clock = (name, zone, extra = {}) => ({ city: { name, country: '', zone, code: name.slice(0, 3).toUpperCase() }, ...extra });

test('bad files are refused with their reason', T, () => {
  const nine = Array.from({ length: 9 }, (_, i) => clock(`City ${i}`, 'Asia/Tokyo', i === 8 ? { home: true } : {}));
  const cases = [
    ['empty', '', 'empty', /empty/],
    ['not JSON', 'London, Paris, Tokyo', 'not-json', /not JSON/],
    ['another format', JSON.stringify({ format: 'calendar', version: 1, clocks: [] }), 'other-format', /not a team file/],
    ['a settings record', JSON.stringify(SETTINGS), 'other-format', /not a team file/],
    ['no version', file({ version: undefined }), 'other-format', /not a team file/],
    ['a newer version', file({ version: 2 }), 'newer-version', /newer version \(2\)/],
    ['no clocks', file({}, []), 'no-clocks', /no clocks/],
    ['a clock without a zone', file({}, [{ city: { name: 'London' } }]), 'bad-clock', /Clock 1 /],
    ['a clock that is a string', file({}, [clock('Paris', 'Europe/Paris'), 'London']), 'bad-clock', /Clock 2 /],
    ['an unknown zone, named', file({}, [clock('Olympus', 'Mars/Olympus_Mons')]), 'unknown-zone', /“Mars\/Olympus_Mons” of Olympus/],
    ['a path for a zone', file({}, [clock('Passwords', '../../etc/passwd')]), 'unknown-zone', /“\.\.\/\.\.\/etc\/passwd”/],
    ['nine clocks', file({}, nine), 'too-many', /has 9 clocks; the card holds 8/],
    ['over 64 KiB', file({ padding: 'x'.repeat(TEAM_MAX_BYTES) }), 'too-large', /64 KiB/],
    ['over 64 KiB of multibyte text', file({ padding: 'ü'.repeat(TEAM_MAX_BYTES / 2) }), 'too-large', /64 KiB/],
    ['deeply nested', file({ extra: JSON.parse('['.repeat(20) + ']'.repeat(20)) }), 'too-deep', /nested too deeply/],
    ['nested far beyond the stack', '['.repeat(30000) + ']'.repeat(30000), 'too-deep', /nested too deeply/],
  ];
  for (const [what, text, code, message] of cases) {
    const got = decodeTeam(text, { zoneKnown });
    assert.equal(got.ok, false, what);
    assert.equal(got.code, code, what);
    assert.match(got.text, message, what);
    assert.equal(got.team, undefined, what);
  }
  // Too many: the first eight are offered, the home base among them or else the first.
  const over = decodeTeam(file({}, nine), { zoneKnown });
  assert.deepEqual(over.first.team.clocks.map((c) => c.name), nine.slice(0, 8).map((c) => c.city.name));
  assert.equal(over.first.team.homeId, 'City 0|Asia/Tokyo');
});

test('names are plain text: markup kept as typed, controls out, labels cut at 32, repeats dropped', T, () => {
  const text = file({ workHours: { start: 'nine', end: 18 } }, [
    clock('<img src=x onerror=alert(1)>', 'Europe/London', { label: 'Ana\u0000\u001b[31m\nBen\u2028Cy', hours: { start: 10, end: 16 } }),
    clock('Paris', 'Europe/Paris', { label: 'A label that is much longer than thirty-two characters', hours: { start: 3, end: 30 } }),
    clock('Paris', 'Europe/Paris', { label: 'again', home: true }),
    clock('Tokyo', 'Asia/Tokyo', { label: 42, home: 'yes' }),
  ]);
  const got = decodeTeam(text, { zoneKnown });
  assert.equal(got.ok, true, got.text);
  const [a, b, c] = got.team.clocks;
  assert.equal(got.team.clocks.length, 3);
  assert.equal(a.name, '<img src=x onerror=alert(1)>');
  assert.equal(a.label, 'Ana [31m Ben Cy');
  assert.deepEqual([a.workStart, a.workEnd], [10, 16]);
  assert.equal(b.label, 'A label that is much longer than');
  assert.equal(Array.from(b.label).length <= 32, true);
  assert.equal('workStart' in b, false, 'hours outside the offered ranges are dropped');
  assert.equal('label' in c, false);
  // The repeat's home flag went with it; no valid flag left: the first clock is home.
  assert.equal(got.team.homeId, a.id);
  // Unusable global hours are not taken.
  assert.equal(got.team.workStart, undefined);
  assert.deepEqual(got.notes, ['Paris is in the file twice; the first one is kept.', '1 label is longer than 32 characters and is cut.']);
});
