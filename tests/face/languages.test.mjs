// The face in another language: the Language row switches every text at run
// time and back, the host hears the language for the tray, and a run through
// the face's states in a pseudo-language (accented, 40 % longer) finds no text
// that bypassed the catalogue and no text that overflows its box.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, openPage, closeBrowser, city, pageErrors, settingsRecord, skipFor } from './harness.mjs';
import { routePseudo } from './pseudo.mjs';

after(closeBrowser);

const T = { timeout: 60000 };
// Tuesday 4 March 2025, 12:00 UTC.
const NOW = '2025-03-04T12:00:00Z';
const CITIES = [
  city('London', 'United Kingdom', 'Europe/London', 'LDN'),
  city('New York', 'United States', 'America/New_York', 'NYC'),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO'),
];

// In the widget's engine the page has the widget's real host and the window's size.
function open(opts = {}) {
  const widget = opts.engine === 'widget';
  return openPage({
    now: NOW, paused: true, testHooks: true, hostStub: !widget,
    storage: { 'zq-world-clock': settingsRecord(CITIES, opts.extra || {}) },
    viewport: { width: 460, height: 900 },
    ...opts,
  });
}

const headText = (page) => page.evaluate(() => [
  document.querySelector('.title h1').textContent,
  document.getElementById('today-state').textContent,
  document.getElementById('btn-settings').getAttribute('aria-label'),
]);

async function chooseLanguage(page, value) {
  if (await page.evaluate(() => document.getElementById('panel-settings').hidden)) await page.click('#btn-settings');
  await page.selectOption('#lang', value);
  await page.waitForFunction((v) => {
    const el = document.getElementById('lang');
    return el && el.value === v && document.activeElement === el;
  }, value, { timeout: 5000 });
}

test('the Language row switches the face at run time, tells the host, and is saved', T, async () => {
  const { page, calls, errors, close } = await open();
  try {
    await routePseudo(page, 'ja');
    assert.deepEqual(await headText(page), ['World Clock', 'Live', 'Settings']);
    await page.click('#btn-settings');
    const options = await page.$$eval('#lang option', (os) => os.map((o) => [o.value, o.textContent, o.selected]));
    assert.deepEqual(options, [
      ['system', 'System', true], ['de', 'Deutsch', false], ['fr', 'Français', false], ['es', 'Español', false],
      ['pt-BR', 'Português (Brasil)', false], ['ja', '日本語', false], ['zh-CN', '简体中文', false], ['ar', 'العربية', false],
    ]);
    await chooseLanguage(page, 'ja');
    assert.deepEqual(await headText(page), ['[Ŵöŕļð Çļöçķ~~~~~]', '[Ļîṽé~~]', '[Ŝéţţîñĝš~~~~]']);
    assert.equal(await page.textContent('#panel-settings .set-row span'), '[Ţĥéɱé~~]');
    // The language names stay in their own language.
    assert.equal(await page.textContent('#lang option[value="de"]'), 'Deutsch');
    assert.equal(await page.evaluate(() => window.__zwcTest.getSettings().language), 'ja');
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem('zq-world-clock'))).language, 'ja');
    assert.equal(await page.evaluate(() => window.__zwcTest.locale()), 'ja');
    assert.deepEqual((await calls()).filter((c) => c.name === 'set_language').map((c) => c.args), [{ language: 'ja' }]);

    // "System" follows the browser's languages here (en-GB): English again, the host told so.
    await chooseLanguage(page, 'system');
    assert.deepEqual(await headText(page), ['World Clock', 'Live', 'Settings']);
    assert.equal(await page.textContent('#panel-settings .set-row span'), 'Theme');
    assert.deepEqual((await calls()).filter((c) => c.name === 'set_language').map((c) => c.args), [{ language: 'ja' }, { language: 'en' }]);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

