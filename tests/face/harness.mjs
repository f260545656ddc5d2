// Browser harness for the face tests: serves face/ and drives headless Chromium.
//
// Exported helpers
//   openPage(options) -> Promise<{ page, calls, emit, clock, errors, close }>
//     Opens face/index.html in a fresh browser context (own storage, own clock).
//     options:
//       timezoneId     IANA zone of the page (default "Europe/London")
//       locale         BCP 47 locale (default "en-GB")
//       now            instant of the fake clock: Date, ISO text or ms
//                      (default 2025-03-04T12:00:00Z); null leaves the real clock.
//                      The fake clock runs on from `now` in real time unless
//       paused         true: the clock stands still at `now` until the test moves
//                      it (clock.runFor / fastForward / resume)
//       storage        { key: value } seeded into localStorage before any page
//                      script runs (objects are written as JSON, text as is); seeded
//                      once per tab, so a reload keeps what the page wrote since
//       storageFault   "throw": every localStorage access throws;
//                      "write": reads work, setItem throws (quota exceeded)
//       hostStub       false/absent: no host (the fallback bridge is used);
//                      true or { answers } : a stub window.zephaloHost defined
//                      before the face loads. answers maps a command name to an
//                      outcome or a list of outcomes used in turn (the last one
//                      repeats). Outcome: { value } resolves with value,
//                      { reject: "text" } rejects with Error("text"),
//                      { hang: true } never settles, { delay: ms } adds a real-time
//                      wait before settling. Default: get_os answers
//                      { alwaysOnTop: false, openAtLogin: false, platform: "linux",
//                      hotkey: "Ctrl+Alt+Shift+W" },
//                      every other command answers null. The stub sends "minute" 50 ms
//                      after every minute boundary of the page's clock, as the host
//                      does; { minutes: false } leaves that to the test (emit).
//       testHooks      true: sets window.__zwcTest = {} before the face loads, so the
//                      entry module publishes its state and functions there (below)
//       initScript     extra function or source text run before any page script
//       colorScheme    "light" | "dark" (default "dark")
//       reducedMotion  "reduce" | "no-preference"
//       viewport       { width, height } (default 460 x 720)
//       waitForBoot    true (default): also waits (at most 3 s) until the rows or
//                      the empty state are shown, or, with testHooks, until the
//                      boot sequence set __zwcTest.booted (false: right after "load")
//     returns:
//       page     the Playwright page
//       calls()  async: host commands sent so far, [{ name, args }] in order
//       setAnswer(name, outcome | [outcomes])  async: rescript a host command
//       emit(event, payload)  async: deliver a host event to the page's listeners
//       clock    page.clock plus shorthands runFor(ms), fastForward(ms),
//                setSystemTime(t), pauseAt(t), resume()
//       errors   page errors and console errors seen so far (strings)
//       close()  closes the context
//   closeBrowser()  closes the shared browser and the server; call it in after()
//   city(name, country, tz, code, extra)  a stored city record
//   settingsRecord(cities, extra)  a whole stored settings record (first city home)
//   pageErrors(errors)  the page's errors without 404s for the build-generated logo
//   baseUrl()       async: http://127.0.0.1:<port> of the static server
//
// One browser per test file: it is launched at the first openPage and shared by
// the file's tests; each openPage gets its own context. Give every test a timeout.
//
// Test access to the face's state: when a test sets window.__zwcTest = {} before
// the face loads (testHooks: true), the entry module (face/main.js) publishes its
// state accessors, actions and the pure functions bound to the current settings
// there; without the object nothing is published. A test may also import a
// module in the page itself (`await import('./model/time.js')`): it is the same module
// instance the face uses.
//
// The server answers with the page's Content-Security-Policy header, maps
// /fonts/<file> to the npm font packages and /img/mark.png to the build's
// generated logo (404 when it has not been built), and what the build makes
// under /generated/: holidays.js to the public holiday table generated for the
// tests, names-<tag>.js to the local names of cities and holidays
// (holiday-script.mjs), identity.js to the site's address from
// cmake/identity.cmake, and i18n/<tag>.js to the
// catalogue po/<code>.po compiled as the build does (404 without that file).

