// Zone arithmetic and day status: offsets, abbreviations, the texts built from
// them and the snapshot, at fixed instants, in Debian's Chromium and in the widget's own engine
// (with its host's zone rules).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, closeBrowser, openPage, skipFor } from './harness.mjs';
import { checkTimeCases, timeCasesExpression } from './time-cases.mjs';

const T = { timeout: 30000 };

after(closeBrowser);

for (const engine of ENGINES) {
  describe(`in the ${engine} engine`, { skip: skipFor(engine), timeout: 120000 }, () => {
    let h;
    before(async () => {
      h = await openPage({ engine, testHooks: true, paused: true, timezoneId: 'Europe/London', locale: 'en-GB' });
    });
    after(async () => {
      if (h) await h.close();
    });

    const run = (fn, arg) => h.page.evaluate(fn, arg);

    test('offsets, abbreviations, offset texts and the texts built from them (the cases the widget engine runs too)', T, async () => {
      checkTimeCases(await h.page.evaluate(timeCasesExpression(h.base)));
    });

    test('clock times in both hour cycles', T, async () => {
      const times = [[0, 5], [9, 3], [11, 59], [12, 0], [13, 7], [23, 30]];
      const got = await run((times) => {
        const t = window.__zwcTest;
        const S = t.getSettings();
        const out = {};
        for (const cycle of [true, false]) {
          S.hour12 = cycle;
          out[cycle] = times.map(([hh, mm]) => t.fmtTime(hh, mm));
        }
        return out;
      }, times);
      assert.deepEqual(got.true, [
        { t: '12:05', ap: 'AM' }, { t: '9:03', ap: 'AM' }, { t: '11:59', ap: 'AM' },
        { t: '12:00', ap: 'PM' }, { t: '1:07', ap: 'PM' }, { t: '11:30', ap: 'PM' },
      ]);
      assert.deepEqual(got.false, [
        { t: '00:05', ap: '' }, { t: '09:03', ap: '' }, { t: '11:59', ap: '' },
        { t: '12:00', ap: '' }, { t: '13:07', ap: '' }, { t: '23:30', ap: '' },
      ]);
    });

    test('day status around waking, working hours, bedtime and weekends by country', T, async () => {
      const UK = 'United Kingdom';
      // [country, hf, dow, workStart, workEnd, expected]
      const cases = [
        [UK, 6 + 59 / 60, 2, 9, 18, { kind: 'sleep' }],
        [UK, 7, 2, 9, 18, { kind: 'edge', before: 120 }],
        [UK, 9, 2, 9, 18, { kind: 'work', left: 540 }],
        [UK, 17.5, 2, 9, 18, { kind: 'work', left: 30 }],
        [UK, 18, 2, 9, 18, { kind: 'edge', after: true }],
        [UK, 21.99, 2, 9, 18, { kind: 'edge', after: true }],
        [UK, 22, 2, 9, 18, { kind: 'sleep' }],
        [UK, 22, 6, 9, 18, { kind: 'sleep' }],
        [UK, 3, 0, 9, 18, { kind: 'sleep' }],
        [UK, 10, 6, 9, 18, { kind: 'weekend' }],
        [UK, 10, 0, 9, 18, { kind: 'weekend' }],
        [UK, 10, 5, 9, 18, { kind: 'work', left: 480 }],
        ['Saudi Arabia', 10, 5, 9, 18, { kind: 'weekend' }],
        ['Saudi Arabia', 10, 6, 9, 18, { kind: 'weekend' }],
        ['Saudi Arabia', 10, 0, 9, 18, { kind: 'work', left: 480 }],
        ['Israel', 10, 5, 9, 18, { kind: 'weekend' }],
        ['Iran', 10, 5, 9, 18, { kind: 'weekend' }],
        ['Iran', 10, 6, 9, 18, { kind: 'work', left: 480 }],
        ['Afghanistan', 10, 6, 9, 18, { kind: 'work', left: 480 }],
        ['Nepal', 10, 6, 9, 18, { kind: 'weekend' }],
        ['Nepal', 10, 0, 9, 18, { kind: 'work', left: 480 }],
        ['America', 10, 6, 9, 18, { kind: 'weekend' }],
        ['constructor', 10, 2, 9, 18, { kind: 'work', left: 480 }],
        [UK, 5, 2, 5, 12, { kind: 'sleep' }],
        [UK, 6.5, 2, 5, 12, { kind: 'sleep' }],
        [UK, 7, 2, 5, 12, { kind: 'work', left: 300 }],
        [UK, 12, 2, 5, 12, { kind: 'edge', after: true }],
        [UK, 21, 2, 13, 23, { kind: 'work', left: 120 }],
      ];
      const got = await run((cases) => {
        const t = window.__zwcTest;
        const S = t.getSettings();
        return cases.map(([country, hf, dow, ws, we]) => {
          S.workStart = ws;
          S.workEnd = we;
          return t.statusOf({ country }, hf, dow);
        });
      }, cases);
      cases.forEach((c, i) => {
        const want = c[5];
        assert.equal(got[i].kind, want.kind, `status of ${c[0]} at ${c[1]} on day ${c[2]}`);
        if ('left' in want) assert.ok(Math.abs(got[i].left - want.left) < 1e-6, `left ${got[i].left}`);
        if ('before' in want) assert.ok(Math.abs(got[i].before - want.before) < 1e-6);
        if ('after' in want) assert.equal(got[i].after, true);
      });
    });

    test('snapshot: day difference across midnight, home base rule, dates and no clocks', T, async () => {
      const city = (name, tz, country = 'Somewhere') => ({ id: `${name}|${tz}`, name, country, tz, code: name.slice(0, 3) });
      const got = await run((cities) => {
        const t = window.__zwcTest;
        const S = t.getSettings();
        const keep = [S.cities, S.homeId];
        S.workStart = 9;
        S.workEnd = 18;
        // Monday 2025-03-03 23:30 in London (UTC in winter).
        const at = new Date('2025-03-03T23:30:00Z');
        S.cities = cities;
        S.homeId = cities[0].id;
        const a = t.snapshot(at);
        S.homeId = 'Nowhere|Etc/Unknown';
        const b = t.snapshot(at);
        S.cities = [];
        const c = t.snapshot(at);
        [S.cities, S.homeId] = keep;
        return { a, b, c };
      }, [city('London', 'Europe/London', 'United Kingdom'), city('Paris', 'Europe/Paris', 'France'),
        city('Honolulu', 'Pacific/Honolulu'), city('Kiritimati', 'Pacific/Kiritimati')]);
      const [lon, par, hnl, kir] = got.a;
      assert.deepEqual([lon.hour, lon.minute, lon.dow, lon.dayOffset, lon.diff, lon.isHome, lon.date], [23, 30, 1, 0, 0, true, 'Mon, Mar 3']);
      assert.deepEqual([par.hour, par.dow, par.dayOffset, par.diff, par.isHome, par.date, par.abbr], [0, 2, 1, 60, false, 'Tue, Mar 4', '']);
      assert.equal(par.hourOfDay, 0.5);
      assert.deepEqual(par.status, { kind: 'sleep' });
      assert.deepEqual([hnl.hour, hnl.dayOffset, hnl.diff, hnl.abbr], [13, 0, -600, 'HST']);
      assert.deepEqual(hnl.status, { kind: 'work', left: 270 });
      assert.deepEqual([kir.hour, kir.dayOffset, kir.diff, kir.date], [13, 1, 840, 'Tue, Mar 4']);
      assert.equal(lon.abbr, 'GMT');
      assert.equal(lon.city.id, 'London|Europe/London');
      // A home base that is no longer on the list falls back to the first clock.
      assert.deepEqual(got.b.map((e) => e.isHome), [true, false, false, false]);
      assert.deepEqual(got.c, []);
    });

    test('snapshot takes offsets at the instant itself, across a daylight-saving change', T, async () => {
      const got = await run(() => {
        const t = window.__zwcTest;
        const S = t.getSettings();
        const keep = [S.cities, S.homeId];
        S.cities = [
          { id: 'A|Europe/London', name: 'A', country: 'United Kingdom', tz: 'Europe/London', code: 'A' },
          { id: 'B|America/New_York', name: 'B', country: 'United States', tz: 'America/New_York', code: 'B' },
        ];
        S.homeId = 'A|Europe/London';
        // Between the US change (9 March) and the UK change (30 March) the gap is 4 h.
        const before = t.snapshot(new Date('2025-03-07T12:00:00Z')).map((e) => [e.off, e.abbr, e.diff]);
        const between = t.snapshot(new Date('2025-03-14T12:00:00Z')).map((e) => [e.off, e.abbr, e.diff]);
        const after = t.snapshot(new Date('2025-04-02T12:00:00Z')).map((e) => [e.off, e.abbr, e.diff]);
        [S.cities, S.homeId] = keep;
        return { before, between, after };
      });
      assert.deepEqual(got.before, [[0, 'GMT', 0], [-300, 'EST', -300]]);
      assert.deepEqual(got.between, [[0, 'GMT', 0], [-240, 'EDT', -240]]);
      assert.deepEqual(got.after, [[60, '', 0], [-240, 'EDT', -300]]);
    });

    test('each zone gets its two formatters once', T, async () => {
      const sizes = await run(() => {
        const t = window.__zwcTest;
        const zones = ['Asia/Seoul', 'Africa/Lagos', 'Asia/Seoul', 'Africa/Lagos'];
        const start = t.formatCacheSizes();
        for (let i = 0; i < 50; i++) {
          for (const z of zones) {
            t.offsetMin(z, new Date(1e12 + i * 3.6e6));
            t.abbr(z, new Date(1e12 + i * 3.6e6));
          }
        }
        const end = t.formatCacheSizes();
        return [end[0] - start[0], end[1] - start[1]];
      });
      assert.deepEqual(sizes, [2, 2]);
    });

    // The add panel asks the host for every zone name and the links from old names; without a
    // host the engine's own list (which still says Europe/Kiev, Asia/Calcutta) stands in.
    test('the search finds a city by a former name or an old zone name, and lists it once', T, async () => {
      await run(() => window.__zwcTest.togglePanel('add'));
      if (engine === 'widget') await h.page.waitForFunction(() => window.__zwcTest.search('Rangoon').length > 0, undefined, { timeout: 10000 });
      const got = await run((qs) => Object.fromEntries(qs.map((q) => [q, window.__zwcTest.search(q).map((c) => c.name)])),
        ['Bangalore', 'Bombay', 'Calcutta', 'Madras', 'Kiev', 'Saigon', 'Peking', 'Sao Paulo', 'Rangoon']);
      assert.deepEqual(got, {
        Bangalore: ['Bengaluru'], Bombay: ['Mumbai'], Calcutta: ['Kolkata'], Madras: ['Chennai'], Kiev: ['Kyiv'],
        Saigon: ['Ho Chi Minh City'], Peking: ['Beijing'], 'Sao Paulo': ['São Paulo', 'Rio de Janeiro', 'Brasília'],
        // The system's database links Asia/Rangoon to Asia/Yangon; the engine alone knows the old name.
        Rangoon: [engine === 'widget' ? 'Yangon' : 'Rangoon'],
      });
      await run(() => window.__zwcTest.togglePanel(null));
    });
  });
}
