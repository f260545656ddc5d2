// Logout, a closed terminal and Ctrl+C end the widget with SIGTERM, SIGHUP and SIGINT. The face's
// settings live in web storage, which the engine writes to disk a moment after each change; a
// signal right after a change must still leave it on disk for the next start, and the widget must
// end promptly with code 0.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { skipReason, sleep } from '../lib/harness.mjs';
import { pageEval, pageReady, startHooked } from '../lib/hooks.mjs';

const KEY = 'zwc-shutdown-probe';
// Long enough for the engine's teardown on a busy machine, far shorter than a session manager
// waits before it kills.
const EXIT_WITHIN_MS = 8000;

// Who receives the signal: the widget alone (a session manager, a terminal), or its whole
// process group with the engine's helpers (a service manager ending a login session).
const CASES = [
  { signal: 'SIGTERM', group: false },
  { signal: 'SIGTERM', group: true },
  { signal: 'SIGINT', group: false },
  { signal: 'SIGHUP', group: false },
];

test('a quit signal right after a storage write ends the widget cleanly and keeps the write', { skip: skipReason, timeout: 240000 }, async (t) => {
  for (const { signal, group } of CASES) {
    await t.test(`${signal} to the ${group ? 'process group' : 'widget'}`, async () => {
      const app = startHooked();
      let again = null;
      try {
        await pageReady(app);
        const value = `${signal}-${group}-${Date.now()}`;
        await pageEval(app, `(localStorage.setItem(${JSON.stringify(KEY)}, ${JSON.stringify(value)}), 'ok')`);
        await sleep(100);
        const sentAt = performance.now();
        process.kill(group ? -app.pid : app.pid, signal);
        const exit = await app.waitForExit(EXIT_WITHIN_MS);
        const output = app.output();
        t.diagnostic(`${signal}: exited ${Math.round(exit.at - sentAt)} ms after the signal`);

        again = startHooked({ dirs: app.dirs });
        await pageReady(again);
        const kept = await pageEval(again, `localStorage.getItem(${JSON.stringify(KEY)})`);
        assert.deepEqual(
          { code: exit.code, signal: exit.signal, kept },
          { code: 0, signal: null, kept: value },
          output,
        );
        // The page must go before its profile; the engine says so when it does not.
        assert.doesNotMatch(output, /still not deleted/, output);
      } finally {
        if (again) await again.stop({ removeDirs: false });
        await app.stop();
      }
    });
  }
});
