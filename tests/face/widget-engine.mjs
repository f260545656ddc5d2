// The face in the widget's own engine: Qt WebEngine 6.4 (Chromium 102, V8 10.2, the system's ICU
// 72) with the widget's real host, driven over the DevTools protocol. Only the test build
// (build/zephalo-world-clock-test) offers that protocol, on 127.0.0.1 at the port ZWC_TEST_DEVTOOLS
// names. Playwright cannot attach to it (its connectOverCDP needs browser-context commands Qt
// WebEngine refuses), so this talks to the page's target itself.
//
//   openWidgetPage(options) -> { page, errors, close, engine: 'widget', app }
//     Starts a widget with fresh folders on the X display (DISPLAY) and opens its page again with:
//       timezoneId   the engine's zone and the host's (TZ) (default "Europe/London")
//       locale       the engine's locale and the desktop's language (default "en-GB")
//       now          the page's Date (ISO text, ms or Date; default 2025-03-04T12:00:00Z); the
//                    clock runs on from it in real time unless `paused`, when it stands still.
//                    Timers are the real ones: `clock` moves the Date (setSystemTime, pauseAt,
//                    resume), nothing here moves the timers (no runFor).
//       storage, storageFault, testHooks, initScript, colorScheme, reducedMotion   as in harness.mjs
//       ownDisplay   true: the widget gets an X server of its own (`display`), for the clipboard
//     `page` offers the part of Playwright's Page the face tests use: evaluate(fn | text, arg),
//     waitForFunction(fn, arg, { timeout }), waitForSelector, waitForTimeout, $eval, $$eval, $$,
//     click / hover / focus / fill / press / textContent / inputValue / selectOption(selector),
//     keyboard.press(keys) / type(text),
//     mouse.move / down / up / click, screenshot({ clip }), emulateMedia, viewportSize(), and
//     context().newCDPSession() for the protocol itself.
//
// A test that needs what only Debian's Chromium has (Playwright's fake clock, its locators, a stub
// host, another viewport) stays there and says so.

import { execFileSync, spawnSync } from 'node:child_process';
import WebSocket from 'ws';

import { TEST_BINARY, freshDirs, poll, startApp, stopApp } from '../e2e/lib/harness.mjs';
import { freePort } from '../lib/ports.mjs';
import { startXvfb, stopXvfb } from '../lib/xserver.mjs';

export const WIDGET_ENGINE_SKIP = !process.env.DISPLAY
  ? 'no X display for the widget (scripts/test provides one)'
  : spawnSync('test', ['-x', TEST_BINARY]).status !== 0 ? `no test build at ${TEST_BINARY}` : false;

// What the desktop's clipboard holds, read as another program reads it (GTK, on the X display).
export function desktopClipboard(display = process.env.DISPLAY) {
  const read = 'import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk, Gdk; '
    + 'import sys; sys.stdout.write(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or "")';
  return execFileSync('/usr/bin/python3', ['-c', read], { encoding: 'utf8', timeout: 10000, env: { ...process.env, DISPLAY: display } });
}

// One DevTools session on one target.
class Session {
  constructor(url) {
    this.socket = new WebSocket(url, { perMessageDeflate: false });
    this.pending = new Map();
    this.listeners = new Map();
    this.nextId = 1;
    this.socket.on('message', (data) => {
      const message = JSON.parse(data.toString());
      if (message.id) {
        const waiter = this.pending.get(message.id);
        if (!waiter) return;
        this.pending.delete(message.id);
        if (message.error) waiter.reject(new Error(`${waiter.method}: ${message.error.message}`));
        else waiter.resolve(message.result);
      } else {
        for (const cb of this.listeners.get(message.method) || []) cb(message.params);
      }
    });
    this.opened = new Promise((resolve, reject) => {
      this.socket.once('open', resolve);
      this.socket.once('error', reject);
    });
  }

  send(method, params = {}) {
    return new Promise((resolve, reject) => {
      const id = this.nextId++;
      this.pending.set(id, { resolve, reject, method });
      this.socket.send(JSON.stringify({ id, method, params }));
    });
  }

