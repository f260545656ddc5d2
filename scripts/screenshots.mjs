// Renders the real page in headless Chromium in every look the widget has and
// writes one PNG per case to build/screenshots/ for review: each theme × size ×
// density, previewing, with each panel open, hovering a row, with the empty
// list and with a notice showing. With --docs it also refreshes the two README
// pictures docs/screenshot-forest.png and docs/screenshot-paper.png. With
// --languages it renders only the README's pictures of the card in German,
// Japanese and Arabic: docs/card-de.png, docs/card-ja.png, docs/card-ar.png.
// With --team it renders only the README's team of eight, docs/card-team.png,
// and the team panel's preview of an import, docs/team-import.png.
//
// Every case runs at a fixed instant and zone, so the pictures only change when
// the face does. Each picture shows what the window shows: the card and its
// 22 px margin; review pictures put it on a desktop-like backdrop so the card's
// shadow and transparency can be judged, the README pictures keep the page
// transparent.

import fs from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { openPage, closeBrowser } from '../tests/face/harness.mjs';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const OUT = path.join(ROOT, 'build', 'screenshots');
const DOCS = path.join(ROOT, 'docs');
const MARGIN = 22;

// Tuesday 4 March 2025, 14:05 in London: a working afternoon there, morning in
// New York, evening in Bengaluru and night in Tokyo, so all pill kinds show.
const NOW = '2025-03-04T14:05:00Z';

const CITIES = [
  { id: 'London|Europe/London', name: 'London', country: 'United Kingdom', tz: 'Europe/London', code: 'LDN', landmark: 'bigben' },
  { id: 'New York|America/New_York', name: 'New York', country: 'United States', tz: 'America/New_York', code: 'NYC', landmark: 'empirestate' },
  { id: 'Bengaluru|Asia/Kolkata', name: 'Bengaluru', country: 'India', tz: 'Asia/Kolkata', code: 'BLR', label: 'Priya · Design' },
  { id: 'Tokyo|Asia/Tokyo', name: 'Tokyo', country: 'Japan', tz: 'Asia/Tokyo', code: 'TYO', landmark: 'tokyotower' },
];

function settings(over = {}) {
  return {
    version: 1,
    cities: CITIES,
    homeId: CITIES[0].id,
    theme: 'forest',
    hour12: true,
    size: 'm',
    density: 'scenic',
    workStart: 9,
    workEnd: 18,
    ...over,
  };
}

const BACKDROP =
  'html{background:linear-gradient(135deg,#5d6f78 0%,#8a9a8f 50%,#c9c2b3 100%) !important}';

async function shoot(name, { over = {}, act = null, backdrop = true, file = null, locale = null, team = false } = {}) {
  const session = await openPage({
    timezoneId: 'Europe/London',
    locale: locale ? LANGUAGE_CARDS[locale] : 'en-GB',
    now: NOW,
    paused: true,
    testHooks: !!locale || team,
    storage: { 'zq-world-clock': settings(over) },
    colorScheme: over.theme === 'paper' ? 'light' : 'dark',
    viewport: { width: 520, height: 1200 },
  });
  const { page } = session;
  try {
    if (backdrop) await page.addStyleTag({ content: BACKDROP });
    // The card's language, as the language setting would choose it.
    if (locale) await page.evaluate((l) => window.__zwcTest.setLocale(l), locale);
    await page.evaluate(() => document.fonts.ready);
    if (act) await act(page);
    // Let entrance animations and transitions settle (the page clock is paused,
    // animations run on real time).
    await page.waitForTimeout(600);
    const box = await page.locator('#card').boundingBox();
    const clip = {
      x: Math.max(0, box.x - MARGIN),
      y: Math.max(0, box.y - MARGIN),
      width: Math.ceil(box.width + 2 * MARGIN),
      height: Math.ceil(box.height + 2 * MARGIN),
    };
    const target = file || path.join(OUT, `${name}.png`);
    await page.screenshot({ path: target, clip, omitBackground: !backdrop, animations: 'disabled' });
    if (session.errors.length) console.warn(`  ${name}: page reported ${session.errors.join('; ')}`);
    console.log(path.relative(ROOT, target));
  } finally {
    await session.close();
  }
}