import http from 'node:http';
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import path from 'node:path';
import os from 'node:os';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { holidayScript, localNamesDir } from './holiday-script.mjs';
import { compileCatalogue } from '../../tools/gen-catalogue.mjs';
import { identityModule, siteBaseUrl } from '../../tools/gen-identity.mjs';
import { WIDGET_ENGINE_SKIP, desktopClipboard, drawnBox, openWidgetPage } from './widget-engine.mjs';

// The engines a test can run in: Debian's Chromium (156, driven by Playwright) and the widget's
// own (Qt WebEngine 6.4 = Chromium 102, with the real host; widget-engine.mjs). A test that runs in
// both names its engine; `skipFor(engine)` says why the widget's cannot run here, or false.
export const ENGINES = ['chromium', 'widget'];
export const skipFor = (engine) => (engine === 'widget' ? WIDGET_ENGINE_SKIP : false);
// What only Debian's Chromium offers a test: Playwright's clock and a stub host.
export const onlyChromium = (engine, what) => (engine === 'widget' ? `needs ${what}, which only Debian's Chromium has here` : skipFor(engine));

// The box of the first element matching `selector` as drawn ({ x, y, width, height }), in either
// engine: Chromium 102 reports a box inside a CSS zoom divided by the zoom.
export const drawnBoxOf = (page, selector) => page.evaluate(`(${drawnBox})(document.querySelector(${JSON.stringify(selector)}))`);

// The clipboard as a test reads it back: in Debian's Chromium the page's own (once allowed), in the
// widget the desktop's, as another program reads it (the widget's page cannot read it back); open
// such a widget with `ownDisplay: true`.
export async function allowClipboard(h) {
  if (h.engine === 'chromium') await h.page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: await baseUrl() });
}
export const clipboardText = (h) => (h.engine === 'widget' ? desktopClipboard(h.display) : h.page.evaluate(() => navigator.clipboard.readText()));

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const FACE = path.join(ROOT, 'face');
const FONT_DIRS = ['dm-sans', 'playfair-display'].map((p) =>
  path.join(ROOT, 'node_modules', '@fontsource', p, 'files'),
);
const MARK = path.join(ROOT, 'build', 'gen', 'img', 'mark.png');

// The page's content policy as the host sends it: the string literals that
// content_security_policy() in the host's source returns, joined as C++ joins them.
function hostPolicy() {
  const source = fs.readFileSync(path.join(ROOT, 'host', 'bundle', 'face_bundle.cpp'), 'utf8');
  const body = /content_security_policy\(\)\s*\{[\s\S]*?return\s+((?:"(?:[^"\\]|\\.)*"\s*)+);/.exec(source);
  if (!body) throw new Error('content_security_policy() not found in host/bundle/face_bundle.cpp');
  const parts = [...body[1].matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1]);
  if (!parts.length || !parts.join('').includes("script-src 'self'")) throw new Error('unexpected content policy in the host');
  return parts.join('');
}

export const CSP = hostPolicy();

export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
};

function resolveFile(urlPath) {
  const clean = path.posix.normalize(decodeURIComponent(urlPath));
  if (clean.includes('\0') || clean.split('/').includes('..')) return null;
  if (clean.startsWith('/fonts/')) {
    const name = path.posix.basename(clean);
    return FONT_DIRS.map((d) => path.join(d, name)).find((f) => fs.existsSync(f)) || null;
  }
  if (clean === '/img/mark.png') return fs.existsSync(MARK) ? MARK : null;
  if (clean === '/generated/holidays.js') return holidayFile;
  if (clean === '/generated/identity.js') return { identity: true };
  const catalogue = /^\/generated\/i18n\/([A-Za-z-]+)\.js$/.exec(clean);
  if (catalogue) return { catalogue: catalogue[1] };
  if (/^\/generated\/names-[A-Za-z-]+\.js$/.test(clean)) return { names: path.posix.basename(clean) };
  if (clean.startsWith('/generated/')) return null;
  const file = path.join(FACE, clean === '/' ? 'index.html' : clean);
  return file.startsWith(FACE + path.sep) ? file : null;
}

// /generated/i18n/<tag>.js: the catalogue po/<code>.po compiled as the build compiles it, or nothing (404)
// when that catalogue is not there.
function catalogueModule(tag) {
  const po = path.join(ROOT, 'po', tag.replace('-', '_') + '.po');
  if (!fs.existsSync(po)) return null;
  return 'export default ' + JSON.stringify(compileCatalogue(fs.readFileSync(po), tag)) + ';\n';
}

