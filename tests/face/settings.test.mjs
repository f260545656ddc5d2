// The settings panel (its rows, and each change reaching the stored record, the
// look, the rows and the host) and the page-wide Escape handling.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, openPage, closeBrowser, city, pageErrors, settingsRecord, skipFor } from './harness.mjs';

after(closeBrowser);

const T = { timeout: 30000 };
// Tuesday 4 March 2025, 12:00 UTC.
const NOW = '2025-03-04T12:00:00Z';

const LDN = city('London', 'United Kingdom', 'Europe/London', 'LDN');
const TYO = city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO');

function stored(extra = {}, os = null) {
  const s = { 'zq-world-clock': settingsRecord([LDN, TYO], extra) };
  if (os) s['zq-world-clock-os'] = os;
  return s;
}

function open({ extra, os, ...opts } = {}) {
  return openPage({ now: NOW, paused: true, testHooks: true, storage: stored(extra, os), ...opts });
}

function panelContent(page) {
  return page.evaluate(() => {
    const p = document.getElementById('panel-settings');
    return {
      rows: Array.from(p.querySelectorAll('.set-row')).map((row) => {
        const label = row.firstElementChild.innerText.replace(/\n/g, ' | ');
        const seg = row.querySelector('.seg');
        if (seg) {
          return [label, seg.dataset.key, Array.from(seg.querySelectorAll('button'))
            .map((b) => (b.classList.contains('on') ? '[' + b.textContent + ']' : b.textContent) + '=' + b.dataset.v).join(' ')];
        }
        const selects = row.querySelectorAll('select');
        if (selects.length) {
          return [label, ...Array.from(selects).map((s) => s.id + ': ' + Array.from(s.options)
            .map((o) => (o.selected ? '[' + o.text + ']' : o.text) + '=' + o.value).join(' '))];
        }
        const range = row.querySelector('input[type=range]');
        if (range) return [label, `${range.id} ${range.min}-${range.max} ${range.value}`];
        const sw = row.querySelector('.switch');
        if (!sw) return [label, ...Array.from(row.querySelectorAll('button'), (b) => `${b.id}: ${b.textContent}`)];
        return [label, `${sw.dataset.os || sw.dataset.key} ${sw.getAttribute('role')} ${sw.getAttribute('aria-checked')} ${sw.classList.contains('on')}`];
      }),
      foot: p.querySelector('.set-foot').innerText.replace(/\n/g, ' | '),
      bold: p.querySelector('.set-foot b').textContent,
      site: p.querySelector('.set-foot button#site').textContent,
    };
  });
}

// "System" and each shipped language by its own name.
const LANGUAGE_ROW = 'lang: [System]=system Deutsch=de Français=fr Español=es Português (Brasil)=pt-BR 日本語=ja 简体中文=zh-CN العربية=ar';

// The clock in the panel: none, or one of the card's.
const PANEL_ROW = 'panel-clock: [Nothing]= London=London|Europe/London Tokyo=Tokyo|Asia/Tokyo';

const H12 = {
  ws: 'ws: 5:00 AM=5 6:00 AM=6 7:00 AM=7 8:00 AM=8 [9:00 AM]=9 10:00 AM=10 11:00 AM=11 12:00 PM=12',
  we: 'we: 1:00 PM=13 2:00 PM=14 3:00 PM=15 4:00 PM=16 5:00 PM=17 [6:00 PM]=18 7:00 PM=19 8:00 PM=20 9:00 PM=21 10:00 PM=22 11:00 PM=23',
};

