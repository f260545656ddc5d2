// The window is the card as drawn plus its margin, at every size and density: sizes S and L are CSS
// zoom, which Chromium 102 (the widget's engine) leaves out of an element's box and later versions
// count in. In the widget the real window is measured; in Debian's Chromium the size the stub host
// is asked for.
import { after, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { ENGINES, closeBrowser, openPage, skipFor } from './harness.mjs';
import { poll, windowInfo } from '../e2e/lib/harness.mjs';

const MARGIN = 22;
const LOOKS = ['s', 'm', 'l'].flatMap((size) => ['scenic', 'compact'].map((density) => ({ size, density })));
// The shipped languages: their texts and fonts change the card's height.
const LANGUAGES = ['en', 'de', 'fr', 'es', 'pt-BR', 'ja', 'zh-CN', 'ar'];

after(closeBrowser);

// The card as drawn: its layout size, which no engine zooms, times its zoom.
const drawnCard = () => {
  const card = document.getElementById('card');
  const zoom = parseFloat(getComputedStyle(card).zoom) || 1;
  return { width: card.offsetWidth * zoom, height: card.offsetHeight * zoom };
};

for (const engine of ENGINES) {
  describe(`in the ${engine} engine`, { skip: skipFor(engine), timeout: 120000 }, () => {
    // On a 2x screen Chromium 102 also reports the screen's scale as the root's zoom.
    for (const scale of engine === 'widget' ? [1, 2] : [1]) {
    // Every language at scale 1; at scale 2, English.
    const languages = scale === 1 ? LANGUAGES : ['en'];
    test(`the window fits the card as drawn at sizes S, M and L in both densities, in ${languages.join(', ')}, at scale ${scale}`, { timeout: 150000 }, async () => {
      const env = scale === 1 ? {} : { QT_SCALE_FACTOR: String(scale) };
      const h = await openPage({ engine, testHooks: true, hostStub: engine === 'chromium', now: null, env });
      try {
        for (const look of languages.flatMap((language) => LOOKS.map((l) => ({ ...l, language })))) {
          if (look.size === LOOKS[0].size && look.density === LOOKS[0].density) await h.page.evaluate((t) => window.__zwcTest.setLocale(t), look.language);
          await h.page.evaluate(({ size, density }) => {
            const S = window.__zwcTest.getSettings();
            S.size = size;
            S.density = density;
            window.__zwcTest.applyLook();
          }, look);
          const card = await poll(async () => {
            await new Promise((r) => setTimeout(r, 100));
            const a = await h.page.evaluate(drawnCard);
            await new Promise((r) => setTimeout(r, 150));
            const b = await h.page.evaluate(drawnCard);
            return a.width === b.width && a.height === b.height ? b : null;
          }, { timeoutMs: 10000, what: 'the card to settle' });
          // The real window counts device pixels.
          const want = { width: (Math.ceil(card.width) + 2 * MARGIN) * scale, height: (Math.ceil(card.height) + 2 * MARGIN) * scale };
          // A card taller than the work area gets a window as tall as the work area.
          const room = (await h.page.evaluate(() => screen.availHeight)) * scale;
          const near = (got) => Math.abs(got.width - want.width) <= scale
            && (want.height > room ? got.height <= room : Math.abs(got.height - want.height) <= scale);
          let got;
          if (engine === 'widget') {
            const wid = await h.app.findWindow({ visible: true });
            got = await poll(() => {
              const info = windowInfo(wid);
              return info && near(info) ? info : null;
            }, { timeoutMs: 5000, what: `the window at ${look.language} ${look.size}/${look.density}` }).catch(() => windowInfo(wid));
          } else {
            got = await poll(async () => {
              const fits = (await h.calls()).filter((c) => c.name === 'fit');
              const last = fits[fits.length - 1].args;
              const size = { width: Math.ceil(last.width) + 2 * MARGIN, height: Math.ceil(last.height) + 2 * MARGIN };
              return near(size) ? size : null;
            }, { timeoutMs: 5000, what: `the fit at ${look.size}/${look.density}` }).catch(() => null);
          }
          assert.ok(got && near(got), `${look.language} ${look.size}/${look.density}: window ${got && `${got.width}x${got.height}`}, card ${card.width}x${card.height} wants ${want.width}x${want.height}`);
        }
      } finally {
        await h.close();
      }
    });
    }
  });
}
