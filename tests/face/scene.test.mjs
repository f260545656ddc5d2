// Skyline scene renderer, run in Node: face/drawing/scene.js is a pure module, imported
// afresh per test (a query string makes a new module instance) so every test
// starts with an empty scene cache.
//
// Whole drawings are compared with fixtures in fixtures/scene/. They were
// reviewed by eye as rendered images; after an intended change of the
// drawings, rewrite them with SCENE_FIXTURES=write and review them again.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const SCENE = new URL('../../face/drawing/scene.js', import.meta.url).href;
const FIXTURES = path.join(here, 'fixtures/scene');
const T = { timeout: 20000 };

let instances = 0;
function load() {
  instances += 1;
  return import(`${SCENE}?instance=${instances}`);
}

function city(name, tz, landmark) {
  const c = { id: name + '|' + tz, name, tz, country: 'X', code: 'XX' };
  if (landmark !== undefined) c.landmark = landmark;
  return c;
}

const LONDON = city('London', 'Europe/London', 'bigben');
const MANCHESTER = city('Manchester', 'Europe/London');

// The generator and identity as the scene format defines them, checked
// against fixed values below before being used as oracles.
function refRng(seed) {
  let s = 2166136261;
  for (const ch of seed) s = Number((BigInt(s ^ ch.charCodeAt(0)) & 0xffffffffn) * 16777619n % 4294967296n);
  const draw = () => {
    s = Number((BigInt(s) * 1664525n + 1013904223n) % 4294967296n);
    return s / 4294967296;
  };
  draw.state = () => s;
  return draw;
}
function refUid(key) {
  let h = 7n;
  for (let i = 0; i < key.length; i++) h = BigInt.asIntN(32, h * 31n + BigInt(key.charCodeAt(i)));
  return 's' + (h < 0n ? -h : h);
}

// Sun or moon centre as drawn: the sun disc (r 4.2) or the crescent's translation.
function body(svg) {
  const sun = svg.match(/<circle cx="([-\d.]+)" cy="([-\d.]+)" r="4\.2"/);
  if (sun) return { kind: 'sun', at: sun[1] + ' ' + sun[2] };
  const moon = svg.match(/<path d="M1\.8-4\.6[^"]*" transform="translate\(([-\d.]+ [-\d.]+)\)"/);
  return moon ? { kind: 'moon', at: moon[1] } : null;
}
const skyTop = (svg) => svg.match(/<stop offset="0" stop-color="(#[0-9a-fA-F]{6})"/)[1];
const hasStars = (svg) => /<g fill="#(f4efe6|1B4D3E)" opacity="(1|0\.45)"><circle/.test(svg);
const hasWindows = (svg) => svg.includes('fill="#f2cf86" opacity=".8"/>');
const farPath = (svg) => svg.match(/<path d="([^"]*)" fill="#(?:0E2A1F|A7BFAE)"/)[1];
const nearPath = (svg) => svg.match(/<path d="([^"]*)" fill="#[0-9a-fA-F]{6}" opacity="\.94"\/>/)[1];

// Buildings of a row path: left edge, height; antennas (v-6) are skipped.
function buildingsOf(d) {
  return [...d.matchAll(/M(-?[\d.]+) 96V(-?[\d.]+)h([\d.]+)V96z/g)].map((m) => ({
    x: Number(m[1]),
    h: 96 - Number(m[2]),
  }));
}

describe('script shape', () => {
  test('the module exports exactly drawScene and scenePeriod', T, async () => {
    const ctx = await load();
    assert.deepEqual(Object.keys(ctx).sort(), ['drawScene', 'scenePeriod']);
    assert.equal(typeof ctx.drawScene, 'function');
    assert.equal(typeof ctx.scenePeriod, 'function');
  });
});

