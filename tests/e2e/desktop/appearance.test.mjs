// The desktop's colour scheme, contrast and animation switch reach the page: a fake Settings
// portal on a private session bus, the real widget, and the page observed through the test hook.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { poll, skipReason } from '../lib/harness.mjs';
import { pageEval, pageReady, startHooked } from '../lib/hooks.mjs';
import { startBus } from '../lib/bus.mjs';
import { portalReads, portalSet, startFakePortal } from '../lib/fakes/settings-portal.mjs';

const APPEARANCE = 'org.freedesktop.appearance';
const GNOME = 'org.gnome.desktop.interface';

// What the page applied, and what the web engine's own media queries say.
const LOOK = `(() => {
  const card = document.getElementById('card');
  return JSON.stringify({
    theme: card.dataset.theme || '',
    contrast: card.dataset.contrast || '',
    motion: document.documentElement.dataset.motion || '',
    engineDark: matchMedia('(prefers-color-scheme: dark)').matches,
    engineReduce: matchMedia('(prefers-reduced-motion: reduce)').matches,
  });
})()`;
const look = async (app) => JSON.parse(await pageEval(app, LOOK));
const waitLook = (app, want, what) =>
  poll(async () => {
    const l = await look(app);
    return Object.entries(want).every(([k, v]) => l[k] === v) ? l : null;
  }, { timeoutMs: 15000, intervalMs: 100, what });

// Chooses the Auto theme the way a user does, in the settings panel.
const chooseAuto = (app) =>
  pageEval(app, `(() => {
    document.getElementById('btn-settings').click();
    document.querySelector('#panel-settings .seg button[data-v="auto"]').click();
    document.getElementById('btn-settings').click();
    return true;
  })()`);

test('the portal\'s settings reach the page at start and when they change', { skip: skipReason, timeout: 120000 }, async (t) => {
  const bus = await startBus();
  const portal = await startFakePortal(bus, {
    [APPEARANCE]: { 'color-scheme': 2, contrast: 1 },
    [GNOME]: { 'enable-animations': false },
  });
  const app = startHooked({ env: bus.env });
  try {
    await pageReady(app);
    await chooseAuto(app);
    const first = await waitLook(app, { theme: 'paper', contrast: 'high', motion: 'reduce' }, 'the portal\'s values');
    // The web engine's own queries do not follow the desktop; recorded for the curious.
    t.diagnostic(`engine media queries while the desktop asks for high contrast and no animations: ${JSON.stringify(first)}`);
    assert.ok(portalReads(bus) >= 3);
    const pulse = await pageEval(app, "document.getElementById('today-state').dataset.pulse || ''");
    assert.equal(pulse, '');

    portalSet(bus, APPEARANCE, 'color-scheme', 1);
    await waitLook(app, { theme: 'forest' }, 'the dark scheme');
    portalSet(bus, APPEARANCE, 'contrast', 0);
    portalSet(bus, GNOME, 'enable-animations', true);
    await waitLook(app, { theme: 'forest', contrast: '', motion: '' }, 'normal contrast and motion');
    // Settings the widget does not read change nothing.
    portalSet(bus, APPEARANCE, 'accent-color', 3);
    portalSet(bus, 'org.example', 'color-scheme', 2);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal((await look(app)).theme, 'forest');
  } finally {
    await app.stop();
    await portal.stop();
    await bus.stop();
  }
});

test('without a portal the page keeps to the engine\'s own queries', { skip: skipReason, timeout: 90000 }, async () => {
  const bus = await startBus();
  const app = startHooked({ env: bus.env });
  try {
    await pageReady(app);
    await chooseAuto(app);
    const l = await look(app);
    assert.equal(l.contrast, '');
    assert.equal(l.motion, '');
    assert.equal(l.theme, l.engineDark ? 'forest' : 'paper');
    assert.ok(app.running);
  } finally {
    await app.stop();
    await bus.stop();
  }
});
