// True time in every zone, in the widget's own engine: the card's offsets come from the system's
// time zone database through the host, not from the engine's built-in rules (ICU 72's are of
// 2022 and wrong for Almaty, Mexico, Egypt, Fiji and more). Checked against an independent reader
// of the same database (Python's zoneinfo), and with a small database of the test's own, compiled
// with zic and given to the widget through TZDIR, that changes under the running widget.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { isDeepStrictEqual } from 'node:util';
import { join } from 'node:path';

import { ROOT, freshDirs, poll, skipReason, stopApp } from '../lib/harness.mjs';
import { pageEval, pageReady, startHooked } from '../lib/hooks.mjs';
import { checkTimeCases, timeCasesExpression } from '../../face/time-cases.mjs';

const APP = 'zephalo://app';
const DAY = 86400000;
const DAYS = 730;
const city = (name, country, tz, code) => ({ id: `${name}|${tz}`, name, country, tz, code });

function pythonOffsets(zones, start) {
  const out = execFileSync('/usr/bin/python3', [join(ROOT, 'tests/e2e/lib/zone_offsets.py')], {
    input: JSON.stringify({ zones, start, days: DAYS }),
    maxBuffer: 64 * 1024 * 1024,
    timeout: 120000,
  });
  return JSON.parse(out.toString());
}

// The same shape as zone_offsets.py's, computed by the page's own offsetMin.
function pageOffsets(app, zones, start, around) {
  return pageEval(
    app,
    `import('${APP}/model/time.js').then((m) => {
      const zones = ${JSON.stringify(zones)};
      const around = ${JSON.stringify(around)};
      const out = {};
      for (const z of zones) {
        const noons = [];
        for (let d = 0; d < ${DAYS}; d++) {
          const off = m.offsetMin(z, new Date(${start} + d * ${DAY}));
          if (!noons.length || noons[noons.length - 1][1] !== off) noons.push([d, off]);
        }
        out[z] = { noons, around: around[z].map((t) => [t, [-60000, 0, 60000].map((d) => m.offsetMin(z, new Date(t + d)))]) };
      }
      return out;
    })`,
    { timeoutMs: 60000 },
  );
}

// Opens the add panel as a user does, which gives the page every zone of the database.
async function openSearch(app) {
  await pageEval(app, "document.getElementById('btn-add').click()");
  await poll(() => pageEval(app, `import('${APP}/model/zone-rules.js').then((m) => m.hostZoneNames() !== null)`), {
    timeoutMs: 10000,
    what: 'the database zones in the page',
  });
}

