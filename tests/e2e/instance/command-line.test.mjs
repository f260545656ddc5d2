// The widget reads no command line: neither Qt nor the web engine acts on a switch given at
// launch, so a launch with any of them is a plain launch. A switch that reached the web engine
// could open a debugging port that hands the page, and every host command with it, to any local
// process; so neither the engine's own variable nor its switches in QTWEBENGINE_CHROMIUM_FLAGS
// open one. Only the test build opens one, on loopback, when the tests ask (ZWC_TEST_DEVTOOLS).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';

import { TEST_BINARY, poll, skipReason, sleep, startApp, windowInfo } from '../lib/harness.mjs';
import { freePort } from '../../lib/ports.mjs';

const TIMEOUT = 120000;
const PORT = 9222;
const LAUNCHES = [
  { args: [`--remote-debugging-port=${PORT}`] },
  { args: ['--webEngineArgs', `--remote-debugging-port=${PORT}`] },
  { args: ['-platform', 'offscreen'] },
  { args: ['-reverse'] },
  { args: ['-qwindowgeometry', '10x10+0+0'] },
  { env: { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${PORT}` } },
  { env: { QTWEBENGINE_REMOTE_DEBUGGING: String(PORT) } },
  { env: { QTWEBENGINE_CHROMIUM_FLAGS: `--remote-debugging-port=${PORT} --remote-debugging-address=0.0.0.0` } },
  { env: { QTWEBENGINE_CHROMIUM_FLAGS: '--remote-debugging-pipe' } },
  // The test build too, as long as the tests do not ask.
  { env: { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${PORT}` }, binary: TEST_BINARY },
];

// Listening TCP sockets on this machine: [{ port, inode }].
function listeningSockets() {
  const found = [];
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    let text = '';
    try {
      text = readFileSync(table, 'utf8');
    } catch {
      continue;
    }
    for (const line of text.split('\n').slice(1)) {
      const f = line.trim().split(/\s+/);
      if (f.length < 10 || f[3] !== '0A') continue;
      found.push({ port: parseInt(f[1].split(':').pop(), 16), inode: f[9] });
    }
  }
  return found;
}

// Socket inodes held by the processes of a process group (the widget and its web engine helpers).
function groupSocketInodes(pgid) {
  const inodes = new Set();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[2]) !== pgid) continue;
      for (const fd of readdirSync(`/proc/${pid}/fd`)) {
        const m = readlinkSync(`/proc/${pid}/fd/${fd}`).match(/^socket:\[(\d+)\]$/);
        if (m) inodes.add(m[1]);
      }
    } catch {
      // The process ended meanwhile.
    }
  }
  return inodes;
}

// The window once the page has fitted it: where it stands, its size, depth and map state.
async function settledWindow(app) {
  const wid = await app.findWindow({ visible: true, timeoutMs: 20000 });
  let last = null;
  let same = 0;
  return poll(() => {
    const info = windowInfo(wid);
    same = JSON.stringify(info) === JSON.stringify(last) ? same + 1 : 0;
    last = info;
    return same >= 10 && info;
  }, { timeoutMs: 20000, intervalMs: 100, what: 'the window to settle' });
}

test('switches on the command line change nothing: same window, no listening port', { skip: skipReason, timeout: TIMEOUT }, async (t) => {
  const plain = startApp();
  let expected;
  try {
    expected = await settledWindow(plain);
  } finally {
    await plain.stop();
  }
  for (const launch of LAUNCHES) {
    const name = [...(launch.args || []), ...Object.entries(launch.env || {}).map(([k, v]) => `${k}=${v}`), launch.binary ? '(test build)' : ''].filter(Boolean).join(' ');
    await t.test(name, async () => {
      const app = startApp(launch);
      try {
        assert.deepEqual(await settledWindow(app), expected, app.output());
        assert.equal(app.windows().length, 1, 'one widget window');
        await sleep(1000);  // a debugging server would be listening by now
        const own = groupSocketInodes(app.pid);
        const listening = listeningSockets();
        assert.deepEqual(listening.filter((s) => own.has(s.inode)), [], 'the widget listens on no TCP port');
        assert.deepEqual(listening.filter((s) => s.port === PORT), [], `nothing listens on port ${PORT}`);
      } finally {
        await app.stop();
      }
    });
  }
});

test('the test build offers DevTools on loopback only, when the tests ask', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const port = await freePort();
  const app = startApp({ binary: TEST_BINARY, env: { ZWC_TEST_DEVTOOLS: String(port), QTWEBENGINE_REMOTE_DEBUGGING: `0.0.0.0:${PORT}` } });
  try {
    const version = await poll(async () => {
      try {
        return await (await fetch(`http://127.0.0.1:${port}/json/version`)).json();
      } catch {
        return null;
      }
    }, { timeoutMs: 20000, intervalMs: 200, what: 'the DevTools endpoint' });
    assert.match(version['User-Agent'], /QtWebEngine\/6\.\d+\.\d+ Chrome\/102\./);
    const own = groupSocketInodes(app.pid);
    const mine = listeningSockets().filter((s) => own.has(s.inode));
    assert.deepEqual(mine.map((s) => s.port), [port], 'one port, the one asked for');
    const tcp = readFileSync('/proc/net/tcp', 'utf8');
    const hex = port.toString(16).toUpperCase().padStart(4, '0');
    assert.ok(tcp.split('\n').some((l) => l.includes(`0100007F:${hex}`) && l.split(/\s+/)[4] === '0A'), 'bound to 127.0.0.1');
  } finally {
    await app.stop();
  }
});
