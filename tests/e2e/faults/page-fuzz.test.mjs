// A page gone wrong: thousands of host calls with random names and random arguments, through the
// page's own interface and straight through the channel with text that is not even JSON. Every
// call is answered or rejected, the host stays up, and nothing outside the widget changes: no file
// outside its own folders, no URL but the companion website at a checked path, no autostart entry
// unless the last accepted call asked for one.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { join, relative } from 'node:path';

import { poll, skipReason, windowInfo } from '../lib/harness.mjs';
import { invoke, pageEval, pageReady, pageSettled, startHooked } from '../lib/hooks.mjs';
import { useFakeOpener } from '../lib/fakes/recorder.mjs';
import { SITE_BASE_URL as SITE } from '../lib/identity.mjs';
import { record, runSeed } from '../../reliability/record.mjs';

const CALLS = Number(process.env.ZWC_FUZZ_CALLS) || 3000;

const opener = useFakeOpener();

function listTree(root) {
  const out = [];
  const walk = (dir) => {
    let entries = [];
    try {
      entries = readdirSync(dir, { withFileTypes: true });
    } catch {
      return;
    }
    for (const e of entries) {
      const path = join(dir, e.name);
      out.push(relative(root, path));
      if (e.isDirectory()) walk(path);
    }
  };
  walk(root);
  return new Set(out);
}

// Where the widget may write: its own folders, its endpoint, and this test's own files.
const OWN = [
  /^config\/app\.zephalo\.WorldClock(\/|$)/,
  /^data\/app\.zephalo\.WorldClock(\/|$)/,
  /^cache\/app\.zephalo\.WorldClock(\/|$)/,
  /^runtime\/app\.zephalo\.WorldClock-/,
  /^hooks-[^/]+(\/|$)/,
  /^output-\d+\.log$/,
];
const AUTOSTART = 'config/autostart/app.zephalo.WorldClock.desktop';