test('the panel shows every setting with its current value', T, async () => {
  const { page, errors, close } = await open({
    hostStub: { answers: { get_os: { value: { alwaysOnTop: true, openAtLogin: false, platform: 'linux', hotkey: 'Ctrl+Alt+Shift+W' } } } },
    os: { opacity: 0.55 },
  });
  try {
    await page.click('#btn-settings');
    const got = await panelContent(page);
    assert.deepEqual(got.rows, [
      ['Theme', 'theme', '[Forest]=forest Paper=paper Auto=auto'],
      ['Clock', 'hour12', '[12h]=true 24h=false'],
      ['Size', 'size', 'S=s [M]=m L=l'],
      ['Layout', 'density', '[Scenic]=scenic Compact=compact'],
      ['Work hours | Used for "good time to call"', H12.ws, H12.we],
      ['Holidays', 'holidays switch true true'],
      ['Opacity', 'op 40-100 55'],
      ['Always on top', 'alwaysOnTop switch true true'],
      ['Launch at login', 'openAtLogin switch false false'],
      ['In the panel', PANEL_ROW],
      ['Language', LANGUAGE_ROW],
      ['Team | Clocks, labels and hours in one file', 'team-share: Share the team…', 'team-import: Import…'],
    ]);
    assert.equal(got.bold, 'Ctrl+Alt+Shift+W');
    assert.match(got.foot, /^Show \/ hide: Ctrl\+Alt\+Shift\+W/);
    assert.equal(got.site, 'Plan with your team at quorvane →');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('the keys shown are the desktop\'s: a rebind reaches the footer and the hide hint, none bound names none', T, async () => {
  const { page, emit, errors, close } = await open({ hostStub: true });
  try {
    await page.click('#btn-settings');
    const shown = () => page.evaluate(() => ({
      foot: document.querySelector('#panel-settings .set-foot > span').textContent,
      title: document.getElementById('btn-hide').title,
    }));
    assert.deepEqual(await shown(), { foot: 'Show / hide: Ctrl+Alt+Shift+W', title: 'Hide (Ctrl+Alt+Shift+W brings it back)' });
    await emit('settings:changed', { hotkey: 'Meta+W' });
    assert.deepEqual(await shown(), { foot: 'Show / hide: Meta+W', title: 'Hide (Meta+W brings it back)' });
    await emit('settings:changed', { hotkey: '' });
    assert.deepEqual(await shown(), { foot: '', title: 'Hide widget' });
    // A report that is not text changes nothing; the other switches still follow.
    await emit('settings:changed', { hotkey: 7, alwaysOnTop: true });
    assert.deepEqual(await shown(), { foot: '', title: 'Hide widget' });
    assert.equal(await page.getAttribute('[data-os=alwaysOnTop]', 'aria-checked'), 'true');
    // In German the modifier keys carry the keyboard's own names, as the text always had them.
    await emit('settings:changed', { hotkey: 'Ctrl+Alt+Shift+W' });
    await page.evaluate(() => window.__zwcTest.setLocale('de'));
    assert.equal(await page.getAttribute('#btn-hide', 'title'), 'Ausblenden (Strg+Alt+Umschalt+W holt es zurück)');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('24-hour hours in the work lists, the keys the host reports, opacity 1 when none is stored', T, async () => {
  const { page, errors, close } = await open({
    extra: { hour12: false, workStart: 10, workEnd: 17 },
    hostStub: { answers: { get_os: { value: { alwaysOnTop: false, openAtLogin: true, platform: 'linux', hotkey: 'Meta+W' } } } },
  });
  try {
    await page.click('#btn-settings');
    const got = await panelContent(page);
    assert.deepEqual(got.rows[4], [
      'Work hours | Used for "good time to call"',
      'ws: 05:00=5 06:00=6 07:00=7 08:00=8 09:00=9 [10:00]=10 11:00=11 12:00=12',
      'we: 13:00=13 14:00=14 15:00=15 16:00=16 [17:00]=17 18:00=18 19:00=19 20:00=20 21:00=21 22:00=22 23:00=23',
    ]);
    assert.equal(got.rows[1][2], '12h=true [24h]=false');
    assert.deepEqual(got.rows.slice(6), [
      ['Opacity', 'op 40-100 100'],
      ['Always on top', 'alwaysOnTop switch false false'],
      ['Launch at login', 'openAtLogin switch true true'],
      ['In the panel', PANEL_ROW],
      ['Language', LANGUAGE_ROW],
      ['Team | Clocks, labels and hours in one file', 'team-share: Share the team…', 'team-import: Import…'],
    ]);
    assert.equal(got.bold, 'Meta+W');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

const storedRecord = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('zq-world-clock')));
const cardLook = (page) => page.evaluate(() => ({ ...document.getElementById('card').dataset }));

// Clicks, the chosen look and the hours' formats are the engine's: both engines.
for (const engine of ENGINES) {
  test(`choices are saved, applied to the look and shown in the rows at once [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const { page, errors, close } = await open({ engine, colorScheme: 'dark' });
    try {
      await page.click('#btn-settings');
      const choose = async (key, v) => {
        await page.click(`#panel-settings .seg[data-key="${key}"] button[data-v="${v}"]`);
        const on = await page.evaluate((k) => document.querySelector(`#panel-settings .seg[data-key="${k}"] .on`).dataset.v, key);
        assert.equal(on, v, `${key} shows ${v} chosen`);
      };
      await choose('theme', 'paper');
      assert.equal((await storedRecord(page)).theme, 'paper');
      assert.equal((await cardLook(page)).theme, 'paper');
      await choose('theme', 'auto');
      assert.equal((await storedRecord(page)).theme, 'auto');
      assert.equal((await cardLook(page)).theme, 'forest', 'auto follows the dark desktop');
      await choose('size', 'l');
      await choose('density', 'compact');
      assert.deepEqual(await cardLook(page), { theme: 'forest', size: 'l', density: 'compact' });

      await choose('hour12', 'false');
      let rec = await storedRecord(page);
      assert.equal(rec.hour12, false, 'stored as a boolean');
      assert.equal(await page.evaluate(() => document.querySelector('#list .row .t').textContent), '12:00');
      assert.equal(await page.evaluate(() => document.querySelector('#ws').selectedOptions[0].text), '09:00');
      const ticks = () => page.$$eval('#track .ticks span', (spans) => spans.map((e) => e.textContent));
      assert.deepEqual(await ticks(), ['00:00', '06:00', '12:00', '18:00', '00:00'], 'the timeline\'s scale follows the clock');
      assert.equal(await page.evaluate(() => document.activeElement.dataset.v), 'false', 'focus stays on the choice');
      await choose('hour12', 'true');
      assert.equal((await storedRecord(page)).hour12, true);
      assert.equal(await page.evaluate(() => document.querySelector('#list .row .t').textContent), '12:00');
      assert.equal(await page.evaluate(() => document.querySelector('#list .row .ap').textContent), 'PM');
      assert.deepEqual(await ticks(), ['12a', '6a', '12p', '6p', '12a']);

      // Work hours 12 to 13: London at noon has one hour of work left.
      await page.selectOption('#ws', '12');
      await page.selectOption('#we', '13');
      rec = await storedRecord(page);
      assert.equal(rec.workStart, 12);
      assert.equal(rec.workEnd, 13);
      assert.equal(await page.evaluate(() => document.querySelector('#list .row .pw').textContent), 'Wrapping up · 1h');
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });
}

test('switches and opacity reach the host; opacity itself stays in the page', T, async () => {
  const { page, calls, emit, errors, close } = await open({ hostStub: true });
  try {
    await page.click('#btn-settings');
    const sent = async () => (await calls()).filter((c) => c.name === 'set_os' || c.name === 'open_site');
    const sw = (key) => page.evaluate((k) => document.querySelector(`#panel-settings .switch[data-os="${k}"]`).getAttribute('aria-checked'), key);

    await page.click('#panel-settings .switch[data-os="alwaysOnTop"]');
    assert.equal(await sw('alwaysOnTop'), 'true');
    await page.click('#panel-settings .switch[data-os="openAtLogin"]');
    await page.click('#panel-settings .switch[data-os="alwaysOnTop"]');
    assert.equal(await sw('alwaysOnTop'), 'false');
    assert.equal(await sw('openAtLogin'), 'true');

    await page.evaluate(() => {
      const op = document.getElementById('op');
      for (const v of [90, 70, 55]) {
        op.value = String(v);
        op.dispatchEvent(new Event('input', { bubbles: true }));
      }
    });
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('zq-world-clock-os')).opacity), 0.55);
    assert.equal(await page.evaluate(() => document.getElementById('card').style.opacity), '0.55');

    await page.click('#site');
    assert.deepEqual(await sent(), [
      { name: 'set_os', args: { alwaysOnTop: true } },
      { name: 'set_os', args: { openAtLogin: true } },
      { name: 'set_os', args: { alwaysOnTop: false } },
      { name: 'open_site', args: { path: '/?ref=world-clock' } },
    ]);
    // A later redraw keeps what was set, and none of it went into the settings record.
    await page.click('#panel-settings .switch[data-os="openAtLogin"]');
    assert.equal(await page.evaluate(() => document.getElementById('op').value), '55');
    const rec = await storedRecord(page);
    for (const k of ['alwaysOnTop', 'openAtLogin', 'opacity']) assert.equal(k in rec, false, k);

    // A host that reports a change redraws the open panel.
    await emit('settings:changed', { alwaysOnTop: true });
    assert.equal(await sw('alwaysOnTop'), 'true');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

for (const engine of ENGINES) {
  test(`Escape closes an open panel first, then ends the preview [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const { page, errors, close } = await open({ engine });
    try {
      const state = () => page.evaluate(() => [window.__zwcTest.getPanel(), window.__zwcTest.getShift()]);
      await page.keyboard.press('Escape');
      assert.deepEqual(await state(), [null, 0]);
      await page.evaluate(() => window.__zwcTest.setShift(240));
      await page.click('#btn-settings');
      await page.keyboard.press('Escape');
      assert.deepEqual(await state(), [null, 240]);
      await page.keyboard.press('Escape');
      assert.deepEqual(await state(), [null, 0]);
      assert.equal(await page.evaluate(() => document.getElementById('plan').hidden), true);
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });
}

test('a panel asked for before boot ends is drawn once the settings are loaded', { timeout: 90000 }, async (t) => {
  // The host takes a while to answer get_os, so the page boots late (the wait runs on the page's
  // paused clock, so the test decides when the answer comes).
  const slowHost = { answers: { get_os: { value: { alwaysOnTop: true, openAtLogin: false, platform: 'linux', hotkey: 'Ctrl+Alt+Shift+W' }, delay: 1500 } } };
  const cases = [
    ['the tray asks for settings', (p) => p.emit('ui:open', 'settings'), 'settings'],
    ['Ctrl+, for settings', (p) => p.page.keyboard.press('Control+,'), 'settings'],
    ['the tray asks for the add panel', (p) => p.emit('ui:open', 'add'), 'add'],
  ];
  for (const [name, ask, panel] of cases) {
    await t.test(name, async () => {
      const p = await open({ hostStub: slowHost, waitForBoot: false });
      try {
        assert.equal(await p.page.evaluate(() => !!window.__zwcTest.booted), false, 'asked before boot');
        await ask(p);
        await p.clock.runFor(2000);
        await p.page.waitForFunction(() => window.__zwcTest.booted, null, { timeout: 10000 });
        if (panel === 'settings') {
          const content = await panelContent(p.page);
          assert.equal(content.rows.length, 12);
          assert.deepEqual(content.rows[7], ['Always on top', 'alwaysOnTop switch true true']);
        } else {
          const results = await p.page.$$eval('#results .res', (r) => r.length);
          assert.ok(results > 0, 'the add panel lists cities');
          assert.equal(await p.page.textContent('#slots'), '2/8');
        }
        assert.equal(await p.page.evaluate((n) => document.getElementById('panel-' + n).hidden, panel), false);
        assert.deepEqual(pageErrors(p.errors), []);
      } finally {
        await p.close();
      }
    });
  }
});

test('the keyboard shortcut row: GNOME adds and removes its entry, other desktops get a hint or nothing', { timeout: 120000 }, async (t) => {
  const gnome = (added, message = '') => ({ value: { row: 'gnome', command: 'zephalo-world-clock --toggle', added, message } });
  const shortcutRow = (page) => page.evaluate(() => {
    const row = Array.from(document.querySelectorAll('#panel-settings .set-row'))
      .find((r) => r.firstElementChild.innerText.startsWith('Keyboard shortcut'));
    if (!row) return null;
    const button = row.querySelector('#gks');
    return { label: row.firstElementChild.innerText.replace(/\n/g, ' | '), button: button ? button.textContent : null };
  });

  await t.test('GNOME: add, added, a clash told, remove', async () => {
    const clash = 'Ctrl+Alt+Shift+W is already used by the custom shortcut "Terminal" in GNOME Settings; nothing was changed';
    const { page, calls, errors, close } = await open({
      hostStub: { answers: { shortcut: [gnome(false), gnome(true), gnome(false), gnome(false, clash)] } },
    });
    try {
      await page.click('#btn-settings');
      await page.waitForSelector('#gks');
      assert.deepEqual(await shortcutRow(page), { label: 'Keyboard shortcut', button: 'Add to GNOME Settings' });
      await page.click('#gks');
      await page.waitForFunction(() => document.getElementById('gks').dataset.added === 'true');
      assert.deepEqual(await shortcutRow(page), { label: 'Keyboard shortcut | Added to GNOME Settings', button: 'Remove from GNOME Settings' });
      assert.equal(await page.evaluate(() => document.activeElement.id), 'gks', 'the focus stays on the button');
      await page.click('#gks');
      await page.waitForFunction(() => document.getElementById('gks').dataset.added === 'false');
      await page.click('#gks');
      await page.waitForSelector('#gks-note');
      assert.deepEqual(await shortcutRow(page), { label: `Keyboard shortcut | ${clash}`, button: 'Add to GNOME Settings' });
      const sent = (await calls()).filter((c) => c.name === 'shortcut').map((c) => c.args.action);
      assert.deepEqual(sent, ['get', 'add', 'remove', 'add']);
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });

  const others = [
    ['hint', { value: { row: 'hint', command: 'zephalo-world-clock --toggle', added: false, message: '' } },
      "Keyboard shortcut | Bind zephalo-world-clock --toggle to a key in your desktop's keyboard settings."],
    ['a working hotkey', { value: { row: 'none', command: 'zephalo-world-clock --toggle', added: false, message: '' } }, null],
    ['a failing host', { reject: 'no such command' }, null],
  ];
  for (const [name, answer, label] of others) {
    await t.test(name, async () => {
      const { page, calls, errors, close } = await open({ hostStub: { answers: { shortcut: answer } } });
      try {
        await page.click('#btn-settings');
        const asked = async () => (await calls()).some((c) => c.name === 'shortcut');
        for (let i = 0; i < 50 && !(await asked()); i++) await page.waitForTimeout(20);
        await page.waitForTimeout(50);
        const row = await shortcutRow(page);
        assert.deepEqual(row && { label: row.label, button: row.button }, label && { label, button: null });
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    });
  }
});
