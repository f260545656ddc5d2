// What a start prints on the terminal: the web engine's expected complaints about the widget's
// single-process engine stay off stderr, every other line comes through.

import { test } from 'node:test';
import assert from 'node:assert/strict';

import { skipReason } from '../lib/harness.mjs';
import { pageReady, pageSettled, startHooked } from '../lib/hooks.mjs';

const TIMEOUT = 60000;

test('a start keeps the engine\'s expected lines off stderr and passes the others', { skip: skipReason, timeout: TIMEOUT }, async () => {
  const app = startHooked();
  try {
    await app.findWindow({ visible: true });
    await pageReady(app);
    await pageSettled(app);
    const output = app.output();
    assert.doesNotMatch(output, /Cannot use V8 Proxy resolver/, output);
    assert.doesNotMatch(output, /:ERROR:/, output);
    // Root runs the engine without its sandbox, which the engine reports on stderr while it starts:
    // a line that is not expected, so it comes through the filter.
    if (process.getuid() === 0) assert.match(output, /^Sandboxing disabled by user\.$/m);
  } finally {
    await app.stop();
  }
});
