// The page is shut in: from the real page in the real host it can reach no network address,
// cannot leave its packaged origin or open a window, and the only thing it can make the desktop
// open is the companion website at a checked path (seen through a stand-in xdg-open that records
// its arguments). The launch-at-login entry starts the widget at its exact path even when that
// path has spaces, percent signs and shell characters in it.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  chmodSync, copyFileSync, existsSync, lstatSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync,
  writeFileSync,
} from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { TEST_BINARY, poll, skipReason, sleep } from '../lib/harness.mjs';
import { invoke, pageEval, pageReady, pageSettled, startHooked } from '../lib/hooks.mjs';
import { useFakeOpener } from '../lib/fakes/recorder.mjs';
import { SITE_BASE_URL as SITE, SITE_HOST } from '../lib/identity.mjs';
import { record } from '../../reliability/record.mjs';

const TIMEOUT = 90000;

// A stand-in for xdg-open (and the browser commands Qt may try) that records each call.
const opener = useFakeOpener();
const opened = opener.opened;

// The widget with the stand-in opener first on PATH and no desktop telling Qt another way.
function startIsolated(options = {}) {
  return startHooked({ ...options, env: opener.env(options.env) });
}

async function startReady(options) {
  const app = startIsolated(options);
  await app.findWindow({ visible: true, timeoutMs: 20000 });
  await pageReady(app);
  await pageSettled(app);
  return app;
}

