// Contrast of text drawn over the skyline scenes, measured glyph by glyph from the rendered
// pixels: axe-core cannot judge text over pictures and gradients, and an average over a whole
// text hides the few letters that cross a dark tower. The texts are captured twice, once
// invisible (what lies behind them: scene, scrim, backings and glows) and once in a marker colour
// (which pixels are ink). Each glyph's box is the ink's bounding box within the character's own
// box; the glyph's ratio is taken between its text colour and the pixels behind that box, the
// worst 5 % left out for anti-aliased fringes. A text is as legible as its worst glyph.

import { drawnBox } from './widget-engine.mjs';

// WCAG contrast between two computed colours ("rgb(…)" or "rgba(…)", alpha ignored).
export function contrast(a, b) {
  const lum = (c) => {
    const [r, g, bl] = c.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const x = Number(v) / 255;
      return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
  };
  const [x, y] = [lum(a), lum(b)].sort((m, n) => n - m);
  return (x + 0.05) / (y + 0.05);
}

// Runs in the page: for each element of `selectors` that shows text, its glyphs as drawn, in
// pixels of the capture `clip` ({ x, y, width, height }, drawn pixels of the viewport), each with
// the colour it is drawn in (its opacity folded into the alpha). `DRAWN` is drawnBox.
function glyphsOf({ selectors, margin }) {
  const out = [];
  for (const selector of selectors) {
    document.querySelectorAll(selector).forEach((el, index) => {
      const cs = getComputedStyle(el);
      const size = parseFloat(cs.fontSize);
      const bold = Number(cs.fontWeight) >= 700;
      const rect = el.getBoundingClientRect();
      if (!el.getClientRects().length || !el.textContent.trim() || rect.width === 0) return;
      // Chromium 102 reports boxes inside a zoomed card divided by the zoom.
      const box = DRAWN(el);
      const k = box.width / rect.width;
      const glyphs = [];
      const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const parent = node.parentElement;
        const pcs = getComputedStyle(parent);
        if (pcs.visibility === 'hidden') continue;
        let opacity = 1;
        for (let n = parent; n && n !== document.documentElement; n = n.parentElement) opacity *= Number(getComputedStyle(n).opacity);
        const [r, g, b, a = 1] = pcs.color.match(/[\d.]+/g).map(Number);
        const colour = [r, g, b, a * opacity];
        const text = node.textContent;
        for (let i = 0; i < text.length; i++) {
          const cp = text.codePointAt(i);
          const len = cp > 0xffff ? 2 : 1;
          const ch = text.slice(i, i + len);
          if (len === 2) i++;
          if (!ch.trim()) continue;
          const range = document.createRange();
          range.setStart(node, i - len + 1);
          range.setEnd(node, i + 1);
          const cr = range.getClientRects()[0];
          if (!cr || cr.width === 0) continue;
          // Only what the element shows (a text cut off by an ellipsis ends at its box).
          const x0 = Math.max(cr.left * k, box.x);
          const x1 = Math.min(cr.right * k, box.x + box.width);
          const y0 = Math.max(cr.top * k, box.y - margin);
          const y1 = Math.min(cr.bottom * k, box.y + box.height + margin);
          if (x1 - x0 < 1 || y1 - y0 < 1) continue;
          glyphs.push({ ch, colour, box: [x0, y0, x1, y1] });
        }
      }
      if (glyphs.length) out.push({ selector, index, text: el.textContent, large: size >= 24 || (bold && size >= 18.66), glyphs });
    });
  }
  return out;
}

