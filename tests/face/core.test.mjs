// The page itself: its skeleton, its scripts under the content policy, the
// catalogue, and the stand-in bridge of a plain browser.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, closeBrowser, baseUrl } from './harness.mjs';

const T = { timeout: 30000 };
after(closeBrowser);

test('the skeleton: head, the controls a user and a screen reader find, what starts hidden', T, async () => {
  // A host that reports the keys bound to show the widget, which the hide button's hint names.
  const h = await openPage({ paused: true, hostStub: true });
  try {
    const head = await h.page.evaluate(() => ({
      lang: document.documentElement.lang,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name=viewport]').content,
      title: document.title,
      sheets: [...document.querySelectorAll('link[rel=stylesheet]')].map((l) => l.getAttribute('href')),
      scripts: [...document.scripts].map((s) => [s.getAttribute('src'), s.type]),
    }));
    assert.deepEqual(head, {
      lang: 'en',
      charset: 'UTF-8',
      viewport: 'width=device-width, initial-scale=1',
      title: 'Zephalo World Clock',
      sheets: ['styles.css'],
      scripts: [['main.js', 'module']],
    });
    // Every control by its role and accessible name, as assistive technology finds it.
    const controls = [
      ['main', 'World clock'],
      ['button', 'Add a city'],
      ['button', 'Settings'],
      ['button', 'Hide widget'],
      ['button', 'Copy times', false],
      ['button', 'Back to now', false],
      ['slider', 'Time travel. Drag or use arrow keys.'],
      ['button', 'Next overlap'],
      ['button', 'Free meeting planner zephalo.app'],
      ['status', null],
      ['list', null],
    ];
    for (const [role, name, visible = true] of controls) {
      const found = h.page.getByRole(role, { includeHidden: !visible, ...(name === null ? {} : { name, exact: true }) });
      assert.equal(await found.count(), 1, `${role} "${name}"`);
      assert.equal(await found.isVisible(), visible, `${role} "${name}" visible`);
    }
    // Hover hints name the shortcuts.
    assert.equal(await h.page.getAttribute('#btn-add', 'title'), 'Add a city (Ctrl+N)');
    assert.equal(await h.page.getAttribute('#btn-hide', 'title'), 'Hide (Ctrl+Alt+Shift+W brings it back)');
    // The slider's range is the preview's three days either way.
    assert.deepEqual(await h.page.$eval('#scrub', (s) => [s.getAttribute('aria-valuemin'), s.getAttribute('aria-valuemax'), s.tabIndex]), ['-4320', '4320', 0]);
    // The panels, the plan bar and the empty state start hidden; the search field is a combobox
    // over the results.
    const hidden = await h.page.evaluate(() => ['panel-add', 'panel-settings', 'plan', 'empty'].map((id) => document.getElementById(id).hidden));
    assert.deepEqual(hidden, [true, true, true, true]);
    assert.deepEqual(await h.page.$eval('#q', (q) => [q.getAttribute('role'), q.getAttribute('aria-controls'), q.getAttribute('aria-label'), q.placeholder]),
      ['combobox', 'results', 'Search cities', 'City, country or code']);
    // Every element a module looks up by id is on the page.
    const fs = await import('node:fs');
    const face = new URL('../../face/', import.meta.url);
    const ids = new Set();
    for (const f of fs.readdirSync(face, { recursive: true }).filter((n) => n.endsWith('.js'))) {
      const text = fs.readFileSync(new URL(f, face), 'utf8');
      for (const m of text.matchAll(/(?:byId|getElementById)\('([\w-]+)'\)/g)) ids.add(m[1]);
    }
    const missing = await h.page.evaluate((list) => list.filter((id) => !document.getElementById(id)), [...ids]);
    assert.ok(ids.size > 20);
    assert.deepEqual(missing, []);
    // The rows rewrite the tagline as soon as they exist; the page as served starts with this one.
    const served = await (await fetch(`${await baseUrl()}/index.html`)).text();
    assert.match(served, /<p id="tagline">Great work\. <em>No borders\.<\/em><\/p>/);
    // The texts a user reads before any clock is drawn, and the order of the head's buttons.
    const texts = await h.page.evaluate(() => ({
      h1: document.querySelector('.title h1').textContent,
      order: [...document.querySelectorAll('.actions > button')].map((b) => b.id),
      done: document.getElementById('add-close').textContent,
      empty: document.querySelector('#empty p').textContent + ' / ' + document.getElementById('empty-add').textContent,
      chips: [...document.querySelectorAll('#plan-actions button')].map((b) => b.textContent),
      ticks: [...document.querySelectorAll('#track .ticks span')].map((s) => s.textContent),
      cta: [document.querySelector('#cta span').textContent, document.querySelector('#cta b').textContent.trim()],
    }));
    assert.deepEqual(texts, {
      h1: 'World Clock',
      order: ['btn-add', 'btn-settings', 'btn-hide'],
      done: 'Done',
      empty: 'No cities yet. / Add your first city',
      chips: ['Copy times', 'Back to now'],
      // A fresh card takes en-GB's 24-hour clock, and the timeline's scale follows it.
      ticks: ['00:00', '06:00', '12:00', '18:00', '00:00'],
      cta: ['Free meeting planner', 'zephalo.app'],
    });
  } finally {
    await h.close();
  }
});