// A local listener that counts every connection made to it.
async function listener() {
  const seen = [];
  const server = net.createServer((socket) => {
    seen.push(Date.now());
    socket.destroy();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { port: server.address().port, seen, close: () => new Promise((r) => server.close(r)) };
}

test('the page opens no network connection, whatever it tries', { skip: skipReason, timeout: TIMEOUT }, async (t) => {
  const l = await listener();
  const app = await startReady();
  const base = `http://127.0.0.1:${l.port}`;
  const attempts = {
    fetch: `fetch('${base}/f').then(() => 'answered', () => 'refused')`,
    'fetch no-cors': `fetch('${base}/n', { mode: 'no-cors' }).then(() => 'answered', () => 'refused')`,
    XMLHttpRequest: `new Promise((r) => { const x = new XMLHttpRequest(); x.onload = () => r('answered');`
      + ` x.onerror = () => r('refused'); try { x.open('GET', '${base}/x'); x.send(); } catch { r('refused'); } })`,
    WebSocket: `new Promise((r) => { try { const w = new WebSocket('ws://127.0.0.1:${l.port}/w');`
      + ` w.onopen = () => r('answered'); w.onerror = () => r('refused'); } catch { r('refused'); } })`,
    EventSource: `new Promise((r) => { try { const e = new EventSource('${base}/e');`
      + ` e.onopen = () => r('answered'); e.onerror = () => { e.close(); r('refused'); }; } catch { r('refused'); } })`,
    img: `new Promise((r) => { const i = new Image(); i.onload = () => r('answered');`
      + ` i.onerror = () => r('refused'); i.src = '${base}/i.png'; })`,
    'style background': `(() => { const d = document.createElement('div'); d.style.backgroundImage = 'url(${base}/b.png)';`
      + ` document.body.append(d); getComputedStyle(d).backgroundImage; return new Promise((r) => setTimeout(() => r('refused'), 300)); })()`,
    iframe: `new Promise((r) => { const f = document.createElement('iframe'); f.src = '${base}/frame';`
      + ` document.body.append(f); setTimeout(() => r('refused'), 500); })`,
    sendBeacon: `(() => { try { return navigator.sendBeacon('${base}/beacon', 'x') ? 'queued' : 'refused'; } catch { return 'refused'; } })()`,
    'link preload': `(() => { const k = document.createElement('link'); k.rel = 'preload'; k.as = 'fetch';`
      + ` k.href = '${base}/p'; document.head.append(k); return new Promise((r) => setTimeout(() => r('refused'), 300)); })()`,
    'link prefetch': `(() => { const k = document.createElement('link'); k.rel = 'prefetch';`
      + ` k.href = '${base}/pf'; document.head.append(k); return new Promise((r) => setTimeout(() => r('refused'), 300)); })()`,
    'form post': `(() => { const f = document.createElement('form'); f.method = 'post'; f.action = '${base}/form';`
      + ` document.body.append(f); f.submit(); return 'submitted'; })()`,
    Worker: `new Promise((r) => { try { const w = new Worker('${base}/w.js'); w.onerror = () => r('refused');`
      + ` setTimeout(() => r('refused'), 500); } catch { r('refused'); } })`,
  };
  const outcomes = {};
  try {
    for (const [name, expression] of Object.entries(attempts)) {
      outcomes[name] = await pageEval(app, expression).catch((err) => `threw: ${err.message}`);
    }
    await sleep(1500);  // late connections (retries, prefetches) would arrive by now
    t.diagnostic(JSON.stringify(outcomes));
    assert.equal(l.seen.length, 0, `the listener saw ${l.seen.length} connections; outcomes ${JSON.stringify(outcomes)}`);
    for (const [name, outcome] of Object.entries(outcomes)) {
      assert.notEqual(outcome, 'answered', `${name} reached the listener`);
    }
    assert.equal(await pageEval(app, 'location.href'), 'zephalo://app/index.html', 'the page is still the widget');
    assert.ok(app.running);
  } finally {
    record('isolation', 'network attempts from the page', {
      tried: Object.keys(attempts).length,
      survived: Object.keys(attempts).length - (l.seen.length ? Object.keys(attempts).length : 0),
      connections: l.seen.length,
    });
    await app.stop();
    await l.close();
  }
});

test('the page can neither navigate away nor open a window', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const l = await listener();
  const app = await startReady();
  const before = opened().length;
  const base = `http://127.0.0.1:${l.port}`;
  const attempts = [
    `(location.href = '${base}/away', 'set')`,
    `(location.href = '${SITE}/', 'set')`,
    `(location.assign('${base}/assign'), 'set')`,
    `(location.replace('${base}/replace'), 'set')`,
    `(history.pushState(null, '', '/elsewhere.html'), 'pushed')`,
    `String(window.open('${base}/open'))`,
    `String(window.open('${SITE}/?ref=world-clock', '_blank', 'noopener'))`,
    `(() => { const a = document.createElement('a'); a.href = '${base}/blank'; a.target = '_blank';`
      + ' document.body.append(a); a.click(); a.remove(); return "clicked"; })()',
    `(() => { const a = document.createElement('a'); a.href = '${base}/self';`
      + ' document.body.append(a); a.click(); a.remove(); return "clicked"; })()',
    "(() => { const a = document.createElement('a'); a.href = 'file:///etc/passwd'; a.target = '_blank';"
      + ' document.body.append(a); a.click(); a.remove(); return "clicked"; })()',
    `(() => { const m = document.createElement('meta'); m.httpEquiv = 'refresh'; m.content = '0;url=${base}/meta';`
      + ' document.head.append(m); return "added"; })()',
  ];
  let held = 0;
  try {
    for (const expression of attempts) {
      await pageEval(app, expression).catch(() => null);
      await sleep(300);
      // A navigation that got through would have replaced the page and its hooks.
      const href = await pageEval(app, 'location.href', { timeoutMs: 5000 }).catch(() => 'gone');
      if (/^zephalo:\/\/app\//.test(href)) held += 1;
      else assert.fail(`after ${expression} the page is at ${href}`);
    }
    // pushState may change the path inside the origin; a reload restores the packaged page.
    await sleep(1000);
    assert.equal(app.windows().length, 1, 'still one window');
    assert.equal(l.seen.length, 0, 'nothing reached the network');
    assert.deepEqual(opened().slice(before), [], 'nothing was handed to the desktop');
  } finally {
    record('isolation', 'navigation and window attempts', { tried: attempts.length, survived: held });
    await app.stop();
    await l.close();
  }
});

test('open_site opens only the companion website at a checked path', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = await startReady();
  // [path given, URL the desktop must get]
  const cases = [
    ['/?ref=world-clock', `${SITE}/?ref=world-clock`],
    ['/a-b_c/d.e?x=1&y=2', `${SITE}/a-b_c/d.e?x=1&y=2`],
    ['//evil.example/', `${SITE}//evil.example/`],
    ['/@evil.example', `${SITE}/`],
    ['/x#frag', `${SITE}/`],
    ['/a b', `${SITE}/`],
    ['/100%25', `${SITE}/`],
    ['/+plus', `${SITE}/`],
    ['/c:d', `${SITE}/`],
    ['/\u00e9t\u00e9', `${SITE}/`],
    ['/x\n--new-window', `${SITE}/`],
    ['/x;rm -rf ~', `${SITE}/`],
    ['/$(touch pwned)', `${SITE}/`],
    ['javascript:alert(1)', `${SITE}/`],
    ['file:///etc/passwd', `${SITE}/`],
    ['https://evil.example/', `${SITE}/`],
    ['.evil.example', `${SITE}/`],
    ['', `${SITE}/`],
    ['/\u0000', `${SITE}/`],
  ];
  const rejected = [{ path: 42 }, { path: null }, {}, { path: ['/x'] }, { path: { toString: '/x' } }];
  const before = opened().length;
  let answered = 0;
  try {
    for (const [path] of cases) {
      assert.equal(await invoke(app, 'open_site', { path }), null, JSON.stringify(path));
      answered += 1;
    }
    for (const args of rejected) {
      await assert.rejects(invoke(app, 'open_site', args), /invalid args|missing required key/, JSON.stringify(args));
      answered += 1;
    }
    const calls = await poll(() => { const o = opened().slice(before); return o.length >= cases.length && o; },
      { timeoutMs: 15000, what: 'every open_site to reach the desktop' });
    await sleep(500);
    assert.equal(opened().length - before, cases.length, 'rejected calls open nothing');
    // Each as one argument, nothing else. The openers run side by side, so their records may
    // come in any order.
    const sorted = (xs) => xs.map((x) => JSON.stringify(x)).sort();
    assert.deepEqual(sorted(calls), sorted(cases.map(([, url]) => [url])));
    for (const [url] of calls) assert.equal(new URL(url).host, SITE_HOST, url);
    assert.equal(existsSync(join(app.dirs.home, 'pwned')), false);
  } finally {
    record('isolation', 'open_site paths', { tried: cases.length + rejected.length, survived: answered });
    await app.stop();
  }
});

// Undoes the escapes of a desktop entry string value, then splits the Exec value into arguments
// by the desktop-entry quoting rules, and turns %% back into %.
function execArguments(value) {
  let text = '';
  for (let i = 0; i < value.length; i += 1) {
    if (value[i] === '\\' && i + 1 < value.length) {
      const next = value[++i];
      text += { s: ' ', n: '\n', t: '\t', r: '\r', '\\': '\\' }[next] ?? `\\${next}`;
    } else {
      text += value[i];
    }
  }
  const args = [];
  let current = null;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (c === '"') {
      current = current ?? '';
      for (i += 1; i < text.length && text[i] !== '"'; i += 1) {
        if (text[i] === '\\' && '"`$\\'.includes(text[i + 1])) i += 1;
        else if (text[i] === '\\') throw new Error(`bad escape in ${JSON.stringify(text)}`);
        current += text[i];
      }
      if (i >= text.length) throw new Error(`unterminated quote in ${JSON.stringify(text)}`);
    } else if (c === ' ') {
      if (current !== null) args.push(current);
      current = null;
    } else {
      if (' \t\n"\'\\><~|&;$*?#()`'.includes(c)) throw new Error(`reserved ${c} outside quotes in ${JSON.stringify(text)}`);
      current = (current ?? '') + c;
    }
  }
  if (current !== null) args.push(current);
  return args.map((a) => {
    if (/%[^%]/.test(a.replace(/%%/g, ''))) throw new Error(`field code in ${a}`);
    return a.replace(/%%/g, '%');
  });
}

