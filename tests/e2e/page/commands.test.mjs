// The page's commands reaching the real host: fit sizes the window to the card, ready and hide
// show and hide it, set_os stores always-on-top and switches launch at login through an XDG
// autostart entry, and the page never leaves its packaged origin or its content policy.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { TEST_BINARY, netWmState, poll, skipReason, sleep, windowInfo } from '../lib/harness.mjs';
import {
  invoke, pageEval, pageReady, pageSettled, pastShowFallback, prefsPath, startHooked, windowSettings, xdotool,
} from '../lib/hooks.mjs';

const TIMEOUT = 60000;

// Starts a hooked widget and waits until its page has shown the window.
async function startShown(options) {
  const app = startHooked(options);
  const wid = await app.findWindow({ visible: true, timeoutMs: 15000 });
  await pageReady(app);
  await pageSettled(app);
  return { app, wid };
}

const waitFor = (what, fn, timeoutMs = 5000) => poll(fn, { timeoutMs, what });

test('fit sizes the window to the card plus its margin, within the work area', { skip: skipReason, timeout: TIMEOUT }, async (t) => {
  const { app, wid } = await startShown();
  try {
    // The card's margin as the style sheet draws it, 22 px a side.
    const cases = [
      { args: { width: 300, height: 500, margin: 22 }, size: [344, 544] },
      { args: { width: 359.2, height: 512.4, margin: 22 }, size: [404, 557] },
      // Taller than the 1080-pixel screen, standing at y 300: the height becomes the work
      // area's and the window moves up so that it ends inside it; x stays.
      { args: { width: 340, height: 2000, margin: 22 }, size: [384, 1080], from: [1000, 300], to: [1000, 0] },
    ];
    for (const c of cases) {
      await t.test(JSON.stringify(c.args), async () => {
        if (c.from) {
          xdotool('windowmove', wid, ...c.from);
          await waitFor('the move', () => windowInfo(wid).y === c.from[1]);
          await sleep(600);  // past the snap after the move
        }
        // The answer: the tallest card the 1080-pixel work area has room for beside the margin.
        assert.deepEqual(await invoke(app, 'fit', c.args), { maxHeight: 1036 });
        const info = await waitFor('the new size', () => {
          const i = windowInfo(wid);
          return i.width === c.size[0] && i.height === c.size[1] && i;
        });
        if (c.to) assert.deepEqual([info.x, info.y], c.to);
      });
    }
    await assert.rejects(invoke(app, 'fit', { width: '300', height: 500 }), /invalid args `width` for command `fit`/);
    await assert.rejects(invoke(app, 'fit', { width: 300 }), /command fit missing required key height/);
  } finally {
    await app.stop();
  }
});

test('hide hides the window and ready shows it again', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const { app, wid } = await startShown();
  try {
    await pastShowFallback(app);
    await invoke(app, 'hide');
    await waitFor('the window to unmap', () => windowInfo(wid).mapState === 'IsUnMapped');
    await invoke(app, 'ready');
    await waitFor('the window to map', () => windowInfo(wid).mapState === 'IsViewable');
    await invoke(app, 'ready');
    assert.equal(windowInfo(wid).mapState, 'IsViewable', 'a second ready changes nothing');
  } finally {
    await app.stop();
  }
});

test('drag moves the window with the pointer until the button is released', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const { app, wid } = await startShown();
  try {
    const start = windowInfo(wid);
    // Press in the transparent margin, outside the card, so only the command starts the move.
    const [px, py] = [start.x + 30, start.y + 30 + 14];
    xdotool('mousemove', px, py);
    xdotool('mousedown', 1);
    try {
      assert.equal(await invoke(app, 'drag'), null);
      for (let i = 1; i <= 8; i += 1) {
        xdotool('mousemove', px - 60 * i, py + 40 * i);
        await sleep(40);
      }
    } finally {
      xdotool('mouseup', 1);
    }
    const moved = await waitFor('the window to follow', () => {
      const i = windowInfo(wid);
      return i.x === start.x - 480 && i.y === start.y + 320 && i;
    });
    await sleep(300);
    xdotool('mousemove', moved.x - 200, moved.y + 200);
    await sleep(300);
    assert.deepEqual([windowInfo(wid).x, windowInfo(wid).y], [moved.x, moved.y], 'released: no more following');
  } finally {
    await app.stop();
  }
});

