// Drives the real page of a running widget through the test hooks of its test build
// (build/zephalo-world-clock-test; the shipped executable has none): with ZWC_TEST_HOOKS naming a
// folder, that build evaluates each line "<id>\t<expression>" appended to <folder>/commands in the
// page (awaiting a promise) and appends "<id>\t<outcome JSON>" to <folder>/results.
//
//   const app = startHooked();
//   await pageReady(app);
//   const os = await pageEval(app, "zephaloHost.invoke('get_os')");

import {
  appendFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { TEST_BINARY, poll, startApp, windowInfo, xtool } from './harness.mjs';

let nextId = 1;

// Starts the test build with its hooks on; same options as startApp (binary: a copy of the test
// build elsewhere).
export function startHooked(options = {}) {
  const hooks = mkdtempSync(join(options.dirs?.base ?? tmpdir(), 'hooks-'));
  writeFileSync(join(hooks, 'commands'), '');
  const app = startApp({
    binary: TEST_BINARY,
    ...options,
    env: { ...(options.env || {}), ZWC_TEST_HOOKS: hooks },
  });
  app.hooks = hooks;
  const stop = app.stop;
  app.stop = async (opts) => {
    const exit = await stop(opts);
    rmSync(hooks, { recursive: true, force: true });
    return exit;
  };
  return app;
}

// Evaluates an expression in the page; resolves with its value, rejects with the page's error.
export async function pageEval(app, expression, { timeoutMs = 10000 } = {}) {
  const id = `q${nextId++}`;
  appendFileSync(join(app.hooks, 'commands'), `${id}\t${expression.replace(/\n/g, ' ')}\n`);
  const outcome = await poll(
    () => {
      if (!app.running) throw new Error(`widget exited: ${JSON.stringify(app.exit)}\n${app.output()}`);
      const path = join(app.hooks, 'results');
      if (!existsSync(path)) return null;
      const line = readFileSync(path, 'utf8').split('\n').find((l) => l.startsWith(`${id}\t`));
      return line ? JSON.parse(line.slice(id.length + 1)) : null;
    },
    { timeoutMs, intervalMs: 20, what: `page answer to ${expression}` },
  );
  if (!outcome.ok) throw new Error(outcome.error);
  return outcome.value;
}

// Runs a host command from the page through window.zephaloHost.
export function invoke(app, name, args) {
  const argText = args === undefined ? '' : `, ${JSON.stringify(args)}`;
  return pageEval(app, `zephaloHost.invoke(${JSON.stringify(name)}${argText})`);
}

// The window settings of get_os's report, without the desktop's language list it also carries.
export async function windowSettings(app) {
  const { languages, ...settings } = await invoke(app, 'get_os'); // eslint-disable-line no-unused-vars
  return settings;
}

// Waits until the packaged page has loaded and its host interface is present.
export async function pageReady(app, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const state = await pageEval(
        app,
        "location.href + ' ' + document.readyState + ' ' + typeof window.zephaloHost",
        { timeoutMs: 1000 },
      );
      if (/^zephalo:\/\/app\/index\.html complete object$/.test(state)) return;
    } catch (err) {
      if (!app.running) throw err;
    }
    if (Date.now() > deadline) throw new Error('the page did not load');
  }
}

// Waits until the page has finished its own start-up fits (fonts loaded, layout settled), so
// that commands sent by a test are not overtaken by the page's.
export function pageSettled(app) {
  return pageEval(
    app,
    "document.fonts.ready.then(() => new Promise((r) => setTimeout(r, 400))).then(() => 'settled')",
  );
}

// The host shows the window 2.5 s after start-up whatever happened before (it is never
// cancelled); tests that hide the window wait until that has passed.
export async function pastShowFallback(app) {
  const wait = 4000 - app.elapsedMs();
  if (wait > 0) await new Promise((r) => setTimeout(r, wait));
}

// Past everything that shows the window by itself once the hotkey is registered: the page's
// ready and the show fallback, which the host starts before it registers the hotkey, 2.5 s ahead
// of `line` (a promise of the log line that says the hotkey is in place).
export async function pastHotkeyStart(app, line) {
  await line;
  const seen = Date.now();
  await pageReady(app);
  await pageSettled(app);
  const wait = 2600 - (Date.now() - seen);
  if (wait > 0) await new Promise((r) => setTimeout(r, wait));
}

// xdotool with arguments; true when it succeeded.
export function xdotool(...args) {
  return xtool('xdotool', args.map(String)) !== null;
}

// The folder holding window.json, and its path.
export function prefsPath(app) {
  return join(app.dirs.config, 'app.zephalo.WorldClock', 'window.json');
}

export function writePrefs(dirs, text) {
  const folder = join(dirs.config, 'app.zephalo.WorldClock');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'window.json'), text);
}

// The card's parts as drawn, top and bottom in the window's pixels (card, header, timeline,
// footer), its number of rows, and whether its list scrolls.
export const cardParts = (app) => pageEval(app, `import('zephalo://app/view/dom.js').then((d) => {
  const box = (el) => { const r = d.viewportRect(el); return [Math.round(r.top), Math.round(r.bottom)]; };
  const list = document.getElementById('list');
  return JSON.stringify({ card: box(document.getElementById('card')), head: box(document.querySelector('.head')),
    track: box(document.getElementById('track')), foot: box(document.getElementById('foot')),
    rows: list.querySelectorAll('.row').length, scrolls: list.scrollHeight > list.clientHeight + 1 });
})`).then(JSON.parse);

// The window and the card's parts once they have settled (the same twice in a row, a moment
// apart), after a change of the card's look: { win, parts }.
export async function settledCard(app, wid, what) {
  let seen = null;
  return poll(async () => {
    await new Promise((r) => setTimeout(r, 250));
    const now = { win: windowInfo(wid), parts: await cardParts(app) };
    const same = seen && JSON.stringify(seen) === JSON.stringify(now);
    seen = now;
    return same && now;
  }, { timeoutMs: 15000, what });
}
