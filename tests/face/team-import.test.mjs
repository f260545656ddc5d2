// The team panel: a team shared from one card and imported into a fresh one, pasted or dropped,
// with the preview of what changes, confirm, cancel and undo; bad files change nothing; names with
// markup come in as text. The import's pointer and keys are the page's own: both engines.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, openPage, closeBrowser, city, settingsRecord, pageErrors, skipFor } from './harness.mjs';

const T = { timeout: 90000 };

after(closeBrowser);

const TEAM = [
  city('London', 'United Kingdom', 'Europe/London', 'LDN', { label: 'Vellamy · Design' }),
  city('Paris', 'France', 'Europe/Paris', 'PAR', { label: 'Mireille', workStart: 8, workEnd: 16 }),
  city('Helsinki', 'Finland', 'Europe/Helsinki', 'HEL'),
  city('New York', 'United States', 'America/New_York', 'NYC', { label: 'Sam · Sales' }),
  city('San Francisco', 'United States', 'America/Los_Angeles', 'SFO', { label: 'Platform team', workStart: 10, workEnd: 19 }),
  city('São Paulo', 'Brazil', 'America/Sao_Paulo', 'SAO'),
  city('Kolkata', 'India', 'Asia/Kolkata', 'CCU', { label: 'Priya' }),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO'),
];
const OWN = [city('Oslo', 'Norway', 'Europe/Oslo', 'OSL'), TEAM[7], city('Lima', 'Peru', 'America/Lima', 'LIM')];

const open = (engine, cities, extra = {}) => openPage({
  engine, testHooks: true, paused: engine === 'chromium', now: engine === 'chromium' ? '2025-03-04T12:05:00Z' : null,
  hostStub: engine === 'chromium', storage: { 'zq-world-clock': settingsRecord(cities, extra) },
});
const clocks = (page) => page.evaluate(() => {
  const S = window.__zwcTest.getSettings();
  return { cities: S.cities.map(({ landmark, ...c }) => c), homeId: S.homeId, hours: [S.workStart, S.workEnd] };
});
const panel = (page) => page.evaluate(() => {
  const el = document.getElementById('panel-team');
  const q = (s) => el.querySelector(s);
  return {
    open: !el.hidden,
    changes: [...el.querySelectorAll('.team-changes li')].map((li) => li.textContent),
    error: q('.team-error') && q('.team-error').textContent,
    go: q('#team-go') ? q('#team-go').textContent : null,
  };
});
const toast = (page) => page.$eval('#toast', (t) => t.textContent);
// A click once the control is inside the window: the widget's window grows with the opened panel.
async function clickShown(page, selector) {
  await page.waitForFunction((sel) => {
    const el = document.querySelector(sel);
    const r = el && el.getBoundingClientRect();
    return !!r && r.height > 0 && r.bottom <= innerHeight && r.top >= 0;
  }, selector, { timeout: 5000 });
  await page.click(selector);
}

// Typing into the box is what a paste does: an input event with the text in.
async function paste(page, text) {
  await page.evaluate((t) => {
    const box = document.getElementById('team-text');
    box.value = t;
    box.dispatchEvent(new Event('input', { bubbles: true }));
  }, text);
  await page.waitForFunction(() => window.__zwcTest.getTeam().read !== null || !document.getElementById('team-text').value.trim(), null, { timeout: 5000 });
}