let server = null;
let serverUrl = null;
let holidayFile = null;

async function startServer() {
  if (serverUrl) return serverUrl;
  holidayFile = await holidayScript();
  server = http.createServer(async (req, res) => {
    let file = resolveFile(new URL(req.url, 'http://x').pathname);
    // The local names are generated at the first page that asks for a language's.
    if (file && file.names) file = path.join(await localNamesDir(), file.names);
    let body = null;
    try {
      if (file && file.catalogue) body = catalogueModule(file.catalogue);
      else if (file && file.identity) body = identityModule(siteBaseUrl());
      else if (file) body = await fsp.readFile(file);
    } catch {
      body = null;
    }
    const headers = { 'Content-Security-Policy': CSP, 'Cache-Control': 'no-store' };
    if (!body) {
      res.writeHead(404, { ...headers, 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    headers['Content-Type'] = file.catalogue || file.identity ? TYPES['.js'] : TYPES[path.extname(file)] || 'application/octet-stream';
    res.writeHead(200, headers);
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  serverUrl = `http://127.0.0.1:${server.address().port}`;
  return serverUrl;
}

export async function baseUrl() {
  return startServer();
}

let browser = null;

async function getBrowser() {
  if (!browser) {
    browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      headless: true,
      args: CHROMIUM_ARGS,
      timeout: 30000,
    });
  }
  return browser;
}

export async function closeBrowser() {
  if (browser) await browser.close().catch(() => {});
  browser = null;
  if (server) await new Promise((resolve) => server.close(resolve));
  server = null;
  serverUrl = null;
}

// Runs in the page before any page script: localStorage seed and faults.
export function pageSetup({ storage, storageFault, testHooks }) {
  if (testHooks) window.__zwcTest = {};
  if (storage) {
    try {
      if (!sessionStorage.getItem('__zwcSeeded')) {
        sessionStorage.setItem('__zwcSeeded', '1');
        for (const [k, v] of Object.entries(storage)) {
          localStorage.setItem(k, typeof v === 'string' ? v : JSON.stringify(v));
        }
      }
    } catch {
      // A context without storage simply starts empty.
    }
  }
  if (storageFault === 'throw') {
    Object.defineProperty(window, 'localStorage', {
      configurable: true,
      get() {
        throw new DOMException('Access is denied for this document.', 'SecurityError');
      },
    });
  } else if (storageFault === 'write') {
    Storage.prototype.setItem = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  }
}

// Runs in the page before any page script: the stub host script interface.
// Like the real host it sends "minute" 50 ms after every minute boundary of
// the page's clock once the page listens for it, unless `minutes` is false.
function hostSetup({ answers, minutes }) {
  const realTimeout = window.setTimeout.bind(window);
  const listeners = {};
  const used = {};
  const state = { calls: [], answers };
  function outcomeFor(name) {
    const a = state.answers[name];
    if (!Array.isArray(a)) return a || { value: null };
    const i = used[name] || 0;
    used[name] = i + 1;
    return a[Math.min(i, a.length - 1)] || { value: null };
  }
  window.__zwcHostStub = {
    state,
    emit(event, payload) {
      for (const cb of listeners[event] || []) cb(payload);
    },
    setAnswer(name, outcome) {
      state.answers[name] = outcome;
      used[name] = 0;
    },
    listenerCount: (event) => (listeners[event] || []).length,
  };
  window.zephaloHost = {
    invoke(name, args) {
      state.calls.push({ name, args: args === undefined ? null : JSON.parse(JSON.stringify(args)) });
      const o = outcomeFor(name);
      return new Promise((resolve, reject) => {
        if (o.hang) return;
        const settle = () => (o.reject !== undefined ? reject(new Error(o.reject)) : resolve(o.value));
        if (o.delay) realTimeout(settle, o.delay);
        else settle();
      });
    },
    listen(event, callback) {
      (listeners[event] = listeners[event] || []).push(callback);
      if (event === 'minute' && minutes && listeners.minute.length === 1) nextMinute();
    },
  };
  function nextMinute() {
    window.setTimeout(() => {
      window.__zwcHostStub.emit('minute', {});
      nextMinute();
    }, 60000 - (Date.now() % 60000) + 50);
  }
}

const DEFAULT_ANSWERS = {
  get_os: { value: { alwaysOnTop: false, openAtLogin: false, platform: 'linux', hotkey: 'Ctrl+Alt+Shift+W' } },
};

export async function openPage(options = {}) {
  if (options.engine === 'widget') {
    if (options.hostStub) throw new Error('the widget engine runs with its real host, not a stub');
    return openWidgetPage({ ...options, pageSetup });
  }
  const {
    timezoneId = 'Europe/London',
    locale = 'en-GB',
    now = '2025-03-04T12:00:00Z',
    storage = null,
    storageFault = null,
    hostStub = false,
    testHooks = false,
    initScript = null,
    colorScheme = 'dark',
    reducedMotion = 'no-preference',
    viewport = { width: 460, height: 720 },
    waitForBoot = true,
    paused = false,
  } = options;
  const url = await startServer();
  const b = await getBrowser();
  const context = await b.newContext({ timezoneId, locale, colorScheme, reducedMotion, viewport });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(`pageerror: ${e.message}`));
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console: ${m.text()}`);
  });
  if (now !== null) {
    // Pausing moves the clock forward to `now`; starting a second earlier
    // keeps it from having already run past `now` when the page replays it.
    const start = new Date(new Date(now).getTime() - (paused ? 1000 : 0));
    await page.clock.install({ time: start });
    if (paused) await page.clock.pauseAt(new Date(now));
  }
  await page.addInitScript(pageSetup, { storage, storageFault, testHooks });
  if (hostStub) {
    const answers = { ...DEFAULT_ANSWERS, ...(hostStub === true ? {} : hostStub.answers || {}) };
    const minutes = hostStub === true || hostStub.minutes !== false;
    await page.addInitScript(hostSetup, { answers, minutes });
  }
  if (initScript) {
    await page.addInitScript(typeof initScript === 'string' ? { content: initScript } : initScript);
  }
  await page.goto(`${url}/index.html`, { waitUntil: 'load', timeout: 15000 });
  if (waitForBoot) await waitBooted(page);
  return {
    page,
    errors,
    engine: 'chromium',
    // Where the face's modules are, for a test's own import() in the page.
    base: url,
    calls: () => page.evaluate(() => (window.__zwcHostStub ? window.__zwcHostStub.state.calls : [])),
    setAnswer: (name, outcome) =>
      page.evaluate(([n, o]) => window.__zwcHostStub.setAnswer(n, o), [name, outcome]),
    emit: (event, payload) =>
      page.evaluate(([e, p]) => window.__zwcHostStub.emit(e, p), [event, payload]),
    clock: Object.assign(Object.create(page.clock), {
      runFor: (ms) => page.clock.runFor(ms),
      fastForward: (ms) => page.clock.fastForward(ms),
      setSystemTime: (t) => page.clock.setSystemTime(new Date(t)),
      pauseAt: (t) => page.clock.pauseAt(new Date(t)),
      resume: () => page.clock.resume(),
    }),
    close: () => context.close(),
  };
}

// Boot is done once the rows (or the empty state) are on the card, or, with
// testHooks, once the boot sequence has flagged __zwcTest.booted. The fallback
// bridge and an answering stub resolve before the page's load event anyway; a
// host that never answers makes this wait time out quietly and the test then
// checks what it expects.
async function waitBooted(page) {
  await page
    .waitForFunction(
      () =>
        (window.__zwcTest && window.__zwcTest.booted) ||
        document.querySelector('#list > *') ||
        (document.getElementById('empty') && !document.getElementById('empty').hidden),
      null,
      { timeout: 3000 },
    )
    .catch(() => {});
}

// Shared fixtures of the face tests.
export const city = (name, country, tz, code, extra = {}) => ({ id: `${name}|${tz}`, name, country, tz, code, ...extra });

export function settingsRecord(cities, extra = {}) {
  return {
    version: 1, cities, homeId: cities.length ? cities[0].id : null, theme: 'forest', hour12: true,
    size: 'm', density: 'scenic', workStart: 9, workEnd: 18, ...extra,
  };
}

// The logo is generated by the build; a page served without it is still whole.
export const pageErrors = (errors) => errors.filter((e) => !/status of 404/.test(e));