  on(method, cb) {
    this.listeners.set(method, [...(this.listeners.get(method) || []), cb]);
  }

  close() {
    this.socket.close();
  }
}

async function pageTarget(port) {
  return poll(async () => {
    try {
      const targets = await (await fetch(`http://127.0.0.1:${port}/json`)).json();
      return targets.find((t) => t.type === 'page' && t.url.startsWith('zephalo://app/')) || null;
    } catch {
      return null;
    }
  }, { timeoutMs: 30000, intervalMs: 100, what: 'the widget page on DevTools' });
}

const expressionOf = (fn, arg) =>
  typeof fn === 'function' ? `(${fn})(${arg === undefined ? '' : JSON.stringify(arg)})` : String(fn);

// Keys as Playwright names them, with what the engine needs to type them.
const KEYS = {
  Enter: { code: 'Enter', keyCode: 13, text: '\r' }, Escape: { code: 'Escape', keyCode: 27 },
  Tab: { code: 'Tab', keyCode: 9 }, Backspace: { code: 'Backspace', keyCode: 8 },
  Delete: { code: 'Delete', keyCode: 46 }, Home: { code: 'Home', keyCode: 36 }, End: { code: 'End', keyCode: 35 },
  PageUp: { code: 'PageUp', keyCode: 33 }, PageDown: { code: 'PageDown', keyCode: 34 },
  ArrowLeft: { code: 'ArrowLeft', keyCode: 37 }, ArrowUp: { code: 'ArrowUp', keyCode: 38 },
  ArrowRight: { code: 'ArrowRight', keyCode: 39 }, ArrowDown: { code: 'ArrowDown', keyCode: 40 },
  ' ': { code: 'Space', keyCode: 32, text: ' ' },
};
const MODIFIERS = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };

function keyEvent(key) {
  if (KEYS[key]) return { key, ...KEYS[key] };
  if (key.length === 1) {
    const upper = key.toUpperCase();
    const code = /[A-Z]/.test(upper) ? `Key${upper}` : /[0-9]/.test(key) ? `Digit${key}` : '';
    return { key, code, keyCode: upper.charCodeAt(0), text: key };
  }
  return { key, code: key, keyCode: 0 };
}

// An element's box in drawn pixels, run in the page: Chromium 102 reports a box inside a zoomed
// element (the card at sizes S and L) divided by the zoom, as Playwright's boundingBox would not.
export function drawnBox(el) {
  let zoom = 1;
  // The root's zoom is the screen's scale in Chromium 102, not the page's.
  for (let n = el; n && n.nodeType === 1 && n !== document.documentElement; n = n.parentElement) zoom *= parseFloat(getComputedStyle(n).zoom) || 1;
  const probe = document.createElement('div');
  probe.style.cssText = 'position:absolute;visibility:hidden;zoom:2;width:10px;height:1px';
  document.body.appendChild(probe);
  const k = probe.getBoundingClientRect().width > 15 ? 1 : zoom;
  probe.remove();
  const r = el.getBoundingClientRect();
  return { x: r.left * k, y: r.top * k, width: r.width * k, height: r.height * k };
}

