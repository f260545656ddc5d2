// Keyboard and screen-reader use of the face, and the desktop's accessibility settings as the host
// reports them: reordering rows with Alt+arrows, the Tab order, the spoken previews of the time
// scrubber, and the "desktop:settings" event (colour scheme, contrast, motion).
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, openPage, closeBrowser, settingsRecord as record, city, skipFor } from './harness.mjs';

after(closeBrowser);

const T = { timeout: 60000 };
const KEY = 'zq-world-clock';

const LONDON = city('London', 'United Kingdom', 'Europe/London', 'LDN', { landmark: 'bigben' });
const NEW_YORK = city('New York', 'United States', 'America/New_York', 'NYC', { landmark: 'liberty' });
const TOKYO = city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO', { landmark: 'tokyotower' });
const DUBAI = city('Dubai', 'United Arab Emirates', 'Asia/Dubai', 'DXB');
const FOUR = [LONDON, NEW_YORK, TOKYO, DUBAI];

const open = (opts = {}) =>
  openPage({ testHooks: true, paused: true, storage: { [KEY]: opts.record || record(FOUR) }, ...opts });

const spoken = (page) => page.$eval('#announcer', (el) => el.textContent.trim());
const order = (page) => page.$$eval('#list .row', (rows) => rows.map((r) => r.querySelector('.nm').textContent));
const storedOrder = (page) =>
  page.evaluate((k) => JSON.parse(localStorage.getItem(k)).cities.map((c) => c.name), KEY);
// What holds the focus, as a short name: an id, a row's city, or a row tool with its city.
const focused = (page) =>
  page.evaluate(() => {
    const a = document.activeElement;
    if (!a || a === document.body) return 'body';
    const row = a.closest('.row');
    const name = row && row.querySelector('.nm').textContent;
    if (a.classList.contains('row')) return 'row:' + name;
    if (a.dataset.act) return a.dataset.act + ':' + name;
    return a.id || a.tagName.toLowerCase();
  });

// Focus moves and keys are the engine's: checked in both.
for (const engine of ENGINES) {
  describe(`keyboard [${engine}]`, { skip: skipFor(engine) }, () => {
    test('Tab walks the header, each row and its tools, then the footer, in visual order', T, async () => {
      const p = await open({ engine });
      try {
        await p.page.focus('#btn-add');
        const seen = [await focused(p.page)];
        for (let i = 0; i < 28; i++) {
          await p.page.keyboard.press('Tab');
          seen.push(await focused(p.page));
        }
        const rowStops = FOUR.flatMap((c) => ['row:', 'home:', 'rename:', 'hours:', 'remove:'].map((s) => s + c.name));
        assert.deepEqual(seen.slice(0, 3 + rowStops.length + 4), [
          'btn-add', 'btn-settings', 'btn-hide', ...rowStops, 'scrub', 'btn-goto', 'btn-next', 'cta',
        ]);
        // Each stop lies below or to the right of the one before it.
        const boxes = await p.page.evaluate(() =>
          Array.from(document.querySelectorAll('.actions button, #list .row, #list .row button, #scrub, #btn-goto, #btn-next, #cta'))
            .map((el) => el.getBoundingClientRect()).map((r) => ({ x: r.left, y: r.top, bottom: r.bottom })));
        for (let i = 1; i < boxes.length; i++) {
          const [a, b] = [boxes[i - 1], boxes[i]];
          assert.ok(b.y >= a.y - 1 && (b.y < a.bottom ? b.x >= a.x - 1 : true), `stop ${i} comes before ${i - 1}`);
        }
      } finally {
        await p.close();
      }
    });

    test('Alt+arrows move the focused row, save the order, keep the focus and announce it', T, async () => {
      const p = await open({ engine });
      try {
        await p.page.focus('#list .row:first-child');
        await p.page.keyboard.press('Alt+ArrowDown');
        assert.deepEqual(await order(p.page), ['New York', 'London', 'Tokyo', 'Dubai']);
        assert.deepEqual(await storedOrder(p.page), ['New York', 'London', 'Tokyo', 'Dubai']);
        assert.equal(await focused(p.page), 'row:London');
        assert.equal(await spoken(p.page), 'London moved to position 2 of 4');
        // Twice more down, to the end; once more changes nothing and says nothing new.
        await p.page.keyboard.press('Alt+ArrowDown');
        await p.page.keyboard.press('Alt+ArrowDown');
        assert.equal(await spoken(p.page), 'London moved to position 4 of 4');
        await p.page.evaluate(() => (document.getElementById('announcer').textContent = ''));
        await p.page.keyboard.press('Alt+ArrowDown');
        assert.deepEqual(await order(p.page), ['New York', 'Tokyo', 'Dubai', 'London']);
        assert.equal(await spoken(p.page), '');
        // From a tool inside a row the row moves too, and the focus goes to the row.
        await p.page.focus('#list .row:nth-child(3) [data-act="rename"]');
        await p.page.keyboard.press('Alt+ArrowUp');
        assert.deepEqual(await order(p.page), ['New York', 'Dubai', 'Tokyo', 'London']);
        assert.equal(await focused(p.page), 'row:Dubai');
        assert.equal(await spoken(p.page), 'Dubai moved to position 2 of 4');
        // The home base stays the home base wherever it goes.
        assert.equal(await p.page.$eval('#list .row.home .nm', (n) => n.textContent), 'London');
        // Plain arrows and arrows in a rename field leave the order alone.
        await p.page.focus('#list .row:first-child');
        await p.page.keyboard.press('ArrowDown');
        await p.page.evaluate(() => window.__zwcTest.rename(window.__zwcTest.getSettings().cities[1].id));
        await p.page.keyboard.press('Alt+ArrowUp');
        assert.deepEqual(await order(p.page), ['New York', 'Dubai', 'Tokyo', 'London']);
        assert.deepEqual(p.errors.filter((e) => e.startsWith('pageerror')), []);
      } finally {
        await p.close();
      }
    });
    test('a press on a row, as for moving the window, leaves no focus and no tools behind', T, async () => {
      const p = await open({ engine });
      try {
        await p.page.click('#list .row:first-child .nm');
        await p.page.mouse.move(5, 5);
        assert.equal(await focused(p.page), 'body');
        // The tools fade out over .15 s once the pointer has left.
        await p.page.waitForFunction(() => getComputedStyle(document.querySelector('#list .row .tools')).opacity === '0', null, { timeout: 5000 });
      } finally {
        await p.close();
      }
    });
  });
}

