// The widget that ships has no remote control: the page hooks of the end-to-end tests live only in
// their own build, the shipped executable neither contains them nor reacts to ZWC_TEST_HOOKS, and
// `cmake --install` installs the shipped executable alone.

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { BINARY, ROOT, TEST_BINARY, skipReason, sleep, startApp } from '../lib/harness.mjs';

const TIMEOUT = 90000;
// What only the hooks' code holds: the variable that switches them on and the page-side box of
// their results.
const HOOK_STRINGS = ['ZWC_TEST_HOOKS', '__zwcTestResults', 'ZWC_TEST_DEVTOOLS'];

// In plain bytes or as the UTF-16 of a Qt string literal.
const holds = (file, text) => {
  const bytes = readFileSync(file);
  return bytes.includes(Buffer.from(text, 'latin1')) || bytes.includes(Buffer.from(text, 'utf16le'));
};

test('the shipped executable contains no hook; the test build does', () => {
  for (const text of HOOK_STRINGS) {
    assert.equal(holds(BINARY, text), false, `${BINARY} holds ${text}`);
    assert.equal(holds(TEST_BINARY, text), true, `${TEST_BINARY} holds ${text}`);
  }
});

test('the shipped executable ignores ZWC_TEST_HOOKS', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const hooks = mkdtempSync(join(tmpdir(), 'zwc-hooks-'));
  writeFileSync(join(hooks, 'commands'), 'q1\tdocument.title\n');
  const app = startApp({ env: { ZWC_TEST_HOOKS: hooks } });
  try {
    await app.findWindow({ visible: true, timeoutMs: 30000 });
    // The test build answers within a few milliseconds of its page loading.
    await sleep(3000);
    assert.deepEqual(readdirSync(hooks), ['commands']);
    assert.ok(app.running);
  } finally {
    await app.stop();
    rmSync(hooks, { recursive: true, force: true });
  }
});

test('cmake --install installs the shipped executable and no other', { timeout: TIMEOUT }, () => {
  const prefix = mkdtempSync(join(tmpdir(), 'zwc-install-'));
  try {
    execFileSync('cmake', ['--install', join(ROOT, 'build'), '--prefix', prefix], { stdio: 'ignore', timeout: 60000 });
    assert.deepEqual(readdirSync(join(prefix, 'bin')), ['zephalo-world-clock']);
    assert.ok(existsSync(join(prefix, 'share', 'applications')));
  } finally {
    rmSync(prefix, { recursive: true, force: true });
  }
});
