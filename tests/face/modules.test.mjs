// The face's module structure: the import graph has no cycle, the DOM parts
// never import each other, and the pure modules run in Node with no page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const FACE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'face');
const T = { timeout: 30000 };

// The modules that must run without a page, and the parts that write it.
const PURE = ['calendar.js', 'catalogue.js', 'countries.js', 'i18n.js', 'local-names.js', 'markup.js', 'planning.js', 'plural-forms.js', 'public-holidays.js', 'scene.js', 'settings-model.js', 'team-file.js', 'time.js', 'typed-time.js', 'zone-rules.js'];
const DOM_PARTS = ['look.js', 'notices.js', 'page-texts.js', 'panels.js', 'rows.js', 'scrubber.js', 'team-panel.js', 'time-field.js', 'window-fit.js'];
const ENTRY = 'main.js';

const modules = fs.readdirSync(FACE).filter((f) => f.endsWith('.js')).sort();

// Static imports of a module: `import … from './x.js'` and `export … from './x.js'`.
function importsOf(file) {
  const text = fs.readFileSync(path.join(FACE, file), 'utf8');
  const found = new Set();
  for (const m of text.matchAll(/^\s*(?:import|export)\b[^'";]*?from\s*['"]\.\/([^'"]+)['"]/gm)) found.add(m[1]);
  for (const m of text.matchAll(/^\s*import\s*['"]\.\/([^'"]+)['"]/gm)) found.add(m[1]);
  return [...found];
}
const graph = new Map(modules.map((m) => [m, importsOf(m)]));

test('every module is named in the map above, and imports only modules that exist', T, () => {
  const named = new Set([...PURE, ...DOM_PARTS, ENTRY, 'actions.js', 'bridge.js', 'dom.js', 'state.js', 'zone-sync.js']);
  assert.deepEqual(modules.filter((m) => !named.has(m)), [], 'a new module: add it to PURE, DOM_PARTS or the rest');
  for (const [m, deps] of graph) {
    for (const d of deps) assert.ok(graph.has(d), `${m} imports ./${d}, which is not in face/`);
  }
});

test('the import graph has no cycle, and the entry reaches every module', T, () => {
  const done = new Set();
  const walk = (m, trail) => {
    assert.ok(!trail.includes(m), `import cycle: ${[...trail, m].join(' -> ')}`);
    if (done.has(m)) return;
    for (const d of graph.get(m) || []) walk(d, [...trail, m]);
    done.add(m);
  };
  walk(ENTRY, []);
  for (const m of modules) walk(m, []);
  const reached = new Set();
  const reach = (m) => {
    if (reached.has(m)) return;
    reached.add(m);
    for (const d of graph.get(m)) reach(d);
  };
  reach(ENTRY);
  assert.deepEqual(modules.filter((m) => !reached.has(m)), []);
  const page = fs.readFileSync(path.join(FACE, 'index.html'), 'utf8');
  assert.deepEqual([...page.matchAll(/<script\b[^>]*>/g)].map((m) => m[0]), [`<script type="module" src="${ENTRY}">`]);
  // The page preloads exactly what the entry reaches (and the holiday table it imports), so that
  // the modules arrive together instead of one import level after another.
  const preloaded = [...page.matchAll(/<link rel="modulepreload" href="([^"]+)"/g)].map((m) => m[1]).sort();
  assert.deepEqual(preloaded, [...[...reached].filter((m) => m !== ENTRY), 'holidays.js'].sort());
});

test('no DOM part imports another, and only the entry imports the DOM parts', T, () => {
  for (const [m, deps] of graph) {
    const parts = deps.filter((d) => DOM_PARTS.includes(d));
    if (m === ENTRY) continue;
    assert.deepEqual(parts, [], `${m} imports a DOM part`);
  }
});

test('pure modules import only pure modules and load in Node with no page', T, async () => {
  for (const m of PURE) {
    assert.deepEqual(graph.get(m).filter((d) => !PURE.includes(d)), [], `${m} imports a module that is not pure`);
    const text = fs.readFileSync(path.join(FACE, m), 'utf8');
    assert.doesNotMatch(text, /\b(window|document|localStorage|navigator)\s*\./, `${m} reaches for the page`);
  }
  assert.equal(typeof globalThis.document, 'undefined');
  const loaded = await Promise.all(PURE.map((m) => import(path.join(FACE, m))));
  loaded.forEach((mod, i) => assert.ok(Object.keys(mod).length > 0, `${PURE[i]} exports something`));
  // A smoke run of each: the first-run settings, their snapshot and a plan.
  const byName = Object.fromEntries(PURE.map((m, i) => [m, loaded[i]]));
  const [catalogue, planning, scene, model, time] =
    ['catalogue.js', 'planning.js', 'scene.js', 'settings-model.js', 'time.js'].map((m) => byName[m]);
  const settings = model.settingsFrom({}, { zone: 'Europe/London', hour12: false });
  assert.equal(settings.cities[0].id, 'London|Europe/London');
  assert.ok(catalogue.searchCities('tok').some((c) => c.name === 'Tokyo'));
  const at = new Date('2025-03-04T12:00:00Z');
  const snap = time.snapshot(settings, at, null);
  assert.deepEqual(snap.map((e) => [e.city.name, e.status.kind]), [
    ['London', 'work'], ['New York', 'edge'], ['Dubai', 'work'], ['Tokyo', 'edge'],
  ]);
  const found = planning.findOverlap(1, { settings, now: +at, holidays: null });
  assert.match(found.text, /in work hours for/);
  assert.match(scene.drawScene(settings.cities[0], 12, 'forest'), /^<svg /);
});

test('the browser fallback opens the same site as the host', T, async () => {
  // The bridge is importable without a page too: it then is the fallback.
  const { SITE_BASE_URL, SITE_PATH, desk } = await import(path.join(FACE, 'bridge.js'));
  const identity = fs.readFileSync(path.join(FACE, '..', 'cmake', 'identity.cmake'), 'utf8');
  assert.equal(SITE_BASE_URL, /set\(ZWC_SITE_BASE_URL "([^"]+)"/.exec(identity)[1]);
  assert.match(SITE_PATH, /^\/\?ref=/);
  assert.equal(typeof desk.setPulse, 'undefined', 'without a host the page draws its own pulse');
});