test('every catalogue zone and every zone the search offers has the system database offset at noon of each day of two years and around every change', { skip: skipReason, timeout: 240000 }, async () => {
  const app = startHooked({ env: { TZ: 'Asia/Almaty' } });
  try {
    await pageReady(app);
    // A first-run card in Almaty: home base at UTC +5, as the system says, not the engine's +6.
    const home = await poll(() => pageEval(app, "document.querySelector('.row.home .sub')?.textContent || null"), { what: 'the home row' });
    assert.match(home, /Kazakhstan · UTC \+5$/);
    assert.equal(await pageEval(app, "navigator.userAgent.match(/Chrome\\/(\\d+)/)[1]"), '102', 'the widget engine');
    // The time module's own cases, as the face suite runs them in Debian's Chromium.
    checkTimeCases(await pageEval(app, timeCasesExpression(APP), { timeoutMs: 20000 }));
    await openSearch(app);
    // The catalogue's zones and every zone of the database the search lists with its time.
    const zones = await pageEval(app, `Promise.all([import('${APP}/model/catalogue.js'), import('${APP}/model/zone-rules.js')])
      .then(([c, r]) => [...new Set([...c.CATALOG.map((x) => x.tz), ...r.hostZoneNames()])])`);
    assert.ok(zones.length > 400, `${zones.length} zones`);
    assert.ok(zones.includes('America/Ciudad_Juarez'));
    const now = new Date();
    const start = Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), now.getUTCDate(), 12);
    const expected = pythonOffsets(zones, start);
    const around = Object.fromEntries(zones.map((z) => [z, expected[z].around.map(([t]) => t)]));
    const got = await pageOffsets(app, zones, start, around);
    const wrong = zones.filter((z) => !isDeepStrictEqual(got[z], expected[z]));
    assert.deepEqual(
      wrong.map((z) => ({ zone: z, page: got[z], database: expected[z] })),
      [],
      'zones whose offsets differ from the database',
    );
    // Every zone of zone1970.tab is offered, by the system's names.
    const table = readFileSync('/usr/share/zoneinfo/zone1970.tab', 'utf8')
      .split('\n').filter((l) => l && !l.startsWith('#')).map((l) => l.split('\t')[2]);
    const names = await pageEval(app, `import('${APP}/model/zone-rules.js').then((m) => m.hostZoneNames())`);
    assert.deepEqual(table.filter((z) => !names.includes(z)), []);
    const juarez = await pageEval(app, `import('${APP}/model/catalogue.js').then((m) => m.searchCities('Ciudad Juarez').map((c) => c.tz))`);
    assert.ok(juarez.includes('America/Ciudad_Juarez'), `search for Ciudad Juarez: ${juarez}`);
    // Found by current and old names: the catalogue's city, not a second zone-only entry.
    for (const [q, name] of [['Kiev', 'Kyiv'], ['Saigon', 'Ho Chi Minh City'], ['Calcutta', 'Kolkata'], ['Kyiv', 'Kyiv']]) {
      const found = await pageEval(app, `import('${APP}/model/catalogue.js').then((m) => m.searchCities(${JSON.stringify(q)}).map((c) => c.name))`);
      assert.equal(found[0], name, `search for ${q}: ${found}`);
      assert.equal(found.filter((n) => n.toLowerCase() === q.toLowerCase() && n !== name).length, 0, `no zone-only ${q}: ${found}`);
    }
  } finally {
    await stopApp(app);
  }
});

// A database of the test's own: Test/Shift moves from UTC+2 to UTC+3 two days from now at a whole
// hour; Asia/Almaty at UTC+5 as today (the engine says +6); Europe/Kyiv at a made-up UTC+2:30, so
// that a clock stored under the old name Europe/Kiev, which this database has no link for, shows
// the database's time rather than the engine's.
function compileDatabase(folder, { shift, change }) {
  const at = new Date(change);
  const months = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
  const until = `${at.getUTCFullYear()} ${months[at.getUTCMonth()]} ${at.getUTCDate()} ${at.getUTCHours()}:00u`;
  const source = join(folder, 'zones.src');
  writeFileSync(source, [
    `Zone Test/Shift 2:00 - TST ${until}`,
    `  ${shift} - TSTX`,
    'Zone Asia/Almaty 5:00 - +05',
    'Zone Europe/Kyiv 2:30 - KYT',
    'Zone Etc/UTC 0 - UTC',
    'Link Etc/UTC UTC',
    '',
  ].join('\n'));
  execFileSync('/usr/sbin/zic', ['-d', folder, source], { timeout: 20000 });
  writeFileSync(join(folder, 'zone1970.tab'), 'XX\t+0000+00000\tTest/Shift\nKZ\t+4315+07657\tAsia/Almaty\nUA\t+5026+03031\tEurope/Kyiv\n');
  writeFileSync(join(folder, 'tzdata.zi'), '# version 2099a\n');
}