// A language's place names arrive a moment after its texts; the rows stay whole throughout and
// show the new language at once, with no minute in between (the clock stands still here).
test('the rows stay whole when the language changes, and switch to it at once', T, async () => {
  const { page, errors, close } = await open();
  try {
    const rows = () => page.evaluate(() => [...document.querySelectorAll('#list .row')].map((r) =>
      ['.nm', '.t', '.sub', '.d', '.pw'].map((s) => r.querySelector(s).textContent).join(' | ')));
    for (const [tag, tokyo] of [['de', 'Tokio'], ['ar', 'طوكيو'], ['system', 'Tokyo']]) {
      await chooseLanguage(page, tag);
      await page.waitForFunction((name) => [...document.querySelectorAll('#list .row .nm')].some((n) => n.textContent === name), tokyo, { timeout: 5000 })
        .catch(() => {});
      const shown = await rows();
      assert.equal(shown.length, CITIES.length);
      for (const row of shown) assert.ok(row.split(' | ').every((part) => part.trim()), `${tag}: a part of "${row}" is empty`);
      assert.ok(shown.some((row) => row.startsWith(tokyo + ' | ')), `${tag}: ${shown.join(' / ')}`);
    }
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('"System" follows the host\'s language list, in its order, to the first shipped language', T, async () => {
  const hostStub = { answers: { get_os: { value: { alwaysOnTop: false, openAtLogin: false, platform: 'linux', hotkey: 'Ctrl+Alt+Shift+W', languages: ['sv_SE', 'fr_CA.UTF-8', 'de'] } } } };
  const { page, calls, close } = await open({ hostStub });
  try {
    await routePseudo(page, 'fr');
    await page.reload();
    await page.waitForFunction(() => window.__zwcTest && window.__zwcTest.booted, null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.__zwcTest.locale()), 'fr');
    assert.equal(await page.textContent('.title h1'), '[Ŵöŕļð Çļöçķ~~~~~]');
    assert.ok((await calls()).some((c) => c.name === 'set_language' && c.args.language === 'fr'));
  } finally {
    await close();
  }
});

// Every visible text, tooltip and accessible name on the page that is not the
// pseudo-language's, and every text wider than its box. What is allowed to
// stay as it is: user labels, city and country names, city codes, language
// names, times, numbers, keyboard shortcuts, the site's name and what the
// date and time formatters write (weekdays, months, AM/PM, zones, "5h 30m").
function audit() {
  const allowedWords = new Set([
    ...window.__zwcAllowed,
    'Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat',
    'Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec',
    'AM', 'PM', 'UTC', 'same', 'time', 'ahead', 'back', 'Ctrl', 'Alt', 'Shift', 'W', 'zephalo', 'app',
    'Deutsch', 'Français', 'Español', 'Português', 'Brasil', '日本語', '简体中文', 'العربية',
  ]);
  const unbracket = (text) => {
    let t = text;
    for (let before = ''; before !== t;) {
      before = t;
      t = t.replace(/\[[^[\]]*\]/g, ' ');
    }
    return t;
  };
  const residue = (text) => unbracket(text)
    .split(/[\s,.;:·—–\-+−×✓★/()|'"→<>…]+/)
    .filter((w) => w && !allowedWords.has(w) && !/^[\d:]+[hmd]?$/.test(w) && !/^[A-Z]{2,5}$/.test(w));
  const visible = (el) => {
    if (el.closest('[hidden]')) return false;
    const r = el.getBoundingClientRect();
    const cs = getComputedStyle(el);
    return r.width > 0 && r.height > 0 && cs.visibility !== 'hidden' && cs.display !== 'none';
  };
  const bad = [];
  const overflow = [];
  const card = document.getElementById('card').getBoundingClientRect();
  const seen = new Set();
  for (const el of document.querySelectorAll('#card *')) {
    if (el.closest('svg, select, .announcer') && el.tagName !== 'SELECT') continue;
    // The search results' city and country names come from the city catalogue.
    const named = el.closest('.rn, .rc');
    for (const attr of ['title', 'aria-label', 'placeholder', 'aria-valuetext']) {
      const v = el.getAttribute(attr);
      if (v && residue(v).length) bad.push(`${attr} of ${el.id || el.className}: ${v}`);
    }
    const own = Array.from(el.childNodes).some((n) => n.nodeType === 3 && n.textContent.trim());
    if (!own || !visible(el)) continue;
    // The outermost element with text of its own is checked with all its text.
    let outer = el;
    for (let p = el.parentElement; p && p.id !== 'card'; p = p.parentElement) {
      if (Array.from(p.childNodes).some((n) => n.nodeType === 3 && n.textContent.trim())) outer = p;
    }
    if (seen.has(outer)) continue;
    seen.add(outer);
    const text = Array.from(outer.querySelectorAll('*')).concat(outer).length &&
      (function texts(n) { return n.nodeType === 3 ? n.textContent : Array.from(n.childNodes).map(texts).join(' '); })(outer);
    const words = named ? [] : residue(text);
    if (words.length) bad.push(`text of ${outer.id || outer.className}: ${outer.textContent.trim()} (${words.join(' ')})`);
    // The box that holds the text: the element, or for an inline one its block.
    let box = outer;
    while (box.parentElement && getComputedStyle(box).display === 'inline') box = box.parentElement;
    const ellipsis = [outer, box].some((b) => getComputedStyle(b).textOverflow === 'ellipsis');
    const r = outer.getBoundingClientRect();
    const spills = r.left < card.left - 1 || r.right > card.right + 1;
    if (!ellipsis && (box.scrollWidth > box.clientWidth + 1 || spills)) {
      overflow.push(`${outer.id || outer.className}: ${outer.textContent.trim()} (${box.scrollWidth} > ${box.clientWidth})`);
    }
  }
  const toast = document.getElementById('toast');
  if (toast.textContent.trim() && residue(toast.textContent).length) bad.push('notice: ' + toast.textContent);
  const speech = document.getElementById('announcer').textContent;
  if (speech.trim() && residue(speech).length) bad.push('announcement: ' + speech);
  return { bad, overflow };
}

// The states of the face a user meets, each followed by `check(name)`.
async function walkStates(page, check) {
  await check('rows');
  // A label, a clock's own hours (its tooltip), the scrubber moved three hours on.
  await page.evaluate(() => {
    const s = window.__zwcTest.getSettings();
    s.cities[1].label = 'Vellamy · Design';
    s.cities[2].workStart = 10;
    s.cities[2].workEnd = 16;
    window.__zwcTest.rebuild();
    window.__zwcTest.setShift(180);
  });
  await check('scrubbing');
  await page.evaluate(() => window.__zwcTest.jumpToOverlap(1));
  await check('next overlap notice');
  await page.evaluate(() => window.__zwcTest.setShift(0));
  await page.click('#btn-add');
  await page.fill('#q', 'lis');
  await check('add-city search');
  await page.fill('#q', 'zzzzqq');
  await check('no match');
  // Five more fill the card's eight.
  await page.evaluate(() => ['lima', 'paris', 'lagos', 'sydney', 'oslo'].forEach((q) => window.__zwcTest.addCity(window.__zwcTest.search(q)[0])));
  await page.click('#btn-add');
  await check('all clocks in use');
  await page.evaluate(() => window.__zwcTest.togglePanel('settings'));
  await check('settings panel');
  await page.evaluate(() => window.__zwcTest.togglePanel(null));
  await page.evaluate(() => window.__zwcTest.rename(window.__zwcTest.getSettings().cities[0].id));
  await check('rename field');
  await page.keyboard.press('Escape');
  await page.click('.row[data-id] [data-act="hours"]', { force: true });
  await check('hours editor');
  await page.keyboard.press('Escape');
  await page.evaluate(() => window.__zwcTest.removeCity(window.__zwcTest.getSettings().cities[0].id));
  await check('removed, with undo');
  await page.evaluate(() => {
    for (const c of [...window.__zwcTest.getSettings().cities]) window.__zwcTest.removeCity(c.id);
  });
  await check('empty');
}

async function auditPage(page) {
  await page.evaluate(() => {
    // Names the user or the catalogue gave, which no catalogue translates.
    window.__zwcAllowed = ['London', 'United', 'Kingdom', 'New', 'York', 'States', 'Tokyo', 'Japan', 'Vellamy', 'Design', 'Lisbon', 'Portugal', 'Lima', 'Peru', 'LDN', 'NYC', 'TYO'];
    // What Intl writes in the card's language (weekdays, months, day periods,
    // "tomorrow", units, country names) and the local names of the clocks.
    const loc = window.__zwcTest.locale();
    const words = (text) => String(text).split(/[\s,.;:·—–\-+−×✓★/()|'"→<>…]+/).filter(Boolean);
    const add = (text) => {
      for (const w of words(text)) window.__zwcAllowed.push(w, w.charAt(0).toLocaleUpperCase(loc) + w.slice(1));
    };
    const written = (options, at) => add(new Intl.DateTimeFormat(loc, { ...options, timeZone: 'UTC' }).format(at));
    for (let d = 0; d < 7; d++) {
      for (const weekday of ['short', 'long']) written({ weekday }, new Date(Date.UTC(2024, 0, 7 + d)));
    }
    for (let m = 0; m < 12; m++) {
      for (const month of ['short', 'long']) written({ month }, new Date(Date.UTC(2024, m, 10)));
    }
    for (const h of [3, 15]) written({ hour: 'numeric', hour12: true }, new Date(Date.UTC(2024, 0, 1, h)));
    for (const n of [-1, 1]) add(new Intl.RelativeTimeFormat(loc, { numeric: 'auto' }).format(n, 'day'));
    for (const unit of ['day', 'hour', 'minute']) {
      for (const unitDisplay of ['narrow', 'short', 'long']) {
        for (const n of [1, 2, 5]) add(new Intl.NumberFormat(loc, { style: 'unit', unit, unitDisplay }).format(n));
      }
    }
    const regions = new Intl.DisplayNames(loc, { type: 'region' });
    for (const code of ['GB', 'US', 'JP', 'PT', 'PE', 'FR', 'NG', 'AU', 'NO']) add(regions.of(code));
    for (const c of window.__zwcTest.getSettings().cities) add(window.__zwcTest.cityName(c));
  });
  return page.evaluate(`(${audit.toString()})()`);
}

test('pseudo-language: every state of the face shows only catalogue texts, and none overflows', { timeout: 120000 }, async () => {
  const { page, errors, close } = await open({ viewport: { width: 460, height: 1000 } });
  try {
    // In English the audit finds the texts it looks at.
    assert.ok((await auditPage(page)).bad.length > 10);
    await routePseudo(page, 'de');
    await page.evaluate(() => window.__zwcTest.setLocale('de'));
    const states = [];
    await walkStates(page, async (name) => {
      const found = await auditPage(page);
      if (process.env.ZWC_PSEUDO_DUMP) console.log(name, JSON.stringify(found, null, 1));
      states.push([name, found]);
    });
    assert.deepEqual(states.filter(([, f]) => f.bad.length || f.overflow.length), []);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

// The shipped catalogues (po/, compiled as the build does): no text overflows
// its box in any of them, with the fonts and the line breaking of either engine.
for (const engine of ENGINES) {
  for (const tag of ['de', 'fr', 'es', 'pt-BR', 'ja', 'zh-CN', 'ar']) {
    test(`${tag}: no text overflows its box [${engine}]`, { timeout: 120000, skip: skipFor(engine) }, async () => {
      const { page, errors, close } = await open({ engine, viewport: { width: 460, height: 1000 } });
      try {
        await page.evaluate((t) => window.__zwcTest.setLocale(t), tag);
        assert.equal(await page.evaluate(() => document.querySelectorAll('#list .row').length), CITIES.length);
        const states = [];
        await walkStates(page, async (name) => states.push([name, (await auditPage(page)).overflow]));
        assert.deepEqual(states.filter(([, o]) => o.length), []);
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    });
  }
}
