// The widget in the desktop's language: started with LANG=de_DE.UTF-8 the card and the tray menu
// (its dbusmenu labels, as a panel reads them over D-Bus) are German; LANGUAGE=ja before it makes
// them Japanese; in Arabic the menu says it reads right to left. The installed desktop entry
// carries its translated names. The expected texts are read from the catalogues themselves.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import gettextParser from 'gettext-parser';

import { freshDirs, poll, skipReason } from '../lib/harness.mjs';
import { busMissing, startBus, startFake } from '../lib/bus.mjs';
import { pageEval, pageReady, startHooked } from '../lib/hooks.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const MENU = 'com.canonical.dbusmenu';

function translate(code, msgid, context = '') {
  const po = gettextParser.po.parse(readFileSync(join(ROOT, 'po', `${code}.po`)), 'utf-8');
  const entry = (po.translations[context] || {})[msgid];
  assert.ok(entry && entry.msgstr[0], `${code}.po translates ${msgid}`);
  return entry.msgstr[0];
}

async function shownIn(env, code) {
  const bus = await startBus();
  const fake = await startFake(bus, ['watcher']);
  const app = startHooked({
    dirs: freshDirs(),
    env: {
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      LC_ALL: undefined,
      LC_MESSAGES: undefined,
      LANGUAGE: undefined,
      QT_QPA_PLATFORM: undefined,
      QTWEBENGINE_CHROMIUM_FLAGS: undefined,
      ...env,
    },
  });
  try {
    const registered = await fake.waitFor((e) => e.event === 'item-registered', { timeoutMs: 30000, what: 'the item to register' });
    const dest = registered.service.startsWith(':') ? registered.service : registered.sender;
    const menuPath = await fake.request({ op: 'get', dest, path: '/StatusNotifierItem', iface: 'org.kde.StatusNotifierItem', prop: 'Menu' });
    await pageReady(app);
    const heading = translate(code, 'World Clock', 'heading');
    await poll(async () => (await pageEval(app, "document.querySelector('.title h1').textContent")) === heading,
      { timeoutMs: 15000, what: `the ${code} heading` });
    assert.equal(await pageEval(app, "document.getElementById('btn-settings').getAttribute('aria-label')"), translate(code, 'Settings'));
    const want = translate(code, 'Settings…');
    const labels = async () => {
      const [, [, , children]] = await fake.request({ op: 'call', dest, path: menuPath, iface: MENU, method: 'GetLayout', signature: 'iias', args: [0, -1, []] });
      return children.map(([, props]) => props.label).filter(Boolean);
    };
    await poll(async () => (await labels()).includes(want), { timeoutMs: 15000, what: `the ${code} tray menu` });
    assert.ok((await labels()).includes(translate(code, 'Reset position')));
    const direction = await fake.request({ op: 'get', dest, path: menuPath, iface: MENU, prop: 'TextDirection' });
    assert.equal(direction, code === 'ar' ? 'rtl' : 'ltr', 'the menu reads in the language\'s direction');
  } finally {
    await app.stop();
    await fake.stop();
    await bus.stop();
  }
}

const skip = skipReason || busMissing;

test('LANG=de_DE.UTF-8: German card and tray menu', { skip, timeout: 120000 }, async () => {
  await shownIn({ LANG: 'de_DE.UTF-8' }, 'de');
});

test('LANGUAGE=ja before LANG: Japanese card and tray menu', { skip, timeout: 120000 }, async () => {
  await shownIn({ LANG: 'de_DE.UTF-8', LANGUAGE: 'ja' }, 'ja');
});

test('LANG=ar_EG.UTF-8: Arabic card, and a tray menu that reads right to left', { skip, timeout: 120000 }, async () => {
  await shownIn({ LANG: 'ar_EG.UTF-8' }, 'ar');
});

test('the installed desktop entry names the widget in every shipped language', { timeout: 60000 }, () => {
  const prefix = mkdtempSync(join(tmpdir(), 'zwc-install-'));
  try {
    execFileSync('cmake', ['--install', join(ROOT, 'build'), '--prefix', prefix], { stdio: 'ignore', timeout: 50000 });
    const entry = readFileSync(join(prefix, 'share', 'applications', 'app.zephalo.WorldClock.desktop'), 'utf8');
    for (const code of ['de', 'ja']) {
      assert.match(entry, new RegExp(`^Name\\[${code}\\]=.+$`, 'm'));
      assert.match(entry, new RegExp(`^Comment\\[${code}\\]=${translate(code, 'Desktop widget for remote teams: city clocks, day status and meeting planning')}$`, 'm'));
    }
    const metainfo = readFileSync(join(prefix, 'share', 'metainfo', 'app.zephalo.WorldClock.metainfo.xml'), 'utf8');
    assert.ok(metainfo.includes(`<summary xml:lang="de">${translate('de', 'Desktop widget for remote teams')}</summary>`));
  } finally {
    rmSync(prefix, { recursive: true, force: true });
  }
});
