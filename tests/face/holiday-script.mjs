// The public holiday table as the face tests serve it (/holidays.js).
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
    require.resolve('date-holidays/package.json'),
  ];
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
