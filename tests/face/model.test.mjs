// Settings model: first-run defaults from the system's zone and hour cycle,
// and the load-and-repair of stored records at boot.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, closeBrowser } from './harness.mjs';

const T = { timeout: 60000 };
const KEY = 'zq-world-clock';

after(closeBrowser);

async function boot(options) {
  const h = await openPage({ testHooks: true, paused: true, ...options });
  const state = await h.page.evaluate((key) => {
    let stored = null;
    try {
      stored = localStorage.getItem(key);
    } catch (_) {
      stored = 'unavailable';
    }
    return { S: window.__zwcTest.getSettings(), OS: window.__zwcTest.getOS(), stored, booted: window.__zwcTest.booted };
  }, KEY);
  return { h, ...state };
}

const names = (S) => S.cities.map((c) => c.name);
const city = (name, tz, extra = {}) => ({ id: `${name}|${tz}`, name, country: 'Somewhere', tz, code: 'XX', ...extra });

test('first run picks the local city and its companions from the system zone', T, async () => {
  const cases = [
    ['Europe/London', ['London', 'New York', 'Dubai', 'Tokyo']],
    ['America/New_York', ['New York', 'London', 'Dubai', 'Tokyo']],
    ['America/Los_Angeles', ['Los Angeles', 'New York', 'London', 'Dubai']],
    ['Asia/Kolkata', ['Kolkata', 'New York', 'London', 'Dubai']],
    ['Asia/Ho_Chi_Minh', ['Ho Chi Minh City', 'New York', 'London', 'Dubai']],
    ['UTC', ['UTC', 'New York', 'London', 'Dubai']],
    ['Asia/Dubai', ['Dubai', 'New York', 'London', 'Tokyo']],
    ['Europe/Kyiv', ['Kyiv', 'New York', 'London', 'Dubai']],
    ['America/Argentina/Buenos_Aires', ['Buenos Aires', 'New York', 'London', 'Dubai']],
    ['Pacific/Tahiti', ['Tahiti', 'New York', 'London', 'Dubai']],
  ];
  for (const [tz, want] of cases) {
    const { h, S, stored } = await boot({ timezoneId: tz });
    try {
      assert.deepEqual(names(S), want, `first run in ${tz}`);
      assert.equal(S.homeId, S.cities[0].id, `home base in ${tz}`);
      assert.equal(JSON.parse(stored).homeId, S.cities[0].id, 'the defaults are stored at once');
    } finally {
      await h.close();
    }
  }
});

test('a zone the catalogue lacks gives a zone-derived home city; the rest is the default record', T, async () => {
  const { h, S, stored } = await boot({ timezoneId: 'Pacific/Tahiti', locale: 'en-US' });
  await h.close();
  assert.deepEqual(S.cities[0], { id: 'Tahiti|Pacific/Tahiti', name: 'Tahiti', country: 'Pacific', tz: 'Pacific/Tahiti', code: 'TAH' });
  assert.deepEqual(
    { ...S, cities: undefined },
    { version: 1, cities: undefined, homeId: 'Tahiti|Pacific/Tahiti', theme: 'forest', hour12: true, size: 'm', density: 'scenic', workStart: 9, workEnd: 18, holidays: true },
  );
  // Fields without a value are left out of storage.
  const saved = JSON.parse(stored);
  assert.equal('landmark' in saved.cities[0], false);
  assert.equal(saved.cities[1].landmark, 'empirestate');
});

test('hour format follows the system hour cycle', T, async () => {
  for (const [locale, hour12] of [['en-US', true], ['en-GB', false], ['de-DE', false], ['en-AU', true]]) {
    const { h, S } = await boot({ locale });
    await h.close();
    assert.equal(S.hour12, hour12, `hour cycle of ${locale}`);
  }
});