test('the page runs under the content policy, with no inline script or handler', T, async () => {
  const h = await openPage({
    testHooks: true,
    initScript: () => {
      window.__violations = [];
      document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective + ' ' + e.blockedURI));
    },
  });
  try {
    const res = await h.page.evaluate(() => ({
      violations: window.__violations,
      booted: window.__zwcTest.booted,
      inline: [...document.scripts].filter((s) => !s.src).length,
      handlers: [...document.querySelectorAll('*')].flatMap((el) => [...el.attributes].filter((a) => /^on/i.test(a.name)).map((a) => a.name)),
      globals: ['CITY_ROWS', 'CATALOG', 'ZONES', 'desk', 'drawScene', 'PUBLIC_HOLIDAYS'].filter((name) => name in window),
    }));
    assert.deepEqual(res.violations, []);
    assert.equal(res.booted, true);
    assert.equal(res.inline, 0);
    assert.deepEqual(res.handlers, []);
    assert.deepEqual(res.globals, [], 'the modules leave no globals');
    assert.deepEqual(h.errors.filter((e) => e.startsWith('pageerror')), []);
  } finally {
    await h.close();
  }
});

test('the catalogue: 158 rows in order, unique names, codes and ids; zone-derived cities; norm', T, async () => {
  // The catalogue is a pure module: checked in Node, with the engine's own zone list.
  {
    const { CITY_ROWS, CATALOG, ZONES, cityFromZone, norm, makeId } = await import('../../face/model/catalogue.js');
    const r = {
      rows: CITY_ROWS.length,
      first: CITY_ROWS[0],
      last: CITY_ROWS[157],
      landmarks: CITY_ROWS.filter((row) => row[4]).map((row) => row[0] + ':' + row[4]),
      records: CATALOG.length,
      uniq: ['id', 'name', 'code'].map((k) => new Set(CATALOG.map((c) => c[k])).size),
      london: CATALOG.filter((c) => c.id === 'London|Europe/London'),
      nfc: CATALOG.every((c) => c.name === c.name.normalize('NFC')),
      codes: CATALOG.every((c) => /^[A-Z]{2,3}$/.test(c.code)),
      la: CATALOG[1],
      derived: ['America/Argentina/Buenos_Aires', 'America/St_Johns', 'Etc/GMT+5'].map((z) => cityFromZone(z)),
      norm: ['São Paulo', 'Kraków', 'Reykjavík', 'İzmir', 'Diyarbakır', 'BOGOTÁ'].map(norm),
      zones: [ZONES.length > 300, ZONES.every((z) => z.includes('/')), ZONES.includes('UTC')],
      makeId: makeId('Paris', 'Europe/Paris'),
    };
    assert.equal(r.rows, 158);
    assert.deepEqual(r.first, ['San Francisco', 'United States', 'America/Los_Angeles', 'SF', 'goldengate']);
    assert.deepEqual(r.last, ['UTC', 'Coordinated Universal Time', 'UTC', 'UTC']);
    assert.deepEqual(r.landmarks, [
      'San Francisco:goldengate', 'Seattle:spaceneedle', 'New York:empirestate', 'Toronto:cntower', 'London:bigben',
      'Paris:eiffel', 'Dubai:burj', 'Riyadh:kingdom', 'Hyderabad:charminar', 'Singapore:marinabay', 'Shanghai:pearl',
      'Tokyo:tokyotower', 'Sydney:opera',
    ]);
    assert.equal(r.records, 158, 'every catalogue zone is known to this engine');
    assert.deepEqual(r.uniq, [158, 158, 158]);
    assert.deepEqual(r.london, [{ id: 'London|Europe/London', name: 'London', country: 'United Kingdom', tz: 'Europe/London', code: 'LDN', landmark: 'bigben' }]);
    assert.ok(r.nfc && r.codes);
    assert.deepEqual(r.la, { id: 'Los Angeles|America/Los_Angeles', name: 'Los Angeles', country: 'United States', tz: 'America/Los_Angeles', code: 'LA' });
    assert.deepEqual(r.derived, [
      { id: 'Buenos Aires|America/Argentina/Buenos_Aires', name: 'Buenos Aires', country: 'America', tz: 'America/Argentina/Buenos_Aires', code: 'BUE' },
      { id: 'St Johns|America/St_Johns', name: 'St Johns', country: 'America', tz: 'America/St_Johns', code: 'STJ' },
      { id: 'GMT+5|Etc/GMT+5', name: 'GMT+5', country: 'Etc', tz: 'Etc/GMT+5', code: 'GMT' },
    ]);
    assert.deepEqual(r.norm, ['sao paulo', 'krakow', 'reykjavik', 'izmir', 'diyarbak\u0131r', 'bogota']);
    assert.deepEqual(r.zones, [true, true, false]);
    assert.equal(r.makeId, 'Paris|Europe/Paris');
  }
});

