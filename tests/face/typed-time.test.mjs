// The typed-time parser in Node: phrases with the UTC instants they mean, for
// home bases in several zones, over a clock change, across midnight and the
// date line, in English and in three other languages with their catalogues;
// what it says it understood, and what it cannot read.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { compileCatalogue } from '../../tools/gen-catalogue.mjs';
import { useCatalogue } from '../../face/language/i18n.js';
import { readTypedTime, typedTimeNote } from '../../face/model/typed-time.js';
import { BLR, CASES, LDN, TUE, team } from './typed-time-cases.mjs';

const T = { timeout: 30000 };
const PO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'po');

// English, or a language with its catalogue as the build compiles it.
function language(code) {
  if (code === 'en') useCatalogue('en', null);
  else useCatalogue(code.replace('_', '-'), compileCatalogue(fs.readFileSync(path.join(PO, code + '.po')), code.replace('_', '-')));
  return code.replace('_', '-');
}
after(() => useCatalogue('en', null));

test('typed phrases and the instants they mean', T, () => {
  for (const [code, settings, now, phrases] of CASES) {
    const locale = language(code);
    for (const [typed, want] of phrases) {
      const found = readTypedTime(typed, { now: Date.parse(now), settings, locale });
      const got = found.kind === 'at' ? new Date(found.at).toISOString().slice(0, 16) : found.kind;
      assert.equal(got, want, `${code}: "${typed}"`);
    }
  }
});

test('what it understood, before it moves; what it cannot read, with an example', T, () => {
  const now = Date.parse(TUE);
  const note = (code, typed, settings = team(LDN, BLR), hour12 = false) => {
    const locale = language(code);
    return typedTimeNote(readTypedTime(typed, { now, settings, locale }), hour12, locale);
  };
  assert.equal(note('en', 'Thu 16:00 Berlin'), 'Thursday 16:00 in Berlin');
  assert.equal(note('en', '3pm', team(LDN), true), 'Tuesday 3:00 PM in London');
  assert.equal(note('en', '10am Priya', undefined, true), 'Tuesday 10:00 AM in Bengaluru (Priya)');
  assert.equal(note('en', '14:00 UTC+2'), 'Tuesday 14:00 UTC +2');
  assert.equal(note('en', '14:00 CET'), 'Tuesday 14:00 CET');
  assert.equal(note('en', 'Fri 16:00 Berlin'), 'Friday 16:00 in Berlin is more than 3 days away');
  assert.equal(note('en', 'next week'), 'Type a time, such as “3pm Tokyo” or “Fri 16:00 Berlin”.');
  assert.equal(note('en', '3pm Narnia'), 'No place called “Narnia”. Try “10am London”.');
  assert.equal(note('de', 'morgen 15 Uhr Berlin'), 'Mittwoch 15:00 in Berlin');
  assert.equal(note('de', 'Montag 9:00 Berlin'), 'Montag 09:00 in Berlin ist mehr als 3 Tage entfernt');
  assert.equal(note('ja', '明日午後3時', team(LDN)), 'Londonの水曜日 15:00');
});
