// The host bridge `desk` over a stub host script interface: commands and
// arguments sent, the one `ready`, the opacity clamp and event subscriptions.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, closeBrowser } from './harness.mjs';

const T = { timeout: 30000 };
const OS_KEY = 'zq-world-clock-os';

after(closeBrowser);

async function withHost(options, body) {
  const h = await openPage({ testHooks: true, paused: true, hostStub: true, ...options });
  try {
    await body(h);
  } finally {
    await h.close();
  }
}

const opacity = (h) => h.page.evaluate(() => document.getElementById('card').style.opacity);

test('load merges host and stored records and clamps the card opacity', T, async () => {
  await withHost({ storage: { [OS_KEY]: { opacity: 0.25, mine: 'x' }, 'zq-world-clock': { theme: 'paper', cities: [] } } }, async (h) => {
    assert.equal(await opacity(h), '0.4');
    const cases = [
      [{ alwaysOnTop: true, openAtLogin: true, platform: 'linux', hotkey: 'Meta+W' }, 'linux'],
      [{ alwaysOnTop: false, openAtLogin: false, platform: 'linux', theme: 'host' }, 'linux'],
    ];
    // The boot has rewritten the settings record by now; load merges whatever is stored.
    const settings = await h.page.evaluate(() => JSON.parse(localStorage.getItem('zq-world-clock')));
    assert.equal(settings.theme, 'paper');
    for (const [os, platform] of cases) {
      await h.setAnswer('get_os', { value: os });
      const rec = await h.page.evaluate(() => window.__zwcTest.desk.load());
      assert.deepEqual(rec, { ...settings, ...os, opacity: 0.25, platform });
    }
    const stored = await h.page.evaluate((k) => JSON.parse(localStorage.getItem(k)), OS_KEY);
    assert.deepEqual(stored, { opacity: 0.25, mine: 'x' }, 'the stored value stays as it was');
  });
  await withHost({}, async (h) => {
    assert.equal(await opacity(h), '1', 'no stored OS settings: opacity 1');
    const rec = await h.page.evaluate(() => window.__zwcTest.desk.load());
    assert.equal(rec.opacity, 1);
  });
});

test('setOS stores opacity itself and sends only the window switches it was given', T, async () => {
  await withHost({ storage: { [OS_KEY]: { opacity: 0.8, other: 'kept' } } }, async (h) => {
    const before = (await h.calls()).length;
    const steps = [
      [{ opacity: 0.6 }, null, '0.6'],
      [{ opacity: 0.1 }, null, '0.4'],
      [{ opacity: 1.7 }, null, '1'],
      [{ alwaysOnTop: 1 }, { alwaysOnTop: true }, '1'],
      [{ openAtLogin: 0 }, { openAtLogin: false }, '1'],
      [{ alwaysOnTop: false, openAtLogin: 'yes', opacity: 0.5 }, { alwaysOnTop: false, openAtLogin: true }, '0.5'],
    ];
    for (const [patch, sent, shown] of steps) {
      const n = (await h.calls()).length;
      await h.page.evaluate((p) => window.__zwcTest.desk.setOS(p), patch);
      // The opacity's copy for the host is the business of the next test.
      const calls = (await h.calls()).slice(n).filter((c) => c.name !== 'save_settings');
      assert.deepEqual(calls, sent ? [{ name: 'set_os', args: sent }] : [], JSON.stringify(patch));
      assert.equal(await opacity(h), shown, JSON.stringify(patch));
    }
    const stored = await h.page.evaluate((k) => JSON.parse(localStorage.getItem(k)), OS_KEY);
    assert.deepEqual(stored, { opacity: 0.5, other: 'kept' });
    assert.ok((await h.calls()).length > before);
  });
});

