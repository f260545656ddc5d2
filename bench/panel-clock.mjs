#!/usr/bin/env node
// Panel clock benchmark: the hidden widget's CPU (its process tree) over two minute boundaries on
// an XEmbed tray, once it has settled (30 s after hiding), with nothing in the panel and with a
// clock there, whose icon is then drawn again at every minute. Figures are printed, never judged;
// bench/peer.mjs holds the hidden widget's target (0.03 % of one core).
//
//   node bench/panel-clock.mjs

import { CLOCK_TICK, treeTicks } from './lib/procfs.mjs';
import { startTray, startXvfb, stopStarted } from '../tests/lib/xserver.mjs';

// From just after one boundary to just after the second one after it.
const WINDOW_MS = 120000;
const SETTLE_MS = 30000;
const toBoundary = () => 60000 - (Date.now() % 60000);

async function main() {
  process.env.DISPLAY = await startXvfb();
  startTray();
  const { skipReason, sleep } = await import('../tests/e2e/lib/harness.mjs');
  const { invoke, pageEval, pageReady, startHooked } = await import('../tests/e2e/lib/hooks.mjs');
  if (skipReason) throw new Error(skipReason);
  const app = startHooked();
  try {
    await app.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(app, 30000);
    await sleep(Math.max(0, 8000 - app.elapsedMs()));
    for (const [name, option] of [['nothing in the panel', 0], ['a clock in the panel', 1]]) {
      await pageEval(app, `(() => {
        document.getElementById('btn-settings').click();
        const select = document.getElementById('panel-clock');
        select.value = select.options[${option}].value;
        select.dispatchEvent(new Event('change', { bubbles: true }));
        document.getElementById('btn-settings').click();
        return true;
      })()`);
      await invoke(app, 'hide', {});
      await sleep(SETTLE_MS);
      await sleep(toBoundary() + 2000);
      const before = treeTicks(app.pid);
      await sleep(WINDOW_MS);
      const after = treeTicks(app.pid);
      let ticks = 0;
      for (const [pid, t] of after) ticks += t - (before.get(pid) ?? 0);
      const seconds = ticks / CLOCK_TICK;
      console.log(`panel clock: hidden, ${name}: ${(seconds * 1000).toFixed(0)} ms of CPU over ${WINDOW_MS / 1000} s (two minutes turned), ${((100 * seconds) / (WINDOW_MS / 1000)).toFixed(2)} % of one core`);
    }
  } finally {
    await app.stop();
    stopStarted();
  }
}

main().catch((err) => {
  console.error(err);
  stopStarted();
  process.exitCode = 1;
});