describe('seeded generator and drawing identity', () => {
  test('reference generator and uid match fixed values', T, () => {
    const r = refRng('abc');
    assert.equal(r.state(), 440920331);
    assert.equal(r(), 0.9805170851759613);
    assert.equal(r.state(), 4211288814);
    assert.equal(refUid('abc'), 's304891');
  });

  test('the far layer takes the first draws by day and follows the 104 star draws at night', T, async () => {
    const { drawScene } = await load();
    const c = city('ab', 'c'); // seed "abc"
    const first = (r) => {
      const w = 7 + r() * 16;
      const h = 10 + r() * 24;
      return 'M-4.0 96V' + (96 - h).toFixed(1) + 'h' + w.toFixed(1) + 'V96z';
    };
    const day = drawScene(c, 12, 'forest');
    assert.ok(farPath(day).startsWith(first(refRng('abc'))));
    assert.ok(farPath(day).startsWith('M-4.0 96V'), 'first building at x = -4');
    assert.match(farPath(day), /^M-4\.0 96V[\d.]+h22\.7V96z/, 'width 7 + 0.98051708… × 16');

    const night = drawScene(c, 2, 'forest');
    const r = refRng('abc');
    const star = [r() * 300, r() * 52, 0.3 + r() * 0.6, 0.35 + r() * 0.6];
    assert.ok(
      night.includes(
        '<circle cx="' + star[0].toFixed(1) + '" cy="' + star[1].toFixed(1) + '" r="' +
          star[2].toFixed(2) + '" opacity="' + star[3].toFixed(2) + '"/>'
      )
    );
    assert.ok(night.includes('cx="294.2"'), 'first star at 0.98051708… × 300');
    for (let i = 4; i < 104; i++) r();
    assert.ok(farPath(night).startsWith(first(r)));
    assert.notEqual(farPath(night), farPath(day));
  });

  test('seed is name then zone, one unit per character; precomposed letters count once', T, async () => {
    const { drawScene } = await load();
    // A character outside the Basic Multilingual Plane counts with its
    // leading surrogate only, so these two seeds draw the same skyline.
    const a = drawScene({ id: 'a', name: 'Moon\u{1F319}', tz: 'UTC' }, 12, 'forest');
    const b = drawScene({ id: 'b', name: 'Moon\uD83C', tz: 'UTC' }, 12, 'forest');
    assert.equal(farPath(a), farPath(b));
    assert.equal(nearPath(a), nearPath(b));
    // Same letters but split between name and zone differently: same seed text.
    const c1 = drawScene({ id: 'c1', name: 'Oslo', tz: 'Europe/Oslo' }, 12, 'forest');
    const c2 = drawScene({ id: 'c2', name: 'OsloEurope', tz: '/Oslo' }, 12, 'forest');
    assert.equal(nearPath(c1), nearPath(c2));
    // "São Paulo" in precomposed form differs from the decomposed spelling.
    const p1 = drawScene({ id: 'p1', name: 'S\u00e3o Paulo', tz: 'America/Sao_Paulo' }, 12, 'forest');
    const p2 = drawScene({ id: 'p2', name: 'Sa\u0303o Paulo', tz: 'America/Sao_Paulo' }, 12, 'forest');
    assert.notEqual(nearPath(p1), nearPath(p2));
    const r = refRng('S\u00e3o PauloAmerica/Sao_Paulo');
    assert.ok(farPath(p1).startsWith('M-4.0 96V'));
    const w = 7 + r() * 16;
    assert.match(farPath(p1), new RegExp('^M-4\\.0 96V[\\d.]+h' + w.toFixed(1).replace('.', '\\.') + 'V96z'));
  });

  test('gradient ids carry the uid of the cache key, distinct per row', T, async () => {
    const { drawScene } = await load();
    const cases = [
      [LONDON, 12.25, 'forest', 'London|Europe/London|bigben|73|f'],
      [LONDON, 12.25, 'paper', 'London|Europe/London|bigben|73|p'],
      [MANCHESTER, 0, undefined, 'Manchester|Europe/London||0|f'],
      [MANCHESTER, 23.99, 'paper', 'Manchester|Europe/London||143|p'],
    ];
    const seen = new Set();
    for (const [c, h, th, key] of cases) {
      const svg = drawScene(c, h, th);
      const u = refUid(key);
      assert.ok(svg.includes('<linearGradient id="' + u + 'g"'), key);
      assert.ok(svg.includes('<radialGradient id="' + u + 'o"'), key);
      assert.ok(svg.includes('<rect width="300" height="96" fill="url(#' + u + 'g)"/>'), key);
      seen.add(u);
    }
    assert.equal(seen.size, cases.length);
    const noon = drawScene(LONDON, 12.25, 'forest');
    assert.ok(noon.includes('r="26" fill="url(#' + refUid('London|Europe/London|bigben|73|f') + 'o)"'));
  });
});

