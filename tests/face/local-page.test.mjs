// The card in German, Japanese and Arabic: rows, date line, status pill,
// the scrubber's preview and copied text, the add-city search by local
// name, holiday names, the right-to-left layout, every script drawn by a
// font that has it, and long names that still fit.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { ENGINES, allowClipboard, clipboardText, drawnBoxOf, openPage, closeBrowser, settingsRecord, pageErrors, skipFor } from './harness.mjs';

const T = { timeout: 60000 };
const KEY = 'zq-world-clock';
after(closeBrowser);

const C = (name, country, tz, code, extra = {}) => ({ id: name + '|' + tz, name, country, tz, code, ...extra });
const LONDON = C('London', 'United Kingdom', 'Europe/London', 'LDN');
const TOKYO = C('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO');
const ZURICH = C('Zurich', 'Switzerland', 'Europe/Zurich', 'ZRH', { label: 'Zoë' });
const BERLIN = C('Berlin', 'Germany', 'Europe/Berlin', 'BER');

// Wednesday 24 December 2025, 16:05 in London.
async function open(locale, cities, { now = '2025-12-24T16:05:00Z', extra = {}, viewport, engine, ownDisplay } = {}) {
  const p = await openPage({ engine, ownDisplay, testHooks: true, paused: true, now, viewport, storage: { [KEY]: settingsRecord(cities, extra) } });
  await p.page.evaluate((l) => window.__zwcTest.setLocale(l), locale);
  return p;
}

const rowTexts = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('#list .row')].map((r) => ({
      name: r.querySelector('.nm').textContent,
      sub: r.querySelector('.sub').textContent,
      t: r.querySelector('.t').textContent,
      ap: r.querySelector('.ap').textContent,
      date: r.querySelector('.d').textContent,
      pill: r.querySelector('.pill').textContent,
      label: r.getAttribute('aria-label'),
    })),
  );

// What Intl writes in each language is the engine's ICU: both engines.
for (const engine of ENGINES) {
  test(`rows, head and pill in German, Japanese and Arabic; labels stay as typed [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const cases = [
      ['de', { lang: 'de', dir: 'ltr', today: 'Mi., 24. Dez.' }, [
        { name: 'London', sub: 'Vereinigtes Königreich · UTC', t: '4:05', ap: 'PM', date: 'Mi., 24. Dez.' },
        { name: 'Tokio', sub: 'Japan · UTC +9', t: '1:05', ap: 'AM', date: 'Do · Morgen · +9 Std.' },
        { name: 'Zürich', sub: 'Zoë · MEZ · UTC +1', t: '5:05', ap: 'PM', date: 'Mi., 24. Dez. · +1 Std.' },
      ]],
      ['ja', { lang: 'ja', dir: 'ltr', today: '12月24日(水)' }, [
        { name: 'ロンドン', sub: 'イギリス · UTC', t: '4:05', ap: '午後', date: '12月24日(水)' },
        { name: '東京', sub: '日本 · JST · UTC +9', t: '1:05', ap: '午前', date: '木 · 明日 · +9 時間' },
        { name: 'チューリッヒ', sub: 'Zoë · UTC +1', t: '5:05', ap: '午後', date: '12月24日(水) · +1 時間' },
      ]],
      ['ar', { lang: 'ar', dir: 'rtl', today: 'الأربعاء، 24 ديسمبر' }, [
        { name: 'لندن', sub: 'المملكة المتحدة · UTC', t: '4:05', ap: 'م', date: 'الأربعاء، 24 ديسمبر' },
        { name: 'طوكيو', sub: 'اليابان · UTC +9', t: '1:05', ap: 'ص', date: 'الخميس · غدًا · +9 س' },
        { name: 'زيورخ', sub: 'Zoë · UTC +1', t: '5:05', ap: 'م', date: 'الأربعاء، 24 ديسمبر · +1 س' },
      ]],
    ];
    for (const [locale, head, want] of cases) {
      const { page, errors, close } = await open(locale, [LONDON, TOKYO, ZURICH], { engine });
      try {
        const got = await rowTexts(page);
        assert.deepEqual(got.map(({ name, sub, t, ap, date }) => ({ name, sub, t, ap, date })), want, locale);
        assert.deepEqual(await page.evaluate(() => ({
          lang: document.documentElement.lang,
          dir: document.documentElement.dir,
          today: document.getElementById('today-date').textContent,
        })), head);
        // The label read out names the city in the language, with its time as the language writes it.
        // (its punctuation is the catalogue's: "東京：…" in Japanese).
        assert.ok(got[1].label.startsWith(want[1].name) && got[1].label.includes(want[1].t), got[1].label);
        // The pill's duration is the language's ("Starts in" itself is the catalogue's
        // text, which puts it where the language does: "あと40 分で始業").
        await page.evaluate(() => window.__zwcTest.setShift(-8 * 60 + 15)); // London 08:20, on its quarter hour 08:15
        const pill = (await rowTexts(page))[0].pill;
        assert.ok(pill.includes({ de: '45 Min.', ja: '45 分', ar: '45 د' }[locale]), pill);
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    }
  });
}

for (const engine of ENGINES) {
  test(`Japanese puts the day period before the time, on the clock and in the results [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const { page, close } = await open('ja', [LONDON], { engine });
    try {
      const box = (sel) => drawnBoxOf(page, sel);
      assert.ok((await box('.row .ap')).x < (await box('.row .t')).x);
      await page.evaluate(() => window.__zwcTest.togglePanel('add'));
      await page.fill('#q', '東京');
      await page.waitForFunction(() => document.querySelector('#results .res .rn')?.textContent === '東京', null, { timeout: 3000 });
      assert.match(await page.textContent('#results .res .rt'), /^午[前後] \d+:\d\d/);
    } finally {
      await close();
    }
  });
}

