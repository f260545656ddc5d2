// The page itself: its skeleton, its scripts under the content policy, the
// catalogue, and the stand-in bridge of a plain browser.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, closeBrowser, baseUrl } from './harness.mjs';

const T = { timeout: 30000 };
after(closeBrowser);

test('the skeleton: head, elements, labels and script order', T, async () => {
  const h = await openPage({ paused: true });
  try {
    const head = await h.page.evaluate(() => ({
      lang: document.documentElement.lang,
      charset: document.characterSet,
      viewport: document.querySelector('meta[name=viewport]').content,
      title: document.title,
      sheets: [...document.querySelectorAll('link[rel=stylesheet]')].map((l) => l.getAttribute('href')),
      scripts: [...document.scripts].map((s) => [s.getAttribute('src'), s.type, s.defer, s.async]),
    }));
    assert.deepEqual(head, {
      lang: 'en',
      charset: 'UTF-8',
      viewport: 'width=device-width, initial-scale=1',
      title: 'Zephalo World Clock',
      sheets: ['styles.css'],
      scripts: [['main.js', 'module', false, false]],
    });
    // [selector, tag, class, attributes, hidden]
    const table = [
      ['#card', 'MAIN', 'card', { 'aria-label': 'World clock' }],
      ['#card > header.head img.mark', 'IMG', 'mark', { src: 'img/mark.png', alt: '', width: '34', height: '34', draggable: 'false' }],
      ['#tagline', 'P', null, {}],
      ['#today-date', 'SPAN', null, {}],
      ['#today-state', 'SPAN', 'state', {}],
      ['#btn-add', 'BUTTON', 'icon-btn', { title: 'Add a city (Ctrl+N)', 'aria-label': 'Add a city' }],
      ['#btn-settings', 'BUTTON', 'icon-btn', { title: 'Settings', 'aria-label': 'Settings' }],
      ['#btn-hide', 'BUTTON', 'icon-btn', { title: 'Hide (Ctrl+Alt+Shift+W brings it back)', 'aria-label': 'Hide widget' }],
      ['#panel-add', 'SECTION', 'panel', {}, true],
      ['#q', 'INPUT', null, { type: 'text', placeholder: 'City, country or code', autocomplete: 'off', spellcheck: 'false', 'aria-label': 'Search cities' }],
      ['#slots', 'SPAN', 'slots', { title: 'Clocks in use' }],
      ['#add-close', 'BUTTON', 'link', {}],
      ['#results', 'DIV', 'results', { role: 'listbox' }],
      ['#panel-settings', 'SECTION', 'panel settings', {}, true],
      ['#list', 'DIV', 'list', { role: 'list' }],
      ['#empty', 'DIV', 'empty', {}],
      ['#empty-add', 'BUTTON', 'primary', {}],
      ['#foot', 'FOOTER', 'foot', {}],
      ['#plan', 'DIV', 'plan', {}, true],
      ['#plan-state', 'SPAN', 'plan-state', {}],
      ['#plan-actions', 'SPAN', 'plan-actions', {}],
      ['#btn-copy', 'BUTTON', 'chip-btn', {}],
      ['#btn-now', 'BUTTON', 'chip-btn gold', {}],
      ['#scrub', 'DIV', 'scrub', { tabindex: '0', role: 'slider', 'aria-label': 'Time travel. Drag or use arrow keys.', 'aria-valuemin': '-4320', 'aria-valuemax': '4320' }],
      ['#track', 'DIV', 'track', {}],
      ['#dots', 'DIV', 'dots', {}],
      ['#cta', 'BUTTON', 'cta', { title: 'Open zephalo.app' }],
      ['#toast', 'DIV', 'toast', { role: 'status', 'aria-live': 'polite' }],
    ];
    const got = await h.page.evaluate(
      (table) =>
        table.map(([sel, , , attrs]) => {
          const el = document.querySelector(sel);
          if (!el) return null;
          return {
            tag: el.tagName,
            cls: el.getAttribute('class'),
            attrs: Object.fromEntries(Object.keys(attrs).map((a) => [a, el.getAttribute(a)])),
            hidden: el.hasAttribute('hidden'),
          };
        }),
      table,
    );
    table.forEach(([sel, tag, cls, attrs, hidden], i) => {
      assert.ok(got[i], `${sel} exists`);
      assert.equal(got[i].tag, tag, sel);
      assert.equal(got[i].cls, cls, sel);
      assert.deepEqual(got[i].attrs, attrs, sel);
      if (hidden) assert.equal(got[i].hidden, true, `${sel} starts hidden`);
    });
    // The rows rewrite the tagline as soon as they exist; the page as served starts with this one.
    const served = await (await fetch(`${await baseUrl()}/index.html`)).text();
    assert.match(served, /<p id="tagline">Great work\. <em>No borders\.<\/em><\/p>/);
    const texts = await h.page.evaluate(() => ({
      h1: document.querySelector('.title h1').textContent,
      order: [...document.querySelectorAll('.actions > button')].map((b) => b.id),
      done: document.getElementById('add-close').textContent,
      empty: document.querySelector('#empty p').textContent + ' / ' + document.getElementById('empty-add').textContent,
      chips: [...document.querySelectorAll('#plan-actions button')].map((b) => b.textContent),
      ticks: [...document.querySelectorAll('#track .ticks span')].map((s) => s.textContent),
      track: [...document.getElementById('track').children].map((c) => c.className),
      scrubEnds: [...document.getElementById('scrub').children].map((c) => c.getAttribute('class')),
      cta: [document.querySelector('#cta span').textContent, document.querySelector('#cta b').textContent.trim()],
      last: document.getElementById('card').lastElementChild.id,
      icons: ['btn-add', 'btn-settings', 'btn-hide'].map((id) => document.querySelector('#' + id + ' svg').getAttribute('width')),
    }));
    assert.deepEqual(texts, {
      h1: 'World Clock',
      order: ['btn-add', 'btn-settings', 'btn-hide'],
      done: 'Done',
      empty: 'No cities yet. / Add your first city',
      chips: ['Copy times', 'Back to now'],
      ticks: ['12a', '6a', '12p', '6p', '12a'],
      track: ['band', 'ticks', 'dots'],
      scrubEnds: ['sun', 'track', 'moon'],
      cta: ['Free meeting planner', 'zephalo.app'],
      last: 'announcer',
      icons: ['16', '16', '16'],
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
    const { CITY_ROWS, CATALOG, ZONES, cityFromZone, norm, makeId } = await import('../../face/catalogue.js');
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

test('a catalogue zone the engine does not know is not offered', T, async () => {
  // Stand in for an engine whose zone database lacks Europe/Kyiv.
  const h = await openPage({
    paused: true,
    testHooks: true,
    initScript: () => {
      const Real = Intl.DateTimeFormat;
      const Fake = function (locale, options) {
        if (options && options.timeZone === 'Europe/Kyiv') throw new RangeError('Invalid time zone specified: Europe/Kyiv');
        return new Real(locale, options);
      };
      Fake.prototype = Real.prototype;
      Fake.supportedLocalesOf = Real.supportedLocalesOf;
      Intl.DateTimeFormat = Fake;
    },
    storage: { 'zq-world-clock': { cities: [{ id: 'Kyiv|Europe/Kyiv', name: 'Kyiv', country: 'Ukraine', tz: 'Europe/Kyiv', code: 'KYV' }, { id: 'Oslo|Europe/Oslo', name: 'Oslo', country: 'Norway', tz: 'Europe/Oslo', code: 'OSL' }] } },
  });
  try {
    const r = await h.page.evaluate(async () => {
      const { CITY_ROWS, CATALOG } = await import('./catalogue.js');
      return {
        rows: CITY_ROWS.length,
        offered: CATALOG.length,
        kyiv: CATALOG.some((c) => c.name === 'Kyiv'),
        clocks: window.__zwcTest.getSettings().cities.map((c) => c.name),
      };
    });
    assert.deepEqual(r, { rows: 158, offered: 157, kyiv: false, clocks: ['Oslo'] });
    assert.deepEqual(h.errors.filter((e) => e.startsWith('pageerror')), []);
  } finally {
    await h.close();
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