describe('time of day', () => {
  test('period boundaries', T, async () => {
    const { scenePeriod } = await load();
    const table = [
      [0, 'night'], [4.99, 'night'], [5, 'dawn'], [6.99, 'dawn'], [7, 'morning'], [9.99, 'morning'],
      [10, 'day'], [15.99, 'day'], [16, 'golden'], [18.49, 'golden'], [18.5, 'dusk'], [20.49, 'dusk'],
      [20.5, 'night'], [23.99, 'night'],
    ];
    for (const [h, p] of table) assert.equal(scenePeriod(h), p, 'hour ' + h);
  });

  test('sky follows the period in both themes; other theme values draw forest', T, async () => {
    const { drawScene } = await load();
    const table = [
      // hour, period, forest top, paper top, forest far opacity
      [2, 'night', '#04110c', '#c9d2cb', '0.55'],
      [6, 'dawn', '#1a3836', '#dcd8d0', '0.42'],
      [8, 'morning', '#4c7c79', '#d8e4dd', '0.3'],
      [13, 'day', '#5b8c92', '#d3e2da', '0.28'],
      [17, 'golden', '#294840', '#e2dccb', '0.4'],
      [19, 'dusk', '#0c231d', '#d4ccd0', '0.5'],
    ];
    for (const [h, p, forest, paper, far] of table) {
      const f = drawScene(MANCHESTER, h, 'forest');
      assert.equal(skyTop(f), forest, p);
      assert.ok(f.includes('fill="#0E2A1F" opacity="' + far + '"/>'), p + ' far opacity');
      assert.equal(skyTop(drawScene(MANCHESTER, h, 'paper')), paper, p);
      for (const other of [undefined, 'auto', 'Paper', '']) assert.equal(drawScene(MANCHESTER, h, other), f);
    }
  });

  test('sun and moon positions at the hours that matter', T, async () => {
    const { drawScene } = await load();
    const table = [
      // hour, body, centre, period (sky top in forest), stars, lit windows
      [5, 'moon', '259.0 61.3', '#1a3836', false, false], // dawn sky, moon not yet set
      [6, 'sun', '18.0 78.0', '#1a3836', false, false], // sunrise at the left edge
      [12.25, 'sun', '150.0 16.0', '#5b8c92', false, false], // noon culmination
      [18 + 20 / 60, 'sun', null, '#294840', false, false],
      [18.5, 'moon', '18.0 78.0', '#0c231d', false, true], // dusk: moonrise, windows on
      [20 + 20 / 60, 'moon', null, '#0c231d', false, true],
      [20.5, 'moon', null, '#04110c', true, true], // stars come out
      [0.25, 'moon', '150.0 16.0', '#04110c', true, true],
    ];
    for (const [h, kind, at, top, stars, windows] of table) {
      // Several cities so lit windows cannot be missing by chance.
      const cities = [LONDON, MANCHESTER, city('Oslo', 'Europe/Oslo'), city('Lima', 'America/Lima')];
      const svgs = cities.map((c) => drawScene(c, h, 'forest'));
      const b = body(svgs[0]);
      assert.equal(b.kind, kind, 'hour ' + h);
      if (at) assert.equal(b.at, at, 'hour ' + h);
      assert.equal(skyTop(svgs[0]), top, 'hour ' + h);
      assert.equal(hasStars(svgs[0]), stars, 'stars at ' + h);
      assert.equal(svgs.some(hasWindows), windows, 'windows at ' + h);
    }
    const paperNight = drawScene(LONDON, 0.25, 'paper');
    assert.ok(paperNight.includes('<g fill="#1B4D3E" opacity="0.45"><circle'));
    assert.ok(paperNight.includes('transform="translate(150.0 16.0)" fill="#9C7A36"'));
    assert.ok(drawScene(LONDON, 12.25, 'paper').includes('r="4.2" fill="#C8A96A"'));
  });

  test('a value that rounds to zero keeps its minus sign', T, async () => {
    const { drawScene } = await load();
    // This seed puts an antenna on the first near building at x + w/2 - 0.6 ≈ -0.0.
    assert.match(nearPath(drawScene(city('Town 851', 'UTC'), 12, 'forest')), /^M-4\.0 96V[\d.]+h9\.2V96zM-0\.0 [\d.]+v-6h1\.2v6z/);
  });
});