// Timed by Playwright's clock, which only Debian's Chromium has here; the times they speak are
// written by the rows' formats, checked in both engines (rows.test.mjs).
describe('spoken previews', () => {
  test('700 ms after the last change of the shift the preview is spoken; live again says so', T, async () => {
    const p = await open({ record: record([LONDON, NEW_YORK, TOKYO]) });
    try {
      await p.page.focus('#scrub');
      await p.page.keyboard.press('ArrowRight');
      await p.clock.runFor(500);
      await p.page.keyboard.press('ArrowRight'); // restarts the wait
      await p.clock.runFor(600);
      assert.equal(await spoken(p.page), '');
      await p.clock.runFor(100);
      assert.equal(await spoken(p.page), 'Preview Tue 12:30 PM. London 12:30 PM, New York 7:30 AM, Tokyo 9:30 PM');
      // Neither the minute tick nor the 20-second refresh speaks, though the preview moves on.
      await p.page.evaluate(() => (document.getElementById('announcer').textContent = ''));
      await p.clock.runFor(80000);
      assert.equal(await spoken(p.page), '');
      // The preview ends by itself 90 s after its last change.
      await p.clock.runFor(10000);
      assert.equal(await p.page.evaluate(() => window.__zwcTest.getShift()), 0);
      assert.equal(await spoken(p.page), 'Back to live');
    } finally {
      await p.close();
    }
  });

  test('24-hour times, another home base, a preview cut short, and the ways back to live', T, async () => {
    const p = await open({ record: record([LONDON, TOKYO], { hour12: false, homeId: TOKYO.id }) });
    try {
      const { page, clock } = p;
      await page.focus('#scrub');
      await page.keyboard.press('Shift+ArrowLeft');
      await clock.runFor(300);
      await page.keyboard.press('Home'); // back before anything was said
      assert.equal(await spoken(page), 'Back to live');
      await clock.runFor(2000);
      assert.equal(await spoken(page), 'Back to live');
      await page.keyboard.press('Shift+ArrowLeft');
      await clock.runFor(700);
      assert.equal(await spoken(page), 'Preview Tue 20:00. London 11:00, Tokyo 20:00');
      await page.click('#btn-now');
      assert.equal(await spoken(page), 'Back to live');
      // Live to live is no change: nothing more is said.
      await page.evaluate(() => (document.getElementById('announcer').textContent = ''));
      await page.keyboard.press('Home');
      await clock.runFor(1000);
      assert.equal(await spoken(page), '');
    } finally {
      await p.close();
    }
  });

  test('the region is polite and out of sight', T, async () => {
    const p = await open();
    try {
      const r = await p.page.$eval('#announcer', (el) => {
        const box = el.getBoundingClientRect();
        return { live: el.getAttribute('aria-live'), w: box.width, h: box.height, hidden: el.hidden };
      });
      assert.deepEqual(r, { live: 'polite', w: 1, h: 1, hidden: false });
    } finally {
      await p.close();
    }
  });
});

