// Positions and monitor geometry in true device pixels, on a private X server with two RandR
// monitors of different scale factors, the second one away from the origin: the "monitor" log
// lines, the snap, window.json and the restored place all use the X server's own pixels.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';

import { missingTools, poll, startApp, windowInfo } from '../lib/harness.mjs';
import { usePrivateDisplay } from '../../lib/xserver.mjs';
import { prefsPath, xdotool } from '../lib/hooks.mjs';

const TIMEOUT = 180000;
// LEFT at the origin with scale 1; RIGHT to its right with scale 2 (its logical origin stays
// 1920, its logical width is 1280).
const SCREEN = '4480x1440x24';
const MONITORS = [
  ['LEFT', '1920/508x1080/286+0+0', 'screen'],
  ['RIGHT', '2560/677x1440/381+1920+0', 'none'],
];
const SCALES = 'LEFT=1;RIGHT=2';

const skip = missingTools('Xvfb', 'xrandr', 'xdotool', 'xwininfo');

usePrivateDisplay(SCREEN, {
  skip,
  setup: (display) => {
    for (const [name, geometry, output] of MONITORS) {
      execFileSync('xrandr', ['--setmonitor', name, geometry, output], {
        env: { ...process.env, DISPLAY: display }, timeout: 10000, stdio: 'ignore',
      });
    }
  },
});

const monitorLine = (name, sf, x, y, w, h) => {
  const pos = `PhysicalPosition { x: ${x}, y: ${y} }`;
  const size = `PhysicalSize { width: ${w}, height: ${h} }`;
  return `monitor Some("${name}") sf=${sf} pos=${pos} size=${size} work=PhysicalRect { position: ${pos}, size: ${size} }`;
};

const prefsText = (px, py) => `{\n  "px": ${px},\n  "py": ${py},\n  "always_on_top": false\n}`;
const readPrefs = (app) => (existsSync(prefsPath(app)) ? readFileSync(prefsPath(app), 'utf8') : null);

async function waitForPlace(wid, [x, y], what) {
  return poll(() => {
    const info = windowInfo(wid);
    return info && info.x === x && info.y === y && info;
  }, { timeoutMs: 15000, what });
}

test('two monitors, the second at x 1920 with scale 2: device pixels in the log, the snap and window.json', { skip, timeout: TIMEOUT }, async () => {
  const env = { WC_DEBUG: '', QT_SCREEN_SCALE_FACTORS: SCALES };
  let app = startApp({ env });
  const dirs = app.dirs;
  try {
    let wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
    // The default place on the primary monitor, LEFT: 370 from its right edge, 14 above its top.
    await waitForPlace(wid, [1920 - 370, -14], 'the default place on LEFT');
    const log = readFileSync(app.debugLogPath, 'utf8').split('\n');
    assert.deepEqual(log.filter((l) => l.startsWith('monitor ')), [
      monitorLine('LEFT', 1, 0, 0, 1920, 1080),
      monitorLine('RIGHT', 2, 1920, 0, 2560, 1440),
    ]);

    // Over to RIGHT, as a drag crosses it first: the window takes RIGHT's scale and the page fits
    // it again, 768 device pixels wide.
    xdotool('windowmove', wid, 2600, 100);
    await poll(() => windowInfo(wid)?.width === 768, { timeoutMs: 15000, what: 'the window at scale 2' });
    // Dropped with the card's right edge 20 device pixels (10 logical) from RIGHT's right edge:
    // the snap pulls it to 16 device pixels (8 logical): x = 4480 - 16 - 768 + 44.
    xdotool('windowmove', wid, 4480 - 20 - 768 + 44, 100);
    const snapped = await waitForPlace(wid, [3740, 100], 'the snap on RIGHT');
    assert.equal(snapped.width, 768);
    assert.equal(snapped.x + snapped.width - 44, 4480 - 16, 'the card 8 logical pixels from the edge');
    await poll(() => readPrefs(app) === prefsText(3740, 100), { timeoutMs: 5000, what: 'window.json' });

    // The saved place is on RIGHT, so the next start puts the window back there.
    await app.stop({ removeDirs: false });
    app = startApp({ env, dirs });
    wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
    await waitForPlace(wid, [3740, 100], 'the restored place on RIGHT');
  } catch (err) {
    const log = existsSync(app.debugLogPath) ? readFileSync(app.debugLogPath, 'utf8') : '(no log)';
    err.message += `\nwindow: ${JSON.stringify(windowInfo(app.windows()[0]))}\ndebug log:\n${log}`;
    throw err;
  } finally {
    await app.stop({ removeDirs: true });
  }
});