function pageApi(session, errors) {
  let mouseAt = { x: 0, y: 0 };
  let buttons = 0;
  async function evaluate(fn, arg) {
    const { result, exceptionDetails } = await session.send('Runtime.evaluate', {
      expression: expressionOf(fn, arg), awaitPromise: true, returnByValue: true,
    });
    if (exceptionDetails) {
      const text = exceptionDetails.exception?.description || exceptionDetails.text;
      throw new Error(`in the widget page: ${text}`);
    }
    return result.value;
  }
  // An element's centre in drawn pixels (Chromium 102 reports a zoomed box divided by its zoom),
  // once it stands still: as Playwright does, a box still moving (a row entering, a bar sliding
  // in) is read again until two frames agree, for at most two seconds.
  async function centre(selector) {
    const pick = `document.querySelector(${JSON.stringify(selector)})`;
    const read = () => evaluate(`(() => { const el = ${pick}; if (!el) return null;
      el.scrollIntoView({ block: 'nearest', inline: 'nearest' }); return (${drawnBox})(el); })()`);
    let box = await read();
    for (const until = Date.now() + 2000; box && Date.now() < until;) {
      await evaluate('new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
      const again = await read();
      const still = again && ['x', 'y', 'width', 'height'].every((k) => Math.abs(again[k] - box[k]) < 0.5);
      box = again;
      if (still) break;
    }
    if (!box) throw new Error(`no element ${selector} in the widget page`);
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }
  const mouse = async (type, extra = {}) => session.send('Input.dispatchMouseEvent', {
    type, x: mouseAt.x, y: mouseAt.y, button: 'left', buttons, clickCount: 1, ...extra,
  });
  return {
    evaluate,
    async waitForFunction(fn, arg, { timeout = 10000 } = {}) {
      const value = await poll(async () => (await evaluate(fn, arg)) || null, { timeoutMs: timeout, intervalMs: 50, what: String(fn).slice(0, 80) });
      return { jsonValue: async () => value };
    },
    keyboard: {
      async press(keys) {
        const parts = keys.split('+');
        const key = parts.pop() || '+';
        const modifiers = parts.reduce((m, p) => m | (MODIFIERS[p] || 0), 0);
        const ev = keyEvent(key);
        const text = modifiers & ~MODIFIERS.Shift ? undefined : ev.text;
        const base = { key: ev.key, code: ev.code, windowsVirtualKeyCode: ev.keyCode, modifiers };
        await session.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', ...base, text });
        await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...base });
      },
      type: (text) => session.send('Input.insertText', { text }),
    },
    mouse: {
      // As Playwright's: `steps` moves in even steps from where the pointer is.
      async move(x, y, { steps = 1 } = {}) {
        const from = mouseAt;
        for (let i = 1; i <= steps; i++) {
          mouseAt = { x: from.x + ((x - from.x) * i) / steps, y: from.y + ((y - from.y) * i) / steps };
          await mouse('mouseMoved', { button: buttons ? 'left' : 'none' });
        }
      },
      async down() {
        buttons = 1;
        await mouse('mousePressed');
      },
      async up() {
        buttons = 0;
        await mouse('mouseReleased');
      },
      async click(x, y) {
        mouseAt = { x, y };
        buttons = 1;
        await mouse('mousePressed');
        buttons = 0;
        await mouse('mouseReleased');
      },
    },
    async screenshot({ clip } = {}) {
      const params = { format: 'png' };
      if (clip) params.clip = { ...clip, scale: 1 };
      const { data } = await session.send('Page.captureScreenshot', params);
      return Buffer.from(data, 'base64');
    },
    async click(selector) {
      mouseAt = await centre(selector);
      buttons = 1;
      await mouse('mousePressed');
      buttons = 0;
      await mouse('mouseReleased');
    },
    focus: (selector) => evaluate((sel) => document.querySelector(sel).focus(), selector),
    async press(selector, keys) {
      await evaluate((sel) => document.querySelector(sel).focus(), selector);
      await this.keyboard.press(keys);
    },
    textContent: (selector) => evaluate((sel) => document.querySelector(sel).textContent, selector),
    inputValue: (selector) => evaluate((sel) => document.querySelector(sel).value, selector),
    // As Playwright's: the option chosen, then the events a user's choice sends.
    selectOption: (selector, value) => evaluate(([sel, v]) => {
      const el = document.querySelector(sel);
      el.focus();
      el.value = v;
      el.dispatchEvent(new Event('input', { bubbles: true }));
      el.dispatchEvent(new Event('change', { bubbles: true }));
      return [el.value];
    }, [selector, value]),
    async hover(selector) {
      mouseAt = await centre(selector);
      await mouse('mouseMoved', { button: 'none' });
    },
    $$eval: (selector, fn, arg) => evaluate(`(${fn})(Array.from(document.querySelectorAll(${JSON.stringify(selector)}))${arg === undefined ? '' : ', ' + JSON.stringify(arg)})`),
    $eval: (selector, fn, arg) => evaluate(`(${fn})(document.querySelector(${JSON.stringify(selector)})${arg === undefined ? '' : ', ' + JSON.stringify(arg)})`),
    waitForSelector: (selector, { timeout = 10000 } = {}) =>
      poll(() => evaluate((sel) => !!document.querySelector(sel), selector).then((v) => v || null), { timeoutMs: timeout, intervalMs: 50, what: selector }),
    waitForTimeout: (ms) => new Promise((r) => setTimeout(r, ms)),
    // Handles on the elements a selector matches now: evaluate(fn, arg) with the element first,
    // and boundingBox() in drawn pixels.
    async $$(selector) {
      const count = await evaluate((sel) => document.querySelectorAll(sel).length, selector);
      return Array.from({ length: count }, (_, index) => {
        const pick = `document.querySelectorAll(${JSON.stringify(selector)})[${index}]`;
        return {
          evaluate: (fn, arg) => evaluate(`(${fn})(${pick}${arg === undefined ? '' : ', ' + JSON.stringify(arg)})`),
          boundingBox: () => evaluate(`(${drawnBox})(${pick})`),
        };
      });
    },
    // As Playwright's fill: the field's text replaced, as typed at once.
    async fill(selector, text) {
      await evaluate((sel) => {
        const el = document.querySelector(sel);
        el.focus();
        el.select();
      }, selector);
      if (text) await session.send('Input.insertText', { text });
      else await session.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Backspace', code: 'Backspace', windowsVirtualKeyCode: 8 });
    },
    // As Playwright's: the media features the page sees from now on.
    emulateMedia: ({ colorScheme, reducedMotion } = {}) => session.send('Emulation.setEmulatedMedia', {
      features: [
        ...(colorScheme ? [{ name: 'prefers-color-scheme', value: colorScheme }] : []),
        ...(reducedMotion ? [{ name: 'prefers-reduced-motion', value: reducedMotion }] : []),
      ],
    }),
    viewportSize: () => evaluate(() => ({ width: innerWidth, height: innerHeight })),
    // The page's own DevTools session, as Playwright's newCDPSession gives one.
    context: () => ({ newCDPSession: async () => ({ send: (method, params) => session.send(method, params), on: (m, cb) => session.on(m, cb) }) }),
    errors,
  };
}

