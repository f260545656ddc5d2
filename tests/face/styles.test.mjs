// The style rules that carry behaviour, checked as computed styles on the real
// page in Debian's Chromium and in the widget's own engine: what the host's window fit relies on,
// hidden elements, densities, row tools, the previewing look, reduced motion, the themes and the
// packaged fonts.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, closeBrowser, drawnBoxOf, onlyChromium, openPage, skipFor } from './harness.mjs';
import { contrast } from './text-contrast.mjs';

after(closeBrowser);

const T = { timeout: 30000 };
const KEY = 'zq-world-clock';
const CITIES = [
  { id: 'London|Europe/London', name: 'London', country: 'United Kingdom', tz: 'Europe/London', code: 'LDN', landmark: 'bigben' },
  { id: 'Tokyo|Asia/Tokyo', name: 'Tokyo', country: 'Japan', tz: 'Asia/Tokyo', code: 'TYO', landmark: 'tokyotower' },
];

function record(extra = {}) {
  return {
    version: 1, cities: CITIES, homeId: CITIES[0].id, theme: 'forest', hour12: true,
    size: 'm', density: 'scenic', workStart: 9, workEnd: 18, ...extra,
  };
}

let engine = 'chromium';
const open = (extra = {}, opts = {}) =>
  openPage({ engine, paused: true, now: '2025-03-04T14:05:00Z', storage: { [KEY]: record(extra) }, ...opts });

async function withPage(extra, opts, fn) {
  const p = await open(extra, opts);
  try {
    await fn(p.page, p);
    assert.deepEqual(p.errors.filter((e) => e.startsWith('pageerror')), []);
  } finally {
    await p.close();
  }
}

const css = (page, selector, props, pseudo = null) =>
  page.$eval(
    selector,
    (el, [list, pse]) => {
      const cs = getComputedStyle(el, pse);
      return Object.fromEntries(list.map((k) => [k, cs.getPropertyValue(k)]));
    },
    [props, pseudo],
  );

// A custom property of the card as a computed colour.
const cardColour = (page, name) =>
  page.evaluate((n) => {
    const probe = document.createElement('i');
    probe.style.color = getComputedStyle(document.getElementById('card')).getPropertyValue(n);
    document.getElementById('card').appendChild(probe);
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  }, name);

