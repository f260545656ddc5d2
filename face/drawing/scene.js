// Skyline scenes painted behind each clock row. Pure: no page needed.
//
// drawScene(city, hour, theme) turns a city, its local time of day and the
// card's theme into an SVG document as text, which the rows put into their
// scene element; scenePeriod(hour) names the part of the day.
//
// A city's buildings come from a generator seeded with its name and zone, so
// the same city always gets the same silhouette. The sky moves in ten-minute
// steps and each finished picture is cached, so the minute tick and scrubbing
// mostly cost a map lookup.

import { SUNRISE_HOUR, SUNSET_HOUR, isDaytime } from '../model/time.js';

// Sky top, middle and bottom; horizon glow (or null); far-layer opacity;
// colour of the near layer and, normally, of the landmark.
function pal(sky, glow, far, near) {
  return { sky: sky, glow: glow, far: far, near: near };
}

// Forest: a dark green card, so the sky runs from deep green to warm light.
const PALETTES = {
  night: pal(['#04110c', '#0a2219', '#16392d'], null, 0.55, '#020a07'),
  dawn: pal(['#1a3836', '#76675f', '#e2ae73'], '#f3c27f', 0.42, '#0b1c16'),
  morning: pal(['#4c7c79', '#9dbdb0', '#eee0c1'], '#fbe7bd', 0.3, '#10271f'),
  day: pal(['#5b8c92', '#a2c3ba', '#e4e6d2'], null, 0.28, '#10271f'),
  golden: pal(['#294840', '#a57a50', '#e9b86b'], '#f6c878', 0.4, '#0b1c16'),
  dusk: pal(['#0c231d', '#48384a', '#b0684f'], '#d98059', 0.5, '#06130e'),
};

// Paper: cream and sage washes behind forest-green silhouettes.
const PAPER = {
  night: pal(['#c9d2cb', '#dcdfd6', '#ebe6da'], null, 0.55, '#173f33'),
  dawn: pal(['#dcd8d0', '#ecdcc4', '#f3e6d0'], '#e9c58a', 0.45, '#1B4D3E'),
  morning: pal(['#d8e4dd', '#e9ece2', '#f4eee2'], '#f1dcaa', 0.4, '#1B4D3E'),
  day: pal(['#d3e2da', '#e6ece3', '#f3efe5'], null, 0.4, '#1B4D3E'),
  golden: pal(['#e2dccb', '#eed9b4', '#f4e6cc'], '#e7bf78', 0.45, '#1B4D3E'),
  dusk: pal(['#d4ccd0', '#e6d4c6', '#f0e2d4'], '#dca47a', 0.5, '#173f33'),
};

// One decimal, rounded from the exact double with ties away from zero;
// a tiny negative keeps its sign ("-0.0"). toFixed does exactly that.
function f1(n) {
  return n.toFixed(1);
}
function f2(n) {
  return n.toFixed(2);
}

// The Golden Gate's suspenders hang from the main span's cable,
// x = 91 + 118t, y = 9 + 130t - 130t², down to the deck at y = 56.
const SUSPENDERS = [0.12, 0.24, 0.36, 0.5, 0.64, 0.76, 0.88]
  .map(function (t) {
    return 'M' + f1(91 + 118 * t) + ' ' + f1(9 + 130 * t - 130 * t * t) + 'V56';
  })
  .join('');

function battlements() {
  const out = [];
  for (let i = 0; i < 8; i++) out.push('M' + (104 + 11 * i) + ' 52v-6h2v6z');
  return out;
}

