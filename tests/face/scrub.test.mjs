// Time travel in the footer: the shift's snapping and clamping, the drag and
// the keys, the return to live, the timeline dots and the copied meeting times.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { ENGINES, allowClipboard, clipboardText, openPage, closeBrowser, city, drawnBoxOf, pageErrors, settingsRecord, skipFor } from './harness.mjs';

after(closeBrowser);

const T = { timeout: 30000 };
// Tuesday 4 March 2025, 12:00 UTC: London on GMT, New York on EST.
const NOW = '2025-03-04T12:00:00Z';

const LDN = city('London', 'United Kingdom', 'Europe/London', 'LDN');
const LIS = city('Lisbon', 'Portugal', 'Europe/Lisbon', 'LIS');
const DUB = city('Dublin', 'Ireland', 'Europe/Dublin', 'DUB');
const TYO = city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO');
const NYC = city('New York', 'United States', 'America/New_York', 'NYC');

function stored(cities, extra = {}) {
  return { 'zq-world-clock': settingsRecord(cities, extra) };
}

function open(cities, { extra, ...opts } = {}) {
  return openPage({ now: NOW, paused: true, testHooks: true, storage: stored(cities, extra), ...opts });
}

const shiftOf = (page) => page.evaluate(() => window.__zwcTest.getShift());
const setShift = (page, v) => page.evaluate((m) => window.__zwcTest.setShift(m), v);
const previewOf = (page) => page.evaluate(() => window.__zwcTest.getPreview());

function footer(page) {
  return page.evaluate(() => {
    const scrub = document.getElementById('scrub');
    return {
      planHidden: document.getElementById('plan').hidden,
      planState: document.getElementById('plan-state').textContent,
      previewing: document.getElementById('card').classList.contains('previewing'),
      now: scrub.getAttribute('aria-valuenow'),
      text: scrub.getAttribute('aria-valuetext'),
      state: document.getElementById('today-state').textContent,
    };
  });
}