test('one ready after the first fit that succeeds, whoever asked', T, async () => {
  // The page's own fits stay unanswered, so only the test's fits count.
  await withHost({ hostStub: { answers: { fit: { hang: true } } } }, async (h) => {
    const n = (await h.calls()).length;
    assert.equal((await h.calls()).some((c) => c.name === 'ready'), false);
    await h.setAnswer('fit', [{ reject: 'no window' }, { value: null }]);
    const first = await h.page.evaluate(() => window.__zwcTest.desk.fit(300.5, 420.25));
    assert.equal(first, false);
    assert.equal((await h.calls()).some((c) => c.name === 'ready'), false, 'a failed fit sends no ready');
    const results = await h.page.evaluate(async () => {
      const out = [];
      for (let i = 0; i < 10; i++) out.push(await window.__zwcTest.desk.fit(300, 400 + i));
      out.push(...(await Promise.all([window.__zwcTest.desk.fit(1, 2), window.__zwcTest.desk.fit(3, 4)])));
      return out;
    });
    assert.deepEqual(results, Array(12).fill(true));
    const calls = (await h.calls()).slice(n);
    assert.deepEqual(calls[0], { name: 'fit', args: { width: 300.5, height: 420.25 } });
    assert.equal(calls.filter((c) => c.name === 'ready').length, 1);
    assert.deepEqual(calls.slice(1, 3), [{ name: 'fit', args: { width: 300, height: 400 } }, { name: 'ready', args: {} }],
      'ready follows the first answered fit');
  });
});

test('the boot asks for the host\'s copy and its report at once, without waiting for the first answer', T, async () => {
  // Two questions in turn would hold the first fit for two round trips.
  await withHost({ waitForBoot: false, hostStub: { answers: { load_settings: { hang: true } } } }, async (h) => {
    const asked = () => window.__zwcHostStub.state.calls.filter((c) => c.name === 'get_os').length > 0;
    await h.page.waitForFunction(asked, null, { timeout: 5000 });
    const boot = (await h.calls()).map((c) => c.name).filter((n) => n === 'load_settings' || n === 'get_os');
    assert.deepEqual(boot, ['load_settings', 'get_os']);
  });
});

test("a host's notice stays on the card, unlike a confirmation", T, async () => {
  await withHost({}, async (h) => {
    const text = 'Another Zephalo World Clock is still closing; your clocks will be back in a moment';
    await h.emit('notice', 12);
    await h.emit('notice', text);
    await h.page.clock.runFor(6000);
    const shown = await h.page.evaluate(() => {
      const el = document.getElementById('toast');
      return [el.textContent, el.classList.contains('show')];
    });
    assert.deepEqual(shown, [text, true]);
  });
});

test("a host's notice with a folder in it is filled in, outlasts a passing notice and ends when the host says so", T, async () => {
  await withHost({}, async (h) => {
    const toast = () => h.page.evaluate(() => {
      const el = document.getElementById('toast');
      return [el.textContent, el.classList.contains('show')];
    });
    const told = 'Your changes can\'t be saved: /home/ada/.config/app.zephalo.WorldClock can\'t be written';
    await h.emit('notice', { text: "Your changes can't be saved: {folder} can't be written", values: { folder: '/home/ada/.config/app.zephalo.WorldClock' } });
    await h.page.clock.runFor(6000);
    assert.deepEqual(await toast(), [told, true]);
    await h.page.evaluate(async () => (await import('./app/state.js')).notify('Copied'));
    assert.deepEqual(await toast(), ['Copied', true]);
    await h.page.clock.runFor(3000);
    assert.deepEqual(await toast(), [told, true], 'the lasting notice is back');
    await h.emit('notice', null);
    await h.page.clock.runFor(100);
    assert.equal((await toast())[1], false, 'gone once the host says it is over');
    await h.page.evaluate(async () => (await import('./app/state.js')).notify('Copied'));
    await h.page.clock.runFor(3000);
    assert.equal((await toast())[1], false, 'and it does not come back');
  });
});