// Runs in the page: each element's worst glyph, from the two captures of `clip`.
async function glyphContrast({ behind, marked, clip, texts }) {
  const load = async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.width;
    canvas.height = img.height;
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    return { data: g.getImageData(0, 0, img.width, img.height).data, width: img.width, height: img.height };
  };
  const [a, b] = [await load(behind), await load(marked)];
  const lin = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
  const lum = (r, g, bl) => 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(bl);
  const at = (x, y) => 4 * (y * a.width + x);
  return texts.map(({ glyphs, ...text }) => {
    let worst = null;
    for (const { ch, colour: [r, g, bl, alpha], box } of glyphs) {
      const x0 = Math.max(0, Math.floor(box[0] - clip.x));
      const y0 = Math.max(0, Math.floor(box[1] - clip.y));
      const x1 = Math.min(a.width, Math.ceil(box[2] - clip.x));
      const y1 = Math.min(a.height, Math.ceil(box[3] - clip.y));
      // The ink's own bounding box within the character's box.
      let ix0 = Infinity;
      let iy0 = Infinity;
      let ix1 = -Infinity;
      let iy1 = -Infinity;
      for (let y = y0; y < y1; y++) {
        for (let x = x0; x < x1; x++) {
          const i = at(x, y);
          const diff = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
          if (diff < 120) continue;
          ix0 = Math.min(ix0, x);
          iy0 = Math.min(iy0, y);
          ix1 = Math.max(ix1, x);
          iy1 = Math.max(iy1, y);
        }
      }
      if (ix0 > ix1) continue;
      // A translucent text colour is seen over what lies behind it.
      const mix = (t, u) => alpha * t + (1 - alpha) * u;
      const ratios = [];
      for (let y = iy0; y <= iy1; y++) {
        for (let x = ix0; x <= ix1; x++) {
          const i = at(x, y);
          const lt = lum(mix(r, a.data[i]), mix(g, a.data[i + 1]), mix(bl, a.data[i + 2]));
          const lb = lum(a.data[i], a.data[i + 1], a.data[i + 2]);
          ratios.push((Math.max(lt, lb) + 0.05) / (Math.min(lt, lb) + 0.05));
        }
      }
      ratios.sort((x, y) => x - y);
      const ratio = ratios[Math.floor(ratios.length * 0.05)];
      if (!worst || ratio < worst.ratio) worst = { ratio, glyph: ch };
    }
    return { ...text, ratio: worst ? worst.ratio : null, glyph: worst ? worst.glyph : null };
  });
}

function paint({ selectors, colour }) {
  for (const selector of selectors) {
    for (const el of document.querySelectorAll(selector)) {
      for (const e of [el, ...el.querySelectorAll('*')]) {
        if (colour) e.style.setProperty('color', colour, 'important');
        else e.style.removeProperty('color');
      }
    }
  }
}

// A screenshot of `clip` once the page shows a settled frame: two captures in a row alike, and,
// when `unlike` is given, unlike that earlier capture, so the colour change just made is on
// screen. A single capture may still show the frame from before the change (or a row that its
// entrance animation is fading in), and would then measure the text against itself. Animations
// are run to their end for the capture.
async function settledCapture(page, clip, unlike = null) {
  // In the widget's engine, two frames drawn since the change: its capture may otherwise hand out
  // the frame it last drew, in which the change has reached only some of the layers (the frosted
  // backings are their own). Playwright's capture waits for a new frame itself, and its clock
  // holds the page's animation frames.
  if (!page.clock) await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  let last = null;
  for (let tries = 0; tries < 20; tries++) {
    const shot = await page.screenshot({ clip, animations: 'disabled' });
    if (last && shot.equals(last) && !(unlike && shot.equals(unlike))) return shot;
    last = shot;
  }
  throw new Error(`no settled frame for ${JSON.stringify(clip)}`);
}

// [{ selector, index, text, ratio, glyph, needed }] for every element matching one of the
// selectors that shows text: `ratio` is its worst glyph's (null when no glyph was drawn), and
// `glyph` that glyph.
export async function textContrast(page, selectors) {
  const MARGIN = 2;
  const first = await page.evaluate(`(() => { const DRAWN = ${drawnBox}; return (${glyphsOf})(${JSON.stringify({ selectors, margin: MARGIN })}); })()`);
  if (!first.length) return [];
  const boxes = first.flatMap((t) => t.glyphs.map((g) => g.box));
  const view = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
  const x = Math.max(0, Math.floor(Math.min(...boxes.map((bx) => bx[0])) - MARGIN));
  const y = Math.max(0, Math.floor(Math.min(...boxes.map((bx) => bx[1])) - MARGIN));
  const clip = {
    x, y,
    width: Math.min(view.width, Math.ceil(Math.max(...boxes.map((bx) => bx[2])) + MARGIN)) - x,
    height: Math.min(view.height, Math.ceil(Math.max(...boxes.map((bx) => bx[3])) + MARGIN)) - y,
  };
  // The capture runs every transition to its end: the colours are read after it, so a theme
  // change still fading is measured in the colours it ends in, as the captures show it.
  const shown = await settledCapture(page, clip);
  const texts = await page.evaluate(`(() => { const DRAWN = ${drawnBox}; return (${glyphsOf})(${JSON.stringify({ selectors, margin: MARGIN })}); })()`);
  await page.evaluate(paint, { selectors, colour: 'transparent' });
  const behindShot = await settledCapture(page, clip, shown);
  await page.evaluate(paint, { selectors, colour: '#ff00ff' });
  const markedShot = await settledCapture(page, clip, behindShot);
  await page.evaluate(paint, { selectors, colour: null });
  const measured = await page.evaluate(glyphContrast, {
    behind: behindShot.toString('base64'), marked: markedShot.toString('base64'), clip, texts,
  });
  return measured.map(({ large, ...r }) => ({ ...r, needed: large ? 3 : 4.5 }));
}