// Stand in for an engine whose zone database lacks Europe/Kyiv.
const ENGINE_WITHOUT_KYIV = () => {
  const Real = Intl.DateTimeFormat;
  const Fake = function (locale, options) {
    if (options && options.timeZone === 'Europe/Kyiv') throw new RangeError('Invalid time zone specified: Europe/Kyiv');
    return new Real(locale, options);
  };
  Fake.prototype = Real.prototype;
  Fake.supportedLocalesOf = Real.supportedLocalesOf;
  Intl.DateTimeFormat = Fake;
};

// The system's database as the host reads it: Kyiv at a made-up UTC+2:30, so its source shows.
const KYIV_RULES = (at) => ({
  version: '2099a',
  system: 'Europe/Kyiv',
  from: Date.parse(at) - 8 * 86400000,
  until: Date.parse(at) + 800 * 86400000,
  zones: { 'Europe/Kyiv': [[Date.parse(at) - 8 * 86400000, 150, 'KYT']], 'Europe/Oslo': [[Date.parse(at) - 8 * 86400000, 60, 'CET']] },
});

test('a catalogue zone the engine does not know is offered only when the host holds its rules', T, async () => {
  const at = '2025-03-04T12:00:00Z';
  const cases = [
    { host: false, want: { offered: false, clocks: ['Oslo'], system: null } },
    { host: true, want: { offered: true, clocks: ['Kyiv', 'Oslo'], system: 'Europe/Kyiv', off: 150, sub: 'Ukraine · KYT · UTC +2:30' } },
  ];
  for (const { host, want } of cases) {
    const h = await openPage({
      paused: true,
      now: at,
      testHooks: true,
      initScript: ENGINE_WITHOUT_KYIV,
      hostStub: host ? { answers: { zone_rules: { value: KYIV_RULES(at) } } } : false,
      storage: { 'zq-world-clock': { cities: [{ id: 'Kyiv|Europe/Kyiv', name: 'Kyiv', country: 'Ukraine', tz: 'Europe/Kyiv', code: 'KYV' }, { id: 'Oslo|Europe/Oslo', name: 'Oslo', country: 'Norway', tz: 'Europe/Oslo', code: 'OSL' }] } },
    });
    try {
      const r = await h.page.evaluate(async () => {
        const { CITY_ROWS, CATALOG, searchCities } = await import('./model/catalogue.js');
        const { hostSystemZone } = await import('./model/zone-rules.js');
        const t = window.__zwcTest;
        return {
          rows: CITY_ROWS.length,
          catalogue: CATALOG.length,
          offered: searchCities('Kyiv').some((c) => c.name === 'Kyiv'),
          clocks: t.getSettings().cities.map((c) => c.name),
          system: hostSystemZone(),
          off: t.offsetMin('Europe/Kyiv', new Date()),
          sub: document.querySelector('.row .sub').textContent,
        };
      });
      assert.equal(r.rows, 158);
      assert.equal(r.catalogue, 158);
      for (const key of Object.keys(want)) assert.deepEqual(r[key], want[key], `${key}, host ${host}`);
      assert.deepEqual(h.errors.filter((e) => e.startsWith('pageerror')), []);
    } finally {
      await h.close();
    }
  }
});

test('without the host: stored settings persist, opacity untouched, the website opens in a new context', T, async () => {
  const h = await openPage({
    testHooks: true,
    initScript: () => {
      window.__opened = [];
      window.open = (...args) => {
        window.__opened.push(args);
        return null;
      };
    },
  });
  try {
    await h.page.click('#cta');
    const r = await h.page.evaluate(() => ({
      opened: window.__opened,
      opacity: document.getElementById('card').style.opacity,
      stored: JSON.parse(localStorage.getItem('zq-world-clock')),
      S: window.__zwcTest.getSettings(),
      nativeKey: localStorage.getItem('zq-world-clock-os'),
    }));
    assert.deepEqual(r.opened, [['https://www.zephalo.app/?ref=world-clock', '_blank', 'noopener']]);
    assert.equal(r.opacity, '');
    assert.deepEqual(r.stored, r.S);
    assert.equal(r.nativeKey, null);
    // A change survives a reload through the same storage.
    await h.page.evaluate(() => {
      const t = window.__zwcTest;
      t.getSettings().theme = 'paper';
      t.save();
    });
    await h.page.reload();
    await h.page.waitForFunction(() => window.__zwcTest && window.__zwcTest.booted, null, { timeout: 5000 });
    assert.equal(await h.page.evaluate(() => window.__zwcTest.getSettings().theme), 'paper');
  } finally {
    await h.close();
  }
});