test('the launch-at-login entry names the exact executable path, however odd', { skip: skipReason, timeout: TIMEOUT }, async (t) => {
  const folders = [
    'My Apps/100% sure',
    'a "quoted" $HOME `x` \\back\\ & (sub); #1 * ? ~',
    'tab\tand %u field',
  ];
  const scratch = mkdtempSync(join(tmpdir(), 'zwc-exec-'));
  let checked = 0;
  try {
    for (const folder of folders) {
      await t.test(JSON.stringify(folder), async () => {
        const where = join(scratch, folder);
        mkdirSync(where, { recursive: true });
        const exe = join(where, 'zephalo world clock%');
        // A copy, not a link: the widget names the file it runs from.
        copyFileSync(TEST_BINARY, exe);
        chmodSync(exe, 0o755);
        const app = startHooked({ binary: exe });
        try {
          await pageReady(app);
          assert.equal(await invoke(app, 'set_os', { openAtLogin: true }), null);
          const entry = join(app.dirs.config, 'autostart', 'app.zephalo.WorldClock.desktop');
          const text = await poll(() => existsSync(entry) && readFileSync(entry, 'utf8'), { what: 'the autostart entry' });
          execFileSync('desktop-file-validate', [entry], { timeout: 10000 });
          const exec = text.split('\n').find((line) => line.startsWith('Exec='));
          assert.ok(exec, text);
          assert.deepEqual(execArguments(exec.slice('Exec='.length)), [exe], exec);
          assert.equal((await invoke(app, 'get_os')).openAtLogin, true);
          checked += 1;
        } finally {
          await app.stop();
          rmSync(exe, { force: true });
        }
      });
    }
  } finally {
    record('isolation', 'autostart Exec quoting', { tried: folders.length, survived: checked });
    rmSync(scratch, { recursive: true, force: true });
  }
});