// Runs in the page: a seeded stream of calls, each settled within its own time limit. Calls go
// through window.zephaloHost (any JSON value as arguments) or, one in four, straight through a
// channel of their own with raw argument text. A second channel on the page's one transport takes
// the transport's replies over, so it holds them only for the length of its own call and the
// page's interface keeps working in between. The last openAtLogin is read from the text that went
// to the host, not from the object: a "__proto__" key gives the object a prototype whose
// openAtLogin it reads but JSON.stringify leaves out. (No comments inside: the hooks join the lines.)
const FUZZ = (seed, count) => `(async () => {
  let a = ${seed} >>> 0;
  const rnd = () => { a = (a + 0x6d2b79f5) >>> 0; let t = a; t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61); return ((t ^ (t >>> 14)) >>> 0) / 4294967296; };
  const pick = (xs) => xs[Math.floor(rnd() * xs.length)];
  const NAMES = ['get_os', 'set_os', 'fit', 'ready', 'hide', 'open_site', 'drag', 'add_to_calendar'];
  const ODD = ['GET_OS', 'get-os', 'getOs', 'get_os ', ' set_os', 'open_site\\u0000', 'fit\\n', '', '__proto__',
    'constructor', 'toString', 'hasOwnProperty', 'quit', 'eval', 'open_url', 'set_os;rm', '../fit',
    'ui:open', 'settings:changed', '\\ud800', 'x'.repeat(5000)];
  const str = () => pick(['', '/', 'yes', 'true', '0', '/?ref=world-clock', '/a b', '/%00', '\\u0000',
    '\\ud83d\\ude00', 'javascript:alert(1)', '/x#y', 'x'.repeat(Math.floor(rnd() * 70000)),
    String.fromCharCode(Math.floor(rnd() * 0xffff))]);
  const num = () => pick([0, -0, 1, -1, 0.5, 300, 359.2, 4000, -4000, 2 ** 31, -(2 ** 31) - 1,
    Math.floor(rnd() * 3000) - 500, rnd() * 1000]);
  function value(depth) {
    const r = rnd();
    if (depth > 3 || r < 0.15) return pick([null, true, false]);
    if (r < 0.35) return num();
    if (r < 0.55) return str();
    if (r < 0.65) { const xs = []; for (let i = rnd() * 4; i > 0; i--) xs.push(value(depth + 1)); return xs; }
    if (r < 0.7) { let v = 1; for (let i = 0; i < 300; i++) v = [v]; return v; }
    return object(depth + 1);
  }
  function object(depth) {
    const o = {};
    const keys = ['alwaysOnTop', 'openAtLogin', 'width', 'height', 'path', '__proto__', 'constructor', 'x', ''];
    for (let i = Math.floor(rnd() * 4); i > 0; i--) {
      const k = pick(keys);
      const r = rnd();
      o[k] = k === 'alwaysOnTop' || k === 'openAtLogin' ? (r < 0.6 ? rnd() < 0.5 : value(depth))
        : k === 'width' || k === 'height' ? (r < 0.6 ? num() : value(depth))
        : value(depth);
    }
    return o;
  }
  const path = () => { let p = rnd() < 0.8 ? '/' : ''; for (let i = rnd() * 12; i > 0; i--)
    p += pick('abcXYZ019-_/?=&.'.split('').concat(['#', '%', ' ', ':', '@', '+', '\\u00e9', '\\\\', '\\n', '"', "'"])); return p; };
  const bool = () => pick([true, false, null, undefined]);
  const CAL = 'BEGIN:VCALENDAR\\r\\n';
  const calendar = () => CAL + pick(['DTSTART:20250306T150000Z\\r\\n', 'DTSTART:../../../x/T000000Z\\r\\n',
    'DTSTART:20250306T150000Z/../../evil\\r\\n', 'SUMMARY:' + str() + '\\r\\n', '\\n', '']) + pick(['END:VCALENDAR\\r\\n', 'END:VCALENDAR', '']);
  const plausible = (name) => name === 'fit' ? { width: num(), height: num() }
    : name === 'set_os' ? { alwaysOnTop: bool(), openAtLogin: bool() }
    : name === 'open_site' ? { path: path() }
    : name === 'add_to_calendar' ? { text: rnd() < 0.7 ? calendar() : str() } : {};
  const RAW = ['{', '', 'null', '[]', '"x"', '{"width":1,"height":1,"width":"x"}', '{"path":"/ok"', '\\u0000',
    '{"alwaysOnTop":tru}', '{"a":' + '['.repeat(5000), '1e999', '{"openAtLogin":null,"alwaysOnTop":null}',
    '{"path":"\\\\ud800"}', '\\ufeff{}', '{"width":1e400,"height":1}'];
  const transport = qt.webChannelTransport;
  let raw = null;
  const rawHost = () => raw || (raw = new Promise((res) => {
    const pages = transport.onmessage;
    new QWebChannel(transport, (ch) => {
      const own = transport.onmessage;
      transport.onmessage = pages;
      res({ invoke: (name, text, done) => {
        transport.onmessage = own;
        ch.objects.zephaloHost.invoke(name, text, (reply) => { transport.onmessage = pages; done(reply); });
      } });
    });
  }));
  const limit = (p) => Promise.race([p, new Promise((r) => setTimeout(() => r('unanswered'), 15000))]);
  const tally = window.__zwcFuzz = { done: false, calls: 0, answered: 0, rejected: 0, unanswered: 0, raw: 0,
    byName: {}, lastLogin: null, sites: 0, meetings: 0, last: null, stuck: [] };
  for (let i = 0; i < ${count}; i++) {
    const r = rnd();
    let name = r < 0.75 ? pick(NAMES) : pick(ODD);
    if (name === 'drag' && rnd() < 0.9) name = 'ready';
    const viaRaw = rnd() < 0.25;
    const args = viaRaw ? pick(RAW) : (NAMES.includes(name) && rnd() < 0.5 ? plausible(name)
      : rnd() < 0.8 ? object(0) : value(0));
    let outcome;
    tally.calls = i + 1;
    tally.last = [name.slice(0, 40), String(JSON.stringify(args)).slice(0, 80), viaRaw];
    if (viaRaw) {
      tally.raw++;
      const host = await rawHost();
      outcome = await limit(new Promise((res) => host.invoke(name, args, (text) => {
        let reply = null; try { reply = JSON.parse(text); } catch (_) { reply = null; }
        res(reply && reply.ok === true ? 'answered' : reply && reply.ok === false ? 'rejected' : 'garbled');
      })));
    } else {
      outcome = await limit(zephaloHost.invoke(name, args).then(() => 'answered', () => 'rejected'));
    }
    if (outcome === 'garbled') outcome = 'unanswered';
    if (outcome === 'unanswered' && tally.stuck.length < 5) tally.stuck.push([i, document.visibilityState].concat(tally.last));
    tally[outcome]++;
    const slot = (tally.byName[NAMES.includes(name) ? name : 'other'] ||= { answered: 0, rejected: 0 });
    if (outcome !== 'unanswered') slot[outcome]++;
    if (outcome === 'answered' && name === 'set_os') {
      let sent = null;
      try { sent = JSON.parse(viaRaw ? args : JSON.stringify(args == null ? {} : args)); } catch (_) { sent = null; }
      if (sent && typeof sent === 'object' && typeof sent.openAtLogin === 'boolean') tally.lastLogin = sent.openAtLogin;
    }
    if (outcome === 'answered' && name === 'open_site') tally.sites++;
    if (outcome === 'answered' && name === 'add_to_calendar') tally.meetings++;
    if (name === 'hide' && rnd() < 0.8) await zephaloHost.invoke('ready', {});
  }
  tally.done = true;
  return tally;
})(), 'started'`;

