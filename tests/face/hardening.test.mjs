// Stored settings the face did not write: garbage text, wrong types, huge values and a storage
// that is full. The page boots with every broken field at its default, keeps what is sound,
// rewrites a clean record, and a save that storage refuses never throws.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, closeBrowser } from './harness.mjs';
import { record } from '../reliability/record.mjs';

const T = { timeout: 120000 };
const KEY = 'zq-world-clock';
const OS_KEY = 'zq-world-clock-os';

after(closeBrowser);

const tokyo = { id: 'Tokyo|Asia/Tokyo', name: 'Tokyo', country: 'Japan', tz: 'Asia/Tokyo', code: 'TYO' };

// What a sound settings record holds after boot, whatever was stored.
function assertSound(S, what) {
  assert.ok(Array.isArray(S.cities) && S.cities.length <= 8, `${what}: cities`);
  for (const c of S.cities) {
    for (const key of ['id', 'name', 'country', 'tz', 'code']) assert.equal(typeof c[key], 'string', `${what}: city ${key}`);
    if ('label' in c) assert.equal(typeof c.label, 'string', `${what}: label`);
  }
  assert.ok(S.homeId === null || typeof S.homeId === 'string', `${what}: homeId`);
  assert.ok(['forest', 'paper', 'auto'].includes(S.theme), `${what}: theme ${S.theme}`);
  assert.equal(typeof S.hour12, 'boolean', `${what}: hour12`);
  assert.ok(['s', 'm', 'l'].includes(S.size), `${what}: size`);
  assert.ok(['scenic', 'compact'].includes(S.density), `${what}: density`);
  for (const key of ['workStart', 'workEnd']) {
    assert.ok(Number.isInteger(S[key]) && S[key] >= 0 && S[key] <= 24, `${what}: ${key} ${S[key]}`);
  }
}

const big = (n) => 'x'.repeat(n);

const cases = [
  { what: 'binary garbage', stored: '\u0000\u0001\ufffd\ud800garbage', os: '\u0000' },
  { what: 'JSON of another kind', stored: '42', os: '"opacity"' },
  { what: 'a string holding JSON', stored: JSON.stringify(JSON.stringify({ cities: [tokyo] })), os: '[]' },
  {
    what: 'every field of the wrong type',
    stored: { version: 'x', cities: [{ ...tokyo, name: 42, country: null, code: {}, label: 7 }], homeId: 5,
      theme: 42, hour12: 'yes', size: {}, density: [], workStart: 'nine', workEnd: null },
    os: { opacity: 'abc' },
    check: (S) => assert.deepEqual(S.cities.map((c) => [c.name, c.tz]), [['Tokyo', 'Asia/Tokyo']], 'the clock is kept'),
  },
  {
    what: 'out-of-range numbers',
    stored: { cities: [tokyo], workStart: -1e308, workEnd: 1e308, theme: 'Forest', size: 'xl' },
    os: { opacity: -5 },
    check: (S) => assert.deepEqual([S.workStart, S.workEnd, S.theme, S.size], [9, 18, 'forest', 'm']),
  },
  {
    what: 'huge values',
    stored: { cities: [{ ...tokyo, name: big(1e6), label: big(1e5) }], theme: big(1e5), extra: big(5e5) },
    os: { opacity: 1e308, junk: big(1e5) },
    check: (S) => assert.equal(S.cities.length, 1),
  },
  {
    what: 'cities of the wrong shape',
    stored: { cities: [null, 5, 'x', [], { id: 1, tz: 2 }, { ...tokyo, tz: 'Mars/Olympus' }, tokyo] },
    check: (S) => assert.deepEqual(S.cities.map((c) => c.id), [tokyo.id]),
  },
  {
    what: 'prototype keys',
    stored: '{"cities":[{"id":"Tokyo|Asia/Tokyo","name":"Tokyo","country":"Japan","tz":"Asia/Tokyo","code":"TYO","__proto__":{"polluted":1}}],"__proto__":{"polluted":1},"constructor":{"prototype":{"polluted":1}}}',
  },
  {
    what: 'thousands of cities',
    stored: { cities: Array.from({ length: 5000 }, (_, i) => ({ ...tokyo, id: `T${i}|Asia/Tokyo`, name: `T${i}` })) },
    check: (S) => assert.equal(S.cities.length, 8),
  },
];

