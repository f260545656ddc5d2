// The look on the card (theme, size, density, list height cap), the notice
// line and the window fit, in headless Chromium with a fixed clock.
import { test, describe, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, openPage, closeBrowser, skipFor } from './harness.mjs';
import { contrast } from './text-contrast.mjs';

after(closeBrowser);

const T = { timeout: 30000 };
const KEY = 'zq-world-clock';
const TOKYO = { id: 'Tokyo|Asia/Tokyo', name: 'Tokyo', country: 'Japan', tz: 'Asia/Tokyo', code: 'TYO', landmark: 'tokyotower' };

function record(extra = {}) {
  return {
    version: 1, cities: [TOKYO], homeId: TOKYO.id, theme: 'forest', hour12: true,
    size: 'm', density: 'scenic', workStart: 9, workEnd: 18, ...extra,
  };
}

// The available screen height is whatever the test says it is.
function fakeScreen() {
  window.__availHeight = 1400;
  Object.defineProperty(screen, 'availHeight', { configurable: true, get: () => window.__availHeight });
}

const open = (opts = {}) =>
  openPage({ testHooks: true, paused: true, initScript: fakeScreen, storage: { [KEY]: record(opts.extra) }, ...opts });

const look = (page) =>
  page.$eval('#card', (c) => ({
    theme: c.dataset.theme,
    size: c.dataset.size,
    density: c.dataset.density,
    listMax: c.style.getPropertyValue('--list-max'),
  }));

describe('applyLook', () => {
  // The colour scheme's media query and the fades are the engine's: both engines.
  for (const engine of ENGINES) {
    describe(`in the ${engine} engine`, { skip: skipFor(engine) }, () => {
      test('"auto" follows the system colour scheme, at once', T, async () => {
        const p = await open({ engine, extra: { theme: 'auto', density: 'compact' }, colorScheme: 'dark' });
        try {
          assert.deepEqual(await look(p.page), { theme: 'forest', size: 'm', density: 'compact', listMax: '954px' });
          await p.page.emulateMedia({ colorScheme: 'light' });
          await p.page.waitForFunction(() => document.getElementById('card').dataset.theme === 'paper', null, { timeout: 5000 });
          // The rows' ring glyphs follow with the rest of the card, not at the
          // next minute.
          const glyph = await p.page.$eval('#list .row .ring g', (g) => g.getAttribute('fill'));
          assert.ok(['#b8893a', '#526659'].includes(glyph), glyph);
          assert.deepEqual(p.errors.filter((e) => e.startsWith('pageerror')), []);
        } finally {
          await p.close();
        }
      });

      test('a chosen theme ignores the system scheme', T, async () => {
        const p = await open({ engine, extra: { theme: 'paper' }, colorScheme: 'dark' });
        try {
          assert.equal((await look(p.page)).theme, 'paper');
          await p.page.emulateMedia({ colorScheme: 'light' });
          await p.page.evaluate(() => window.__zwcTest.getSettings().theme = 'forest');
          await p.page.emulateMedia({ colorScheme: 'dark' });
          // Without an explicit applyLook the card keeps what was applied.
          assert.equal((await look(p.page)).theme, 'paper');
        } finally {
          await p.close();
        }
      });

      // The page starts in the default dark look; a light theme that faded in from it would show
      // a dark card for a moment as the window appears. A later change of theme still fades.
      test('the first look is put at once, later changes fade', T, async () => {
        const p = await open({ engine, extra: { theme: 'paper' } });
        try {
          const fades = () => p.page.evaluate(() => document.getAnimations()
            .filter((a) => a instanceof CSSTransition).map((a) => `${a.effect.target.className} ${a.transitionProperty}`));
          assert.deepEqual(await fades(), []);
          await p.page.evaluate(() => {
            window.__zwcTest.getSettings().theme = 'forest';
            window.__zwcTest.applyLook();
          });
          assert.ok((await fades()).includes('card color'));
        } finally {
          await p.close();
        }
      });
    });
  }

  test('list height cap by size and screen height, with its floor', T, async () => {
    const p = await open();
    try {
      const cases = [
        // [size, available height, --list-max]
        ['m', 1400, '954px'],
        ['s', 1400, '1150px'],
        ['l', 1400, `${(1400 * 0.86) / 1.16 - 250}px`],
        ['xl', 1400, '954px'],
        ['m', 800, '520px'],
      ];
      for (const [size, h, want] of cases) {
        const got = await p.page.evaluate(([s, a]) => {
          window.__availHeight = a;
          window.__zwcTest.getSettings().size = s;
          window.__zwcTest.applyLook();
          return document.getElementById('card').style.getPropertyValue('--list-max');
        }, [size, h]);
        assert.equal(got, want, `${size} at ${h}`);
      }
    } finally {
      await p.close();
    }
  });
});

