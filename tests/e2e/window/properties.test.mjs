// The widget's window as the desktop sees it: created hidden and shown by the start-up fallback,
// kept out of the taskbar, frameless, not resizable, with the mark as its icon; and the diagnostic
// log's on/off switch.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';

import {
  skipReason, startApp, netWmState, motifHints, sizeHints, windowInfo, xprop, poll, sleep,
} from '../lib/harness.mjs';

// The start-up fallback shows the window 2.5 s after setup; the margin covers the engine start.
const SHOW_FALLBACK_MS = 2500;
const START_MARGIN_MS = 5000;
const MWM_HINTS_DECORATIONS = 2;

test('window is created hidden and shown within the fallback delay', { skip: skipReason, timeout: 30000 }, async (t) => {
  const app = startApp();
  try {
    const wid = await app.findWindow({ timeoutMs: 15000, intervalMs: 20 });
    const first = windowInfo(wid);
    assert.equal(first?.mapState, 'IsUnMapped', 'window must not be mapped when it first exists');
    await app.findWindow({ visible: true, timeoutMs: SHOW_FALLBACK_MS + START_MARGIN_MS, intervalMs: 20 });
    t.diagnostic(`window mapped ${Math.round(app.elapsedMs())} ms after exec`);
    assert.equal(windowInfo(wid)?.mapState, 'IsViewable');
    assert.equal(app.windows().length, 1, 'exactly one widget window');
  } finally {
    await app.stop();
  }
});

test('window skips the taskbar, is frameless, transparent, of fixed size and carries the mark as its icon', { skip: skipReason, timeout: 30000 }, async () => {
  const app = startApp();
  try {
    const wid = await app.findWindow({ visible: true, timeoutMs: SHOW_FALLBACK_MS + START_MARGIN_MS });
    assert.ok(netWmState(wid).includes('_NET_WM_STATE_SKIP_TASKBAR'), xprop(wid, '_NET_WM_STATE'));

    const hints = motifHints(wid);
    assert.ok(hints, 'window carries _MOTIF_WM_HINTS');
    assert.ok(hints.flags & MWM_HINTS_DECORATIONS, 'decorations field is in use');
    assert.equal(hints.decorations, 0, 'no title bar or border');

    assert.match(xprop(wid, '_NET_WM_NAME'), /"Zephalo World Clock"/);
    // The mark as its icon, for switchers and docks that do not go by the desktop entry.
    const icons = [...xprop(wid, '_NET_WM_ICON').matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`);
    assert.ok(icons.includes('32x32') && icons.includes('16x16'), `_NET_WM_ICON sizes: ${icons.join(', ') || 'none'}`);
    const info = windowInfo(wid);
    assert.equal(info.depth, 32, 'an alpha channel: only what the page paints is visible');
    assert.equal(info.width, 384, 'card 340 px plus the 22 px margin on both sides');
    const { min, max } = sizeHints(wid);
    assert.ok(min && max, `size hints present: ${xprop(wid, 'WM_NORMAL_HINTS')}`);
    assert.deepEqual(min, max, 'minimum and maximum size agree: the user cannot resize');
  } finally {
    await app.stop();
  }
});

const debugCases = [
  { name: 'set to an empty value', value: '', logs: true },
  { name: 'set to "0"', value: '0', logs: true },
  { name: 'not set', value: undefined, logs: false },
];

for (const c of debugCases) {
  test(`debug log with WC_DEBUG ${c.name}`, { skip: skipReason, timeout: 30000 }, async () => {
    const app = startApp({ env: { WC_DEBUG: c.value } });
    try {
      await app.findWindow({ visible: true, timeoutMs: SHOW_FALLBACK_MS + START_MARGIN_MS });
      if (c.logs) {
        const text = await poll(
          () => existsSync(app.debugLogPath) && readFileSync(app.debugLogPath, 'utf8'),
          { timeoutMs: 5000, what: 'debug log lines' },
        );
        assert.ok(text.split('\n').filter(Boolean).length >= 1, 'at least one line');
        assert.ok(text.endsWith('\n'), 'whole lines only');
      } else {
        await sleep(1000);  // placement and the page's first fits are done by now
        assert.equal(existsSync(app.debugLogPath), false, 'no log file without WC_DEBUG');
      }
    } finally {
      await app.stop();
    }
  });
}