describe('cache', () => {
  test('one drawing per ten-minute step, city and theme', T, async () => {
    const { drawScene } = await load();
    const at1001 = drawScene(LONDON, 10 + 1 / 60, 'forest');
    assert.equal(drawScene(LONDON, 10 + 9 / 60, 'forest'), at1001, 'same step keeps the 10:01 sun');
    assert.equal(body(at1001).at, body(drawScene(LONDON, 10 + 9 / 60, 'forest')).at);
    const at1010 = drawScene(LONDON, 10 + 10 / 60, 'forest');
    assert.notEqual(at1010, at1001);
    assert.notEqual(body(at1010).at, body(at1001).at);
    // The other theme and a city in the same zone are separate entries.
    assert.notEqual(drawScene(LONDON, 10 + 2 / 60, 'paper'), at1001);
    assert.notEqual(drawScene(MANCHESTER, 10 + 2 / 60, 'forest'), at1001);
    // The landmark is part of the key: the same city without it is drawn anew.
    const bare = { ...LONDON, landmark: undefined };
    assert.ok(!drawScene(bare, 10 + 3 / 60, 'forest').includes('<g transform'));
  });

  test('401 entries are kept; the 402nd key empties the cache and is kept alone', T, async () => {
    const { drawScene } = await load();
    const first = drawScene(LONDON, 10 + 1 / 60, 'forest');
    const other = (i) => ({ id: 'C' + i, name: 'C' + i, tz: 'UTC' });
    for (let i = 0; i < 400; i++) drawScene(other(i), 12, 'forest'); // 401 entries now
    assert.equal(drawScene(LONDON, 10 + 9 / 60, 'forest'), first, 'still cached at 401 entries');

    const last = drawScene(other(400), 12, 'forest'); // 402nd distinct key
    const redrawn = drawScene(LONDON, 10 + 9 / 60, 'forest');
    assert.notEqual(redrawn, first, 'emptied: the 10:09 request draws afresh');
    assert.notEqual(body(redrawn).at, body(first).at);
    // The key stored right after emptying survived; a new 10:01 request for
    // London after the redraw now hits the 10:09 picture.
    assert.equal(drawScene(other(400), 12 + 5 / 60, 'forest'), last);
    assert.equal(drawScene(LONDON, 10 + 1 / 60, 'forest'), redrawn);
  });
});