test('stored settings full of garbage, wrong types or huge values boot to sound defaults', T, async () => {
  let survived = 0;
  try {
    for (const c of cases) {
      const storage = { [KEY]: c.stored };
      if (c.os !== undefined) storage[OS_KEY] = c.os;
      const h = await openPage({ testHooks: true, paused: true, hostStub: true, storage });
      try {
        const state = await h.page.evaluate((key) => ({
          S: window.__zwcTest.getSettings(),
          booted: window.__zwcTest.booted,
          storedMatches: localStorage.getItem(key) === JSON.stringify(window.__zwcTest.getSettings()),
          rows: document.querySelectorAll('#list > .row, #list > [data-id]').length,
          list: document.querySelectorAll('#list > *').length,
          emptyShown: !document.getElementById('empty').hidden,
          theme: document.getElementById('card').dataset.theme,
          opacity: document.getElementById('card').style.opacity,
          polluted: ({}).polluted,
        }), KEY);
        assert.equal(state.booted, true, c.what);
        assert.deepEqual(h.errors.filter((e) => e.startsWith('pageerror')), [], c.what);
        assertSound(state.S, c.what);
        assert.equal(state.storedMatches, true, `${c.what}: the repaired record is what is stored`);
        assert.equal(state.list > 0 || state.emptyShown, true, `${c.what}: rows or the empty state`);
        assert.ok(['forest', 'paper'].includes(state.theme), `${c.what}: theme on the card`);
        assert.equal(state.polluted, undefined, `${c.what}: no prototype pollution`);
        if (state.opacity !== '') {
          const o = Number(state.opacity);
          assert.ok(o >= 0.4 && o <= 1, `${c.what}: opacity ${state.opacity}`);
        }
        if (c.check) c.check(state.S);
        survived += 1;
      } catch (err) {
        err.message = `${c.what}: ${err.message}`;
        throw err;
      } finally {
        await h.close();
      }
    }
  } finally {
    record('face-storage', 'garbage in web storage at boot', { tried: cases.length, survived });
  }
});

// Storage at its quota: the first saves after boot hit a real QuotaExceededError from the engine.
test('saves into full storage never throw; the face carries on with its record in memory', T, async () => {
  const actions = [
    ['save', () => window.__zwcTest.save()],
    ['make home', () => window.__zwcTest.setHome(window.__zwcTest.getSettings().cities[1].id)],
    ['rename', () => {
      const id = window.__zwcTest.getSettings().cities[0].id;
      window.__zwcTest.rename(id);
      const field = document.querySelector('input.rename');
      field.value = 'x'.repeat(30);
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    }],
    ['remove', () => window.__zwcTest.removeCity(window.__zwcTest.getSettings().cities[2].id)],
    ['theme', () => document.querySelector('#btn-settings').click()],
  ];
  let tried = 0;
  let survived = 0;
  for (const fault of ['full', 'write']) {
    const h = await openPage({
      testHooks: true,
      paused: true,
      hostStub: true,
      storageFault: fault === 'write' ? 'write' : null,
      initScript: fault === 'full'
        ? () => {
          // Fill the origin's storage up to the engine's own limit.
          let chunk = 'x'.repeat(1 << 20);
          for (let i = 0; chunk.length > 16; i += 1) {
            try {
              localStorage.setItem(`fill-${i}`, chunk);
            } catch (_) {
              chunk = chunk.slice(0, chunk.length >> 1);
            }
          }
        }
        : null,
    });
    try {
      const before = await h.page.evaluate(() => JSON.stringify(window.__zwcTest.getSettings()));
      for (const [name, fn] of actions) {
        tried += 1;
        const outcome = await h.page.evaluate(`(() => { try { (${fn.toString()})(); return 'ok'; } catch (e) { return 'threw ' + e.name; } })()`);
        assert.equal(outcome, 'ok', `${fault}: ${name}`);
        survived += 1;
      }
      const S = await h.page.evaluate(() => window.__zwcTest.getSettings());
      assert.notEqual(JSON.stringify(S), before, `${fault}: the changes live on in memory`);
      assert.equal(S.cities.length, 3, `${fault}: the removal happened`);
      assert.deepEqual(h.errors.filter((e) => e.startsWith('pageerror')), [], fault);
      assert.ok(await h.page.evaluate(() => document.querySelectorAll('#list > *').length > 0));
    } finally {
      await h.close();
    }
  }
  record('face-storage', 'saves into full or refusing storage', { tried, survived });
});
