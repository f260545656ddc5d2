// The add panel: ranking of catalogue cities and other zones, the result list
// with live times, its keys and pointer, adding cities, and opening panels.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, openPage, closeBrowser, city, pageErrors, settingsRecord, skipFor } from './harness.mjs';

after(closeBrowser);

const T = { timeout: 45000 };
// Tuesday 4 March 2025, 12:00 UTC.
const NOW = '2025-03-04T12:00:00Z';

const LDN = city('London', 'United Kingdom', 'Europe/London', 'LDN');
const NYC = city('New York', 'United States', 'America/New_York', 'NYC');
const TYO = city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO');
const DXB = city('Dubai', 'UAE', 'Asia/Dubai', 'DXB');

function stored(cities, extra = {}) {
  return { 'zq-world-clock': settingsRecord(cities, extra) };
}

function open(cities, { extra, ...opts } = {}) {
  return openPage({ now: NOW, paused: true, testHooks: true, storage: stored(cities, extra), ...opts });
}

const names = (page, q) => page.evaluate((s) => window.__zwcTest.search(s).map((c) => c.name), q);

test('ranking: code, name start, name, country start, country, zone; catalogue order within a score', T, async () => {
  const { page, errors, close } = await open([LDN]);
  try {
    // A blank search offers the hubs in the catalogue's popular list, every one of them, in order.
    const { POPULAR: popular } = await import('../../face/model/catalogue.js');
    assert.ok(popular.length >= 10);
    assert.deepEqual(await names(page, ''), popular);
    assert.deepEqual(await names(page, '   '), popular);

    const news = await page.evaluate(() => window.__zwcTest.search('new'));
    assert.deepEqual(news.slice(0, 7).map((c) => c.name),
      ['New York', 'Auckland', 'Wellington', 'Boston', 'Washington DC', 'Atlanta', 'Miami']);
    assert.ok(news.length > 7, 'zones top the list up');
    for (const z of news.slice(7)) {
      assert.equal(z.id, `${z.name}|${z.tz}`);
      assert.ok(z.tz.toLowerCase().replace(/_/g, ' ').includes('new'), z.tz);
      assert.notEqual(z.name, 'New York', 'America/New_York has its catalogue city');
    }

    assert.deepEqual((await names(page, 'la')).slice(0, 30), [
      'Los Angeles', // code LA
      'Las Vegas', 'Lagos', 'Lahore', // name starts
      'Portland', 'Salt Lake City', 'Dallas', 'Atlanta', 'Guadalajara', 'Guatemala City', 'Milan',
      'Casablanca', 'Kampala', 'Dar es Salaam', 'Islamabad', 'Kuala Lumpur', 'Manila', 'Adelaide',
      'Auckland', // name contains
      'Riga', // country starts (Latvia)
      'Caracas', 'Dublin', 'Amsterdam', 'Zurich', 'Geneva', 'Helsinki', 'Warsaw', 'Kraków', 'Reykjavík',
      'Colombo', // country contains; Dhaka, Bangkok and Wellington fall past the 30
    ]);

    const sao = await page.evaluate(() => window.__zwcTest.search('sao'));
    assert.deepEqual(sao.slice(0, 3).map((c) => c.name), ['São Paulo', 'Rio de Janeiro', 'Brasília']);
    // The zone names the catalogue's city without its accent: São Paulo is listed once.
    assert.deepEqual(sao.filter((c) => c.name.endsWith('Paulo')).map((c) => c.name), ['São Paulo']);

    for (const q of ['  Kraków ', 'krakow', 'KRAKOW']) assert.equal((await names(page, q))[0], 'Kraków', q);
    // The zone America/St_Johns finds the catalogue's St. John's, written as the zone writes it.
    assert.deepEqual(await names(page, 'st johns'), ["St. John's"]);

    const europe = await page.evaluate(() => window.__zwcTest.search('europe'));
    assert.equal(europe.length, 40);
    assert.equal(europe[0].name, 'London');
    assert.equal(europe[29].name, 'Prague');
    assert.ok(europe.slice(0, 30).every((c) => c.tz.startsWith('Europe/') && c.country !== 'Europe'));
    const catalogueNames = (await import('../../face/model/catalogue.js')).CITY_ROWS.map((r) => r[0]);
    for (const z of europe.slice(30)) {
      assert.ok(z.tz.startsWith('Europe/') && z.country === 'Europe', z.tz);
      assert.ok(!catalogueNames.includes(z.name), z.name);
    }

    assert.deepEqual(await names(page, 'qqxz'), []);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

// What people type besides the catalogue's names: former and English names, and old zone names,
// which the system's database keeps as links to the current ones. Pure modules, in Node: first
// with the engine's zone list alone (no host), then with the host's names and links.
test('former names and old zone names find their city, and a zone naming a listed city adds nothing', T, async () => {
  const { searchCities, ZONES } = await import('../../face/model/catalogue.js');
  const { takeZoneRules } = await import('../../face/model/zone-rules.js');
  const found = (q) => searchCities(q).map((c) => `${c.name} ${c.tz}`);
  const first = {
    Bangalore: 'Bengaluru Asia/Kolkata', bombay: 'Mumbai Asia/Kolkata', Calcutta: 'Kolkata Asia/Kolkata', MADRAS: 'Chennai Asia/Kolkata',
    Kiev: 'Kyiv Europe/Kyiv', Saigon: 'Ho Chi Minh City Asia/Ho_Chi_Minh', Peking: 'Beijing Asia/Shanghai',
  };
  const check = (where) => {
    for (const [q, want] of Object.entries(first)) assert.equal(found(q)[0], want, `${q} ${where}`);
    // Each is its city alone: no second entry for the zone under its old name.
    for (const q of ['Kiev', 'Saigon', 'Calcutta']) assert.equal(found(q).length, 1, `${q} ${where}: ${found(q)}`);
    // Rio and Brasília keep São Paulo's zone and follow it; the zone itself adds nothing.
    for (const q of ['Sao Paulo', 'são paulo']) assert.deepEqual(found(q), ['São Paulo', 'Rio de Janeiro', 'Brasília'].map((n) => `${n} America/Sao_Paulo`), `${q} ${where}`);
  };
  check('by the engine\'s zones');

  const links = { 'Europe/Kiev': 'Europe/Kyiv', 'Asia/Saigon': 'Asia/Ho_Chi_Minh', 'Asia/Calcutta': 'Asia/Kolkata', 'Asia/Rangoon': 'Asia/Yangon', 'US/Eastern': 'America/New_York' };
  const current = { 'Europe/Kiev': 'Europe/Kyiv', 'Asia/Saigon': 'Asia/Ho_Chi_Minh', 'Asia/Calcutta': 'Asia/Kolkata', 'Asia/Rangoon': 'Asia/Yangon' };
  const names = ZONES.map((z) => current[z] || z);
  const hour = [[0, 0, 'UTC']];
  const zones = Object.fromEntries([...names, 'America/Sao_Paulo'].map((z) => [z, hour]));
  assert.ok(takeZoneRules({ zones, from: 0, until: Date.now() + 86400000 * 400, names, links }, { replace: true }));
  check('by the host\'s names and links');
  // An old zone name with no catalogue city finds its current zone's city.
  assert.deepEqual(found('Rangoon'), ['Yangon Asia/Yangon']);
  assert.ok(found('eastern').includes('New York America/New_York'));
});

function results(page) {
  return page.evaluate(() => ({
    slots: document.getElementById('slots').textContent,
    items: Array.from(document.querySelectorAll('#results .res')).map((b) => ({
      cls: b.className,
      ...(b.hasAttribute('aria-disabled') ? { disabled: b.getAttribute('aria-disabled') } : {}),
      name: b.querySelector('.rn').textContent,
      country: b.querySelector('.rc').textContent,
      right: b.querySelector('.rt').innerText.replace(/\n/g, ' | '),
    })),
    message: (document.querySelector('#results .no-res') || {}).innerText || null,
  }));
}

// The times and offsets are Intl's, and in the widget the zones are its host's: both engines.
for (const engine of ENGINES) {
  test(`results show the live time and the difference from home, even while previewing [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const { page, errors, close } = await open([LDN, TYO], { engine });
    try {
      await page.evaluate(() => window.__zwcTest.setShift(600));
      await page.click('#btn-add');
      await page.fill('#q', 'new y');
      let r = await results(page);
      assert.equal(r.slots, '2/8');
      assert.deepEqual(r.items[0], { cls: 'res hl', name: 'New York', country: 'United States · UTC −5', right: '7:00 AM | −5h' });

      await page.fill('#q', 'tokyo');
      r = await results(page);
      assert.deepEqual(r.items[0], { cls: 'res hl added', disabled: 'true', name: 'Tokyo', country: 'Japan · UTC +9', right: '✓ Added' });

      await page.fill('#q', 'zzqx');
      r = await results(page);
      assert.deepEqual(r.items, []);
      assert.equal(r.message, 'No match. Try a country, a bigger nearby city, or an airport code.');
      await page.press('#q', 'Enter');
      assert.equal(await page.evaluate(() => window.__zwcTest.getSettings().cities.length), 2);
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });
}

test('with no clocks a result shows the time without a difference; the first city becomes home', T, async () => {
  const { page, errors, close } = await open([], { extra: { homeId: null, hour12: false } });
  try {
    await page.click('#empty-add');
    await page.fill('#q', 'kolkata');
    const r = await results(page);
    assert.equal(r.slots, '0/8');
    assert.deepEqual(r.items[0], { cls: 'res hl', name: 'Kolkata', country: 'India · UTC +5:30', right: '17:30' });
    await page.press('#q', 'Enter');
    const s = await page.evaluate(() => window.__zwcTest.getSettings());
    assert.equal(s.homeId, 'Kolkata|Asia/Kolkata');
    assert.deepEqual(s.cities, [{ id: 'Kolkata|Asia/Kolkata', name: 'Kolkata', country: 'India', tz: 'Asia/Kolkata', code: 'CCU' }]);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('the first city added to an empty list is home, whatever stale homeId the list carried', T, async () => {
  const { page, errors, close } = await open([], { extra: { homeId: TYO.id } });
  try {
    const home = () => page.evaluate(() => {
      const s = window.__zwcTest.getSettings();
      return [s.homeId, document.querySelector('#list .row.home')?.dataset.id ?? null];
    });
    await page.click('#empty-add');
    await page.fill('#q', 'london');
    await page.press('#q', 'Enter');
    assert.deepEqual(await home(), [LDN.id, LDN.id]);
    // The city the stale id named does not take the home base over when it comes.
    await page.fill('#q', 'tokyo');
    await page.press('#q', 'Enter');
    assert.deepEqual(await home(), [LDN.id, LDN.id]);
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('zq-world-clock')));
    assert.equal(stored.homeId, LDN.id);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

// Keys are the engine's: both engines.
for (const engine of ENGINES) {
  test(`arrow keys wrap, Enter adds the highlighted city, Escape closes only the panel [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const { page, clock, errors, close } = await open([LDN, NYC], { engine });
    try {
      await page.evaluate(() => window.__zwcTest.setShift(60));
      await page.click('#btn-add');
      // The field takes the focus on the next frame (in the widget, a real one).
      if (engine === 'chromium') await clock.runFor(100);
      await page.waitForFunction(() => document.activeElement.id === 'q', null, { timeout: 3000 });
      await page.keyboard.type('sao');
      const hlName = () => page.evaluate(() => document.querySelector('#results .res.hl .rn').textContent);
      const n = (await results(page)).items.length;
      assert.ok(n >= 4);
      await page.keyboard.press('ArrowUp'); // from the first to the last
      assert.equal(await page.evaluate(() => window.__zwcTest.getHighlight()), n - 1);
      await page.keyboard.press('ArrowDown'); // and round again
      assert.equal(await hlName(), 'São Paulo');
      await page.keyboard.press('ArrowDown');
      assert.equal(await hlName(), 'Rio de Janeiro');
      await page.keyboard.press('Enter');
      const s = await page.evaluate(() => window.__zwcTest.getSettings());
      assert.deepEqual(s.cities.map((c) => c.name), ['London', 'New York', 'Rio de Janeiro']);
      assert.equal(s.homeId, LDN.id);
      const saved = await page.evaluate(() => JSON.parse(localStorage.getItem('zq-world-clock')).cities.map((c) => c.name));
      assert.deepEqual(saved, ['London', 'New York', 'Rio de Janeiro']);
      assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), 'Added Rio de Janeiro');
      assert.equal(await page.evaluate(() => document.querySelectorAll('#list .row').length), 3);
      const r = await results(page);
      assert.equal(r.slots, '3/8');
      assert.equal(r.items[1].right, '✓ Added');
      // Typing resets the highlight to the first entry.
      await page.keyboard.type(' ');
      assert.equal(await page.evaluate(() => window.__zwcTest.getHighlight()), 0);

      await page.keyboard.press('Escape');
      assert.equal(await page.evaluate(() => window.__zwcTest.getPanel()), null);
      assert.equal(await page.evaluate(() => document.getElementById('panel-add').hidden), true);
      assert.equal(await page.evaluate(() => window.__zwcTest.getShift()), 60, 'the preview goes on');
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });
}

// Six more clocks beside London; Dubai is the eighth, and the card holds eight.
const SIX = [NYC, TYO, city('Paris', 'France', 'Europe/Paris', 'PAR'), city('Lagos', 'Nigeria', 'Africa/Lagos', 'LOS'),
  city('Sydney', 'Australia', 'Australia/Sydney', 'SYD'), city('São Paulo', 'Brazil', 'America/Sao_Paulo', 'SAO')];
test('the eighth city closes the panel; at eight, Enter and clicks add nothing more', T, async () => {
  const { page, errors, close } = await open([LDN, ...SIX]);
  try {
    await page.click('#btn-add');
    await page.fill('#q', 'dubai');
    await page.click('#results .res >> nth=0');
    assert.equal(await page.evaluate(() => window.__zwcTest.getSettings().cities.length), 8);
    assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), 'Added Dubai');
    assert.equal(await page.evaluate(() => window.__zwcTest.getPanel()), null);
    assert.equal(await page.evaluate(() => document.getElementById('btn-add').classList.contains('on')), false);

    await page.click('#btn-add');
    const r = await results(page);
    assert.equal(r.slots, '8/8');
    assert.deepEqual(r.items, []);
    assert.equal(r.message, 'All 8 clocks are in use.\nHover a clock and press × to swap it out.');
    // Enter acts on the last list computed (Dubai highlighted, now on the card).
    await page.press('#q', 'Enter');
    await page.evaluate(() => window.__zwcTest.addCity({ id: 'Lima|America/Lima', name: 'Lima', country: 'Peru', tz: 'America/Lima', code: 'LIM' }));
    assert.equal(await page.evaluate(() => document.getElementById('toast').textContent), '8 clocks max. Remove one first.');
    assert.equal(await page.evaluate(() => window.__zwcTest.getSettings().cities.length), 8);

    // Swapping a clock out as the message suggests frees the panel at once.
    await page.evaluate((id) => window.__zwcTest.removeCity(id), TYO.id);
    const freed = await results(page);
    assert.equal(freed.slots, '7/8');
    assert.equal(freed.message, null);
    assert.equal(freed.items[0].name, 'London');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

const panelState = (page) => page.evaluate(() => ({
  panel: window.__zwcTest.getPanel(),
  add: !document.getElementById('panel-add').hidden,
  settings: !document.getElementById('panel-settings').hidden,
  addOn: document.getElementById('btn-add').classList.contains('on'),
  settingsOn: document.getElementById('btn-settings').classList.contains('on'),
}));
const only = (name) => ({
  panel: name, add: name === 'add', settings: name === 'settings',
  addOn: name === 'add', settingsOn: name === 'settings',
});

test('panels toggle through the buttons, the shortcuts and the tray request', T, async () => {
  const { page, emit, errors, close } = await open([LDN, DXB], { hostStub: true });
  try {
    const steps = [
      [() => page.click('#btn-add'), 'add'],
      [() => page.click('#btn-add'), null],
      [() => page.click('#btn-settings'), 'settings'],
      [() => page.click('#btn-add'), 'add'],
      [() => page.click('#add-close'), null],
      [() => page.keyboard.press('Control+n'), 'add'],
      [() => page.keyboard.press('Control+N'), null],
      [() => page.keyboard.press('Control+,'), 'settings'],
      [() => page.keyboard.press('Meta+,'), null],
      [() => emit('ui:open', 'add'), 'add'],
      [() => emit('ui:open', 'add'), 'add'], // the tray never closes a panel
      [() => emit('ui:open', 'settings'), 'settings'],
      [() => emit('ui:open', 'settings'), 'settings'],
      [() => emit('ui:open', 'nonsense'), 'settings'],
      [() => page.keyboard.press('Escape'), null],
    ];
    for (const [act, want] of steps) {
      await act();
      assert.deepEqual(await panelState(page), only(want), `${act} → ${want}`);
    }
    // Opening the add panel empties the field and shows the popular list.
    await page.click('#btn-add');
    await page.fill('#q', 'tok');
    await page.click('#btn-settings');
    await page.click('#btn-add');
    assert.equal(await page.inputValue('#q'), '');
    assert.equal((await results(page)).items[0].name, 'London');
    assert.equal(await page.evaluate(() => document.getElementById('panel-settings').innerHTML), '');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});