test("the host's copy: every save reaches the host, its number is kept, and a newer copy wins at boot", T, async () => {
  const copy = { theme: 'paper', cities: [{ id: 'Lima|America/Lima', name: 'Lima', country: 'Peru', tz: 'America/Lima', code: 'LIM' }], homeId: 'Lima|America/Lima' };
  const older = { theme: 'forest', cities: [] };
  await withHost({
    storage: { 'zq-world-clock': older, 'zq-world-clock-saved': 3 },
    hostStub: { answers: { load_settings: { value: { stamp: 7, settings: copy, native: { opacity: 0.6 } } }, save_settings: { value: 8 } } },
  }, async (h) => {
    const calls = await h.calls();
    assert.deepEqual(calls[0], { name: 'load_settings', args: { present: true, stamp: 3 } });
    // The copy replaced what web storage held, and the boot's own save went to the host.
    const stored = await h.page.evaluate(() => ['zq-world-clock', 'zq-world-clock-os', 'zq-world-clock-saved']
      .map((k) => JSON.parse(localStorage.getItem(k))));
    assert.equal(stored[0].theme, 'paper');
    assert.deepEqual(stored[0].cities.map((c) => c.id), ['Lima|America/Lima']);
    assert.deepEqual(stored[1], { opacity: 0.6 });
    assert.equal(stored[2], 8, "the number of the host's last save");
    const saves = calls.filter((c) => c.name === 'save_settings');
    assert.equal(saves.at(-1).args.settings.theme, 'paper');
    await h.page.evaluate(() => window.__zwcTest.desk.setOS({ opacity: 0.7 }));
    const last = (await h.calls()).at(-1);
    assert.deepEqual(last, { name: 'save_settings', args: { native: { opacity: 0.7 } } });
  });
  // A host without a copy, or one that fails, leaves web storage as it is.
  for (const answer of [{ value: null }, { reject: 'no such command' }]) {
    await withHost({ storage: { 'zq-world-clock': older }, hostStub: { answers: { load_settings: answer } } }, async (h) => {
      const stored = await h.page.evaluate(() => JSON.parse(localStorage.getItem('zq-world-clock')));
      assert.equal(stored.theme, 'forest', JSON.stringify(answer));
    });
  }
});

test('commands sent by the card and by desk, with their arguments', T, async () => {
  await withHost({}, async (h) => {
    const n = (await h.calls()).length;
    await h.page.click('#btn-hide');
    await h.page.click('#cta');
    await h.page.evaluate(() => {
      window.__zwcTest.desk.dragStart();
      window.__zwcTest.desk.dragEnd();
      window.__zwcTest.desk.hide();
      window.__zwcTest.desk.openSite('/?ref=world-clock');
    });
    const calls = (await h.calls()).slice(n).filter((c) => !['fit', 'ready', 'save_settings'].includes(c.name));
    assert.deepEqual(calls, [
      { name: 'hide', args: {} },
      { name: 'open_site', args: { path: '/?ref=world-clock' } },
      { name: 'drag', args: {} },
      { name: 'hide', args: {} },
      { name: 'open_site', args: { path: '/?ref=world-clock' } },
    ]);
    const boot = (await h.calls()).slice(0, 2);
    assert.deepEqual(boot, [{ name: 'load_settings', args: { present: false, stamp: null } }, { name: 'get_os', args: {} }]);
  });
});

test('events: only ui:open, settings:changed, desktop:settings and notice are subscribed, and ui:open never closes a panel', T, async () => {
  await withHost({}, async (h) => {
    const counts = await h.page.evaluate(() => {
      const stub = window.__zwcHostStub;
      window.__zwcTest.desk.on('other:event', () => {});
      window.__zwcTest.desk.on('ui:open', 'not a function');
      return ['ui:open', 'settings:changed', 'desktop:settings', 'notice', 'other:event'].map((e) => stub.listenerCount(e));
    });
    assert.deepEqual(counts, [1, 1, 1, 1, 0]);
    const visible = () => h.page.evaluate(() => ['panel-add', 'panel-settings'].map((id) => !document.getElementById(id).hidden));
    await h.emit('ui:open', 'add');
    assert.deepEqual(await visible(), [true, false]);
    await h.emit('ui:open', 'add');
    assert.deepEqual(await visible(), [true, false], 'the open panel stays open');
    await h.emit('ui:open', 'nonsense');
    assert.deepEqual(await visible(), [true, false]);
    await h.emit('ui:open', 'settings');
    assert.deepEqual(await visible(), [false, true]);
    await h.emit('settings:changed', { alwaysOnTop: true });
    assert.equal((await h.page.evaluate(() => window.__zwcTest.getOS())).alwaysOnTop, true);
  });
});

test('without a host the card opens the same site as the host would, at the identity\'s address', T, async () => {
  const { siteBaseUrl } = await import('../../tools/gen-identity.mjs');
  const h = await openPage({
    paused: true,
    initScript: () => {
      window.__opened = [];
      window.open = (...args) => window.__opened.push(args);
    },
  });
  try {
    await h.page.click('#cta');
    assert.deepEqual(await h.page.evaluate(() => window.__opened), [[siteBaseUrl() + '/?ref=world-clock', '_blank', 'noopener']]);
    assert.equal(await h.page.evaluate(() => typeof window.__zwcTest), 'undefined');
  } finally {
    await h.close();
  }
});