const openAdd = async (page) => {
  await page.click('#btn-add');
  await page.fill('#q', 'san');
};
const openSettings = (page) => page.click('#btn-settings');
const preview = async (page) => {
  await page.focus('#scrub');
  for (let i = 0; i < 6; i++) await page.keyboard.press('Shift+ArrowRight');
  await page.keyboard.press('ArrowRight');
};
const hoverRow = (page) => page.hover('.row:nth-child(2) .info');
const notice = (page) => page.click('.row:nth-child(4) [data-act="remove"]', { force: true });

// A team of eight in six zones, labelled with its people, compact.
const TEAM = [
  CITIES[0], { ...CITIES[1], label: 'Sam · Sales' },
  { id: 'Lisbon|Europe/Lisbon', name: 'Lisbon', country: 'Portugal', tz: 'Europe/Lisbon', code: 'LIS', label: 'Inês' },
  { id: 'Berlin|Europe/Berlin', name: 'Berlin', country: 'Germany', tz: 'Europe/Berlin', code: 'BER', label: 'Jonas · Platform' },
  { id: 'San Francisco|America/Los_Angeles', name: 'San Francisco', country: 'United States', tz: 'America/Los_Angeles', code: 'SFO', label: 'Maya', workStart: 10, workEnd: 19 },
  { id: 'São Paulo|America/Sao_Paulo', name: 'São Paulo', country: 'Brazil', tz: 'America/Sao_Paulo', code: 'SAO', label: 'Rafael' },
  CITIES[2], CITIES[3],
];
const importTeam = async (page) => {
  const text = await page.evaluate(() => {
    const S = window.__zwcTest.getSettings();
    const text = window.__zwcTest.teamText();
    S.cities = S.cities.slice(0, 3);
    window.__zwcTest.rebuild();
    return text;
  });
  await page.evaluate((t) => window.__zwcTest.readTeam(t), text);
};

// The languages pictured in the README, with the browser's own locale for each.
const LANGUAGE_CARDS = { de: 'de-DE', ja: 'ja-JP', ar: 'ar-EG' };

async function main() {
  const docs = process.argv.includes('--docs');
  await fs.mkdir(OUT, { recursive: true });
  if (process.argv.includes('--team')) {
    await fs.mkdir(DOCS, { recursive: true });
    await shoot('card-team', { over: { cities: TEAM, density: 'compact' }, backdrop: false, file: path.join(DOCS, 'card-team.png') });
    await shoot('team-import', { over: { cities: TEAM }, team: true, act: importTeam, backdrop: false, file: path.join(DOCS, 'team-import.png') });
    return;
  }
  if (process.argv.includes('--languages')) {
    await fs.mkdir(DOCS, { recursive: true });
    for (const locale of Object.keys(LANGUAGE_CARDS)) {
      await shoot(`card-${locale}`, { locale, backdrop: false, file: path.join(DOCS, `card-${locale}.png`) });
    }
    return;
  }
  for (const theme of ['forest', 'paper']) {
    for (const size of ['s', 'm', 'l']) {
      for (const density of ['scenic', 'compact']) {
        await shoot(`${theme}-${size}-${density}`, { over: { theme, size, density } });
      }
    }
    await shoot(`${theme}-previewing`, { over: { theme }, act: preview });
    await shoot(`${theme}-compact-previewing`, { over: { theme, density: 'compact' }, act: preview });
    await shoot(`${theme}-panel-add`, { over: { theme, cities: CITIES.slice(0, 3) }, act: openAdd });
    await shoot(`${theme}-panel-settings`, { over: { theme }, act: openSettings });
    await shoot(`${theme}-hover-row`, { over: { theme }, act: hoverRow });
    await shoot(`${theme}-compact-hover-row`, { over: { theme, density: 'compact' }, act: hoverRow });
    await shoot(`${theme}-notice`, { over: { theme }, act: notice });
    await shoot(`${theme}-empty`, { over: { theme, cities: [], homeId: null } });
    if (docs) {
      await fs.mkdir(DOCS, { recursive: true });
      await shoot(`docs-${theme}`, {
        over: { theme },
        backdrop: false,
        file: path.join(DOCS, `screenshot-${theme}.png`),
      });
    }
  }
}

try {
  await main();
} finally {
  await closeBrowser();
}