test('a database of its own: the change at its instant in the row, the copied times and the badge, and a new database within a minute', { skip: skipReason, timeout: 180000 }, async () => {
  const db = mkdtempSync(join(tmpdir(), 'zwc-tzdir-'));
  const change = Math.ceil((Date.now() + 2 * DAY) / 3600000) * 3600000;
  compileDatabase(db, { shift: '3:00', change });
  const dirs = freshDirs();
  const folder = join(dirs.config, 'app.zephalo.WorldClock');
  mkdirSync(folder, { recursive: true });
  const cities = [city('Almaty', 'Kazakhstan', 'Asia/Almaty', 'ALA'), city('Shift', 'Testland', 'Test/Shift', 'TST'), city('Kyiv', 'Ukraine', 'Europe/Kiev', 'KYV')];
  writeFileSync(join(folder, 'settings.json'), JSON.stringify({ stamp: 1, settings: { version: 1, cities, homeId: cities[0].id }, native: {} }));
  const app = startHooked({ dirs, env: { TZDIR: db, TZ: 'Asia/Almaty' } });
  const rowSub = (i) => pageEval(app, `document.querySelectorAll('.row .sub')[${i}]?.textContent || null`);
  try {
    await pageReady(app);
    await poll(async () => (await rowSub(2)) !== null, { what: 'three rows' });
    assert.match(await rowSub(0), /UTC \+5$/, 'Almaty from the database');
    assert.match(await rowSub(1), /UTC \+2$/);
    assert.match(await rowSub(2), /UTC \+2:30$/, 'the old name Europe/Kiev follows the database zone Europe/Kyiv');
    // The badge announces the change within the week.
    const badge = await pageEval(app, "document.querySelectorAll('.row')[1].querySelector('[title^=\"Clocks go\"]')?.title || null");
    assert.match(badge, /^Clocks go forward 1h on /);
    // Previews a quarter hour before and after the change: the row and the copied times follow.
    await pageEval(app, "navigator.clipboard.writeText = (t) => { window.__copied = t; return Promise.resolve(); }");
    const minutesTo = (t) => Math.floor((t - Date.now()) / 60000 / 15) * 15;
    // The previewed instant is read in the same task as the copy, so both see the same minute.
    const preview = async (t) => {
      await pageEval(app, `import('${APP}/app/actions.js').then((m) => m.setShift(${minutesTo(t)}))`);
      const at = await pageEval(app, `Promise.all([import('${APP}/view/scrubber.js'), import('${APP}/app/state.js')])
        .then(([s, st]) => { const at = st.shiftedNow().getTime(); return s.copyTimes(true).then(() => at); })`);
      return { sub: await rowSub(1), copied: await pageEval(app, 'window.__copied'), at };
    };
    const before = await preview(change - 15 * 60000);
    assert.ok(before.at < change, 'previewed before the change');
    assert.match(before.sub, /UTC \+2$/);
    const after = await preview(change + 30 * 60000);
    assert.ok(after.at >= change, 'previewed after the change');
    assert.match(after.sub, /UTC \+3$/);
    const shiftLine = (text) => text.split('\n').find((l) => l.includes('Shift'));
    const hm = (t, off) => {
      const d = new Date(t + off * 60000);
      return `${d.getUTCHours() % 12 || 12}:${String(d.getUTCMinutes()).padStart(2, '0')}`;
    };
    assert.ok(shiftLine(before.copied).includes(hm(before.at, 120)), before.copied);
    assert.ok(shiftLine(after.copied).includes(hm(after.at, 180)), after.copied);
    await pageEval(app, `import('${APP}/app/actions.js').then((m) => m.setShift(0))`);

    // One zone file is replaced under the running widget, in a folder no watch sees: the host's
    // check at the minute finds it, and the clock follows within a minute.
    execFileSync('/usr/sbin/zic', ['-d', db, '-'], { input: 'Zone Asia/Almaty 7:00 - +07\n', timeout: 20000 });
    await poll(async () => /UTC \+7$/.test(await rowSub(0)), { timeoutMs: 75000, intervalMs: 500, what: 'Almaty at the new database offset' });
  } finally {
    await stopApp(app);
    rmSync(db, { recursive: true, force: true });
  }
});
