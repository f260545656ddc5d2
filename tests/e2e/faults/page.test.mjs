// The user's clocks under faults of the page and of the process: a change made a second before
// the widget is killed outright is there after the restart (the host's copy of the settings); a
// page that hangs does not keep a quitting widget alive past its grace period, and the next start
// has the user's settings; a start while an older widget still holds the storage says so on the
// card and comes back with the clocks once the storage is free; a crashed page costs nothing of
// what was saved.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { busMissing, startBus, startFake } from '../lib/bus.mjs';
import { poll, skipReason, sleep } from '../lib/harness.mjs';
import { pageEval, pageReady, startHooked } from '../lib/hooks.mjs';
import { record } from '../../reliability/record.mjs';

const SUITE = 'page-faults';
const APP_FOLDER = 'app.zephalo.WorldClock';
// The watchdog's grace period, and what a loaded machine may add to it before the exit is seen.
const GRACE_MS = 4000;
const EXIT_SLACK_MS = 3000;
const NOTICE = 'Another Zephalo World Clock is still closing; your clocks will be back in a moment';

const ROW_IDS = "[...document.querySelectorAll('.row[data-id]')].map((r) => r.dataset.id)";

// The clocks on the card once the face has booted.
async function cityIds(app) {
  return poll(async () => {
    const ids = await pageEval(app, ROW_IDS, { timeoutMs: 3000 });
    return ids.length ? ids : null;
  }, { timeoutMs: 15000, intervalMs: 100, what: 'the clocks on the card' });
}

// Removes the last clock and adds the city the search finds first for `query`, as a user does;
// resolves with the new city's id once the card shows it.
async function replaceLastCity(app, query) {
  const before = await cityIds(app);
  await pageEval(app, `(() => {
    document.querySelector('.row:last-child [data-act="remove"]').click();
    document.getElementById('btn-add').click();
    const q = document.getElementById('q');
    q.value = ${JSON.stringify(query)};
    q.dispatchEvent(new Event('input'));
    q.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    return 'added';
  })()`);
  const after = await poll(async () => {
    const ids = await pageEval(app, ROW_IDS, { timeoutMs: 3000 });
    return ids.some((id) => !before.includes(id)) && !ids.includes(before.at(-1)) ? ids : null;
  }, { timeoutMs: 5000, intervalMs: 50, what: `${query} on the card` });
  return { removed: before.at(-1), added: after.find((id) => !before.includes(id)), ids: after };
}

// A script that never returns, started a moment after the hook has answered.
function hangPage(app) {
  return pageEval(app, "(setTimeout(() => { for (;;) {} }, 150), 'hanging')");
}

async function startAndRead(dirs) {
  const app = startHooked({ dirs });
  await pageReady(app);
  return { app, ids: await cityIds(app) };
}

function exitTime(app, since) {
  return app.exited.then((exit) => exit.at - since);
}

// The cases of one scenario for the reliability figures: tried, survived, and lost (the user's
// change gone); written once the test ends, however it ends.
function faultTally(scenario) {
  const figures = { tried: 0, survived: 0, lost: 0 };
  return {
    tried: () => { figures.tried += 1; },
    kept: (ok) => { figures[ok ? 'survived' : 'lost'] += 1; },
    record: () => record(SUITE, scenario, figures),
  };
}

// Adds `city` in place of the last clock, hangs the page, and has quit() end the widget: it must
// be gone within the watchdog's grace period. Resolves with the added city's id.
async function quitHungPage(t, app, city, tally, quit) {
  const { added } = await replaceLastCity(app, city);
  await sleep(300);
  await hangPage(app);
  await sleep(500);
  tally.tried();
  const since = performance.now();
  await quit();
  const took = await Promise.race([exitTime(app, since), sleep(GRACE_MS + EXIT_SLACK_MS + 5000).then(() => null)]);
  t.diagnostic(`exited ${took === null ? 'not at all' : `after ${Math.round(took)} ms`}`);
  assert.ok(took !== null && took < GRACE_MS + EXIT_SLACK_MS, `exit within the grace period (${took} ms)`);
  return added;
}

// The next start on the same folders shows `added` (counted as kept or lost).
async function keptAfterRestart(dirs, added, tally) {
  const next = await startAndRead(dirs);
  await next.app.stop({ removeDirs: false });
  tally.kept(next.ids.includes(added));
  assert.ok(next.ids.includes(added), `the next start shows ${added}: ${next.ids}`);
}