test('load and repair of stored records', T, async () => {
  const ten = ['A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'].map((n) => city(n, 'Asia/Tokyo'));
  const cases = [
    {
      what: 'record without cities: defaults, other fields dropped',
      stored: { theme: 'paper', hour12: true, workStart: 7 },
      check: (S) => {
        assert.deepEqual(names(S), ['London', 'New York', 'Dubai', 'Tokyo']);
        assert.equal(S.theme, 'forest');
        assert.equal(S.workStart, 9);
      },
    },
    {
      what: 'ten cities with the ninth as home base',
      stored: { cities: ten, homeId: ten[8].id },
      check: (S) => {
        assert.deepEqual(names(S), ['I', 'A', 'B', 'C', 'D', 'E', 'F', 'G']);
        assert.equal(S.homeId, ten[8].id);
      },
    },
    {
      what: 'ten cities and a home base that matches none',
      stored: { cities: ten, homeId: 'Gone|Europe/Paris' },
      check: (S) => {
        assert.deepEqual(names(S), ['A', 'B', 'C', 'D', 'E', 'F', 'G', 'H']);
        assert.equal(S.homeId, 'Gone|Europe/Paris');
      },
    },
    {
      what: 'missing fields take their defaults, unknown fields stay',
      stored: { cities: [city('A', 'Asia/Tokyo')], homeId: null, theme: 'paper', hour12: true, extra: { keep: 1 } },
      check: (S, saved) => {
        assert.equal(S.workStart, 9);
        assert.equal(S.workEnd, 18);
        assert.equal(S.theme, 'paper');
        assert.equal(S.homeId, null);
        assert.equal(S.version, 1);
        assert.deepEqual(saved.extra, { keep: 1 });
      },
    },
    {
      what: 'landmarks follow the catalogue',
      stored: {
        cities: [
          { id: 'London|Europe/London', name: 'London', country: 'United Kingdom', tz: 'Europe/London', code: 'LDN' },
          { id: 'Los Angeles|America/Los_Angeles', name: 'Los Angeles', country: 'United States', tz: 'America/Los_Angeles', code: 'LA', landmark: 'goldengate' },
          city('Mine', 'Europe/Oslo', { landmark: 'eiffel', label: 'Ana' }),
        ],
      },
      check: (S, saved) => {
        assert.equal(S.cities[0].landmark, 'bigben');
        assert.equal('landmark' in saved.cities[1], false);
        assert.equal(S.cities[2].landmark, 'eiffel');
        assert.equal(S.cities[2].label, 'Ana');
      },
    },
    {
      what: 'unknown zones and repeated ids are left out before the trim',
      stored: {
        cities: [city('A', 'Mars/Olympus'), city('B', 'Asia/Tokyo'), city('B', 'Asia/Tokyo'), null, { id: 7 },
          city('C', 'Europe/Paris'), city('D', 'Europe/Oslo'), city('E', 'Asia/Seoul'), city('F', 'Asia/Dubai'),
          city('G', 'Europe/Rome'), city('H', 'Africa/Lagos'), city('I', 'Asia/Kolkata'), city('J', 'America/Lima')],
        homeId: 'A|Mars/Olympus',
      },
      check: (S) => assert.deepEqual(names(S), ['B', 'C', 'D', 'E', 'F', 'G', 'H', 'I']),
    },
    {
      what: 'unreadable text: defaults, and the bad text is overwritten',
      stored: '{"cities": [oops',
      check: (S, saved) => {
        assert.deepEqual(names(S), ['London', 'New York', 'Dubai', 'Tokyo']);
        assert.deepEqual(saved.cities.length, 4);
      },
    },
    {
      what: 'a stored JSON value that is not a record: defaults',
      stored: '[{"cities":[]}]',
      check: (S) => assert.deepEqual(names(S), ['London', 'New York', 'Dubai', 'Tokyo']),
    },
  ];
  for (const c of cases) {
    const { h, S, stored } = await boot({ storage: { [KEY]: c.stored } });
    try {
      assert.equal(h.errors.filter((e) => e.startsWith('pageerror')).length, 0, c.what);
      const saved = JSON.parse(stored);
      assert.deepEqual(saved, JSON.parse(JSON.stringify(S)), `${c.what}: the repaired record is saved`);
      c.check(S, saved);
    } catch (err) {
      err.message = `${c.what}: ${err.message}`;
      throw err;
    } finally {
      await h.close();
    }
  }
});

test('storage that throws or refuses writes never stops the boot', T, async () => {
  for (const storageFault of ['throw', 'write']) {
    for (const hostStub of [false, true]) {
      const { h, S, booted } = await boot({ storageFault, hostStub, storage: { [KEY]: { cities: [city('A', 'Asia/Tokyo')] } } });
      try {
        const what = `${storageFault} ${hostStub ? 'with' : 'without'} host`;
        assert.equal(booted, true, what);
        assert.deepEqual(h.errors.filter((e) => e.startsWith('pageerror')), [], what);
        assert.equal(S.cities.length, storageFault === 'write' ? 1 : 4, what);
      } finally {
        await h.close();
      }
    }
  }
});

test('OS settings are split off the loaded record and never stored with the settings', T, async () => {
  // The stored record's stray hotkey is no one's keys: only the host reports them.
  const { h, S, OS, stored } = await boot({
    hostStub: { answers: { get_os: { value: { alwaysOnTop: true, openAtLogin: false, platform: 'linux' } } } },
    storage: { [KEY]: { cities: [city('A', 'Asia/Tokyo')], hotkey: 'Ctrl+K' }, 'zq-world-clock-os': { opacity: 0.7, other: 1 } },
  });
  await h.close();
  assert.deepEqual(OS, { alwaysOnTop: true, opacity: 0.7, openAtLogin: false, platform: 'linux', hotkey: '' });
  for (const key of ['alwaysOnTop', 'opacity', 'openAtLogin', 'platform', 'hotkey']) {
    assert.equal(key in S, false, key);
    assert.equal(key in JSON.parse(stored), false, key);
  }
});

test('a host that cannot report its settings still gets the stored clocks, OS defaults and a fit', T, async () => {
  const { h, S, OS } = await boot({
    hostStub: { answers: { get_os: { reject: 'window gone' } } },
    storage: { [KEY]: { cities: [city('A', 'Asia/Tokyo'), city('B', 'Europe/Paris')], theme: 'paper' } },
  });
  try {
    assert.deepEqual(names(S), ['A', 'B']);
    assert.equal(S.theme, 'paper');
    assert.deepEqual(OS, { alwaysOnTop: false, opacity: 1, openAtLogin: false, platform: 'web', hotkey: '' });
    await h.page.waitForFunction(() => window.__zwcHostStub.state.calls.some((c) => c.name === 'ready'), null, { timeout: 5000 });
    const sent = (await h.calls()).map((c) => c.name).filter((n) => n !== 'load_settings' && n !== 'save_settings');
    assert.equal(sent[0], 'get_os');
    assert.ok(sent.indexOf('fit') > 0 && sent.indexOf('ready') > sent.indexOf('fit'));
  } finally {
    await h.close();
  }
});