describe('desktop settings from the host', () => {
  const hostOpen = (extra = {}, opts = {}) => open({ hostStub: true, record: record(FOUR, extra), ...opts });
  const state = (page) =>
    page.evaluate(() => ({
      theme: document.getElementById('card').dataset.theme,
      contrast: document.getElementById('card').dataset.contrast || '',
      motion: document.documentElement.dataset.motion || '',
      pulse: window.__zwcTest.pulseRunning(),
    }));

  test('Auto follows the desktop scheme over the engine\'s own, live, and falls back when it has none', T, async () => {
    const p = await hostOpen({ theme: 'auto' }, { colorScheme: 'light' });
    try {
      assert.equal((await state(p.page)).theme, 'paper');
      await p.emit('desktop:settings', { colorScheme: 'dark' });
      assert.equal((await state(p.page)).theme, 'forest');
      await p.emit('desktop:settings', { colorScheme: 'light' });
      assert.equal((await state(p.page)).theme, 'paper');
      // "No preference" from the desktop hands the choice back to the engine's media query.
      await p.emit('desktop:settings', { colorScheme: 'none' });
      await p.page.emulateMedia({ colorScheme: 'dark' });
      await p.page.waitForFunction(() => document.getElementById('card').dataset.theme === 'forest', null, { timeout: 5000 });
      // A chosen theme is never overridden.
      await p.page.evaluate(() => { window.__zwcTest.getSettings().theme = 'paper'; window.__zwcTest.applyLook(); });
      await p.emit('desktop:settings', { colorScheme: 'dark' });
      assert.equal((await state(p.page)).theme, 'paper');
    } finally {
      await p.close();
    }
  });

  test('reduced motion stops the pulse and every animation; high contrast marks the card', T, async () => {
    const p = await hostOpen();
    try {
      const { page } = p;
      assert.deepEqual(await state(page), { theme: 'forest', contrast: '', motion: '', pulse: true });
      await p.emit('desktop:settings', { reducedMotion: true, contrast: 'high' });
      assert.deepEqual(await state(page), { theme: 'forest', contrast: 'high', motion: 'reduce', pulse: false });
      const anim = await page.evaluate(() => {
        const row = document.querySelector('#list .row');
        const toast = getComputedStyle(document.getElementById('toast'));
        return { row: getComputedStyle(row).animationName, toast: toast.transitionDuration };
      });
      assert.deepEqual(anim, { row: 'none', toast: '0s' });
      // Unknown or malformed fields change nothing; a later report turns both off again.
      await p.emit('desktop:settings', { reducedMotion: 'yes', contrast: 7, colorScheme: {} });
      assert.deepEqual(await state(page), { theme: 'forest', contrast: 'high', motion: 'reduce', pulse: false });
      await p.emit('desktop:settings', 'nonsense');
      await p.emit('desktop:settings', { reducedMotion: false, contrast: 'normal' });
      assert.deepEqual(await state(page), { theme: 'forest', contrast: '', motion: '', pulse: true });
      assert.deepEqual(p.errors.filter((e) => e.startsWith('pageerror')), []);
    } finally {
      await p.close();
    }
  });

  test('without the host the page\'s own reduced-motion query still holds the pulse', T, async () => {
    const p = await open({ reducedMotion: 'reduce' });
    try {
      assert.equal((await state(p.page)).pulse, false);
      assert.equal(await p.page.$eval('#list .row', (r) => getComputedStyle(r).animationName), 'none');
    } finally {
      await p.close();
    }
  });
});
