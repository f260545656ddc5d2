// "Add to calendar" in the face: the iCalendar text (its escaping and folding, in Node), and the
// plan bar's title, length and button with a stub host: what goes to the host and what the card
// says after. The host's side and a real reader of the file: tests/e2e/desktop/calendar.test.mjs.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { foldLine, icsText, meetingFile, meetingSummary } from '../../face/model/calendar.js';
import { city, closeBrowser, openPage, pageErrors, settingsRecord } from './harness.mjs';

after(closeBrowser);

const T = { timeout: 30000 };

test('the file: UTC times, escaped text, lines folded at 75 octets between characters', T, () => {
  assert.equal(icsText('a;b,c\\d\ne'), 'a\\;b\\,c\\\\d\\ne');
  const long = 'DESCRIPTION:' + 'Mi., 5. März · 15:00 MEZ — Zürich ★ '.repeat(4);
  const folded = foldLine(long);
  const parts = folded.split('\r\n');
  for (const [i, p] of parts.entries()) {
    assert.ok(Buffer.byteLength(p) <= 75, `line ${i}: ${Buffer.byteLength(p)} octets`);
    if (i) assert.equal(p[0], ' ');
  }
  assert.equal(parts.map((p, i) => (i ? p.slice(1) : p)).join(''), long, 'unfolding gives the line back');
  const text = meetingFile({ start: Date.parse('2025-03-06T15:00:00Z'), minutes: 90, summary: 'Plan', description: 'x', uid: 'u@zephalo.app', stamp: Date.parse('2025-03-04T14:05:09Z') });
  assert.match(text, /^BEGIN:VCALENDAR\r\nVERSION:2\.0\r\n/);
  assert.match(text, /\r\nDTSTAMP:20250304T140509Z\r\nDTSTART:20250306T150000Z\r\nDTEND:20250306T163000Z\r\n/);
  assert.match(text, /END:VEVENT\r\nEND:VCALENDAR\r\n$/);
  assert.equal(meetingSummary('  \n ', 'Meeting'), 'Meeting');
  assert.equal(meetingSummary(' Design\nreview ', 'Meeting'), 'Design review');
});

const LDN = city('London', 'United Kingdom', 'Europe/London', 'LDN');
const NYC = city('New York', 'United States', 'America/New_York', 'NYC');

test('the plan bar sends the previewed meeting to the host and says what became of it', T, async () => {
  const answers = { add_to_calendar: [{ value: { opened: true, path: '/x/meeting.ics' } }, { value: { opened: false, path: '/x/meeting.ics' } }, { value: null }] };
  const { page, calls, errors, close } = await openPage({
    now: '2025-03-04T14:05:00Z', paused: true, testHooks: true, hostStub: { answers },
    storage: { 'zq-world-clock': settingsRecord([LDN, NYC]) },
  });
  try {
    await page.evaluate(() => window.__zwcTest.setShift(60)); // 3:00 PM in London
    assert.equal(await page.inputValue('#meeting-summary'), 'Meeting');
    assert.equal(await page.inputValue('#meeting-length'), '30');
    assert.deepEqual(await page.$$eval('#meeting-length option', (os) => os.map((o) => o.textContent)), ['15m', '30m', '45m', '1h', '1h 30m']);
    const toast = (text) => page.waitForFunction((t) => document.getElementById('toast').textContent === t, text, { timeout: 3000 });
    await page.click('#btn-cal');
    await toast('Opening the meeting in your calendar');
    const sent = (await calls()).filter((c) => c.name === 'add_to_calendar');
    assert.equal(sent.length, 1);
    const unfold = (t) => t.replace(/\r\n /g, '');
    const text = unfold(sent[0].args.text);
    assert.match(text, /\r\nDTSTART:20250304T150000Z\r\nDTEND:20250304T153000Z\r\nSUMMARY:Meeting\r\n/);
    assert.match(text, /\r\nDESCRIPTION:Tue\\, Mar 4 · 3:00 PM GMT — London ★\\nTue\\, Mar 4 · 10:00 AM EST — New York\r\n/);

    await page.fill('#meeting-summary', 'Budget');
    await page.selectOption('#meeting-length', '90');
    await page.press('#meeting-summary', 'Enter');
    await toast('No calendar app opened the meeting. It is saved as /x/meeting.ics');
    const second = unfold((await calls()).filter((c) => c.name === 'add_to_calendar')[1].args.text);
    assert.match(second, /\r\nDTEND:20250304T163000Z\r\nSUMMARY:Budget\r\n/);
    await page.click('#btn-cal');
    await toast('The meeting could not be saved');
    assert.deepEqual(pageErrors(errors), []);
  } finally {
    await close();
  }
});

test('a title being typed keeps the preview past its 90 s; leaving it lets the preview end', T, async () => {
  const { page, clock, close } = await openPage({
    now: '2025-03-04T14:05:00Z', paused: true, testHooks: true, storage: { 'zq-world-clock': settingsRecord([LDN]) },
  });
  try {
    await page.evaluate(() => window.__zwcTest.setShift(60));
    await page.focus('#meeting-summary');
    await clock.runFor(200000);
    assert.equal(await page.evaluate(() => window.__zwcTest.getPreview()), '2025-03-04T15:00:00.000Z');
    await page.focus('#scrub');
    await clock.runFor(91000);
    assert.equal(await page.evaluate(() => window.__zwcTest.getPreview()), null);
  } finally {
    await close();
  }
});

test('the title is the language’s "Meeting" until the user types one', T, async () => {
  const { page, close } = await openPage({
    now: '2025-03-04T14:05:00Z', paused: true, testHooks: true, storage: { 'zq-world-clock': settingsRecord([LDN]) },
  });
  try {
    await page.evaluate(() => window.__zwcTest.setShift(60));
    await page.evaluate(() => window.__zwcTest.setLocale('de'));
    assert.equal(await page.inputValue('#meeting-summary'), 'Besprechung');
    assert.equal(await page.$eval('#btn-cal', (b) => b.textContent), 'Zum Kalender hinzufügen');
    await page.fill('#meeting-summary', 'Jour fixe');
    await page.evaluate(() => window.__zwcTest.setLocale('fr'));
    assert.equal(await page.inputValue('#meeting-summary'), 'Jour fixe');
  } finally {
    await close();
  }
});