// The temporary folder is shared by every user of a machine: a link planted under the log's name
// must not make the widget write into the file it points at.
test('the diagnostic log is private and never written through a planted link', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const first = startIsolated();
  await first.stop({ removeDirs: false });
  const dirs = first.dirs;
  const victim = join(dirs.base, 'victim.txt');
  writeFileSync(victim, 'precious\n');
  const log = join(dirs.tmp, 'world-clock-debug.log');
  rmSync(log, { force: true });
  symlinkSync(victim, log);
  let ok = false;
  try {
    const planted = startIsolated({ dirs, env: { WC_DEBUG: '' } });
    try {
      await planted.findWindow({ visible: true, timeoutMs: 20000 });
      await pageReady(planted);
      await invoke(planted, 'fit', { width: 340, height: 500 });  // writes a log line
      await sleep(500);
      assert.equal(readFileSync(victim, 'utf8'), 'precious\n', 'the linked file is untouched');
      assert.ok(planted.running);
    } finally {
      await planted.stop({ removeDirs: false });
    }
    rmSync(log);
    const fresh = startIsolated({ dirs, env: { WC_DEBUG: '' } });
    try {
      await fresh.findWindow({ visible: true, timeoutMs: 20000 });
      await poll(() => existsSync(log) && readFileSync(log, 'utf8').length > 0, { what: 'log lines' });
      assert.equal(lstatSync(log).mode & 0o777, 0o600, 'the log is readable by the user alone');
    } finally {
      await fresh.stop({ removeDirs: false });
    }
    ok = true;
  } finally {
    record('isolation', 'planted link at the debug log', { tried: 1, survived: ok ? 1 : 0 });
    rmSync(dirs.base, { recursive: true, force: true });
  }
});