test('a city added a second before kill -9 is there after the restart', { skip: skipReason, timeout: 240000 }, async (t) => {
  const ROUNDS = 3;
  const QUERIES = ['Reykjavik', 'Nairobi', 'Lima'];
  let survived = 0;
  let lost = 0;
  let dirs = null;
  try {
    for (let round = 0; round < ROUNDS; round += 1) {
      const app = startHooked(dirs ? { dirs } : {});
      dirs = app.dirs;
      await pageReady(app);
      const { added, removed } = await replaceLastCity(app, QUERIES[round]);
      await sleep(1000);
      process.kill(-app.pid, 'SIGKILL');
      await app.waitForExit(5000);
      await app.stop({ removeDirs: false });

      const next = await startAndRead(dirs);
      await next.app.stop({ removeDirs: false });
      const kept = next.ids.includes(added) && !next.ids.includes(removed);
      t.diagnostic(`round ${round}: added ${added}, removed ${removed}; after the restart ${next.ids.join(', ')}`);
      if (kept) survived += 1;
      else lost += 1;
      assert.ok(kept, `round ${round}: ${added} kept and ${removed} gone after the restart: ${next.ids}`);
    }
  } finally {
    record(SUITE, 'kill -9 one second after adding a city', { tried: ROUNDS, survived, lost });
    if (dirs) rmSync(dirs.base, { recursive: true, force: true });
  }
});

test('a hung page: SIGTERM ends the widget within its grace period and the next start has the settings', { skip: skipReason, timeout: 120000 }, async (t) => {
  const tally = faultTally('hung page, then SIGTERM');
  const app = startHooked();
  const { dirs } = app;
  try {
    await pageReady(app);
    const added = await quitHungPage(t, app, 'Auckland', tally, () => process.kill(app.pid, 'SIGTERM'));
    await app.stop({ removeDirs: false });
    await keptAfterRestart(dirs, added, tally);
  } finally {
    tally.record();
    await app.stop({ removeDirs: false });
    rmSync(dirs.base, { recursive: true, force: true });
  }
});

test('a hung page: a new launch right after SIGTERM waits for the old widget and has the settings', { skip: skipReason, timeout: 120000 }, async (t) => {
  const tally = faultTally('hung page, SIGTERM and a new launch at once');
  const app = startHooked();
  const { dirs } = app;
  let next = null;
  try {
    await pageReady(app);
    const added = await quitHungPage(t, app, 'Honolulu', tally, () => {
      process.kill(app.pid, 'SIGTERM');
      next = startHooked({ dirs });
    });
    await pageReady(next, 30000);
    const ids = await poll(async () => {
      const shown = await pageEval(next, ROW_IDS, { timeoutMs: 3000 });
      return shown.includes(added) ? shown : null;
    }, { timeoutMs: 20000, intervalMs: 200, what: `${added} on the new widget's card` }).catch(() => null);
    tally.kept(Boolean(ids));
    assert.ok(ids, `the new launch shows ${added}`);
    // What the new widget saves now is kept: a change there survives its own restart.
    const { added: second } = await replaceLastCity(next, 'Lima');
    await next.stop({ removeDirs: false });
    const after = await startAndRead(dirs);
    await after.app.stop({ removeDirs: false });
    assert.ok(after.ids.includes(second), `kept: ${after.ids}`);
  } finally {
    tally.record();
    if (next) await next.stop({ removeDirs: false });
    await app.stop({ removeDirs: false });
    rmSync(dirs.base, { recursive: true, force: true });
  }
});

test('a start while an older widget still holds the storage: a notice, the clocks from the copy, and the storage once free', { skip: skipReason, timeout: 120000 }, async (t) => {
  const tally = faultTally('start while the storage is held');
  const first = startHooked();
  const { dirs } = first;
  let holder = null;
  let app = null;
  try {
    await pageReady(first);
    const { added } = await replaceLastCity(first, 'Nairobi');
    await first.stop({ removeDirs: false });

    // An older process on its way out: it says so in the lock file and holds the lock a while.
    const lockFile = join(dirs.data, APP_FOLDER, 'storage.lock');
    writeFileSync(lockFile, 'closing\n');
    holder = spawn('flock', ['-x', lockFile, 'sleep', '8'], { stdio: 'ignore' });
    await sleep(300);
    tally.tried();
    app = startHooked({ dirs });
    await pageReady(app, 30000);
    const notice = await poll(async () => {
      const text = await pageEval(app, "document.getElementById('toast').textContent", { timeoutMs: 3000 });
      return text.includes(NOTICE) ? text : null;
    }, { timeoutMs: 10000, intervalMs: 200, what: 'the notice on the card' });
    assert.ok(notice);
    assert.ok(app.output().includes(NOTICE), 'the notice is on stderr too');
    const waiting = await cityIds(app);
    t.diagnostic(`while waiting: ${waiting.join(', ')}`);
    assert.ok(waiting.includes(added), `the copy's clocks while waiting: ${waiting}`);

    // Once the lock is free the face is loaded on the storage: the notice goes, the clocks stay.
    await new Promise((resolve) => holder.once('exit', resolve));
    holder = null;
    await poll(async () => {
      const text = await pageEval(app, "document.getElementById('toast').textContent", { timeoutMs: 3000 }).catch(() => NOTICE);
      return text.includes(NOTICE) ? null : true;
    }, { timeoutMs: 15000, intervalMs: 200, what: 'the face loaded again' });
    const ids = await cityIds(app);
    tally.kept(ids.includes(added));
    assert.ok(ids.includes(added), `after the reload: ${ids}`);
  } finally {
    tally.record();
    if (holder) holder.kill('SIGKILL');
    if (app) await app.stop({ removeDirs: false });
    await first.stop({ removeDirs: false });
    rmSync(dirs.base, { recursive: true, force: true });
  }
});