test('set_os stores always-on-top and get_os reports it', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const { app, wid } = await startShown();
  try {
    // The desktop's language list comes along; its content is the language tests' business.
    const { languages, ...first } = await invoke(app, 'get_os');
    assert.ok(languages === undefined || Array.isArray(languages));
    assert.deepEqual(first, { alwaysOnTop: false, openAtLogin: false, platform: 'linux', hotkey: 'Ctrl+Alt+Shift+W' });
    await invoke(app, 'set_os', { alwaysOnTop: true });
    assert.equal((await invoke(app, 'get_os')).alwaysOnTop, true);
    const saved = JSON.parse(readFileSync(prefsPath(app), 'utf8'));
    assert.equal(saved.always_on_top, true);
    // Shown again, the same window keeps above others and stays out of the taskbar.
    await pastShowFallback(app);
    await invoke(app, 'hide');
    await invoke(app, 'ready');
    await waitFor('the window shown again', () => windowInfo(wid)?.mapState === 'IsViewable');
    assert.deepEqual(netWmState(wid).filter((s) => /ABOVE|SKIP_TASKBAR/.test(s)).sort(),
      ['_NET_WM_STATE_ABOVE', '_NET_WM_STATE_SKIP_TASKBAR']);
    await assert.rejects(invoke(app, 'set_os', { alwaysOnTop: 'yes', openAtLogin: true }), /alwaysOnTop/);
    assert.deepEqual(await windowSettings(app), {
      alwaysOnTop: true, openAtLogin: false, platform: 'linux', hotkey: 'Ctrl+Alt+Shift+W',
    }, 'a rejected call changes nothing');
  } finally {
    await app.stop();
  }
});

test('openAtLogin creates and removes a valid autostart entry', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const { app } = await startShown();
  try {
    const entry = join(app.dirs.config, 'autostart', 'app.zephalo.WorldClock.desktop');
    await invoke(app, 'set_os', { openAtLogin: true });
    assert.ok(existsSync(entry), 'entry written');
    const text = readFileSync(entry, 'utf8');
    assert.match(text, /^Name=Zephalo World Clock$/m);
    const exec = text.match(/^Exec=(.*)$/m)?.[1] ?? '';
    assert.ok(exec.includes(TEST_BINARY.startsWith('/') ? TEST_BINARY : join(process.cwd(), TEST_BINARY)) || exec.startsWith('/'),
      `Exec names the executable by its absolute path: ${exec}`);
    execFileSync('desktop-file-validate', [entry], { timeout: 10000 });
    assert.equal((await invoke(app, 'get_os')).openAtLogin, true);

    await invoke(app, 'set_os', { openAtLogin: false });
    assert.equal(existsSync(entry), false, 'entry removed');
    assert.equal((await invoke(app, 'get_os')).openAtLogin, false);
  } finally {
    await app.stop();
  }
});

test('the page stays on its packaged origin and opens no windows', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const { app } = await startShown();
  try {
    await pageEval(app, "(location.href = 'https://example.com/', 'navigating')");
    await pageEval(app, "(window.open('zephalo://app/index.html'), 'opened')");
    const link = "(() => { const a = document.createElement('a'); a.href = 'file:///etc/passwd';"
      + " document.body.append(a); a.click(); return 'clicked'; })()";
    await pageEval(app, link);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await pageEval(app, 'location.href'), 'zephalo://app/index.html');
    assert.equal(app.windows().length, 1, 'still one window');
    assert.equal(await pageEval(app, "fetch('zephalo://app/missing.js').then(() => 'served', () => 'refused')"), 'refused');
    // The content policy comes with the page: no string evaluation, no inline script.
    assert.equal(await pageEval(app, "(() => { try { return eval('1'); } catch { return 'refused'; } })()"), 'refused');
    const inline = "(() => { const s = document.createElement('script'); s.textContent = 'window.__inline = 1';"
      + " document.head.append(s); return window.__inline === 1 ? 'ran' : 'refused'; })()";
    assert.equal(await pageEval(app, inline), 'refused');
  } finally {
    await app.stop();
  }
});

test('Ctrl with plus, minus, zero or the wheel does not zoom the page', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const { app, wid } = await startShown();
  try {
    const info = windowInfo(wid);
    xdotool('mousemove', info.x + 192, info.y + 200);
    xdotool('windowfocus', wid);
    await sleep(200);
    xdotool('key', 'ctrl+plus', 'ctrl+equal', 'ctrl+plus', 'ctrl+minus', 'ctrl+minus', 'ctrl+minus', 'ctrl+0', 'ctrl+plus');
    xdotool('keydown', 'ctrl');
    try {
      xdotool('click', '--repeat', 3, 4);
      xdotool('click', '--repeat', 5, 5);
    } finally {
      xdotool('keyup', 'ctrl');
    }
    await sleep(500);
    assert.equal(await pageEval(app, 'window.devicePixelRatio'), 1);
    assert.equal(await pageEval(app, 'window.innerWidth'), windowInfo(wid).width);
  } finally {
    await app.stop();
  }
});