describe('toast', () => {
  const state = (page) =>
    page.$eval('#toast', (t) => ({ shown: t.classList.contains('show'), html: t.innerHTML, pe: getComputedStyle(t).pointerEvents }));

  test('plain notice: escaped, shown 1.8 s, takes no clicks', T, async () => {
    const p = await open();
    try {
      await p.page.evaluate(() => window.__zwcTest.toast('<i>Tom</i> & "Jerry"'));
      assert.deepEqual(await state(p.page), { shown: true, html: '&lt;i&gt;Tom&lt;/i&gt; &amp; "Jerry"', pe: 'none' });
      await p.clock.runFor(1799);
      assert.equal((await state(p.page)).shown, true);
      await p.clock.runFor(1);
      assert.equal((await state(p.page)).shown, false);
    } finally {
      await p.close();
    }
  });

  test('notice with an action: 5 s, clickable, runs once and hides; a later notice replaces it', T, async () => {
    const p = await open();
    try {
      const offer = () =>
        p.page.evaluate(() => {
          window.__ran = 0;
          window.__zwcTest.toast('Removed Tokyo', 'Undo', () => window.__ran++);
        });
      await offer();
      let s = await state(p.page);
      assert.equal(s.shown, true);
      assert.equal(s.pe, 'auto');
      // The action reads as a link on the notice, apart from its message.
      const action = await p.page.$eval('#toast button', (b) => {
        const cs = getComputedStyle(b);
        const fill = getComputedStyle(document.getElementById('toast')).backgroundColor;
        return { text: b.textContent, underline: cs.textDecorationLine, colour: cs.color, fill, margin: parseFloat(cs.marginLeft) };
      });
      assert.equal(action.text, 'Undo');
      assert.equal(action.underline, 'underline');
      assert.ok(action.margin > 0);
      assert.ok(contrast(action.colour, action.fill) >= 4.5, `${action.colour} on ${action.fill}`);
      await p.clock.runFor(4999);
      assert.equal((await state(p.page)).shown, true);
      await p.page.click('#toast button');
      s = await state(p.page);
      assert.equal(s.shown, false);
      // A second click of a double click still ends on the notice, a moment after it went.
      assert.equal(s.pe, 'auto');
      await p.clock.runFor(700);
      assert.equal((await state(p.page)).pe, 'none');
      assert.equal(await p.page.evaluate(() => window.__ran), 1);

      // Replaced after two seconds: the new one keeps its own 1.8 s.
      await offer();
      await p.clock.runFor(2000);
      await p.page.evaluate(() => window.__zwcTest.toast('Meeting times copied'));
      s = await state(p.page);
      assert.deepEqual(s, { shown: true, html: 'Meeting times copied', pe: 'none' });
      await p.clock.runFor(1799);
      assert.equal((await state(p.page)).shown, true);
      await p.clock.runFor(1);
      assert.equal((await state(p.page)).shown, false);
      await p.clock.runFor(5000);
      assert.equal(await p.page.evaluate(() => window.__ran), 0);
    } finally {
      await p.close();
    }
  });

  test('esc covers the five markup characters', T, async () => {
    const p = await open();
    try {
      assert.equal(await p.page.evaluate(() => window.__zwcTest.esc(`<a href="x">Tom's & co</a>`)),
        '&lt;a href=&quot;x&quot;&gt;Tom&#39;s &amp; co&lt;/a&gt;');
    } finally {
      await p.close();
    }
  });
});