test('a hung page: Quit from the tray ends the widget within its grace period and the next start has the settings', { skip: skipReason || busMissing, timeout: 120000 }, async (t) => {
  const bus = await startBus();
  const fake = await startFake(bus, ['watcher']);
  const app = startHooked({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
  const { dirs } = app;
  const tally = faultTally('hung page, then Quit from the tray');
  try {
    const registered = await fake.waitFor((e) => e.event === 'item-registered', { timeoutMs: 30000, what: 'the item to register' });
    const dest = registered.service.startsWith(':') ? registered.service : registered.sender;
    const menuPath = await fake.request({ op: 'get', dest, path: '/StatusNotifierItem', iface: 'org.kde.StatusNotifierItem', prop: 'Menu' });
    const call = (method, signature, args) =>
      fake.request({ op: 'call', dest, path: menuPath, iface: 'com.canonical.dbusmenu', method, signature, args });
    const [, [, , children]] = await call('GetLayout', 'iias', [0, -1, []]);
    const quit = children.find(([, props]) => String(props.label || '').startsWith('Quit '));
    assert.ok(quit, 'the menu has Quit');

    await pageReady(app);
    const added = await quitHungPage(t, app, 'Reykjavik', tally, () => call('Event', 'isvu', [quit[0], 'clicked', '', 0]));
    assert.equal(app.exit.code, 0);
    await app.stop({ removeDirs: false });
    await keptAfterRestart(dirs, added, tally);
  } finally {
    tally.record();
    await app.stop({ removeDirs: false });
    await fake.stop();
    await bus.stop();
    rmSync(dirs.base, { recursive: true, force: true });
  }
});

// The page runs out of memory (its script heap is kept small here, so that this comes fast and
// cheap). With the engine in the host's process the crash ends the widget: what was saved must be
// there at the next start. An engine that keeps the page in a process of its own must load the
// page again by itself.
test('a crashed page costs nothing that was saved', { skip: skipReason, timeout: 120000 }, async (t) => {
  const env = { QTWEBENGINE_CHROMIUM_FLAGS: '--js-flags=--max-old-space-size=32' };
  const tally = faultTally('page crash (script out of memory)');
  const app = startHooked({ env });
  const { dirs } = app;
  try {
    await pageReady(app);
    const { added } = await replaceLastCity(app, 'Lima');
    const origin = await pageEval(app, 'performance.timeOrigin');
    await sleep(1000);
    tally.tried();
    await pageEval(app, "(setTimeout(() => { const a = []; for (;;) a.push(new Array(100000).fill(1.5)); }, 150), 'filling')");
    const outcome = await poll(async () => {
      if (!app.running) return { ended: app.exit };
      const now = await pageEval(app, 'performance.timeOrigin', { timeoutMs: 1000 }).catch(() => origin);
      return now !== origin ? { reloaded: true } : null;
    }, { timeoutMs: 30000, intervalMs: 250, what: 'the crash to end the widget or the page to be loaded again' });
    let ids;
    if (outcome.ended) {
      t.diagnostic(`the crash ended the widget (${JSON.stringify(outcome.ended)}); starting it again`);
      await app.stop({ removeDirs: false });
      const next = await startAndRead(dirs);
      ids = next.ids;
      await next.app.stop({ removeDirs: false });
    } else {
      t.diagnostic('the page was loaded again');
      ids = await cityIds(app);
    }
    tally.kept(ids.includes(added));
    assert.ok(ids.includes(added), `${added} kept: ${ids}`);
  } finally {
    tally.record();
    await app.stop({ removeDirs: false });
    rmSync(dirs.base, { recursive: true, force: true });
  }
});