// Starts the stream and follows it; a stream that stops moving fails with the call it hangs on.
async function runFuzz(app, seed, t) {
  await pageEval(app, FUZZ(seed, CALLS));
  let last = -1;
  let stillSince = Date.now();
  for (;;) {
    await new Promise((r) => setTimeout(r, 2000));
    const tally = await pageEval(app, 'window.__zwcFuzz', { timeoutMs: 30000 });
    if (tally.done) return tally;
    if (tally.calls !== last) {
      last = tally.calls;
      stillSince = Date.now();
    } else if (Date.now() - stillSince > 60000) {
      throw new Error(`the calls stopped at ${tally.calls}: ${JSON.stringify(tally)}`);
    }
    if (tally.calls % 500 < 50) t.diagnostic(`${tally.calls} calls`);
  }
}

test('thousands of random host calls from the page: each settled, host up, nothing outside changed', { skip: skipReason, timeout: 600000 }, async (t) => {
  const seed = runSeed();
  t.diagnostic(`seed ${seed} (ZWC_SEED=${seed} repeats this run), ${CALLS} calls`);
  const app = startHooked({ env: opener.env() });
  let tally = null;
  try {
    await app.findWindow({ visible: true, timeoutMs: 20000 });
    await pageReady(app);
    await pageSettled(app);
    const before = listTree(app.dirs.base);
    tally = await runFuzz(app, seed, t);
    t.diagnostic(JSON.stringify(tally));

    assert.ok(app.running, 'the host is still running');
    assert.equal(tally.unanswered, 0, 'every call settles');
    assert.equal(tally.answered + tally.rejected, CALLS);
    const os = await invoke(app, 'get_os');
    assert.equal(os.platform, 'linux', 'the host still answers');
    assert.equal(await pageEval(app, 'location.href'), 'zephalo://app/index.html');

    const after = listTree(app.dirs.base);
    const added = [...after].filter((p) => !before.has(p));
    const removed = [...before].filter((p) => !after.has(p) && !OWN.some((re) => re.test(p)));
    const foreign = added.filter((p) => !OWN.some((re) => re.test(p))
      && p !== AUTOSTART && p !== 'config/autostart');
    assert.deepEqual(foreign, [], 'files appeared outside the widget\'s own folders');
    assert.deepEqual(removed, [], 'files outside the widget\'s own folders went away');
    assert.equal(after.has(AUTOSTART), tally.lastLogin === true,
      `autostart entry present exactly when the last accepted openAtLogin was true (${tally.lastLogin})`);

    // Links go to the website; files are meetings in the widget's own folder, named after their start.
    const calls = opener.opened();
    const meetings = join(app.dirs.cache, 'app.zephalo.WorldClock', 'meetings');
    const files = calls.filter(([arg]) => arg && arg.startsWith('/'));
    const opened = calls.filter((args) => !files.includes(args));
    assert.ok(opened.length <= tally.sites, `${opened.length} URLs opened for ${tally.sites} open_site calls`);
    assert.ok(files.length <= tally.meetings, `${files.length} files opened for ${tally.meetings} meetings`);
    for (const args of files) {
      assert.equal(args.length, 1, `one argument: ${args.join(' ')}`);
      assert.match(args[0].slice(meetings.length), /^\/meeting(-\d{8}T\d{6}Z)?\.ics$/, args[0]);
      assert.ok(args[0].startsWith(meetings + '/'), args[0]);
    }
    for (const args of opened) {
      const [url] = args;
      assert.equal(args.length, 1, `one argument: ${args.join(' ')}`);
      assert.ok(url.startsWith(`${SITE}/`), url);
      assert.match(url.slice(SITE.length), /^\/[A-Za-z0-9\-_/?=&.]*$/, url);
      assert.equal(new URL(url).origin, SITE);
    }
  } finally {
    const settled = tally ? tally.answered + tally.rejected : 0;
    record('page-fuzz', 'random host calls from the page', {
      tried: CALLS, survived: app.running ? settled : 0, lost: 0, seed,
    });
    await app.stop();
  }
});