for (const name of ENGINES) {
  describe(`the frame the host fits the window around [${name}]`, { skip: skipFor(name) }, () => {
    before(() => {
      engine = name;
    });
    test('transparent page, 22 px padding, a 340 px card scaled by size', T, async () => {
      for (const [size, width] of [['s', 306], ['m', 340], ['l', 387.6]]) {
        await withPage({ size }, {}, async (page) => {
          const r = await drawnBoxOf(page, '#card');
          const frame = await page.evaluate((r) => {
            const b = getComputedStyle(document.body);
            const h = getComputedStyle(document.documentElement);
            return {
              padding: [b.paddingTop, b.paddingRight, b.paddingBottom, b.paddingLeft],
              backgrounds: [h.backgroundColor, b.backgroundColor, h.backgroundImage, b.backgroundImage],
              overflow: [h.overflow, b.overflow],
              left: r.x,
              top: r.y,
              width: r.width,
            };
          }, r);
          assert.deepEqual(frame.padding, ['22px', '22px', '22px', '22px'], size);
          assert.deepEqual(frame.backgrounds, ['rgba(0, 0, 0, 0)', 'rgba(0, 0, 0, 0)', 'none', 'none'], size);
          assert.deepEqual(frame.overflow, ['hidden', 'hidden'], size);
          assert.ok(Math.abs(frame.left - 22) < 0.01, `${size}: left ${frame.left}`);
          assert.ok(Math.abs(frame.top - 22) < 0.01, `${size}: top ${frame.top}`);
          assert.ok(Math.abs(frame.width - width) < 0.5, `${size}: card ${frame.width} wide`);
        });
      }
    });
  });

  describe(`rules that decide what shows [${name}]`, { skip: skipFor(name) }, () => {
    before(() => {
      engine = name;
    });
    test('the hidden attribute wins over every display rule', T, async () => {
      await withPage({}, {}, async (page) => {
        const shown = await page.evaluate(() => {
          const sel = ['.head', '.today', '.actions', '#btn-add', '.row', '.row .name', '.row .pill', '.row .star', '#scrub', '#plan', '#cta'];
          return sel.map((s) => {
            const el = document.querySelector(s);
            el.hidden = true;
            return [s, getComputedStyle(el).display];
          });
        });
        for (const [s, display] of shown) assert.equal(display, 'none', s);
      });
    });

    test('compact density hides pills and dates and shrinks rows; scenic shows them', T, async () => {
      for (const [density, height, pill, date, ring] of [
        ['scenic', '76px', 'inline-flex', 'block', '42px'],
        ['compact', '50px', 'none', 'none', '28px'],
      ]) {
        await withPage({ density }, {}, async (page) => {
          assert.equal((await css(page, '.row', ['height'])).height, height, density);
          assert.equal((await css(page, '.row .pill', ['display'])).display, pill, density);
          assert.equal((await css(page, '.row .d', ['display'])).display, date, density);
          assert.equal((await css(page, '.row .ring', ['width'])).width, ring, density);
        });
      }
    });

    test('the scrim lies over the whole scene and under the texts, in every theme and density', T, async () => {
      // How well the texts read through it is measured from the pixels (audit.test.mjs).
      for (const theme of ['forest', 'paper']) {
        for (const density of ['scenic', 'compact']) {
          await withPage({ theme, density }, {}, async (page) => {
            const r = await page.evaluate(() => {
              const row = document.querySelector('.row');
              const box = (s) => row.querySelector(s).getBoundingClientRect();
              const [scene, scrim] = [box('.scene'), box('.scrim')];
              const name = box('.nm');
              const stack = document.elementsFromPoint(name.left + 2, name.top + name.height / 2);
              const at = (s) => stack.indexOf(row.querySelector(s));
              return {
                covers: ['left', 'top', 'width', 'height'].every((k) => Math.abs(scene[k] - scrim[k]) < 0.5),
                image: getComputedStyle(row.querySelector('.scrim')).backgroundImage.startsWith('linear-gradient'),
                order: at('.nm') < at('.scrim') && at('.scrim') < at('.scene'),
              };
            });
            assert.deepEqual(r, { covers: true, image: true, order: true }, `${theme} ${density}`);
          });
        }
      }
    });

    test('row tools take the ring’s place on hover and on keyboard focus; the grip only on hover', T, async () => {
      await withPage({}, {}, async (page) => {
        const state = () =>
          page.evaluate(() => {
            const row = document.querySelector('.row:nth-child(2)');
            const get = (s) => getComputedStyle(row.querySelector(s));
            return {
              tools: get('.tools').opacity,
              clickable: get('.tools').pointerEvents,
              ring: get('.ring').opacity,
              grip: get('.grip').opacity,
            };
          });
        const settle = (want) =>
          page.waitForFunction(
            (w) => getComputedStyle(document.querySelector('.row:nth-child(2) .tools')).opacity === w,
            want,
            { timeout: 3000 },
          );

        await page.mouse.move(1, 1);
        assert.deepEqual(await state(), { tools: '0', clickable: 'none', ring: '1', grip: '0' });

        await page.hover('.row:nth-child(2) .info');
        await settle('1');
        await page.waitForTimeout(250);
        assert.deepEqual(await state(), { tools: '1', clickable: 'auto', ring: '0', grip: '0.8' });

        await page.mouse.move(1, 1);
        await settle('0');
        await page.focus('.row:nth-child(2) [data-act="rename"]');
        await settle('1');
        await page.waitForTimeout(250);
        assert.deepEqual(await state(), { tools: '1', clickable: 'auto', ring: '0', grip: '0' });
      });
    });

    test('the rename field keeps its own border and shows no focus ring, from the keyboard too', T, async () => {
      await withPage({}, {}, async (page) => {
        // Reached from the keyboard: Tab to the row's rename tool, Enter opens the field.
        await page.focus('.row:nth-child(2) [data-act="rename"]');
        await page.keyboard.press('Enter');
        const field = '.row:nth-child(2) input.rename';
        await page.waitForSelector(field);
        const look = await page.$eval(field, (el) => {
          const cs = getComputedStyle(el);
          const card = getComputedStyle(document.getElementById('card'));
          const probe = document.createElement('i');
          document.getElementById('card').appendChild(probe);
          const colour = (v) => {
            probe.style.color = card.getPropertyValue(v);
            return getComputedStyle(probe).color;
          };
          const out = {
            focused: document.activeElement === el && el.matches(':focus-visible'),
            outline: cs.outlineStyle,
            color: cs.color === colour('--ink'),
            border: cs.borderTopColor === colour('--line-strong'),
          };
          probe.remove();
          return out;
        });
        assert.deepEqual(look, { focused: true, outline: 'none', color: true, border: true });
        // Other controls keep the accent ring.
        await page.keyboard.press('Escape');
        await page.focus('#btn-add');
        assert.equal(await page.$eval('#btn-add', (el) => getComputedStyle(el).outlineStyle), 'solid');
      });
    });

    test('previewing another time: accent italics and dashed borders; live: neither', T, async () => {
      await withPage({}, {}, async (page) => {
        const look = async () => ({
          t: await css(page, '.row .t', ['font-style', 'color']),
          ap: (await css(page, '.row .ap', ['font-style']))['font-style'],
          border: (await css(page, '.row', ['border-top-style']))['border-top-style'],
        });
        const live = await look();
        assert.deepEqual(live, { t: { 'font-style': 'normal', color: await cardColour(page, '--ink') }, ap: 'normal', border: 'solid' });

        await page.focus('#scrub');
        await page.keyboard.press('ArrowRight');
        await page.waitForFunction(() => document.getElementById('card').classList.contains('previewing'), null, { timeout: 3000 });
        const accent = await cardColour(page, '--accent-ink');
        assert.notEqual(accent, live.t.color);
        assert.deepEqual(await look(), { t: { 'font-style': 'italic', color: accent }, ap: 'italic', border: 'dashed' });
      });
    });

    test('the moving card shows the grabbing cursor over everything in it', T, async () => {
      await withPage({}, {}, async (page) => {
        await page.$eval('#card', (c) => c.classList.add('moving'));
        for (const s of ['#card', '#btn-add', '#scrub', '.row .grip', '.row [data-act="home"]']) {
          assert.equal((await css(page, s, ['cursor'])).cursor, 'grabbing', s);
        }
      });
    });
  });

  describe(`motion [${name}]`, { skip: skipFor(name) }, () => {
    before(() => {
      engine = name;
    });
    const motion = (page) =>
      page.evaluate(() => {
        const cs = (s, p) => getComputedStyle(document.querySelector(s), p);
        document.getElementById('panel-add').hidden = false;
        return {
          dot: cs('#today-state', '::after').animationName,
          row: cs('.row').animationName,
          panel: cs('#panel-add').animationName,
          toast: cs('#toast').transitionDuration,
          tools: cs('.row .tools').transitionDuration,
          dots: cs('.dot').transitionDuration,
        };
      });

    test('the live dot pulses; rows and panels enter; the notice slides', { ...T, skip: onlyChromium(name, 'Playwright\'s clock') }, async () => {
      await withPage({}, {}, async (page) => {
        const m = await motion(page);
        // The dot's pulse is held frames set from the script (below): a style
        // animation would keep the engine drawing at the display's frame rate.
        assert.equal(m.dot, 'none');
        assert.notEqual(m.row, 'none', 'rows enter with an animation');
        assert.notEqual(m.panel, 'none', 'panels enter with an animation');
        assert.ok(m.toast.split(',').every((d) => parseFloat(d) > 0), 'the notice slides in');
        assert.ok(parseFloat(m.dots) > 0, 'timeline dots glide');
        // While planning the dot turns gold and stands still.
        await page.focus('#scrub');
        await page.keyboard.press('ArrowRight');
        await page.waitForFunction(() => document.getElementById('today-state').classList.contains('planning'), null, { timeout: 3000 });
        const planning = await css(page, '#today-state', ['animation-name', 'display'], '::after');
        assert.ok(planning['animation-name'] === 'none' || planning.display === 'none');
        assert.equal((await css(page, '#today-state', ['background-color'], '::before'))['background-color'], await cardColour(page, '--accent'));
      });
    });

    // The live dot's pulse: its frame and whether it runs.
    const pulse = (page) =>
      page.evaluate(() => ({
        frame: document.getElementById('today-state').dataset.pulse || '',
        running: window.__zwcTest.pulseRunning(),
      }));
    // The frames seen over a stretch of time, repeats folded.
    const frames = async (page, clock, ms) => {
      const seen = [];
      for (let t = 0; t < ms; t += 60) {
        await clock.runFor(60);
        const { frame } = await pulse(page);
        if (seen[seen.length - 1] !== frame) seen.push(frame);
      }
      return seen;
    };
    const ring = (page) => css(page, '#today-state', ['transform', 'opacity'], '::after');
    const setHidden = (page, hidden) =>
      page.evaluate((h) => {
        if (h) Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
        else delete document.visibilityState;
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);

    test('the live dot pulses in held frames and rests while hidden, previewing or asked for calm', { ...T, skip: onlyChromium(name, 'Playwright\'s clock') }, async () => {
      await withPage({}, { testHooks: true }, async (page, p) => {
        // Two beats of 2.4 s: grown, fully grown, gone, and again; three visible
        // changes a beat.
        const seen = await frames(page, p.clock, 4800);
        assert.ok(seen.length >= 5 && seen.length <= 7, seen.join(','));
        for (let i = 1; i < seen.length; i++) {
          assert.equal(seen[i], { 1: '2', 2: '', '': '1' }[seen[i - 1]], seen.join(','));
        }
        while ((await pulse(page)).frame !== '2') await p.clock.runFor(60);
        const full = await ring(page);
        assert.ok(Number(full.opacity) > 0 && full.transform !== 'none', JSON.stringify(full));

        await setHidden(page, true);
        assert.deepEqual(await pulse(page), { frame: '', running: false });
        assert.deepEqual(await frames(page, p.clock, 3000), ['']);
        await setHidden(page, false);
        assert.equal((await pulse(page)).running, true);

        await page.focus('#scrub');
        await page.keyboard.press('ArrowRight');
        await page.waitForFunction(() => document.getElementById('today-state').textContent === 'Planning', null, { timeout: 3000 });
        assert.deepEqual(await pulse(page), { frame: '', running: false });
        assert.deepEqual(await frames(page, p.clock, 3000), ['']);
        await page.keyboard.press('Home');
        await page.waitForFunction(() => document.getElementById('today-state').textContent === 'Live', null, { timeout: 3000 });
        assert.equal((await pulse(page)).running, true);
      });

      await withPage({}, { testHooks: true, reducedMotion: 'reduce' }, async (page, p) => {
        assert.deepEqual(await pulse(page), { frame: '', running: false });
        assert.deepEqual(await frames(page, p.clock, 3000), ['']);
      });
    });

    test('in the widget the host draws the ring: the page gives the dot\'s centre once and says when it rests', { ...T, skip: onlyChromium(name, 'a stub host') }, async () => {
      const pulses = async (p) => (await p.calls()).filter((c) => c.name === 'set_pulse').map((c) => c.args);
      // The centre the page last sent.
      const centre = async (p) => (await pulses(p)).at(-1);
      // Whether a centre lies on the middle of the dot as painted: the pixels 1 px either side of
      // it, across and down, are the dot's colour, those 5 px away are not (the dot is 6 px wide).
      const onDot = async (page, at) => {
        const shot = await page.screenshot({ clip: { x: at.x - 6, y: at.y - 6, width: 12, height: 12 } });
        return page.evaluate(async ({ b64, colour }) => {
          const img = new Image();
          img.src = 'data:image/png;base64,' + b64;
          await img.decode();
          const canvas = document.createElement('canvas');
          canvas.width = img.width;
          canvas.height = img.height;
          const g = canvas.getContext('2d');
          g.drawImage(img, 0, 0);
          const scale = img.width / 12;
          const want = colour.match(/[\d.]+/g).slice(0, 3).map(Number);
          const isDot = (dx, dy) => {
            const d = g.getImageData(Math.floor((6 + dx) * scale), Math.floor((6 + dy) * scale), 1, 1).data;
            return want.every((v, i) => Math.abs(d[i] - v) < 40);
          };
          const near = [[-1, 0], [1, 0], [0, -1], [0, 1], [0, 0]].every(([x, y]) => isDot(x, y));
          const far = [[-5, 0], [5, 0], [0, -5], [0, 5]].every(([x, y]) => !isDot(x, y));
          return near && far;
        }, { b64: shot.toString('base64'), colour: await css(page, '#today-state', ['background-color'], '::before').then((c) => c['background-color']) });
      };
      await withPage({}, { testHooks: true, hostStub: true }, async (page, p) => {
        await page.evaluate(() => document.fonts.ready);
        const at = await centre(p);
        assert.ok(at && at.x > 100 && at.y > 0, JSON.stringify(at));
        assert.ok(await onDot(page, at), `the ring's centre ${JSON.stringify(at)} is the dot's`);
        // Sent again only when the dot moved (the fonts arriving may move it once).
        const settled = await pulses(p);
        assert.deepEqual(settled.at(-1), at);
        assert.ok(settled.length <= 2, JSON.stringify(settled));
        // The beat is the host's: no frames in the page, no call per beat.
        assert.deepEqual(await frames(page, p.clock, 4800), ['']);
        assert.equal((await pulses(p)).length, settled.length);
        assert.equal((await pulse(page)).running, true);

        await setHidden(page, true);
        assert.deepEqual((await pulses(p)).at(-1), {});
        assert.equal((await pulse(page)).running, false);
        await setHidden(page, false);
        assert.deepEqual((await pulses(p)).at(-1), at);

        await page.focus('#scrub');
        await page.keyboard.press('ArrowRight');
        await page.waitForFunction(() => document.getElementById('today-state').textContent === 'Planning', null, { timeout: 3000 });
        assert.deepEqual((await pulses(p)).at(-1), {});
        await page.keyboard.press('Home');
        await page.waitForFunction(() => document.getElementById('today-state').textContent === 'Live', null, { timeout: 3000 });
        assert.deepEqual((await pulses(p)).at(-1), at);

        await p.emit('desktop:settings', { reducedMotion: true });
        assert.deepEqual((await pulses(p)).at(-1), {});
        await p.emit('desktop:settings', { reducedMotion: false });
        assert.deepEqual((await pulses(p)).at(-1), at);

        // The ring follows the dot: at once when the state's box changes, and
        // at the next refresh when only the header's layout moved it.
        const sent = (await pulses(p)).length;
        await page.evaluate(() => { document.getElementById('today-state').style.fontSize = '15px'; });
        await page.waitForFunction((n) => window.__zwcHostStub.state.calls.filter((c) => c.name === 'set_pulse').length > n, sent, { timeout: 3000 });
        const grown = await centre(p);
        assert.notDeepEqual(grown, at);
        assert.ok(await onDot(page, grown), `grown: ${JSON.stringify(grown)}`);
        await page.evaluate(() => { document.querySelector('.today').style.paddingRight = '9px'; });
        await p.emit('minute', {});
        const moved = await centre(p);
        assert.notDeepEqual(moved, grown);
        assert.ok(await onDot(page, moved), `moved: ${JSON.stringify(moved)}`);
        assert.equal((await pulses(p)).length, sent + 2);
      });
    });

    test('reduced motion switches every animation and transition off', T, async () => {
      await withPage({}, { reducedMotion: 'reduce' }, async (page) => {
        assert.deepEqual(await motion(page), { dot: 'none', row: 'none', panel: 'none', toast: '0s', tools: '0s', dots: '0s' });
        const anyMoving = await page.evaluate(() =>
          [...document.querySelectorAll('*')].some((el) =>
            [null, '::before', '::after'].some((p) => {
              const cs = getComputedStyle(el, p);
              return cs.animationName !== 'none' || cs.transitionDuration.split(',').some((d) => parseFloat(d) > 0);
            }),
          ),
        );
        assert.equal(anyMoving, false);
      });
    });
  });

  describe(`themes [${name}]`, { skip: skipFor(name) }, () => {
    before(() => {
      engine = name;
    });
    test('switching the card’s theme attribute alone recolours the card', T, async () => {
      await withPage({}, {}, async (page) => {
        const colours = () =>
          page.evaluate(() => {
            const cs = (s) => getComputedStyle(document.querySelector(s));
            return {
              ink: cs('#card').color,
              row: cs('.row').backgroundColor,
              muted: cs('.row .sub').color,
              gold: cs('#btn-now').backgroundColor,
            };
          });
        const gold = () => page.evaluate(() => {
          const b = getComputedStyle(document.getElementById('btn-now'));
          return [b.color, b.backgroundColor];
        });
        const forest = await colours();
        const forestGold = await gold();
        await page.$eval('#card', (c) => (c.dataset.theme = 'paper'));
        await page.waitForTimeout(400); // the card's colour change eases over .3 s
        const paper = await colours();
        for (const key of Object.keys(forest)) assert.notEqual(paper[key], forest[key], key);
        // Light ink on a dark row in forest, dark ink on a light row in paper.
        assert.ok(contrast(forest.ink, forest.row) >= 4.5 && contrast(paper.ink, paper.row) >= 4.5);
        assert.ok(contrast(forest.ink, 'rgb(0, 0, 0)') > contrast(paper.ink, 'rgb(0, 0, 0)'));
        // Gold fills carry dark text at 4.5:1 in both themes (paper takes its own gold for that).
        for (const [text, fill] of [forestGold, await gold()]) assert.ok(contrast(text, fill) >= 4.5, `${text} on ${fill}`);
      });
    });

    test('work-hour options stay dark on cream in the forest theme', T, async () => {
      await withPage({}, {}, async (page) => {
        await page.click('#btn-settings');
        const option = await css(page, '#panel-settings select option', ['color', 'background-color']);
        // The engine draws the open list in its own light window: dark text on a light ground.
        assert.ok(contrast(option['background-color'], 'rgb(0, 0, 0)') > 10, option['background-color']);
        assert.ok(contrast(option.color, option['background-color']) >= 4.5, JSON.stringify(option));
      });
    });
  });

  describe(`fonts [${name}]`, { skip: skipFor(name) }, () => {
    before(() => {
      engine = name;
    });
    test('the six faces are declared in their subsets and each subset loads from the package', T, async () => {
      await withPage({}, {}, async (page) => {
        const faces = await page.evaluate(async () => {
          await document.fonts.ready;
          const list = [...document.fonts];
          await Promise.all(list.map((f) => f.load().catch(() => {})));
          // Each face has a single source, a packaged file beside the sheet, so
          // a loaded face can only have come from the package.
          const files = [...document.styleSheets]
            .flatMap((sheet) => [...sheet.cssRules].filter((r) => r instanceof CSSFontFaceRule))
            .map((r) => {
              const src = r.style.getPropertyValue('src');
              const urls = [...src.matchAll(/url\("?([^")]+)"?\)/g)].map((m) => m[1]);
              return urls.length === 1 ? new URL(urls[0], document.baseURI).pathname : src;
            });
          return {
            faces: list.map((f) => [f.family.replace(/"/g, ''), f.weight, f.style, f.status, f.display, f.unicodeRange]).sort(),
            files: files.sort(),
          };
        });
        // Every subset covers part of Unicode only, so the engine fetches it
        // only for text that needs it.
        for (const f of faces.faces) {
          assert.equal(f[3], 'loaded', f.join(' '));
          assert.equal(f[4], 'auto', f.join(' '));
          assert.notEqual(f[5], 'U+0-10FFFF', f.join(' '));
        }
        const SUBSETS = [
          ['dm-sans', ['latin', 'latin-ext'], ['400-normal', '500-normal', '600-normal']],
          ['playfair-display', ['latin', 'latin-ext', 'vietnamese'], ['500-italic', '500-normal', '600-normal']],
        ];
        const expected = SUBSETS.flatMap(([pkg, subsets, styles]) =>
          styles.flatMap((st) => subsets.map((sub) => `/fonts/${pkg}-${sub}-${st}.woff2`)));
        assert.deepEqual(faces.files, expected.sort());
        assert.deepEqual([...new Set(faces.faces.map((f) => f.slice(0, 3).join(' ')))], [
          'DM Sans 400 normal',
          'DM Sans 500 normal',
          'DM Sans 600 normal',
          'Playfair Display 500 italic',
          'Playfair Display 500 normal',
          'Playfair Display 600 normal',
        ]);
      });
    });
  });
}
