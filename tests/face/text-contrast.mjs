// Contrast of text drawn over the skyline scenes, measured from the rendered pixels: axe-core
// cannot judge text over pictures and gradients, so for each element the page is captured twice,
// once with the text invisible (what lies behind it, glows included) and once with it in a marker
// colour (which pixels are text). The ratio is taken between the text's own colour and the
// pixels behind its glyphs; the worst 5 % are left out for anti-aliased fringes.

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

// Runs in the page: the contrast ratios at the glyph pixels of two captures.
async function glyphContrast({ behind, marked, colour }) {
  const load = async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.width;
    canvas.height = img.height;
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    return g.getImageData(0, 0, img.width, img.height).data;
  };
  const [a, b] = [await load(behind), await load(marked)];
  const lin = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
  const lum = (r, g, bl) => 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(bl);
  const [r, g, bl, alpha = 1] = colour.match(/[\d.]+/g).map(Number);
  const ratios = [];
  for (let i = 0; i < a.length; i += 4) {
    const diff = Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
    if (diff < 120) continue;
    // A translucent text colour is seen over what lies behind it.
    const mix = (t, u) => alpha * t + (1 - alpha) * u;
    const lt = lum(mix(r, a[i]), mix(g, a[i + 1]), mix(bl, a[i + 2]));
    const lb = lum(a[i], a[i + 1], a[i + 2]);
    ratios.push((Math.max(lt, lb) + 0.05) / (Math.min(lt, lb) + 0.05));
  }
  ratios.sort((x, y) => x - y);
  return ratios.length ? ratios[Math.floor(ratios.length * 0.05)] : null;
}

function paint(el, colour) {
  for (const e of [el, ...el.querySelectorAll('*')]) {
    if (colour) e.style.setProperty('color', colour, 'important');
    else e.style.removeProperty('color');
  }
}

// A screenshot of `clip` once the page shows a settled frame: two captures in a row alike, and,
// when `unlike` is given, unlike that earlier capture, so the colour change just made is on
// screen. A single capture may still show the frame from before the change (or a row that its
// entrance animation is fading in), and would then measure the text against itself. Animations
// are run to their end for the capture.
async function settledCapture(page, clip, unlike = null) {
  let last = null;
  for (let tries = 0; tries < 20; tries++) {
    const shot = await page.screenshot({ clip, animations: 'disabled' });
    if (last && shot.equals(last) && !(unlike && shot.equals(unlike))) return shot;
    last = shot;
  }
  throw new Error(`no settled frame for ${JSON.stringify(clip)}`);
}

// [{ selector, index, text, ratio, needed }] for every element matching one of the selectors.
export async function textContrast(page, selectors) {
  const out = [];
  for (const selector of selectors) {
    const handles = await page.$$(selector);
    for (const [index, el] of handles.entries()) {
      const info = await el.evaluate((e) => {
        const cs = getComputedStyle(e);
        const size = parseFloat(cs.fontSize);
        const bold = Number(cs.fontWeight) >= 700;
        return { text: e.textContent, large: size >= 24 || (bold && size >= 18.66), shown: e.getClientRects().length > 0 };
      });
      if (!info.shown || !info.text.trim()) continue;
      const box = await el.boundingBox();
      const clip = { x: box.x - 2, y: box.y - 2, width: box.width + 4, height: box.height + 4 };
      // The capture runs every transition to its end: the colour is read after it, so a theme
      // change still fading is measured in the colour it ends in, as the captures show it.
      const shown = await settledCapture(page, clip);
      const colour = await el.evaluate((e) => getComputedStyle(e).color);
      await el.evaluate(paint, 'transparent');
      const behindShot = await settledCapture(page, clip, shown);
      const behind = behindShot.toString('base64');
      await el.evaluate(paint, '#ff00ff');
      const marked = (await settledCapture(page, clip, behindShot)).toString('base64');
      await el.evaluate(paint, null);
      const ratio = await page.evaluate(glyphContrast, { behind, marked, colour });
      out.push({ selector, index, text: info.text, ratio, needed: info.large ? 3 : 4.5 });
    }
  }
  return out;
}
