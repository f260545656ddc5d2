// The real widget's accessibility tree as a screen reader reads it through AT-SPI: a private
// session bus with its own accessibility bus, the widget with Qt's accessibility switched on,
// and pyatspi walking the tree. Skipped where the AT-SPI bus launcher or pyatspi is missing.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import { ROOT, poll, skipReason, sleep, xtool } from '../lib/harness.mjs';
import { pageEval, pageReady, startHooked } from '../lib/hooks.mjs';
import { startBus } from '../lib/bus.mjs';

const LAUNCHER = '/usr/libexec/at-spi-bus-launcher';
const TREE = join(ROOT, 'tests', 'e2e', 'lib', 'atspi_tree.py');
const missing = !existsSync(LAUNCHER)
  ? 'at-spi2-core is not installed'
  : xtool('/usr/bin/python3', ['-c', 'import pyatspi']) === null ? 'python3-pyatspi is not installed' : false;

// The tree of the app's process, once it is there; null while it is not (yet).
function tree(env, pid) {
  try {
    return JSON.parse(execFileSync('/usr/bin/python3', [TREE, String(pid)], {
      env: { ...process.env, ...env }, encoding: 'utf8', timeout: 60000, stdio: ['ignore', 'pipe', 'ignore'],
    }));
  } catch {
    return null;
  }
}

test('slider, header buttons and rows in the AT-SPI tree', { skip: skipReason || missing, timeout: 240000 }, async (ctx) => {
  const bus = await startBus();
  const launcher = spawn(LAUNCHER, ['--launch-immediately'], {
    env: { ...process.env, ...bus.env }, stdio: 'ignore', detached: true,
  });
  // Qt's bridge is forced on; the web engine of Qt 6.4 builds the page's part of the tree only
  // when its renderer accessibility is forced as well (without it the document stays empty).
  const app = startHooked({
    env: {
      ...bus.env,
      QT_LINUX_ACCESSIBILITY_ALWAYS_ON: '1',
      QTWEBENGINE_CHROMIUM_FLAGS: '--force-renderer-accessibility',
    },
  });
  try {
    await pageReady(app);
    // Rows exist and the header has its state once the boot has run.
    await poll(() => pageEval(app, "document.querySelectorAll('#list .row').length"), { timeoutMs: 15000, what: 'rows' });
    const labels = await pageEval(app, "JSON.stringify(Array.from(document.querySelectorAll('#list .row')).map((r) => r.getAttribute('aria-label')))");
    const rowLabels = JSON.parse(labels);
    await sleep(500);
    const nodes = await poll(() => {
      const t = tree(bus.env, app.pid);
      // The page's part of the tree arrives after the window's; wait until the rows are in it.
      return t && rowLabels.every((l) => t.some((n) => n.name === l)) ? t : null;
    }, { timeoutMs: 90000, intervalMs: 1000, what: 'the page in the accessibility tree' });

    const named = (name) => nodes.filter((n) => n.name === name);
    for (const name of ['Add a city', 'Settings', 'Hide widget']) {
      assert.ok(named(name).some((n) => n.role === 'push button'), `a push button named ${name}`);
    }
    for (const label of rowLabels) {
      assert.ok(named(label).some((n) => n.role === 'list item'), `a list item labelled ${label}`);
    }
    const sliderOf = (t) => t.find((n) => n.role === 'slider' && n.name === 'Time travel. Drag or use arrow keys.');
    const slider = sliderOf(nodes);
    assert.ok(slider, 'the time-travel slider');
    assert.equal(slider.value, 0);
    // The value follows a step of the scrubber: to the quarter hour nearest 15 minutes from now,
    // its minutes from now as the page writes them.
    await pageEval(app, `(() => {
      const s = document.getElementById('scrub');
      s.focus();
      s.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowRight', bubbles: true }));
      return s.getAttribute('aria-valuetext');
    })()`);
    const valueNow = async () => Number(await pageEval(app, "document.getElementById('scrub').getAttribute('aria-valuenow')"));
    let want = 0;
    const moved = await poll(async () => {
      want = await valueNow();
      const t = tree(bus.env, app.pid);
      const s = t && sliderOf(t);
      return s && want >= 7 && want <= 23 && s.value === want ? s : null;
    }, { timeoutMs: 30000, intervalMs: 1000, what: 'the slider at the next quarter hour' });
    // The value text ("+15m from now") reaches AT-SPI only where the bridge carries it: Qt 6.4's
    // has no text for a value, so there it is checked in the page (the face tests) instead.
    if (moved.valueText) assert.equal(moved.valueText, `+${want}m from now`);
    else ctx.diagnostic(`no value text through AT-SPI: ${JSON.stringify(moved)}`);
  } finally {
    await app.stop();
    // Its own process group: the accessibility bus and registry it started end with it.
    try { process.kill(-launcher.pid, 'SIGTERM'); } catch { /* already gone */ }
    await bus.stop();
  }
});
