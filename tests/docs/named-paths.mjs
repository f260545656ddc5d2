#!/usr/bin/env node
// Every file or folder a page of the docs names in backticks exists in the tree, so a move or a
// rename that forgets the page fails here. A name with a slash is found where it stands from the
// root or as the end of a path in the tree (`qt/window/window.h` for host/qt/window/window.h); a
// bare file name is found anywhere. Runtime files (`window.json`), placeholders (`i18n/<tag>.js`)
// and names outside the tree (`~/.cache/...`) are not paths of the tree and are left alone.
// Files the build makes are looked for in the build folder too.
//
//   node tests/docs/named-paths.mjs [build-dir] page.md...
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { basename, join, relative, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(fileURLToPath(new URL('../..', import.meta.url)));
const SKIP = new Set(['.git', 'node_modules', 'build']);
const SOURCE = /\.(cpp|h|js|mjs|py|sh|css|html|md|cmake|c|txt|in|desktop|xml|po|pot)$/;
const TOP = /^(host|face|tests|bench|scripts|docs|cmake|po|data|assets|tools|\.ci)\//;

function walk(dir, base, into) {
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    if (SKIP.has(entry.name)) continue;
    const path = join(dir, entry.name);
    const rel = relative(base, path);
    into.push(entry.isDirectory() ? rel + '/' : rel);
    if (entry.isDirectory()) walk(path, base, into);
  }
  return into;
}

// The tree's paths, and the build folder's both as they stand in it and as `build/...`.
function known(build) {
  const paths = walk(root, root, []);
  try {
    if (statSync(build).isDirectory()) {
      for (const path of walk(build, build, [])) paths.push(path, 'build/' + path);
    }
  } catch (_) {
    /* not built yet */
  }
  return paths;
}

// The backticked names of a page that look like files or folders of the tree.
export function namedPaths(text) {
  const names = new Set();
  for (const [, quoted] of text.matchAll(/`([^`\n]+)`/g)) {
    const name = quoted.trim().replace(/:\d+(-\d+)?$/, '');
    if (/[\s<>*{}$~=(),;"']/.test(name) || name.startsWith('/') || name.startsWith('-')) continue;
    if (TOP.test(name) || SOURCE.test(name)) names.add(name);
  }
  return [...names];
}

export function missingPaths(names, paths) {
  const files = paths.map((p) => p.replace(/\/$/, ''));
  const bases = new Set(files.map((p) => basename(p)));
  return names.filter((name) => {
    const bare = name.replace(/\/$/, '');
    if (!bare.includes('/')) return !bases.has(bare);
    return !files.some((p) => p === bare || p.endsWith('/' + bare));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const build = args.length > 1 && !args[0].endsWith('.md') ? args.shift() : join(root, 'build');
  const paths = known(build);
  let failed = false;
  for (const page of args) {
    const missing = missingPaths(namedPaths(readFileSync(page, 'utf8')), paths);
    for (const name of missing) console.error(`${relative(root, resolve(page))}: \`${name}\` is not in the tree`);
    failed ||= missing.length > 0;
  }
  process.exit(failed ? 1 : 0);
}
