// The face's module structure, read from its folders: each folder holds one kind of module, and
// the kinds import each other in one direction only. The pure folders run in Node with no page,
// the application folder never reaches for a DOM part, no DOM part imports another, and only the
// modules at the root (the entry and the test API) put the parts together.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const FACE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'face');
const T = { timeout: 30000 };

// The kind of each folder; the root holds the entry and the test API.
const PURE = ['model', 'language', 'drawing'];
const KINDS = { model: 'pure', language: 'pure', drawing: 'pure', app: 'app', view: 'view', '.': 'root' };
// What the view's parts share: the DOM helpers every part builds on.
const VIEW_HELPERS = ['view/dom.js'];
// Made by the build and served beside the face; the source tree never holds them.
const GENERATED = 'generated';
const ENTRY = 'main.js';

const modules = fs.readdirSync(FACE, { recursive: true }).map((f) => f.split(path.sep).join('/')).filter((f) => f.endsWith('.js')).sort();
const folderOf = (m) => path.posix.dirname(m);
const kindOf = (m) => KINDS[folderOf(m)];

// Static imports of a module, as paths under face/: `import … from './x.js'`, `export … from`.
function importsOf(file) {
  const text = fs.readFileSync(path.join(FACE, file), 'utf8');
  const found = new Set();
  for (const m of text.matchAll(/^\s*(?:import|export)\b[^'";]*?from\s*['"](\.\.?\/[^'"]+)['"]/gm)) found.add(m[1]);
  for (const m of text.matchAll(/^\s*import\s*['"](\.\.?\/[^'"]+)['"]/gm)) found.add(m[1]);
  return [...found].map((s) => path.posix.normalize(path.posix.join(folderOf(file), s)));
}
const graph = new Map(modules.map((m) => [m, importsOf(m)]));
const isGenerated = (m) => m.startsWith(GENERATED + '/');

test('every module sits in a folder of a known kind, and imports only modules that exist or the build makes', T, () => {
  assert.deepEqual(modules.filter((m) => !kindOf(m) && !isGenerated(m)), [], 'a module outside the kinds\' folders');
  assert.deepEqual(modules.filter(isGenerated), [], 'face/generated/ is filled by the build only');
  const readme = fs.readFileSync(path.join(FACE, GENERATED, 'README.md'), 'utf8');
  for (const [m, deps] of graph) {
    for (const d of deps) {
      if (isGenerated(d)) assert.ok(readme.includes(path.posix.basename(d)), `${m} imports ${d}, which face/generated/README.md does not name`);
      else assert.ok(graph.has(d), `${m} imports ${d}, which is not in face/`);
    }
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
  for (const m of modules) walk(m, []);
  const reached = new Set();
  const reach = (m) => {
    if (reached.has(m)) return;
    reached.add(m);
    for (const d of graph.get(m) || []) reach(d);
  };
  reach(ENTRY);
  assert.deepEqual(modules.filter((m) => !reached.has(m)), []);
  const page = fs.readFileSync(path.join(FACE, 'index.html'), 'utf8');
  assert.deepEqual([...page.matchAll(/<script\b[^>]*>/g)].map((m) => m[0]), [`<script type="module" src="${ENTRY}">`]);
  // The page preloads exactly what the entry reaches (and the holiday table it imports), so that
  // the modules arrive together instead of one import level after another.
  const preloaded = [...page.matchAll(/<link rel="modulepreload" href="([^"]+)"/g)].map((m) => m[1]).sort();
  assert.deepEqual(preloaded, [...[...reached].filter((m) => m !== ENTRY), `${GENERATED}/holidays.js`].sort());
});

test('each kind imports in one direction: pure < app < view < root, and no DOM part imports another', T, () => {
  const allowed = {
    pure: (d) => kindOf(d) === 'pure' || isGenerated(d),
    app: (d) => ['pure', 'app'].includes(kindOf(d)) || isGenerated(d),
    view: (d) => ['pure', 'app'].includes(kindOf(d)) || VIEW_HELPERS.includes(d) || isGenerated(d),
    root: (d) => d !== ENTRY,
  };
  for (const [m, deps] of graph) {
    assert.deepEqual(deps.filter((d) => !allowed[kindOf(m)](d)), [], `${m} (${kindOf(m)}) imports across its kind`);
  }
});

test('pure modules leave the page alone and load in Node with no page', T, async () => {
  const pure = modules.filter((m) => kindOf(m) === 'pure');
  assert.deepEqual([...new Set(pure.map(folderOf))].sort(), [...PURE].sort());
  for (const m of pure) {
    const text = fs.readFileSync(path.join(FACE, m), 'utf8');
    assert.doesNotMatch(text, /\b(window|document|localStorage|navigator)\s*\./, `${m} reaches for the page`);
  }
  assert.equal(typeof globalThis.document, 'undefined');
  const loaded = await Promise.all(pure.map((m) => import(path.join(FACE, m))));
  loaded.forEach((mod, i) => assert.ok(Object.keys(mod).length > 0, `${pure[i]} exports something`));
  // A smoke run of each: the first-run settings, their snapshot and a plan.
  const byName = Object.fromEntries(pure.map((m, i) => [m, loaded[i]]));
  const [catalogue, planning, scene, model, time] =
    ['model/catalogue.js', 'model/planning.js', 'drawing/scene.js', 'model/settings-model.js', 'model/time.js'].map((m) => byName[m]);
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
