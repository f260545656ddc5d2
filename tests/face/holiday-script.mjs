// The public holiday table as the face tests serve it (/generated/holidays.js), and the local names of
// cities and holidays (/generated/names-<tag>.js).
//
// The build generates the packaged table for its own year; the tests need one that does not move
// with the calendar, since their instants are fixed (2025 and 2026). So the harness generates the
// table with the build's own generator for a pinned year into build/test-gen/ and reuses it until
// the generator, the country map or the installed holiday data change. On a clean clone the first
// test file that opens a page pays the few seconds of generating it.

import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

export const TEST_TABLE_YEAR = 2026; // covers 2025 to 2032

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const OUTPUT = path.join(ROOT, 'build', 'test-gen', `holidays-${TEST_TABLE_YEAR}.js`);

function inputs() {
  const require = createRequire(import.meta.url);
  return [
    path.join(ROOT, 'tools', 'gen-holidays.mjs'),
    path.join(ROOT, 'tools', 'holiday-countries.mjs'),
    path.join(ROOT, 'face', 'model', 'countries.js'),
    require.resolve('date-holidays/package.json'),
  ];
}

const NAMES_DIR = path.join(ROOT, 'build', 'test-gen', `names-${TEST_TABLE_YEAR}`);
const NAMES_STAMP = path.join(NAMES_DIR, 'names-ar.js');

function namesFresh() {
  if (!fs.existsSync(NAMES_STAMP)) return false;
  const made = fs.statSync(NAMES_STAMP).mtimeMs;
  const require = createRequire(import.meta.url);
  return [
    ...inputs(),
    path.join(ROOT, 'tools', 'gen-local-names.mjs'),
    path.join(ROOT, 'face', 'model', 'catalogue.js'),
    require.resolve('cldr-dates-full/package.json'),
  ].every((f) => fs.statSync(f).mtimeMs <= made);
}

let pendingNames = null;

// The folder holding names-<tag>.js for every shipped language, generated as the build does it
// for the same pinned year, first when needed.
export function localNamesDir() {
  if (!pendingNames) {
    pendingNames = (async () => {
      if (!namesFresh()) {
        const { generate } = await import('../../tools/gen-local-names.mjs');
        generate(NAMES_DIR, TEST_TABLE_YEAR);
      }
      return NAMES_DIR;
    })();
  }
  return pendingNames;
}

function fresh() {
  if (!fs.existsSync(OUTPUT)) return false;
  const made = fs.statSync(OUTPUT).mtimeMs;
  return inputs().every((f) => fs.statSync(f).mtimeMs <= made);
}

let pending = null;

// Path of an up-to-date table, generated first when needed.
export function holidayScript() {
  if (!pending) {
    pending = (async () => {
      if (!fresh()) {
        const { generate } = await import('../../tools/gen-holidays.mjs');
        generate(OUTPUT, TEST_TABLE_YEAR);
      }
      return OUTPUT;
    })();
  }
  return pending;
}