// Runs in the page before any page script: a Date that reads `now` (running on from it, or
// standing still), so that the widget's host, asked with the page's instant, answers for it too.
// window.__zwcClock moves it later (the harness's clock.setSystemTime, pauseAt, resume); timers
// stay the real ones.
function clockSetup({ now, paused }) {
  const RealDate = Date;
  const clock = { base: now, since: RealDate.now(), paused };
  const current = () => (clock.paused ? clock.base : clock.base + (RealDate.now() - clock.since));
  class FixedDate extends RealDate {
    constructor(...args) {
      if (args.length) super(...args);
      else super(current());
    }
    static now() {
      return current();
    }
  }
  window.Date = FixedDate;
  Object.defineProperty(window, '__zwcClock', {
    value: Object.freeze({
      set(t, stand = clock.paused) {
        Object.assign(clock, { base: t, since: RealDate.now(), paused: stand });
      },
      resume() {
        Object.assign(clock, { base: current(), since: RealDate.now(), paused: false });
      },
    }),
  });
}

export async function openWidgetPage(options = {}) {
  const {
    timezoneId = 'Europe/London',
    locale = 'en-GB',
    now = '2025-03-04T12:00:00Z',
    paused = false,
    storage = null,
    storageFault = null,
    testHooks = false,
    initScript = null,
    pageSetup,
    colorScheme = 'dark',
    reducedMotion = 'no-preference',
    waitForBoot = true,
    ownDisplay = false,
    env = {},
  } = options;
  const port = await freePort();
  const dirs = freshDirs('zwc-engine-');
  // A display of its own for a test of what the whole display shares (the clipboard), so that the
  // widgets of other test files running at the same time do not meet it there.
  const display = ownDisplay ? await startXvfb() : process.env.DISPLAY;
  const app = startApp({
    binary: TEST_BINARY,
    dirs,
    env: { ZWC_TEST_DEVTOOLS: String(port), TZ: timezoneId, LANGUAGE: locale.replace('-', '_'), LANG: 'C.UTF-8', DISPLAY: display, ...env },
  });
  const stop = async () => {
    await stopApp(app);
    if (ownDisplay) stopXvfb(display);
  };
  let session = null;
  const errors = [];
  try {
    const target = await pageTarget(port);
    session = new Session(target.webSocketDebuggerUrl);
    await session.opened;
    session.on('Runtime.exceptionThrown', (p) => errors.push(`pageerror: ${p.exceptionDetails?.exception?.description || p.exceptionDetails?.text}`));
    session.on('Runtime.consoleAPICalled', (p) => {
      if (p.type === 'error') errors.push(`console: ${p.args.map((a) => a.value ?? a.description).join(' ')}`);
    });
    await session.send('Runtime.enable');
    await session.send('Page.enable');
    await session.send('Emulation.setTimezoneOverride', { timezoneId });
    await session.send('Emulation.setLocaleOverride', { locale }).catch(() => {});
    await session.send('Emulation.setEmulatedMedia', {
      features: [{ name: 'prefers-color-scheme', value: colorScheme }, { name: 'prefers-reduced-motion', value: reducedMotion }],
    });
    const scripts = [];
    if (now !== null) scripts.push(expressionOf(clockSetup, { now: new Date(now).getTime(), paused }));
    if (pageSetup) scripts.push(expressionOf(pageSetup, { storage, storageFault, testHooks }));
    if (initScript) scripts.push(typeof initScript === 'string' ? initScript : expressionOf(initScript));
    for (const source of scripts) await session.send('Page.addScriptToEvaluateOnNewDocument', { source });
    const page = pageApi(session, errors);
    // The widget's own first card is let finish, then the page is left for a blank one a moment,
    // so that no late answer of its host reaches the test's page (whose web channel would not
    // know the call); what that first page reported is not the test's.
    // The window shows once that page has said it is ready (after its first fit): leaving sooner
    // would leave the window hidden until the host's fallback shows it.
    await page.waitForFunction(() => document.readyState === 'complete' && document.visibilityState === 'visible'
      && document.querySelector('#list .row, #empty:not([hidden])'), undefined, { timeout: 15000 }).catch(() => {});
    await session.send('Page.navigate', { url: 'about:blank' });
    await new Promise((r) => setTimeout(r, 600));
    errors.length = 0;
    await session.send('Page.navigate', { url: 'zephalo://app/index.html' });
    // The page is loaded once the new document has the face's host interface again.
    await poll(async () => {
      try {
        return (await page.evaluate("location.protocol === 'zephalo:' && document.readyState === 'complete' && typeof window.zephaloHost === 'object' && (!" + JSON.stringify(testHooks) + ' || !!window.__zwcTest)')) || null;
      } catch {
        return null;
      }
    }, { timeoutMs: 15000, intervalMs: 50, what: 'the widget page loaded again' });
    // The page runs in the widget's engine, not in another Chromium.
    const agent = await page.evaluate('navigator.userAgent');
    if (!/QtWebEngine\/6\.\d+\.\d+ Chrome\/102\./.test(agent)) throw new Error(`not the widget's engine: ${agent}`);
    if (waitForBoot) {
      await page.waitForFunction(
        () => document.visibilityState === 'visible'
          && ((window.__zwcTest && window.__zwcTest.booted) || document.querySelector('#list .row, #empty:not([hidden])')),
        undefined,
        { timeout: 15000 },
      ).catch(() => {});
    }
    const toMs = (t) => new Date(t).getTime();
    return {
      page,
      errors,
      app,
      // The page's Date moved by hand; its timers are the engine's own, so nothing here runs them.
      clock: {
        setSystemTime: (t) => page.evaluate(`window.__zwcClock.set(${toMs(t)})`),
        pauseAt: (t) => page.evaluate(`window.__zwcClock.set(${toMs(t)}, true)`),
        resume: () => page.evaluate('window.__zwcClock.resume()'),
      },
      engine: 'widget',
      base: 'zephalo://app',
      display,
      close: async () => {
        session.close();
        await stop();
      },
    };
  } catch (err) {
    if (session) session.close();
    await stop();
    throw err;
  }
}
