// "Add to calendar" in the real widget: the previewed meeting is written to the widget's own
// cache folder, privately, and handed to xdg-open (a recording stand-in here, as no desktop
// runs); an independent reader of iCalendar files (Python's icalendar, Debian's
// python3-icalendar) finds its start and end in UTC, the length and title chosen, and every
// clock's line as "Copy times" writes it with the zones.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { freshDirs, poll, skipReason, stopApp, xtool } from '../lib/harness.mjs';
import { pageEval, pageReady, startHooked } from '../lib/hooks.mjs';
import { recordingCommand } from '../lib/fakes/recorder.mjs';

const APP = 'zephalo://app';
const READER = `
import json, sys, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
events = list(cal.walk('VEVENT'))
ev = events[0]
print(json.dumps({
  'events': len(events), 'version': str(cal['VERSION']),
  'start': ev.decoded('DTSTART').isoformat(), 'end': ev.decoded('DTEND').isoformat(),
  'summary': str(ev['SUMMARY']), 'description': str(ev['DESCRIPTION']), 'uid': str(ev['UID']),
}))
`;

test('Add to calendar writes a private .ics that a calendar reads as the previewed meeting', { timeout: 90000, skip: skipReason }, async () => {
  const dirs = freshDirs();
  const opener = recordingCommand(dirs.base, 'xdg-open');
  const app = startHooked({ dirs, env: { PATH: opener.path, TZ: 'Europe/London', LANGUAGE: 'en', LANG: 'en_GB.UTF-8' } });
  try {
    await pageReady(app);
    await poll(() => pageEval(app, "document.querySelectorAll('.row').length > 0"), { what: 'the clocks' });
    // Tomorrow at 15:00 UTC, a quarter hour within three days whatever the time now.
    const at = await pageEval(app, `import('${APP}/app/actions.js').then((m) => {
      const d = new Date(); d.setUTCDate(d.getUTCDate() + 1); d.setUTCHours(15, 0, 0, 0);
      m.previewAt(d.getTime());
      return d.getTime();
    })`);
    await pageEval(app, "navigator.clipboard.writeText = (t) => { window.__copied = t; return Promise.resolve(); }");
    await pageEval(app, `import('${APP}/view/scrubber.js').then((s) => s.copyTimes(true))`);
    const copied = await pageEval(app, 'window.__copied');
    await pageEval(app, `(() => {
      const title = document.getElementById('meeting-summary');
      title.value = 'Design review; budget, plan';
      title.dispatchEvent(new Event('input'));
      document.getElementById('meeting-length').value = '45';
      document.getElementById('btn-cal').click();
      return true;
    })()`);

    const [call] = await opener.waitForCalls(1);
    const folder = join(dirs.cache, 'app.zephalo.WorldClock', 'meetings');
    const file = join(folder, `meeting-${new Date(at).toISOString().replace(/[-:]/g, '').replace('.000', '')}.ics`);
    assert.deepEqual(call.args, [file]);
    assert.equal(statSync(file).mode & 0o777, 0o600);
    assert.equal(statSync(folder).mode & 0o777, 0o700);

    const read = JSON.parse(execFileSync('/usr/bin/python3', ['-c', READER, file], { encoding: 'utf8', timeout: 20000 }));
    assert.equal(read.events, 1);
    assert.equal(read.version, '2.0');
    assert.equal(read.start, new Date(at).toISOString().replace('.000Z', '+00:00'));
    assert.equal(read.end, new Date(at + 45 * 60000).toISOString().replace('.000Z', '+00:00'));
    assert.equal(read.summary, 'Design review; budget, plan');
    assert.equal(read.description, copied);
    assert.match(copied, /^\w+, \w+ \d+ · 15:00 GMT — London ★\n/, 'the clocks with their zones');
    assert.match(read.uid, /@zephalo\.app$/);
    await poll(async () => (await pageEval(app, "document.getElementById('toast').textContent")) === 'Opening the meeting in your calendar',
      { what: 'the notice' });
  } finally {
    await stopApp(app);
  }
});

// An xdg-open that finds no application (its status 3): the widget asks where to keep a copy.
test('when no application takes the meeting, a dialog keeps a copy where the user says', { timeout: 90000, skip: skipReason }, async () => {
  const dirs = freshDirs();
  const bin = join(dirs.base, 'bin');
  mkdirSync(bin);
  writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\necho "$1" > "${join(dirs.base, 'asked')}"\nexit 3\n`);
  chmodSync(join(bin, 'xdg-open'), 0o755);
  const app = startHooked({ dirs, env: { PATH: `${bin}:${process.env.PATH}`, TZ: 'Europe/London', LANGUAGE: 'en', LANG: 'en_GB.UTF-8' } });
  // --all: the window must match the name and the process both (xdotool's default takes either,
  // and would find the card's own window).
  const dialog = () => (xtool('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(app.pid), '--name', '^Save the meeting$']) || '').split('\n').filter(Boolean)[0];
  try {
    await pageReady(app);
    await poll(() => pageEval(app, "document.querySelectorAll('.row').length > 0"), { what: 'the clocks' });
    await pageEval(app, `import('${APP}/app/actions.js').then((m) => { m.setShift(120); return true; })`);
    await pageEval(app, "document.getElementById('btn-cal').click(), true");
    const wid = await poll(dialog, { timeoutMs: 20000, what: 'the save dialog' });
    // The dialog offers the user's home folder under the file's own name; Return keeps it there.
    // It takes the keyboard focus first (no window manager runs to give it).
    await poll(() => {
      xtool('xdotool', ['windowfocus', '--sync', wid]);
      return (xtool('xdotool', ['getwindowfocus']) || '').trim() === wid;
    }, { timeoutMs: 10000, intervalMs: 200, what: 'the dialog focused' });
    const asked = readFileSync(join(dirs.base, 'asked'), 'utf8').trim();
    assert.match(asked, /\/app\.zephalo\.WorldClock\/meetings\/meeting-\d{8}T\d{6}Z\.ics$/);
    const kept = join(dirs.home, asked.split('/').pop());
    await poll(() => {
      if (existsSync(kept)) return true;
      xtool('xdotool', ['key', 'Return']);
      return false;
    }, { timeoutMs: 15000, intervalMs: 1000, what: 'the copy' });
    assert.equal(readFileSync(kept, 'utf8'), readFileSync(asked, 'utf8'));
  } finally {
    await stopApp(app);
  }
});