for (const engine of ENGINES) {
  test(`scrubber preview, its scale and the copied meeting times in the language [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const cases = [
      ['de', 'Vorschau · Mi 8:00 PM', ['12 AM', '6 AM', '12 PM', '6 PM', '12 AM'],
        'Mi., 24. Dez. · 8:00 PM — London ★\nMi., 24. Dez. · 9:00 PM — Zürich (Zoë)', 'Mi., 24. Dez. · 8:00 PM UTC — London ★\nMi., 24. Dez. · 9:00 PM MEZ — Zürich (Zoë)'],
      ['ja', 'プレビュー · 水 午後8:00', ['午前12時', '午前6時', '午後12時', '午後6時', '午前12時'],
        '12月24日(水) · 午後8:00 — ロンドン ★\n12月24日(水) · 午後9:00 — チューリッヒ (Zoë)', null],
      ['ar', 'معاينة · الأربعاء 8:00 م', ['12 ص', '6 ص', '12 م', '6 م', '12 ص'],
        'الأربعاء، 24 ديسمبر · 8:00 م — لندن ★\nالأربعاء، 24 ديسمبر · 9:00 م — زيورخ (Zoë)', null],
    ];
    for (const [locale, preview, ticks, copied, zoned] of cases) {
      const h = await open(locale, [LONDON, ZURICH], { engine, ownDisplay: true });
      const { page, errors, close } = h;
      try {
        await allowClipboard(h);
        await page.evaluate(() => window.__zwcTest.setShift(240));
        assert.equal(await page.textContent('#plan-state'), preview);
        assert.deepEqual(await page.$$eval('#track .ticks span', (spans) => spans.map((e) => e.textContent)), ticks);
        await page.evaluate(() => window.__zwcTest.copyTimes(false));
        assert.equal(await clipboardText(h), copied);
        if (zoned) {
          await page.evaluate(() => window.__zwcTest.copyTimes(true));
          assert.equal(await clipboardText(h), zoned);
        }
        // A 24-hour clock stays 24-hour in every language.
        await page.evaluate(() => {
          window.__zwcTest.getSettings().hour12 = false;
          window.__zwcTest.refresh();
        });
        assert.match(await page.textContent('#plan-state'), /20:00$/);
        assert.equal(await page.textContent('#track .ticks span'), '00:00');
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    }
  });
}

// Local names, folded and compared, typed into the engine's field: both engines.
for (const engine of ENGINES) {
  test(`the add-city search finds a city by its local name, accent- and case-blind [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const cases = [
      ['de', 'wien', 'Wien', 'Österreich'],
      ['de', 'ZURICH', 'Zürich', 'Schweiz'],
      ['fr', 'londres', 'Londres', 'Royaume-Uni'],
      ['es', 'Londres', 'Londres', 'Reino Unido'],
      ['ja', '東京', '東京', '日本'],
      ['zh-CN', '东京', '东京', '日本'],
      ['ar', 'القاهرة', 'القاهرة', 'مصر'],
      ['ja', 'tokyo', '東京', '日本'], // the English name still finds it
    ];
    const { page, errors, close } = await open('en', [LONDON], { engine });
    try {
      await page.evaluate(() => window.__zwcTest.togglePanel('add'));
      for (const [locale, query, name, country] of cases) {
        await page.evaluate((l) => window.__zwcTest.setLocale(l), locale);
        await page.fill('#q', query);
        const first = await page.evaluate(() => {
          const r = document.querySelector('#results .res');
          return r && [r.querySelector('.rn').textContent, r.querySelector('.rc').textContent];
        });
        assert.ok(first, `${locale} ${query}: no result`);
        assert.equal(first[0], name, `${locale} ${query}`);
        assert.ok(first[1].startsWith(country + ' · UTC'), first[1]);
      }
      // The city added keeps its catalogue record; only its display is local.
      await page.evaluate((l) => window.__zwcTest.setLocale(l), 'ja');
      await page.fill('#q', '東京');
      await page.keyboard.press('Enter');
      const added = await page.evaluate(() => window.__zwcTest.getSettings().cities.find((c) => c.tz === 'Asia/Tokyo'));
      assert.deepEqual([added.id, added.name, added.country], ['Tokyo|Asia/Tokyo', 'Tokyo', 'Japan']);
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });
}

test('public holiday names in the language where the data has them, else English; back to English', T, async () => {
  const { page, errors, close } = await open('de', [BERLIN, LONDON], { now: '2025-12-25T11:00:00Z' });
  try {
    const tips = () => page.evaluate(() => [...document.querySelectorAll('#list .pill')].map((p) => p.title.split('\n')[0]));
    assert.deepEqual(await tips(), ['1. Weihnachtstag', 'Weihnachten']);
    await page.evaluate(() => window.__zwcTest.setLocale('en'));
    assert.deepEqual(await tips(), ['Christmas Day', 'Christmas Day']);
    assert.deepEqual(await page.evaluate(() => [document.documentElement.lang, document.documentElement.dir]), ['en', 'ltr']);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

// The right-to-left layout and its keys are the engine's: both engines.
for (const engine of ENGINES) {
  test(`Arabic mirrors the card; pictures, clocks and offsets keep their direction [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const { page, errors, close } = await open('ar', [LONDON, TOKYO], { engine });
    try {
      const box = (sel) => drawnBoxOf(page, sel);
      const row = await box('#list .row');
      const [name, clock, ring, mark, actions] = await Promise.all(['.row .nm', '.row .clock', '.row .ring', '.head .mark', '.head .actions'].map(box));
      // The name on the right, then the clock, the ring on the left; the head likewise.
      assert.ok(name.x + name.width > row.x + row.width - 40, 'the name at the right edge');
      assert.ok(clock.x < name.x && ring.x < clock.x);
      assert.ok(actions.x < mark.x);
      // The offset reads left to right inside the right-to-left line.
      assert.equal(await page.$eval('.row .sub bdi', (el) => el.getAttribute('dir')), 'ltr');
      // The skyline and the day ring are pictures of the place and of a clock: not mirrored.
      for (const sel of ['.row .scene', '.row .ring svg']) {
        assert.equal(await page.$eval(sel, (el) => getComputedStyle(el).transform), 'none', sel);
      }
      // The day runs from right to left: a clock later in the day sits further left, and the
      // arrow key pointing left goes forward in time.
      const dots = await page.evaluate(() => [...document.querySelectorAll('#dots .dot')].map((d) => [d.textContent, d.style.right, d.getBoundingClientRect().x]));
      const ldn = dots.find((d) => d[0] === 'LDN');
      const tyo = dots.find((d) => d[0] === 'TYO');
      assert.ok(ldn[1] && ldn[2] < tyo[2], JSON.stringify(dots)); // 16:05 in London is left of 01:05 in Tokyo
      await page.focus('#scrub');
      const preview = () => page.evaluate(() => window.__zwcTest.getPreview());
      await page.keyboard.press('ArrowLeft');
      assert.equal(await preview(), '2025-12-24T16:15:00.000Z');
      await page.keyboard.press('ArrowRight');
      await page.keyboard.press('ArrowRight');
      assert.equal(await preview(), '2025-12-24T15:45:00.000Z');
      // The settings switches slide the other way.
      await page.evaluate(() => window.__zwcTest.togglePanel('settings'));
      const knob = await page.evaluate(() => {
        const sw = document.querySelector('#panel-settings .switch.on');
        return sw && getComputedStyle(sw, '::after').transform;
      });
      if (knob) assert.match(knob, /matrix\(1, 0, 0, 1, -15, 0\)/);
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });
}

// Every family the card's font stacks name for the scripts the packaged fonts lack.
const STACK = ['DM Sans', 'Playfair Display', 'Noto Sans', 'Noto Serif', 'Noto Sans Arabic', 'Noto Naskh Arabic',
  'Noto Sans CJK JP', 'Noto Sans CJK SC', 'Noto Serif CJK JP', 'Noto Serif CJK SC'];

// Whether an installed font of the family has every character of the text (fontconfig).
function familyCovers(family, text) {
  const chars = [...new Set([...text.replace(/\s/g, '')])].map((c) => c.codePointAt(0).toString(16)).join(' ');
  const out = execFileSync('fc-list', [`${family}:charset=${chars}`, 'family'], { encoding: 'utf8' });
  return out.split('\n').some((line) => line.split(',').includes(family));
}

// The fonts are the engine's business: run in both, so that the widget's finds them as well.
for (const engine of ENGINES) {
test(`every script is drawn by a font of the stacks that has it: no empty boxes [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
  const samples = [
    ['ja', '東京 午後 明日 チューリッヒ'],
    ['zh-CN', '东京 下午 明天 苏黎世'],
    ['ar', 'لندن الأربعاء غدًا ص م'],
    ['de', 'Zürich Österreich Mi., 24. Dez.'],
    ['en', 'Hồ Chí Minh · Thứ Tư'], // Vietnamese
    ['en', 'Kraków Łódź Gdańsk Plzeň Žďár İstanbul Şanlıurfa'], // Polish, Czech, Turkish
  ];
  const { page, errors, close } = await open('en', [LONDON], { engine });
  try {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('DOM.enable');
    await cdp.send('CSS.enable');
    for (const [locale, text] of samples) {
      await page.evaluate((l) => window.__zwcTest.setLocale(l), locale);
      // The name (serif) and the label (sans) of a row show the sample.
      await page.evaluate((t) => {
        const row = document.querySelector('#list .row');
        row.querySelector('.nm').textContent = t;
        row.querySelector('.sub').textContent = t;
        return document.fonts.ready;
      }, text);
      const { root } = await cdp.send('DOM.getDocument', { depth: -1 });
      for (const sel of ['#list .row .nm', '#list .row .sub']) {
        const { nodeId } = await cdp.send('DOM.querySelector', { nodeId: root.nodeId, selector: sel });
        const { fonts } = await cdp.send('CSS.getPlatformFontsForNode', { nodeId });
        const families = fonts.map((f) => f.familyName);
        // A web font is reported by its full name ("Playfair Display Medium").
        for (const f of families) assert.ok(STACK.some((s) => f === s || f.startsWith(s + ' ')), `${sel} "${text}" drawn with ${f} (${families})`);
        // The system fonts among them have the characters the web fonts leave to them.
        const system = fonts.filter((f) => !f.isCustomFont).map((f) => f.familyName);
        const beyond = [...text].filter((c) => c.codePointAt(0) > 0x24f && !/[\u1ea0-\u1ef9\u0300-\u036f·]/.test(c)).join('');
        if (beyond) assert.ok(system.some((f) => familyCovers(f, beyond)), `${sel}: nothing in ${system} has "${beyond}"`);
      }
    }
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});
}

// The window around long names is checked in the widget's engine by window-fit.test.mjs; this one
// reads the fit the stub host is asked for, which only Debian's Chromium has here.
test('long local names fit the card with an ellipsis, and the window follows the card', T, async () => {
  const long = [
    C('Ho Chi Minh City', 'Vietnam', 'Asia/Ho_Chi_Minh', 'SGN', { label: 'Nguyễn Thị Minh Khai · Kundenbetreuung' }),
    C('Dar es Salaam', 'Tanzania', 'Africa/Dar_es_Salaam', 'DAR'),
    C('Mexico City', 'Mexico', 'America/Mexico_City', 'MEX'),
    C('Addis Ababa', 'Ethiopia', 'Africa/Addis_Ababa', 'ADD'),
  ];
  for (const locale of ['de', 'ar', 'ja']) {
    const { page, errors, close, calls } = await openPage({ testHooks: true, paused: true, hostStub: true, now: '2025-12-24T16:05:00Z', storage: { [KEY]: settingsRecord(long) } });
    try {
      const before = await page.evaluate(() => document.getElementById('card').getBoundingClientRect().width);
      await page.evaluate((l) => window.__zwcTest.setLocale(l), locale);
      await page.evaluate(() => document.fonts.ready);
      const report = await page.evaluate(() => {
        const card = document.getElementById('card').getBoundingClientRect();
        const out = [];
        for (const el of document.querySelectorAll('#list .row .nm, #list .row .sub, #list .row .d, #list .row .pill, .head #today-date, #plan-state')) {
          const b = el.getBoundingClientRect();
          if (!b.width) continue;
          const cs = getComputedStyle(el);
          const clipped = el.scrollWidth > el.clientWidth + 1;
          // Cut short only with an ellipsis (its own or its box's), and never past the card.
          const box = el.closest('.name, .sub, .d, .pill, .today, .plan-state') || el;
          const ellipsis = cs.textOverflow === 'ellipsis' || getComputedStyle(box).textOverflow === 'ellipsis';
          if ((clipped && !ellipsis) || b.left < card.left - 0.5 || b.right > card.right + 0.5) out.push([el.className || el.id, el.textContent, clipped, ellipsis]);
        }
        return { out, width: card.width, names: [...document.querySelectorAll('#list .nm')].map((n) => n.textContent) };
      });
      assert.deepEqual(report.out, [], locale);
      assert.equal(report.width, before, 'the card keeps its width');
      if (locale === 'de') assert.deepEqual(report.names, ['Ho-Chi-Minh-Stadt', 'Daressalam', 'Mexiko-Stadt', 'Addis Abeba']);
      // The host is told the card's size.
      const fits = (await calls()).filter((c) => c.name === 'fit');
      const last = fits[fits.length - 1];
      const size = await page.evaluate(() => {
        const b = document.getElementById('card').getBoundingClientRect();
        return { width: b.width, height: b.height };
      });
      assert.deepEqual(last && { width: last.args.width, height: last.args.height }, size);
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  }
});