// Landmarks are authored standing on y = 80 around x = 150 and moved into
// place by (dx, 16). dx also shifts the gap left for them in the near row.
const LANDMARKS = {
  goldengate: {
    fill: ['M88 8h6v72h-6z', 'M206 8h6v72h-6z', 'M0 56h300v3H0z', 'M88 24h6v2h-6zM206 24h6v2h-6z'],
    stroke: 'M0 46Q50 42 91 9M91 9Q150 74 209 9M209 9Q250 42 300 46' + SUSPENDERS,
    dx: 0,
  },
  empirestate: {
    fill: [
      'M132 80V42h4v-6h24v6h4v38z',
      'M139 36V26h22v10z',
      'M143 26V16h14v10z',
      'M147 16V8h6v8z',
      'M149.4 8V0h1.2v8z',
    ],
    dx: -8,
  },
  bigben: {
    fill: [
      'M196 80V16h14v64z',
      'M194 16l9-14 9 14z',
      'M202.4 2V-3h1.2v5z',
      'M92 80V52h104v28z',
      'M84 80V32h14v48z',
      'M84 32l7-7 7 7z',
    ].concat(battlements()),
    clock: [203, 26, 3.4],
    dx: -12,
  },
  burj: {
    fill: [
      'M138 80L141 62h2l2-18h1.5l1.5-18h1l.6-26h.8l.6 26h1l1.5 18h1.5l2 18h2l3 18z',
      'M118 80v-6h64v6z',
    ],
    dx: -10,
  },
  tokyotower: {
    fill: [
      'M130 80L146.5 24h7L170 80h-6L151.5 42h-3L136 80z',
      'M141 40h18v3h-18z',
      'M144.5 24h11v3h-11z',
      'M148.6 24V2h2.8v22z',
    ],
    nightFill: '#d4643a',
    dx: -8,
  },
  eiffel: {
    fill: [
      'M134 80Q146 52 147.8 22L149.2 2h1.6l1.4 20Q154 52 166 80h-7Q153 62 150 62T141 80z',
      'M141 50h18v2.5h-18z',
      'M145.5 26h9v2h-9z',
    ],
    dx: -10,
  },
  opera: {
    fill: [
      'M104 80V70h96v10z',
      'M112 70Q120 44 142 40L134 70z',
      'M130 70Q142 36 166 33L152 70z',
      'M150 70Q166 46 186 46L174 70z',
    ],
    // The harbour bridge's arch and deck, off to the left.
    stroke: 'M-6 66Q44 24 94 66M-6 66h100',
    dx: 10,
  },
  charminar: {
    fill: ['M127 80V16h6v64z', 'M167 80V16h6v64z', 'M129 38h42v3h-42z'],
    hole: 'M131 80V41h38v39zM143 80V66Q150 54 157 66V80z',
    domes: [
      [130, 13, 4],
      [170, 13, 4],
    ],
    dx: -10,
  },
  marinabay: {
    fill: ['M117 80L119 28h9l2 52z', 'M144 80L146 28h9l2 52z', 'M171 80L173 28h9l2 52z', 'M106 22h88l6 5h-94z'],
    dx: -8,
  },
  cntower: {
    fill: ['M149 0h2l.5 20h1.5l1 20 4 2v4l-4 2-1 32h-6l-1-32-4-2v-4l4-2 1-20h1.5z'],
    dx: -10,
  },
  spaceneedle: {
    fill: ['M149.5 0h1l.1 12 11.4 6v3h-24v-3l11.4-6z', 'M146 21h8l-2 29 3 30h-10l3-30z'],
    dx: -10,
  },
  kingdom: {
    fill: [],
    // The tower with its arched opening, and the bridge across the opening.
    hole: 'M134 80V24Q150-4 166 24V80zM143 32Q150 14 157 32v4h-14z',
    bar: 'M142 36h16v2h-16z',
    dx: -10,
  },
  pearl: {
    fill: ['M148.5 0h3v80h-3z', 'M141 80l6-24h6l6 24h-3l-5-18h-2l-5 18z'],
    domes: [
      [150, 52, 7],
      [150, 27, 5],
      [150, 10, 2.4],
    ],
    dx: -10,
  },
};

function landmarkFor(key) {
  // Only the table's own keys count; a stray "constructor" or the like
  // must not pick up something from the object prototype.
  return typeof key === 'string' && Object.prototype.hasOwnProperty.call(LANDMARKS, key)
    ? LANDMARKS[key]
    : null;
}

// All boundaries are whole ten-minute steps, so one step never spans two periods.
function period(h) {
  if (h < 5 || h >= 20.5) return 'night';
  if (h < 7) return 'dawn';
  if (h < 10) return 'morning';
  if (h < 16) return 'day';
  if (h < 18.5) return 'golden';
  return 'dusk';
}

