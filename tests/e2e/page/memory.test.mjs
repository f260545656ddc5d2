// Once the card has shown, the host gives back the read-only pages of the engine's code that its
// start touched; the card runs on with what it touches again, hidden and shown again too. Each
// minute the card draws while shown brings some of the engine's code back, and the host gives it
// back again after the minute's frame.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';

import { mapState, poll, skipReason, waitForState } from '../lib/harness.mjs';
import { invoke, pageEval, pageReady, pageSettled, startHooked } from '../lib/hooks.mjs';

// Resident KiB of the web engine's library in the widget; with `executable`, of its code alone
// (its other mappings hold the relocated data, which stays).
function engineCodeKiB(pid, { executable = false } = {}) {
  let ours = false;
  let kib = 0;
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const head = line.match(/^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$/);
    if (head) ours = head[2].includes('libQt6WebEngineCore') && (!executable || head[1].includes('x'));
    else if (ours && line.startsWith('Rss:')) kib += Number(line.split(/\s+/)[1]);
  }
  return kib;
}

const logHas = (app, text) => app.debugLog().includes(text);
const firstTime = "document.querySelector('#list .row .t').textContent";

test('the start\'s code pages go back once after the first show, and the card runs on', { skip: skipReason, timeout: 90000 }, async () => {
  const app = startHooked({ env: { WC_DEBUG: '1' } });
  try {
    // Read as soon as the card shows: the release comes 5 s later.
    const wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
    const started = engineCodeKiB(app.pid);
    assert.ok(!logHas(app, 'memory:'), 'nothing goes back while the card is still starting');
    await pageReady(app);
    await pageSettled(app);

    await poll(() => logHas(app, 'memory: the start is over'), { timeoutMs: 20000, what: 'the release after the start' });
    const released = engineCodeKiB(app.pid);
    assert.ok(released < started * 0.7, `engine code resident: ${started} KiB at the start, ${released} KiB after`);
    // The page still runs: its script answers from the rows it drew.
    assert.match(await pageEval(app, firstTime), /\d/);

    await invoke(app, 'hide');
    await waitForState(wid, 'IsUnMapped');
    await invoke(app, 'ready');
    await waitForState(wid, 'IsViewable');
    assert.equal(mapState(wid), 'IsViewable');
    assert.match(await pageEval(app, firstTime), /\d/);
    assert.ok(app.running, 'the widget runs on');
    const text = app.debugLog();
    assert.equal(text.split('memory: the start is over').length - 1, 1, `the start's pages go once:\n${text}`);
  } finally {
    await app.stop();
  }
});

test('after each minute the card draws while shown, the engine\'s code goes back again', { skip: skipReason, timeout: 200000 }, async (t) => {
  const app = startHooked({ env: { WC_DEBUG: '1' } });
  try {
    await app.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(app);
    // The first minute gives back every object's pages; the minutes after, the engine's.
    await poll(() => logHas(app, 'memory: the first minute is drawn'), { timeoutMs: 80000, intervalMs: 200, what: 'the first minute\'s release' });
    // The most of the engine's code resident while the next minute is drawn, before its release.
    let drawn = 0;
    const line = await poll(() => {
      const found = app.debugLog().match(/memory: the minute is drawn, the engine's, read-only pages given back: (\d+) MiB/);
      if (!found) drawn = Math.max(drawn, engineCodeKiB(app.pid, { executable: true }));
      return found;
    }, { timeoutMs: 70000, intervalMs: 200, what: 'the next minute\'s release of the engine\'s code' });
    const resident = engineCodeKiB(app.pid, { executable: true });
    t.diagnostic(`${line[0]}; engine code resident: ${drawn} KiB at most while drawing, ${resident} KiB right after`);
    // The library's read-only segments are some 150 MiB, all handed back; the minute's frame had
    // brought some 30 MiB of its code back, and what is left is what ran since (on a busy machine,
    // the end of a late frame).
    assert.ok(Number(line[1]) > 100, line[0]);
    assert.ok(drawn > 10 * 1024, `the minute's frame brought back ${drawn} KiB of the engine's code`);
    assert.ok(resident < drawn * 0.6, `engine code resident: ${drawn} KiB while drawing, ${resident} KiB right after the release`);
    assert.match(await pageEval(app, firstTime), /\d/);
  } finally {
    await app.stop();
  }
});
