// Skyline scenes inside the real page: scene.js runs under the page's content
// policy, and its text, put into the document as markup the way the rows do,
// becomes a painted picture whose gradients belong to their own row.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, openPage, closeBrowser, skipFor } from './harness.mjs';

after(() => closeBrowser());

for (const engine of ENGINES) {
  test(`drawings inserted as markup paint their own sky in each row [${engine}]`, { timeout: 60000, skip: skipFor(engine) }, async () => {
    const { page, errors, close } = await openPage({ engine, waitForBoot: false, now: '2025-03-04T12:00:00Z' });
    try {
      // The module the rows use, imported in the page under its content policy.
      const result = await page.evaluate(async () => {
        const { drawScene } = await import('./drawing/scene.js');
        const host = document.createElement('div');
        host.style.cssText = 'position:fixed;left:0;top:0;z-index:99999;width:300px';
        document.body.appendChild(host);
        const cities = [
          { id: 'London|Europe/London', name: 'London', tz: 'Europe/London', landmark: 'bigben' },
          { id: 'Manchester|Europe/London', name: 'Manchester', tz: 'Europe/London' },
        ];
        // Two rows: one by day in forest, one by night in paper.
        const parts = [
          [cities[0], 12.25, 'forest'],
          [cities[1], 1.5, 'paper'],
        ];
        const out = [];
        for (const [c, h, th] of parts) {
          const div = document.createElement('div');
          div.style.cssText = 'width:300px;height:96px;position:relative;overflow:hidden';
          div.innerHTML = drawScene(c, h, th);
          const svg = div.firstElementChild;
          svg.style.cssText = 'position:absolute;inset:0;width:100%;height:100%';
          host.appendChild(div);
          const rect = svg.querySelector('rect');
          const ref = rect.getAttribute('fill').slice(4, -1);
          out.push({
            tag: svg.namespaceURI + ' ' + svg.tagName,
            children: svg.children.length,
            gradient: document.querySelectorAll(ref).length === 1 && document.querySelector(ref).tagName,
            box: [svg.getBoundingClientRect().width, svg.getBoundingClientRect().height],
          });
        }
        return out;
      });
      for (const r of result) {
        assert.equal(r.tag, 'http://www.w3.org/2000/svg svg');
        assert.equal(r.gradient, 'linearGradient');
        assert.deepEqual(r.box, [300, 96]);
        assert.ok(r.children >= 5);
      }
      // The forest noon sky is blue-green at the top; the paper night is a pale wash.
      const png = await page.screenshot({ clip: { x: 0, y: 0, width: 300, height: 192 } });
      const top = await page.evaluate(async (b64) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + b64;
        await img.decode();
        const cv = document.createElement('canvas');
        cv.width = img.width;
        cv.height = img.height;
        const g = cv.getContext('2d');
        g.drawImage(img, 0, 0);
        const px = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data.slice(0, 3));
        return { day: px(5, 2), night: px(5, 98) };
      }, png.toString('base64'));
      const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 12);
      assert.ok(near(top.day, [0x5b, 0x8c, 0x92]), 'forest day sky ' + top.day);
      assert.ok(near(top.night, [0xc9, 0xd2, 0xcb]), 'paper night sky ' + top.night);
      assert.deepEqual(
        errors.filter((e) => /scene|Content Security Policy/i.test(e)),
        [],
        'no errors from the renderer or the content policy'
      );
    } finally {
      await close();
    }
  });
}
