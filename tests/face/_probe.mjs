import { readFileSync } from 'node:fs';
import { openPage, closeBrowser, settingsRecord, city } from './harness.mjs';
const AXE = readFileSync(new URL('../../node_modules/axe-core/axe.min.js', import.meta.url), 'utf8');
const cities = [
  city('London', 'United Kingdom', 'Europe/London', 'LDN', { landmark: 'bigben' }),
  city('New York', 'United States', 'America/New_York', 'NYC'),
  city('Tokyo', 'Japan', 'Asia/Tokyo', 'TYO', { landmark: 'tokyotower' }),
  city('Dubai', 'United Arab Emirates', 'Asia/Dubai', 'DXB'),
];
async function run(label, extra, prep) {
  const p = await openPage({ testHooks: true, paused: false, storage: { 'zq-world-clock': settingsRecord(cities, extra) } });
  if (prep) await prep(p);
  await p.page.evaluate(AXE + ';0');
  const r = await p.page.evaluate(() => axe.run(document, { resultTypes: ['violations'] }));
  console.log('==', label);
  for (const v of r.violations) {
    console.log(v.impact, v.id, v.help);
    for (const n of v.nodes.slice(0, 6)) console.log('   ', n.target.join(' '), '|', (n.failureSummary || '').replace(/\n/g, ' ').slice(0, 220));
  }
  await p.close();
}
await run('forest', { theme: 'forest' });
await run('paper', { theme: 'paper' });
await run('compact paper', { theme: 'paper', density: 'compact' });
await run('compact forest', { theme: 'forest', density: 'compact' });
await run('add panel', {}, async (p) => { await p.page.click('#btn-add'); await p.page.waitForTimeout(300); });
await run('settings panel paper', { theme: 'paper' }, async (p) => { await p.page.click('#btn-settings'); await p.page.waitForTimeout(300); });
await run('settings panel', {}, async (p) => { await p.page.click('#btn-settings'); await p.page.waitForTimeout(300); });
await run('preview paper', { theme: 'paper' }, async (p) => { await p.page.evaluate(() => __zwcTest.setShift(120)); });
await run('preview', {}, async (p) => { await p.page.evaluate(() => __zwcTest.setShift(120)); });
await closeBrowser();