// Sizes no card has: negative, zero, beyond the window system's 32767-pixel limit, while the
// window is hidden and when it is shown again. The widget once crashed in the web engine when a
// window of a million pixels was shown; it keeps within what X can map.
test('absurd card sizes from the page neither crash nor stall the host', { skip: skipReason, timeout: 120000 }, async () => {
  const app = startHooked();
  const sizes = [[-2147483649, -2147483649], [-4000, -4000], [0.5, -2147483649], [2147483648, 1181],
    [1e6, 1e6], [1e300, 5], [37, 300], [300, 2387]];
  let tried = 0;
  try {
    const wid = await app.findWindow({ visible: true, timeoutMs: 20000 });
    await pageReady(app);
    await pageSettled(app);
    for (let round = 0; round < 3; round += 1) {
      await invoke(app, 'hide');
      for (const [width, height] of sizes) {
        // Whatever the size asked for, the answer is the room of the 1080-pixel work area.
        assert.deepEqual(await invoke(app, 'fit', { width, height, margin: 22 }), { maxHeight: 1036 }, `${width} x ${height}`);
        tried += 1;
      }
      await invoke(app, 'ready');
      await new Promise((r) => setTimeout(r, 300));
      const info = windowInfo(wid);
      assert.ok(info && info.width <= 32767 && info.width >= 1, JSON.stringify(info));
      assert.equal((await invoke(app, 'get_os')).platform, 'linux');
    }
    await invoke(app, 'fit', { width: 340, height: 500, margin: 22 });
    await poll(() => windowInfo(wid)?.width === 384, { what: 'the card size back' });
    assert.ok(app.running);
  } finally {
    record('page-fuzz', 'absurd card sizes', { tried, survived: app.running ? tried : 0 });
    await app.stop();
  }
});