// 32-bit FNV-1a over the seed's characters, then a linear congruential
// step per draw. The first draw already advances the state. Each character
// counts with its first UTF-16 unit only; city and zone names are all in
// the Basic Multilingual Plane, where that is the whole character.
function rng(seed) {
  let s = 2166136261;
  for (const ch of seed) s = Math.imul(s ^ ch.charCodeAt(0), 16777619) >>> 0;
  return function () {
    s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

// Per-drawing prefix for gradient ids, so several rows in one document
// never share a gradient by accident.
function uid(key) {
  let h = 7;
  for (let i = 0; i < key.length; i++) h = (Math.imul(h, 31) + key.charCodeAt(i)) | 0;
  return 's' + Math.abs(h);
}

// One row of buildings standing on the ground line. The order of draws is
// part of every city's look: width, height, antenna, windows, gap.
function buildings(r, minH, maxH, quiet, nightLike, windows) {
  let d = '';
  let x = -4;
  while (x < 304) {
    const w = 7 + r() * 16;
    const inQuiet = !!quiet && quiet[0] < x && x < quiet[1];
    const h = inQuiet ? minH * 0.6 + r() * minH * 0.6 : minH + r() * (maxH - minH);
    d += 'M' + f1(x) + ' 96V' + f1(96 - h) + 'h' + f1(w) + 'V96z';
    if (r() < 0.12 && !inQuiet) d += 'M' + f1(x + w / 2 - 0.6) + ' ' + f1(96 - h) + 'v-6h1.2v6z';
    if (nightLike && windows) {
      for (let wy = 96 - h + 4; wy < 92; wy += 5) {
        for (let wx = x + 2; wx < x + w - 2.5; wx += 3.6) {
          if (r() < 0.22) windows.push('M' + f1(wx) + ' ' + f1(wy) + 'h1.5v2h-1.5z');
        }
      }
    }
    x = x + w + (r() < 0.25 ? 1.5 : 0);
  }
  return d;
}

// Sun by day, moon otherwise; both rise at the left edge and culminate at
// (150, 16).
const DAY_LENGTH = SUNSET_HOUR - SUNRISE_HOUR;
function body(hour) {
  const day = isDaytime(hour);
  const t = day ? (hour - SUNRISE_HOUR) / DAY_LENGTH : ((hour - SUNSET_HOUR + 24) % 24) / (24 - DAY_LENGTH);
  const tc = Math.min(1, Math.max(0, t));
  return { day: day, cx: 18 + 264 * t, cy: 78 - 62 * Math.sin(Math.PI * tc) };
}

const MOON = 'M1.8-4.6A4.8 4.8 0 1 0 4.6 2.2 3.8 3.8 0 1 1 1.8-4.6z';
const MAX_CACHE = 400;
const cache = new Map();

function drawScene(city, hour, theme) {
  const paper = theme === 'paper';
  const lmKey = city.landmark || '';
  const bucket = Math.floor(hour * 6);
  const key = city.id + '|' + lmKey + '|' + bucket + '|' + (paper ? 'p' : 'f');
  const hit = cache.get(key);
  if (hit !== undefined) return hit;

  const p = period(hour);
  const P = (paper ? PAPER : PALETTES)[p];
  const nightLike = p === 'night' || p === 'dusk';
  const r = rng(city.name + city.tz);
  const id = uid(key);
  const lm = landmarkFor(lmKey);

  let s =
    '<svg viewBox="0 0 300 96" preserveAspectRatio="xMidYMax slice" aria-hidden="true">\n' +
    '  <defs><linearGradient id="' + id + 'g" x1="0" y1="0" x2="0" y2="1">' +
    '<stop offset="0" stop-color="' + P.sky[0] + '"/>' +
    '<stop offset=".62" stop-color="' + P.sky[1] + '"/>' +
    '<stop offset="1" stop-color="' + P.sky[2] + '"/></linearGradient>\n' +
    '  <radialGradient id="' + id + 'o">' +
    '<stop offset="0" stop-color="#fff6dc" stop-opacity=".95"/>' +
    '<stop offset=".35" stop-color="#f3d49a" stop-opacity=".55"/>' +
    '<stop offset="1" stop-color="#f3d49a" stop-opacity="0"/></radialGradient></defs>\n' +
    '  <rect width="300" height="96" fill="url(#' + id + 'g)"/>';

  if (p === 'night') {
    s += paper ? '<g fill="#1B4D3E" opacity="0.45">' : '<g fill="#f4efe6" opacity="1">';
    for (let i = 0; i < 26; i++) {
      const cx = r() * 300;
      const cy = r() * 52;
      const rad = 0.3 + r() * 0.6;
      const op = 0.35 + r() * 0.6;
      s += '<circle cx="' + f1(cx) + '" cy="' + f1(cy) + '" r="' + f2(rad) + '" opacity="' + f2(op) + '"/>';
    }
    s += '</g>';
  }

  const b = body(hour);
  const bx = f1(b.cx);
  const by = f1(b.cy);
  if (b.day) {
    s += '<circle cx="' + bx + '" cy="' + by + '" r="26" fill="url(#' + id + 'o)"/>';
    s += '<circle cx="' + bx + '" cy="' + by + '" r="4.2" fill="' + (paper ? '#C8A96A' : '#fff4d6') + '"/>';
  } else {
    s +=
      '<circle cx="' + bx + '" cy="' + by + '" r="14" fill="' +
      (paper ? '#1B4D3E" opacity="0.06"' : '#c8d4c9" opacity="0.08"') + '/>';
    s +=
      '<path d="' + MOON + '" transform="translate(' + bx + ' ' + by + ')" fill="' +
      (paper ? '#9C7A36' : '#efe6cf') + '"/>';
  }

  if (P.glow) s += '<ellipse cx="150" cy="96" rx="190" ry="26" fill="' + P.glow + '" opacity=".35"/>';

  s +=
    '<path d="' + buildings(r, 10, 34, null, false, null) + '" fill="' +
    (paper ? '#A7BFAE' : '#0E2A1F') + '" opacity="' + String(P.far) + '"/>';

  const dx = lm ? lm.dx || 0 : 0;
  if (lm) {
    const col = nightLike && lm.nightFill ? lm.nightFill : P.near;
    const tr = 'translate(' + String(dx) + ' 16)';
    const fill = lm.fill.join('');
    s += '<g transform="' + tr + '" fill="' + col + '">';
    if (fill) s += '<path d="' + fill + '"/>';
    if (lm.hole) s += '<path d="' + lm.hole + '" fill-rule="evenodd"/>';
    if (lm.bar) s += '<path d="' + lm.bar + '"/>';
    if (lm.domes) {
      for (const c of lm.domes) s += '<circle cx="' + c[0] + '" cy="' + c[1] + '" r="' + c[2] + '"/>';
    }
    if (lm.stroke) {
      s += '<path d="' + lm.stroke + '" fill="none" stroke="' + col + '" stroke-width="1.3" stroke-linecap="round"/>';
    }
    if (lm.clock) {
      const c = lm.clock;
      s += '<circle cx="' + c[0] + '" cy="' + c[1] + '" r="' + c[2] + '" fill="' + (nightLike ? '#f2cf86' : '#d9d2bf') + '"/>';
    }
    s += '</g>';
    if (nightLike && lm.nightFill) {
      // A lit outline: the tower's lights at night.
      s +=
        '<g transform="' + tr + '" fill="none" stroke="#ffb27a" stroke-width=".6" opacity=".8">' +
        '<path d="' + fill + '"/></g>';
    }
  }

  const windows = [];
  const near = buildings(r, 8, lm ? 30 : 46, lm ? [110 + dx, 190 + dx] : null, nightLike, windows);
  s += '<path d="' + near + '" fill="' + P.near + '" opacity=".94"/>';
  if (windows.length) s += '<path d="' + windows.join('') + '" fill="#f2cf86" opacity=".8"/>';
  s += '</svg>';

  // Scrubbing for days could touch thousands of keys; start afresh rather
  // than let the cache grow without bound.
  if (cache.size > MAX_CACHE) cache.clear();
  cache.set(key, s);
  return s;
}

export { drawScene, period as scenePeriod };