describe('landmarks and the near layer', () => {
  const SETS = [
    ['goldengate', 0], ['empirestate', -8], ['bigben', -12], ['burj', -10], ['tokyotower', -8],
    ['eiffel', -10], ['opera', 10], ['charminar', -10], ['marinabay', -8], ['cntower', -10],
    ['spaceneedle', -10], ['kingdom', -10], ['pearl', -10],
  ];

  test('a city without a known landmark has no quiet zone and buildings up to 46', T, async () => {
    const { drawScene } = await load();
    let tallest = 0;
    let tallMiddle = 0;
    for (let i = 0; i < 12; i++) {
      const base = city('Plain ' + i, 'Etc/UTC');
      const svg = drawScene(base, 13, 'forest');
      assert.ok(!svg.includes('<g transform'), 'no landmark group');
      // A key missing from the table, or one that only the object prototype
      // knows, is the same as no landmark.
      for (const lm of ['statue', 'constructor', '__proto__', 'toString']) {
        const other = drawScene({ ...base, landmark: lm }, 13, 'forest');
        assert.ok(!other.includes('<g transform'), lm);
        assert.equal(nearPath(other), nearPath(svg), lm);
      }
      for (const b of buildingsOf(nearPath(svg))) {
        assert.ok(b.h >= 8 && b.h <= 46, 'height ' + b.h);
        tallest = Math.max(tallest, b.h);
        if (b.x > 110 && b.x < 190) tallMiddle = Math.max(tallMiddle, b.h);
      }
    }
    assert.ok(tallest > 30, 'taller than any row beside a landmark');
    assert.ok(tallMiddle > 9.6, 'the middle is not kept quiet');
  });

  test('each landmark stands at its offset with a quiet zone in front of it', T, async () => {
    const { drawScene } = await load();
    for (const [key, dx] of SETS) {
      for (const h of [13, 23]) {
        const svg = drawScene(city('Town', 'Etc/UTC', key), h, 'forest');
        const groups = svg.match(/<g transform="translate\(([-\d]+) 16\)"/g) || [];
        // Only the tower with night lights gets the lit outline, and only at night.
        assert.equal(groups.length, key === 'tokyotower' && h === 23 ? 2 : 1, key + ' at ' + h);
        assert.ok(groups[0].includes('translate(' + dx + ' 16)'), key);
        for (const b of buildingsOf(nearPath(svg))) {
          if (b.x > 110 + dx && b.x < 190 + dx) assert.ok(b.h <= 9.6 + 0.05, key + ' quiet at ' + b.x);
          else assert.ok(b.h <= 30 + 0.05, key + ' height ' + b.h);
        }
      }
    }
  });

  test('landmark parts: colours, the hole and bar, domes, clock, cables', T, async () => {
    const { drawScene } = await load();
    const at = (key, h, theme = 'forest') => drawScene(city('Town', 'Etc/UTC', key), h, theme);
    // Kingdom has no fill list: the group opens with the even-odd tower, then the bar.
    assert.match(
      at('kingdom', 13),
      /<g transform="translate\(-10 16\)" fill="#10271f"><path d="M134 80V24Q150-4 166 24V80zM143 32Q150 14 157 32v4h-14z" fill-rule="evenodd"\/><path d="M142 36h16v2h-16z"\/><\/g>/
    );
    assert.ok(at('pearl', 13).includes('<circle cx="150" cy="10" r="2.4"/>'));
    assert.ok(at('charminar', 13).includes('<circle cx="130" cy="13" r="4"/>'));
    // Clock face lit when night-like.
    assert.ok(at('bigben', 13).includes('<circle cx="203" cy="26" r="3.4" fill="#d9d2bf"/>'));
    assert.ok(at('bigben', 19).includes('<circle cx="203" cy="26" r="3.4" fill="#f2cf86"/>'));
    assert.ok(at('bigben', 13).includes('M181 52v-6h2v6z'), 'eighth battlement');
    // Tokyo Tower glows orange at night and dusk, and is plain by day.
    assert.ok(at('tokyotower', 19).includes('fill="#d4643a"><path'));
    assert.ok(at('tokyotower', 19).includes('fill="none" stroke="#ffb27a" stroke-width=".6" opacity=".8"><path d="M130 80L'));
    assert.ok(at('tokyotower', 13, 'paper').includes('fill="#1B4D3E"><path'));
    // Golden Gate: cables with the seven suspenders, drawn in the landmark colour.
    assert.ok(
      at('goldengate', 13).includes(
        '<path d="M0 46Q50 42 91 9M91 9Q150 74 209 9M209 9Q250 42 300 46' +
          'M105.2 22.7V56M119.3 32.7V56M133.5 39.0V56M150.0 41.5V56M166.5 39.0V56M180.7 32.7V56M194.8 22.7V56"' +
          ' fill="none" stroke="#10271f" stroke-width="1.3" stroke-linecap="round"/>'
      )
    );
  });
});

describe('whole drawings', () => {
  const CASES = [
    ['london-night-forest', LONDON, 1.25, 'forest'],
    ['tokyo-dusk-forest', city('Tokyo', 'Asia/Tokyo', 'tokyotower'), 19.4, 'forest'],
    ['san-francisco-day-paper', city('San Francisco', 'America/Los_Angeles', 'goldengate'), 12.25, 'paper'],
    ['sydney-dawn-forest', city('Sydney', 'Australia/Sydney', 'opera'), 5.5, 'forest'],
    ['riyadh-night-paper', city('Riyadh', 'Asia/Riyadh', 'kingdom'), 23, 'paper'],
    ['manchester-golden-forest', MANCHESTER, 17.2, 'forest'],
  ];

  test('match the reviewed fixtures', T, async () => {
    const { drawScene } = await load();
    for (const [name, c, h, th] of CASES) {
      const file = path.join(FIXTURES, name + '.svg');
      const svg = drawScene(c, h, th);
      if (process.env.SCENE_FIXTURES === 'write') fs.writeFileSync(file, svg + '\n');
      assert.equal(svg + '\n', fs.readFileSync(file, 'utf8'), name);
      assert.ok(svg.startsWith('<svg viewBox="0 0 300 96" preserveAspectRatio="xMidYMax slice" aria-hidden="true">\n'));
      assert.ok(svg.endsWith('</svg>'));
      assert.equal(svg.split('\n').length, 4, 'the header takes four lines, the rest follows on the last');
    }
  });
});
