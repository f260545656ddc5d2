// Once the card has shown, the host gives back the read-only pages of the engine's code that its
// start touched; the card runs on with what it touches again, hidden and shown again too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';

import { mapState, poll, skipReason, waitForState } from '../lib/harness.mjs';
import { invoke, pageEval, pageReady, pageSettled, startHooked } from '../lib/hooks.mjs';

// Resident KiB of the web engine's library in the widget.
function engineCodeKiB(pid) {
  let ours = false;
  let kib = 0;
  for (const line of readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const head = line.match(/^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/);
    if (head) ours = head[1].includes('libQt6WebEngineCore');
    else if (ours && line.startsWith('Rss:')) kib += Number(line.split(/\s+/)[1]);
  }
  return kib;
}

const logHas = (app, text) => existsSync(app.debugLogPath) && readFileSync(app.debugLogPath, 'utf8').includes(text);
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
    const text = readFileSync(app.debugLogPath, 'utf8');
    assert.equal(text.split('memory:').length - 1, 1, `one release only:\n${text}`);
  } finally {
    await app.stop();
  }
});
