// The team file from the command line: `--export FILE` from a second launch writes the running
// widget's team and ends with 0 once it is written (1 when it cannot be); `--import FILE` hands a
// file to the running widget, which shows what it would change and changes nothing until the user
// confirms; a first launch with --import shows the same once its page is ready.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { dirsWithSettings, freshDirs, skipReason, startApp } from '../lib/harness.mjs';
import { pageEval, pageReady, startHooked } from '../lib/hooks.mjs';

const APP = 'zephalo://app';
const TIMEOUT = 120000;

const city = (name, country, tz, code, extra = {}) => ({ id: `${name}|${tz}`, name, country, code, tz, ...extra });
const TEAM = [
  city('London', 'United Kingdom', 'Europe/London', 'LDN', { label: 'Vellamy · Design' }),
  city('Paris', 'France', 'Europe/Paris', 'PAR', { label: 'Mireille', workStart: 8, workEnd: 16 }),
  city('Helsinki', 'Finland', 'Europe/Helsinki', 'HEL'),
  city('New York', 'United States', 'America/New_York', 'NYC', { label: 'Sam · Sales' }),
  city('San Francisco', 'United States', 'America/Los_Angeles', 'SFO', { label: 'Platform team' }),
  city('São Paulo', 'Brazil', 'America/Sao_Paulo', 'SAO'),
  city('Kolkata', 'India', 'Asia/Kolkata', 'CCU', { label: 'Priya' }),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO'),
];

async function launch(dirs, args) {
  const second = startApp({ dirs, args });
  try {
    const exit = await second.waitForExit(15000);
    return { code: exit.code, output: second.output() };
  } finally {
    await second.stop({ removeDirs: false });
  }
}

const cards = (app) => pageEval(app, `import('${APP}/app/state.js').then(({ state }) => JSON.stringify({
  cities: state.settings.cities.map((c) => [c.name, c.label || '', c.workStart || 0]), homeId: state.settings.homeId,
  panel: state.panel, read: state.team.read && (state.team.read.ok ? 'ok' : state.team.read.code) }))`).then(JSON.parse);
const want = TEAM.map((c) => [c.name, c.label || '', c.workStart || 0]);

test('export from a second launch, import into another widget: the same team, after a confirm', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const from = startHooked({ dirs: dirsWithSettings({ cities: TEAM, homeId: TEAM[3].id, workStart: 8, workEnd: 17 }) });
  let file;
  try {
    await from.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(from);
    // A relative name is the launch's own folder's.
    const exported = await launch(from.dirs, ['--export', 'team.zwcteam']);
    assert.equal(exported.code, 0, exported.output);
    const text = readFileSync(join(from.dirs.home, 'team.zwcteam'), 'utf8');
    const team = JSON.parse(text);
    assert.equal(team.format, 'zephalo-world-clock-team');
    assert.equal(team.clocks.length, 8);
    // A folder that cannot be written: the launch says so.
    const refused = await launch(from.dirs, ['--export', '/proc/team.zwcteam']);
    assert.equal(refused.code, 1, refused.output);
    file = join(from.dirs.base, 'shared.zwcteam');
    copyFileSync(join(from.dirs.home, 'team.zwcteam'), file);
  } finally {
    await from.stop({ removeDirs: false });
  }

  const to = startHooked();
  try {
    await to.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(to);
    const before = await cards(to);
    const imported = await launch(to.dirs, ['--import', file]);
    assert.equal(imported.code, 0, imported.output);
    let seen;
    for (let i = 0; i < 100 && !(seen && seen.read); i++) {
      await new Promise((r) => setTimeout(r, 100));
      seen = await cards(to);
    }
    assert.equal(seen.panel, 'team');
    assert.equal(seen.read, 'ok');
    assert.deepEqual(seen.cities, before.cities, 'nothing changes before the confirm');
    await pageEval(to, `import('${APP}/app/actions.js').then((a) => { a.confirmTeam(); return true; })`);
    const after = await cards(to);
    assert.deepEqual(after.cities, want);
    assert.equal(after.homeId, TEAM[3].id);
  } finally {
    await to.stop({ removeDirs: true });
  }
});

test('a first launch with --import shows the preview once its page is ready', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const dirs = freshDirs();
  const file = join(dirs.base, 'team.zwcteam');
  writeFileSync(file, JSON.stringify({ format: 'zephalo-world-clock-team', version: 1, clocks: [{ city: { name: 'Olympus', zone: 'Mars/Olympus_Mons' } }] }));
  const app = startHooked({ dirs, args: ['--import', file] });
  try {
    await app.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(app);
    let seen;
    for (let i = 0; i < 100 && !(seen && seen.read); i++) {
      await new Promise((r) => setTimeout(r, 100));
      seen = await cards(app);
    }
    assert.deepEqual([seen.panel, seen.read], ['team', 'unknown-zone']);
  } finally {
    await app.stop({ removeDirs: true });
  }
});

test('with no widget running, --export ends with 1 at once and leaves no widget behind', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = startApp({ args: ['--export', 'team.zwcteam'] });
  try {
    const exit = await app.waitForExit(15000);
    assert.equal(exit.code, 1, app.output());
    assert.match(app.output(), /not running/);
    assert.equal(app.windows().length, 0);
  } finally {
    await app.stop();
  }
});