test('the shift snaps to 15-minute steps, halves forward in time, within three days', T, async () => {
  const { page, errors, close } = await open([LDN]);
  try {
    const cases = [
      [7, 0], [8, 15], [-7.5, 0], [-8, -15], [22.5, 30], [-22.5, -15],
      [4319, 4320], [5000, 4320], [-5000, -4320], [0, 0],
    ];
    const got = await page.evaluate((vs) => vs.map((v) => {
      window.__zwcTest.setShift(v);
      return window.__zwcTest.getShift();
    }), cases.map((c) => c[0]));
    // Object.is comparison: a "-0" shift would show as previewing nowhere.
    assert.deepEqual(got, cases.map((c) => c[1]));
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('the footer follows the shift: plan bar, previewing look and slider values', T, async () => {
  const { page, errors, close } = await open([LDN, TYO]);
  try {
    assert.deepEqual(await footer(page), {
      planHidden: true, planState: '', previewing: false, now: '0', text: 'now', state: 'Live',
    });
    await setShift(page, 90);
    assert.deepEqual(await footer(page), {
      planHidden: false, planState: 'Preview · Tue 1:30 PM', previewing: true,
      now: '90', text: '+1h 30m from now', state: 'Planning',
    });
    await setShift(page, -45);
    const back = await footer(page);
    assert.equal(back.planState, 'Preview · Tue 11:15 AM');
    assert.equal(back.text, '−45m from now');
    await setShift(page, 1440 - 12 * 60 - 60); // to 11:00 PM on the same day
    assert.equal((await footer(page)).planState, 'Preview · Tue 11:00 PM');

    await page.click('#btn-now');
    assert.equal(await shiftOf(page), 0);
    const live = await footer(page);
    assert.equal(live.planHidden, true);
    assert.equal(live.previewing, false);
    assert.equal(live.text, 'now');
    assert.equal(live.state, 'Live');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('dragging: a 3 px dead zone, then one track width per day from the press', T, async () => {
  const { page, errors, close } = await open([LDN]);
  try {
    await page.locator('#scrub').scrollIntoViewIfNeeded();
    const box = await page.locator('#track').boundingBox();
    const w = box.width;
    const x0 = box.x + w / 2;
    const y = box.y + box.height / 2;
    const active = () => page.evaluate(() => document.getElementById('scrub').classList.contains('active'));

    await page.mouse.move(x0, y);
    await page.mouse.down();
    assert.equal(await active(), true);
    for (const dx of [1, 2, 3, -3, 0]) {
      await page.mouse.move(x0 + dx, y);
      assert.equal(await shiftOf(page), 0, `a ${dx} px wobble changes nothing`);
    }
    await page.mouse.move(x0 + 4, y);
    assert.equal(await shiftOf(page), Math.round(((4 / w) * 1440) / 15) * 15);
    await page.mouse.move(x0 + w / 4, y);
    assert.equal(await shiftOf(page), 360, 'right is forward in time');
    await page.mouse.move(x0 - w / 2, y);
    assert.equal(await shiftOf(page), -720, 'measured from the press, not from the last move');
    await page.mouse.move(x0 + 4 * w, y + 200);
    assert.equal(await shiftOf(page), 4320, 'the captured pointer keeps dragging outside the track');
    await page.mouse.up();
    assert.equal(await active(), false);

    // After the release, moving does nothing; a new press builds on the shift
    // of that moment and a press without movement never jumps.
    await page.mouse.move(x0 - w / 3, y);
    assert.equal(await shiftOf(page), 4320);
    await page.mouse.down();
    await page.mouse.up();
    assert.equal(await shiftOf(page), 4320);
    await page.mouse.down();
    await page.mouse.move(x0 - w / 3 - w / 2, y);
    await page.mouse.up();
    assert.equal(await shiftOf(page), 4320 - 720);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('arrow keys step 15 minutes, 60 with Shift, up to three days; Home returns to live', T, async () => {
  const { page, errors, close } = await open([LDN]);
  try {
    await page.focus('#scrub');
    const steps = [
      ['ArrowRight', 15], ['Shift+ArrowRight', 75], ['ArrowUp', 90], ['Shift+ArrowUp', 150],
      ['ArrowDown', 135], ['Shift+ArrowLeft', 75], ['ArrowLeft', 60], ['Shift+ArrowDown', 0],
      ['ArrowLeft', -15], ['Home', 0],
    ];
    for (const [key, want] of steps) {
      await page.keyboard.press(key);
      assert.equal(await shiftOf(page), want, key);
    }
    for (let i = 0; i < 72; i++) await page.keyboard.press('Shift+ArrowRight');
    assert.equal(await shiftOf(page), 4320);
    await page.keyboard.press('Shift+ArrowRight');
    await page.keyboard.press('ArrowUp');
    assert.equal(await shiftOf(page), 4320);
    await page.keyboard.press('Home');
    assert.equal(await shiftOf(page), 0);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('a preview returns to live 90 s after its last change; copying does not delay it', T, async () => {
  const { page, clock, errors, close } = await open([LDN, NYC]);
  try {
    await page.focus('#scrub');
    await page.keyboard.press('ArrowRight');
    await clock.runFor(60000);
    await page.keyboard.press('ArrowRight'); // a new change restarts the 90 s
    await clock.runFor(60000);
    assert.equal(await previewOf(page), '2025-03-04T12:30:00.000Z');
    await page.click('#btn-copy');
    await clock.runFor(29000);
    assert.equal(await previewOf(page), '2025-03-04T12:30:00.000Z');
    await clock.runFor(1500);
    assert.equal(await shiftOf(page), 0);
    const f = await footer(page);
    assert.equal(f.planHidden, true);
    assert.equal(f.previewing, false);
    assert.equal(f.state, 'Live');
    // Nothing pending: live stays live.
    await clock.runFor(200000);
    assert.equal(await shiftOf(page), 0);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

// The real clock at 2:48:20 PM: every way of previewing lands on a quarter
// hour of the time line, and a preview stays where it is while the clock runs.
test('previews sit on quarter hours from an odd minute: drag, keys, overlap; none drifts', T, async () => {
  const { page, clock, errors, close } = await open([LDN, NYC], { now: '2025-03-04T14:48:20Z' });
  try {
    await page.focus('#scrub');
    const keys = [
      ['ArrowRight', '15:00'], ['ArrowRight', '15:15'], ['Shift+ArrowLeft', '14:15'],
      ['Home', null], ['ArrowLeft', '14:30'], ['Home', null], ['Shift+ArrowRight', '15:45'], ['Home', null],
    ];
    for (const [key, want] of keys) {
      await page.keyboard.press(key);
      assert.equal(await previewOf(page), want && `2025-03-04T${want}:00.000Z`, key);
    }
    // A drag of a quarter of the track is six hours from 2:48 PM: 8:48 PM, shown as 8:45 PM.
    const box = await page.locator('#track').boundingBox();
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + box.width / 2, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + box.width / 4, y);
    const meetingHidden = () => page.$eval('#meeting', (m) => m.hidden);
    assert.equal(await meetingHidden(), true, 'the card does not grow under a drag');
    await page.mouse.up();
    assert.equal(await meetingHidden(), false, 'the meeting line once the drag is over');
    assert.equal(await previewOf(page), '2025-03-04T20:45:00.000Z');
    assert.equal((await footer(page)).planState, 'Preview · Tue 8:45 PM');
    // A drag that starts on a preview moves it by whole quarter hours.
    await page.mouse.move(box.x + box.width / 2, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 - box.width / 48, y); // back 30 minutes
    await page.mouse.up();
    assert.equal(await previewOf(page), '2025-03-04T20:15:00.000Z');
    // The next overlap of London and New York starts at New York's 9:00 AM: 14:00 UTC tomorrow.
    await page.click('#btn-next');
    assert.equal(await previewOf(page), '2025-03-05T14:00:00.000Z');
    assert.equal(await page.$eval('#toast', (t) => t.textContent), 'Everyone in work hours for 4h');
    // A minute of the real clock later the card shows the same moment.
    const rowTime = () => page.$eval('#list .row .t', (e) => e.textContent);
    const before = [await footer(page), await rowTime()];
    await clock.runFor(61000);
    assert.equal(await previewOf(page), '2025-03-05T14:00:00.000Z');
    const after = [await footer(page), await rowTime()];
    assert.equal(after[0].planState, before[0].planState);
    assert.equal(after[1], before[1]);
    assert.equal(after[0].previewing, true);
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

function dots(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#dots .dot')).map((d) => ({
    cls: d.className,
    left: d.getAttribute('style').match(/left:([^;]*)/)[1],
    color: d.style.color,
    label: d.querySelector('b').textContent,
    marker: d.querySelector('i').style.background,
  })));
}

test('timeline dots: clocks at one minute share a dot, the labels keep two codes', T, async () => {
  const three = await open([LDN, DUB, LIS, TYO]);
  try {
    // 12:00 in London, Dublin and Lisbon, 21:00 in Tokyo.
    assert.deepEqual(await dots(three.page), [
      { cls: 'dot home', left: '50.00%', color: 'rgb(127, 207, 159)', label: 'LDN·DUB+', marker: 'rgb(127, 207, 159)' },
      { cls: 'dot', left: '87.50%', color: 'rgb(217, 181, 111)', label: 'TYO', marker: 'rgb(217, 181, 111)' },
    ]);
    // The dots slide with the preview and wrap at midnight.
    await setShift(three.page, 12 * 60 + 30);
    assert.deepEqual((await dots(three.page)).map((d) => [d.left, d.label]), [['2.08%', 'LDN·DUB+'], ['39.58%', 'TYO']]);
    assert.deepEqual(pageErrors(three.errors), []);
  } finally {
    await three.close();
  }
  const two = await open([TYO, LDN, LIS], { extra: { homeId: LIS.id } });
  try {
    const got = await dots(two.page);
    assert.deepEqual(got.map((d) => [d.cls, d.label]), [['dot home', 'LDN·LIS'], ['dot', 'TYO']]);
  } finally {
    await two.close();
  }
});

test('timeline dots: markers that would touch merge; a label goes under, above, or nowhere', T, async () => {
  const { page, close } = await open([LDN]);
  try {
    // A 300 px track: one hour is 12.5 px, a marker 9 px, a two-letter label about 20 px.
    const run = (hours, codes) => page.evaluate(([hs, cs]) => window.__zwcTest.timelineDots(hs.map((hourOfDay, i) => ({
      hourOfDay, isHome: i === 0, status: { kind: 'work' }, city: { code: cs ? cs[i] : 'C' + i },
    })), 300).map((d) => d.codes.join(',') + (d.label ? (d.up ? '^' : '_') + d.label : '') + (d.home ? '*' : '')), [hours, codes]);
    const m = (min) => 12 + min / 60;
    const cases = [
      [[m(0), m(0)], ['C0,C1_C0·C1*']],
      [[m(0), m(40)], ['C0,C1_C0·C1*']], // 8.3 px apart: the markers would touch
      [[m(0), m(53), m(54)], ['C0_C0*', 'C1,C2^C1·C2']], // merged from the group's first member
      [[m(6), m(0)], ['C1,C0_C1·C0*']], // sorted by time of day
      [[m(0), m(60)], ['C0_C0*', 'C1^C1']],
      [[m(0), m(120)], ['C0_C0*', 'C1_C1']], // 25 px: room under the band for both
      [[m(0), m(60), m(120)], ['C0_C0*', 'C1^C1', 'C2_C2']],
      [[m(0), m(60), m(120), m(180)], ['C0_C0*', 'C1^C1', 'C2_C2', 'C3^C3']],
      [[m(0), m(0), m(0)], ['C0,C1,C2_C0·C1+*']],
      // Long labels one hour apart: the third finds no room and keeps only its marker.
      [[m(0), m(60), m(120)], ['AAAA_AAAA*', 'BBBB^BBBB', 'CCCC'], ['AAAA', 'BBBB', 'CCCC']],
      [[23.95, 0.05], ['C1_C1', 'C0_C0*']], // no wrap across midnight
    ];
    for (const [hours, want, codes] of cases) assert.deepEqual(await run(hours, codes), want, JSON.stringify(hours));
  } finally {
    await close();
  }
});

// Eight clocks, three of them in one zone and four within three hours: as drawn, no two markers
// and no two labels overlap, at every size and in both directions.
const EIGHT = [
  LDN, LIS, DUB, city('Paris', 'France', 'Europe/Paris', 'PAR'), city('Helsinki', 'Finland', 'Europe/Helsinki', 'HEL'),
  city('Moscow', 'Russia', 'Europe/Moscow', 'MOW'), TYO, NYC,
];
for (const engine of ENGINES) {
  test(`eight clocks on the timeline: no marker or label over another [${engine}]`, { timeout: 60000, skip: skipFor(engine) }, async () => {
    const { page, errors, close } = await open(EIGHT, { engine });
    try {
      for (const [size, language] of [['s', 'en'], ['m', 'en'], ['l', 'en'], ['m', 'ar']]) {
        await page.evaluate(([sz, lang]) => {
          window.__zwcTest.setLocale(lang);
          window.__zwcTest.getSettings().size = sz;
          window.__zwcTest.applyLook();
        }, [size, language]);
        for (const shift of [0, 180]) {
          await setShift(page, shift);
          const boxes = await page.waitForFunction(() => {
            const rect = (el, what) => { const r = el.getBoundingClientRect(); return { l: r.left, r: r.right, t: r.top, b: r.bottom, what }; };
            const dots = [...document.querySelectorAll('#dots .dot')];
            // Wait for the dots' slide to end.
            if (dots.some((d) => d.getAnimations().length)) return null;
            const labelled = dots.filter((d) => d.querySelector('b'));
            return { markers: dots.map((d, i) => rect(d.querySelector('i'), i)), labels: labelled.map((d) => rect(d.querySelector('b'), dots.indexOf(d))), codes: dots.map((d) => d.textContent) };
          }, null, { timeout: 5000 }).then((h) => h.jsonValue());
          const hit = (a, b) => a.l < b.r - 0.5 && b.l < a.r - 0.5 && a.t < b.b - 0.5 && b.t < a.b - 0.5;
          const clashes = [];
          for (const list of [boxes.markers, boxes.labels, [...boxes.markers, ...boxes.labels]]) {
            for (let i = 0; i < list.length; i++) for (let j = i + 1; j < list.length; j++) if (hit(list[i], list[j]) && list[i].what !== list[j].what) clashes.push(`${list[i].what} / ${list[j].what}`);
          }
          assert.deepEqual(clashes, [], `${size} ${language} +${shift}: ${JSON.stringify(boxes.codes)}`);
        }
      }
      assert.deepEqual(pageErrors(errors), []);
    } finally {
      await close();
    }
  });
}

// The tests below need the page's own clipboard, which only Debian's Chromium lets them read.
const grantClipboard = (page) => allowClipboard({ page, engine: 'chromium' });
const clipboard = (page) => clipboardText({ page, engine: 'chromium' });
const toastText = (page) => page.evaluate(() => document.getElementById('toast').textContent);

// The clipboard is the engine's and the desktop's: in the widget the copy goes through Qt to X.
for (const engine of ENGINES) {
  test(`copied times: one line per clock with label and home star, in 12- and 24-hour form [${engine}]`, { ...T, skip: skipFor(engine) }, async () => {
    const labelled = { ...LDN, label: 'Vellamy · Design' };
    for (const [hour12, want] of [
      [true, 'Tue, Mar 4 · 9:00 AM — New York ★\nTue, Mar 4 · 2:00 PM — London (Vellamy · Design)'],
      [false, 'Tue, Mar 4 · 09:00 — New York ★\nTue, Mar 4 · 14:00 — London (Vellamy · Design)'],
    ]) {
      const h = await open([NYC, labelled], { extra: { hour12 }, engine, ownDisplay: true });
      const { page, errors, close } = h;
      try {
        await allowClipboard(h);
        await setShift(page, 120);
        await page.click('#btn-copy');
        await page.waitForFunction(() => document.getElementById('toast').classList.contains('show'), null, { timeout: 3000 });
        assert.equal(await toastText(page), 'Meeting times copied');
        assert.equal(await clipboardText(h), want);
        assert.deepEqual(pageErrors(errors), []);
      } finally {
        await close();
      }
    }
  });
}

test('Ctrl+C copies the meeting times only while previewing with nothing selected', T, async () => {
  const { page, errors, close } = await open([NYC, LDN]);
  try {
    await grantClipboard(page);
    await page.evaluate(() => navigator.clipboard.writeText('untouched'));
    await page.keyboard.press('Control+C'); // live: the ordinary copy of nothing
    assert.equal(await clipboard(page), 'untouched');
    assert.equal(await toastText(page), '');

    await setShift(page, 120);
    await page.keyboard.press('Control+C');
    await page.waitForFunction(() => document.getElementById('toast').textContent === 'Meeting times copied', null, { timeout: 3000 });
    assert.equal(await clipboard(page), 'Tue, Mar 4 · 9:00 AM — New York ★\nTue, Mar 4 · 2:00 PM — London');

    // With text selected (here in the search field) the user's own copy wins.
    await page.evaluate(() => { document.getElementById('toast').textContent = ''; });
    await page.click('#btn-add');
    await page.fill('#q', 'Lima');
    await page.press('#q', 'Control+A');
    await page.press('#q', 'Control+C');
    assert.equal(await clipboard(page), 'Lima');
    assert.equal(await toastText(page), '');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('with no clocks there is nothing to copy: the clipboard is left alone and nothing is claimed', T, async () => {
  const { page, errors, close } = await open([], { extra: { homeId: null } });
  try {
    await grantClipboard(page);
    await page.evaluate(() => navigator.clipboard.writeText('untouched'));
    await setShift(page, 60);
    await page.keyboard.press('Control+C');
    await page.evaluate(() => window.__zwcTest.copyTimes());
    assert.equal(await clipboard(page), 'untouched');
    assert.equal(await toastText(page), '');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('a refused clipboard falls back to the copy command and still confirms', T, async () => {
  const initScript = () => {
    window.__copied = [];
    Object.defineProperty(navigator, 'clipboard', {
      configurable: true,
      value: { writeText: () => Promise.reject(new DOMException('Document is not focused.', 'NotAllowedError')) },
    });
    const real = document.execCommand.bind(document);
    document.execCommand = (cmd, ...rest) => {
      if (cmd === 'copy') window.__copied.push(document.activeElement && document.activeElement.value);
      return real(cmd, ...rest);
    };
  };
  const { page, errors, close } = await open([LDN], { initScript });
  try {
    await setShift(page, -60);
    await page.focus('#scrub');
    await page.click('#btn-copy');
    await page.waitForFunction(() => document.getElementById('toast').textContent === 'Meeting times copied', null, { timeout: 3000 });
    assert.deepEqual(await page.evaluate(() => window.__copied), ['Tue, Mar 4 · 11:00 AM — London ★']);
    assert.equal(await page.evaluate(() => document.querySelectorAll('textarea').length), 0);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'btn-copy');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

// Pointer and keys go through the engine: in the widget's, a box inside the zoomed card (sizes S and
// L) is reported without its zoom, while the pointer moves in drawn pixels.
for (const engine of ENGINES) {
  test(`a drag of a quarter of the drawn track is six hours at every size; arrows step 15 and 60 minutes [${engine}]`, { timeout: 90000, skip: skipFor(engine) }, async () => {
    const h = await openPage({ engine, testHooks: true, paused: true, storage: { 'zq-world-clock': settingsRecord([city('London', 'United Kingdom', 'Europe/London', 'LDN')]) } });
    try {
      for (const size of ['s', 'm', 'l']) {
        await h.page.evaluate((size) => {
          const t = window.__zwcTest;
          t.setShift(0);
          t.getSettings().size = size;
          t.applyLook();
        }, size);
        // Where the track is drawn.
        const track = await drawnBoxOf(h.page, '#track');
        const y = track.y + track.height / 2;
        const x0 = track.x + track.width / 2;
        await h.page.mouse.move(x0, y);
        await h.page.mouse.down();
        for (let i = 1; i <= 5; i++) await h.page.mouse.move(x0 + (track.width / 4) * (i / 5), y);
        await h.page.mouse.up();
        assert.equal(await h.page.evaluate(() => window.__zwcTest.getShift()), 360, `size ${size}`);
      }
      await h.page.evaluate(() => {
        window.__zwcTest.setShift(0);
        document.getElementById('scrub').focus();
      });
      await h.page.keyboard.press('ArrowRight');
      await h.page.keyboard.press('Shift+ArrowRight');
      assert.equal(await h.page.evaluate(() => window.__zwcTest.getShift()), 75);
      assert.deepEqual(pageErrors(h.errors), []);
    } finally {
      await h.close();
    }
  });
}
