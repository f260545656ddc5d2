// The widget reads no command line: neither Qt nor the web engine acts on a switch given at
// launch, so a launch with any of them is a plain launch. A switch that reached the web engine
// could open a debugging port that hands the page, and every host command with it, to any local
// process.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';

import { poll, skipReason, sleep, startApp, windowInfo } from './harness.mjs';

const TIMEOUT = 120000;
const PORT = 9222;
const LAUNCHES = [
  [`--remote-debugging-port=${PORT}`],
  ['--webEngineArgs', `--remote-debugging-port=${PORT}`],
  ['-platform', 'offscreen'],
  ['-reverse'],
  ['-qwindowgeometry', '10x10+0+0'],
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
  for (const args of LAUNCHES) {
    await t.test(args.join(' '), async () => {
      const app = startApp({ args });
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