// A face the text has not needed yet costs the engine a system-font stand-in per size and weight
// at the first layout; the boot loads every face of the style sheet before it draws the rows.
describe('faces at the start', () => {
  // At the moment the first row enters the list: the faces not loaded yet.
  function watchFirstRow() {
    new MutationObserver((records, observer) => {
      if (!document.querySelector('#list .row')) return;
      window.__unloadedAtFirstRow = Array.from(document.fonts).filter((f) => f.status !== 'loaded').length;
      observer.disconnect();
    }).observe(document, { childList: true, subtree: true });
  }

  for (const engine of ENGINES) {
    test(`every face is loaded before the first row is drawn [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
      const p = await open({ engine, initScript: watchFirstRow });
      try {
        assert.ok(await p.page.evaluate(() => document.fonts.size) >= 15);
        assert.equal(await p.page.evaluate(() => window.__unloadedAtFirstRow), 0);
      } finally {
        await p.close();
      }
    });
  }

  // Playwright's routes, which only Debian's Chromium has here, hold a face back.
  // A face that fails is left out at once; one that never arrives holds the boot up for a second.
  for (const [what, answer] of [['fails', (route) => route.abort()], ['never arrives', () => {}]]) {
    test(`a face that ${what} does not keep the rows away`, T, async () => {
      const p = await open({ now: null, paused: false, waitForBoot: false });
      try {
        await p.page.route('**/fonts/dm-sans-latin-ext-400-normal.woff2', answer);
        await p.page.reload({ waitUntil: 'domcontentloaded' });
        await p.page.waitForSelector('#list .row .nm', { timeout: 5000 });
        assert.equal(await p.page.$eval('#list .row .nm', (e) => e.textContent), 'Tokyo');
        assert.deepEqual(p.errors.filter((e) => e.startsWith('pageerror')), []);
      } finally {
        await p.close();
      }
    });
  }
});

describe('window fit', () => {
  test('every change of the card size is sent to the host', T, async () => {
    const p = await open({ hostStub: true, now: null, paused: false });
    try {
      const fits = async () => (await p.calls()).filter((c) => c.name === 'fit');
      await p.page.waitForFunction(() => window.__zwcHostStub.state.calls.some((c) => c.name === 'fit'), null, { timeout: 5000 });
      const before = (await fits()).length;
      const box = await p.page.$eval('#card', (c) => {
        c.style.paddingBottom = '37.5px';
        const r = c.getBoundingClientRect();
        return { width: r.width, height: r.height };
      });
      await p.page.waitForFunction((n) => window.__zwcHostStub.state.calls.filter((c) => c.name === 'fit').length > n, before, { timeout: 5000 });
      const last = (await fits()).at(-1).args;
      // The corner radius goes with the size, zoomed with the card; the margin is the style
      // sheet's page padding, which the window adds around the card.
      assert.deepEqual(last, { ...box, radius: 24, margin: 22 });
      const count = (await fits()).length;
      await p.page.$eval('#card', (c) => { c.dataset.size = 's'; });
      await p.page.waitForFunction((n) => window.__zwcHostStub.state.calls.filter((c) => c.name === 'fit').length > n, count, { timeout: 5000 });
      assert.ok(Math.abs((await fits()).at(-1).args.radius - 21.6) < 0.01, JSON.stringify((await fits()).at(-1).args));
    } finally {
      await p.close();
    }
  });
});