for (const engine of ENGINES) {
  test(`a team of eight shared, then imported into a fresh card: preview, confirm, undo [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const from = await open(engine, TEAM, { workStart: 8, workEnd: 17, homeId: TEAM[3].id });
    let text;
    try {
      await from.page.click('#btn-settings');
      await clickShown(from.page, '#team-share');
      text = await from.page.$eval('#team-text', (t) => t.value);
      assert.ok(text.length < 4096, `${text.length} bytes`);
      await clickShown(from.page, '#team-done');
      assert.equal((await panel(from.page)).open, false);
    } finally {
      await from.close();
    }

    const to = await open(engine, OWN);
    try {
      const before = await clocks(to.page);
      await to.page.click('#btn-settings');
      await clickShown(to.page, '#team-import');
      await paste(to.page, text);
      const p = await panel(to.page);
      assert.deepEqual(p.changes, [
        'Come in: London (Vellamy · Design), Paris (Mireille), Helsinki, New York (Sam · Sales), San Francisco (Platform team), São Paulo, Kolkata (Priya)',
        'Stay: Tokyo',
        'Go: Oslo, Lima',
        'Home base: New York (Sam · Sales)',
        'Work hours 8:00 AM–5:00 PM',
      ]);
      // Nothing changed yet.
      assert.deepEqual(await clocks(to.page), before);
      await clickShown(to.page, '#team-confirm');
      const after = await clocks(to.page);
      assert.deepEqual(after, { cities: TEAM.map(({ landmark, ...c }) => c), homeId: TEAM[3].id, hours: [8, 17] });
      assert.equal(await to.page.$$eval('#list .row', (r) => r.length), 8);
      assert.equal((await panel(to.page)).open, false);
      assert.equal(await toast(to.page), 'Team imported: 8 clocks Undo');
      // The notice's Undo, once the notice has come in.
      await to.page.waitForFunction(() => {
        const t = document.getElementById('toast');
        return t.classList.contains('show') && !t.getAnimations().length;
      }, null, { timeout: 5000 });
      await clickShown(to.page, '#toast button');
      await to.page.waitForFunction(() => window.__zwcTest.getSettings().cities.length === 3, null, { timeout: 5000 });
      assert.deepEqual(await clocks(to.page), before);
      assert.equal(await to.page.$$eval('#list .row', (r) => r.length), 3);
      assert.deepEqual(pageErrors(to.errors), []);
    } finally {
      await to.close();
    }
  });
}

test('cancel, bad files and too many clocks: nothing changes until a confirm', T, async () => {
  const h = await open('chromium', OWN);
  const { page } = h;
  try {
    const before = await clocks(page);
    const saves = async () => (await h.calls()).filter((c) => c.name === 'save_settings').length;
    const saved = await saves();
    await page.evaluate(() => window.__zwcTest.openTeam('import'));
    const team = await page.evaluate(() => window.__zwcTest.teamText());
    await paste(page, team.replace('Europe/Oslo', 'Europe/Olso'));
    assert.equal((await panel(page)).error, 'The time zone “Europe/Olso” of Oslo is unknown here.');
    assert.equal((await panel(page)).go, '');
    await paste(page, '{"format": "zephalo-world-clock-team", "version": 7, "clocks": []}');
    assert.match((await panel(page)).error, /newer version \(7\)/);
    await paste(page, 'Oslo 9:00, Tokyo 17:00');
    assert.match((await panel(page)).error, /not JSON/);
    await paste(page, team);
    assert.deepEqual((await panel(page)).changes, ['Stay: Oslo, Tokyo, Lima', 'Home base: Oslo']);
    await page.click('#team-cancel');
    assert.equal((await panel(page)).open, false);
    assert.deepEqual(await clocks(page), before);
    assert.equal(await saves(), saved);

    // Nine clocks: the card holds eight, and offers the first ones.
    const nine = JSON.parse(team);
    for (const [name, zone] of [['Paris', 'Europe/Paris'], ['Rome', 'Europe/Rome'], ['Cairo', 'Africa/Cairo'], ['Dubai', 'Asia/Dubai'], ['Seoul', 'Asia/Seoul'], ['Sydney', 'Australia/Sydney']]) {
      nine.clocks.push({ city: { name, country: '', zone, code: name.slice(0, 3).toUpperCase() } });
    }
    await page.evaluate(() => window.__zwcTest.openTeam('import'));
    await paste(page, JSON.stringify(nine));
    const p = await panel(page);
    assert.equal(p.error, 'The team has 9 clocks; the card holds 8.');
    assert.equal(p.go, 'Import the first 8');
    assert.deepEqual(await clocks(page), before);
    await page.click('#team-first');
    assert.deepEqual((await clocks(page)).cities.map((c) => c.name), ['Oslo', 'Tokyo', 'Lima', 'Paris', 'Rome', 'Cairo', 'Dubai', 'Seoul']);
    assert.deepEqual(pageErrors(h.errors), []);
  } finally {
    await h.close();
  }
});

test('a file dropped on the card opens the import; markup in its names stays text', T, async () => {
  const h = await open('chromium', OWN);
  const { page } = h;
  try {
    const file = JSON.stringify({
      format: 'zephalo-world-clock-team', version: 1, workHours: { start: 9, end: 18 },
      clocks: [{ city: { name: '<img src=x onerror="window.__hit=1">', country: '<b>Land</b>', zone: 'Asia/Tokyo', code: 'X' }, label: '<script>1</script>', home: true }],
    });
    await page.evaluate((text) => {
      const dt = new DataTransfer();
      dt.items.add(new File([text], 'team.zwcteam', { type: 'application/json' }));
      const card = document.getElementById('card');
      card.dispatchEvent(new DragEvent('dragover', { dataTransfer: dt, bubbles: true, cancelable: true }));
      card.dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    }, file);
    await page.waitForFunction(() => !!document.getElementById('team-confirm'), null, { timeout: 5000 });
    assert.deepEqual((await panel(page)).changes.slice(0, 1), ['Come in: <img src=x onerror="window.__hit=1"> (<script>1</script>)']);
    await page.click('#team-confirm');
    const row = await page.$eval('#list .row', (r) => ({ name: r.querySelector('.nm').textContent, markup: !!r.querySelector('img, script, b') }));
    assert.deepEqual(row, { name: '<img src=x onerror="window.__hit=1">', markup: false });
    assert.equal(await page.evaluate(() => window.__hit), undefined);
    // A file too large for a team file is refused unread.
    await page.evaluate(() => {
      const dt = new DataTransfer();
      dt.items.add(new File(['x'.repeat(70 * 1024)], 'big.zwcteam'));
      document.getElementById('card').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    });
    await page.waitForFunction(() => !!document.querySelector('#panel-team .team-error'), null, { timeout: 5000 });
    assert.match((await panel(page)).error, /larger than 64 KiB/);
    assert.deepEqual(pageErrors(h.errors), []);
  } finally {
    await h.close();
  }
});
