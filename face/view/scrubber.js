// The time-travel scrubber, the one DOM part of the preview: the footer with
// its timeline of dots, the plan bar and "Copy times", the drag and the keys
// (arrows on the track; Escape and Ctrl+C anywhere while previewing), and the
// return to live after a while untouched. Reads the state, writes the footer;
// changes the preview through the actions; and what the preview says
// elsewhere: the head's "Planning" and tagline (previewHead, for the rows'
// head) and the spoken preview (speakShift). Its step, reach and timing are
// model/preview.js, its pure half.

import { dragPreview, jumpToOverlap, setShift, stepShift } from '../app/actions.js';
import { announce, byId, capturePointer, setAttr, setHTML, setText, viewportRect } from './dom.js';
import { STATUS_COLOR, emphasised, esc } from '../drawing/markup.js';
import { cityName } from '../language/local-names.js';
import { HOUR_STEP, IDLE_MS, MAX_SHIFT, STEP } from '../model/preview.js';
import { _, fill, pgettext } from '../language/i18n.js';
import { hour12, isRtl, notify, previewing, shiftMinutes, shiftedNow, snapshotAt, state } from '../app/state.js';
import { dayName, fmtDelta, fmtDur, fmtOff, hourMark, listText, roughDelta, timeText } from '../model/time.js';
import { DEFAULT_LENGTH, MEETING_LENGTHS, meetingFile, meetingSummary } from '../model/calendar.js';
import { desk } from '../app/bridge.js';

const DRAG_DEAD_PX = 3; // a press that wanders no further is a click, not a drag
const MERGE_DIST = 0.004; // of a day (5.76 min): clocks this close share one timeline dot
// The timeline in the track's own pixels (inside the card's zoom, so the
// same at every size): a marker is 9 px wide, so clocks an hour apart keep
// their own markers on the narrowest track; a label is 9.5 px capitals
// with letter spacing and 3 px of padding on each side.
const TRACK_PX = 225; // until the track has been measured
const MARKER_PX = 9;
const LABEL_CHAR_PX = 6.8;
const LABEL_PAD_PX = 6;
const LABEL_GAP_PX = 3;
const LEVELS = 2; // under the band, and lifted above it

const card = byId('card');
const scrubEl = byId('scrub');
// The slider's range is the preview's reach, written here alone.
scrubEl.setAttribute('aria-valuemin', String(-MAX_SHIFT));
scrubEl.setAttribute('aria-valuemax', String(MAX_SHIFT));
const trackEl = byId('track');
const dotsEl = byId('dots');
const planEl = byId('plan');
const planStateEl = byId('plan-state');
const summaryEl = byId('meeting-summary');
const lengthEl = byId('meeting-length');
const meetingEl = byId('meeting');
let endScrubDrag = null; // ends the scrubber drag in progress, if any
// Whether the plan bar showed when the drag in progress began (null: no drag).
// The bars keep that state until the release: a card that grows or shrinks
// resizes the window, and the engine drops the drag's pointer capture then.
let planShownInDrag = null;

// One track width is one day. The drag is relative to where it started, so
// pressing never jumps the preview to the pressed spot. Right to left the day
// runs leftwards: a drag to the left goes forward in time.
scrubEl.addEventListener('pointerdown', (e) => {
  if (e.button !== 0) return;
  if (endScrubDrag) endScrubDrag();
  const w = viewportRect(trackEl).width;
  const x0 = e.clientX;
  const from = state.previewAt;
  let moved = false;
  const move = (ev) => {
    const dx = ev.clientX - x0;
    if (Math.abs(dx) > DRAG_DEAD_PX) moved = true;
    if (moved && w > 0) dragPreview(from, ((isRtl() ? -dx : dx) / w) * 1440);
  };
  planShownInDrag = !planEl.hidden;
  endScrubDrag = capturePointer(scrubEl, e, move, () => {
    endScrubDrag = null;
    planShownInDrag = null;
    scrubEl.classList.remove('active');
    showPlan();
  });
  scrubEl.classList.add('active');
});

// The arrow pointing the way the day runs goes forward (right, or left in a
// right-to-left page); up always does.
scrubEl.addEventListener('keydown', (e) => {
  const step = e.shiftKey ? HOUR_STEP : STEP;
  const forward = isRtl() ? 'ArrowLeft' : 'ArrowRight';
  const back = isRtl() ? 'ArrowRight' : 'ArrowLeft';
  if (e.key === forward || e.key === 'ArrowUp') {
    e.preventDefault();
    stepShift(step);
  } else if (e.key === back || e.key === 'ArrowDown') {
    e.preventDefault();
    stepShift(-step);
  } else if (e.key === 'Home') {
    setShift(0);
  } else if (e.key === 'PageDown' || e.key === 'PageUp') {
    e.preventDefault();
    jumpToOverlap(e.key === 'PageDown' ? 1 : -1);
  }
});

// Escape ends a preview once no panel is open (the entry closes an open panel
// first). Copying while previewing means copying the meeting times (with
// their zones when Shift is held), unless the user has selected some text to
// copy instead.
function hasTextSelection() {
  const a = document.activeElement;
  if (a && (a.tagName === 'INPUT' || a.tagName === 'TEXTAREA')) {
    try {
      if (a.selectionStart != null && a.selectionStart !== a.selectionEnd) return true;
    } catch (_) {
      /* inputs without a text selection */
    }
  }
  const sel = window.getSelection();
  return !!sel && sel.toString().length > 0;
}
document.addEventListener('keydown', (e) => {
  const mod = e.ctrlKey || e.metaKey;
  const key = typeof e.key === 'string' ? e.key.toLowerCase() : '';
  if (e.key === 'Escape' && !e.defaultPrevented && !state.panel && previewing()) setShift(0);
  if (mod && key === 'c' && previewing() && !hasTextSelection()) {
    e.preventDefault();
    copyTimes(e.shiftKey);
  }
});

// A preview runs back to live after a while without change. Every setting of
// the preview restarts the countdown; `expire` draws the live card. Called by
// every render pass.
let idleTimer = 0;
let idleArmedFor = 0;
export function followShift(expire) {
  if (state.shiftTouches === idleArmedFor) return;
  idleArmedFor = state.shiftTouches;
  clearTimeout(idleTimer);
  idleTimer = 0;
  if (state.previewAt !== null) {
    idleTimer = setTimeout(function ended() {
      // A meeting's title or length being edited keeps its preview: the line
      // would vanish under the user's hands. Once the focus leaves it, the
      // preview ends at the next turn.
      if (meetingEl.contains(document.activeElement)) {
        idleTimer = setTimeout(ended, IDLE_MS);
        return;
      }
      idleTimer = 0;
      state.previewAt = null;
      expire();
    }, IDLE_MS);
  }
}

byId('btn-now').addEventListener('click', () => setShift(0));
byId('btn-copy').addEventListener('click', (e) => copyTimes(e.shiftKey));
byId('btn-next').addEventListener('click', () => jumpToOverlap(1));
byId('btn-cal').addEventListener('click', () => addToCalendar());
// A title the user typed stays, whatever the language; until then it is the language's own.
summaryEl.addEventListener('input', () => {
  summaryEl.dataset.edited = 'true';
});
summaryEl.addEventListener('keydown', (e) => {
  if (e.key === 'Enter') {
    e.preventDefault();
    addToCalendar();
  }
});

// Timeline: one dot per clock at its local time of day. Clocks whose markers
// would touch share a dot (the first one's place). Each label goes under the
// band, or lifted above it when it would run into the label before it there;
// a label with room on neither level is left out and its marker stays, so
// eight clocks in a few hours of one another never draw over each other.
const dotLabel = (codes) => codes.slice(0, 2).join('·') + (codes.length > 2 ? '+' : '');
export function timelineDots(snap, trackPx = TRACK_PX) {
  const px = trackPx > 0 ? trackPx : TRACK_PX;
  const mergeDist = Math.max(MERGE_DIST, MARKER_PX / px);
  const sorted = snap.map((e) => ({ e, pos: e.hourOfDay / 24 })).sort((a, b) => a.pos - b.pos);
  const dots = [];
  for (const { e, pos } of sorted) {
    const last = dots[dots.length - 1];
    if (last && pos - last.pos < mergeDist) {
      last.codes.push(e.city.code);
      if (e.isHome) last.home = true;
    } else {
      dots.push({ pos, codes: [e.city.code], home: !!e.isHome, status: e.status, up: false, label: '' });
    }
  }
  const ends = new Array(LEVELS).fill(-Infinity); // each level's last label end, in px
  for (const d of dots) {
    const text = dotLabel(d.codes);
    const half = (Array.from(text).length * LABEL_CHAR_PX + LABEL_PAD_PX) / 2;
    const at = d.pos * px;
    const level = ends.findIndex((end) => at - half >= end + LABEL_GAP_PX);
    if (level < 0) continue;
    ends[level] = at + half;
    d.up = level > 0;
    d.label = text;
  }
  return dots;
}

function dotMarkup(d, side) {
  const colour = STATUS_COLOR[d.status && d.status.kind] || STATUS_COLOR.sleep;
  const cls = 'dot' + (d.home ? ' home' : '') + (d.up ? ' up' : '');
  return (
    '<div class="' + cls + '" style="' + side + ':' + (d.pos * 100).toFixed(2) + '%;color:' + colour + '">' +
    '<i style="background:' + colour + '"></i>' + (d.label ? '<b>' + esc(d.label) + '</b>' : '') + '</div>'
  );
}

// The track's width in its own pixels, followed as the card changes; the
// dots are laid out again when it does.
let trackPx = TRACK_PX;
let lastSnap = [];
const drawDots = () => setHTML(dotsEl, timelineDots(lastSnap, trackPx).map((d) => dotMarkup(d, isRtl() ? 'right' : 'left')).join(''));
if (window.ResizeObserver) {
  new ResizeObserver(() => {
    // The layout width, which no engine zooms.
    const width = trackEl.offsetWidth;
    if (width > 0 && Math.abs(width - trackPx) >= 1) {
      trackPx = width;
      drawDots();
    }
  }).observe(trackEl);
}

// The plan bar, the previewing class, the timeline dots and the slider's
// values, from the snapshot and the home entry of the same pass.
export function refreshFooter(snap, homeEntry) {
  const shift = shiftMinutes();
  const live = !previewing();
  showPlan();
  card.classList.toggle('previewing', !live);
  if (!live && homeEntry) {
    // TRANSLATORS: the plan bar while previewing: {day} a short weekday, {time} a time.
    setText(planStateEl, fill(_('Preview · {day} {time}'), { day: dayName(homeEntry.dow, state.locale), time: timeText(homeEntry.hour, homeEntry.minute, hour12(), state.locale) }));
  }
  refreshTicks();
  refreshMeeting();
  lastSnap = snap || [];
  drawDots();
  setAttr(scrubEl, 'aria-valuenow', String(shift));
  // TRANSLATORS: the time-travel slider's value read by a screen reader:
  // "now", or the offset from now, e.g. "+3h 15m from now".
  setAttr(scrubEl, 'aria-valuetext', live ? pgettext('slider value', 'now') : fill(_('{delta} from now'), { delta: fmtDelta(shift, state.locale) }));
}

// The scale under the track: midnight, 6, noon, 18 and midnight again, in
// the language's hours (English keeps the page's own "12a 6a 12p").
const ticksEl = trackEl.querySelector('.ticks');
let ticksFor = 'en|true';
function refreshTicks() {
  const locale = state.locale;
  const h12 = hour12();
  const key = locale + '|' + h12;
  if (key === ticksFor) return;
  ticksFor = key;
  const marks = [0, 6, 12, 18, 0].map((h) => hourMark(h, h12, locale));
  ticksEl.querySelectorAll('span').forEach((span, i) => setText(span, marks[i]));
}

// The plan bar and the meeting's line show while previewing; during a drag
// they stay as they were when it began.
function showPlan() {
  const hide = planShownInDrag !== null ? !planShownInDrag : !previewing();
  if (planEl.hidden !== hide) planEl.hidden = hide;
  if (meetingEl.hidden !== hide) meetingEl.hidden = hide;
}

// The meeting's lengths in the language, 30 minutes at first; the title
// "Meeting" in the language until the user types another.
const defaultSummary = () => pgettext('meeting title', 'Meeting');
let lengthsFor = '';
function refreshMeeting() {
  const locale = state.locale;
  if (lengthsFor !== locale) {
    lengthsFor = locale;
    const chosen = Number(lengthEl.value) || DEFAULT_LENGTH;
    setHTML(lengthEl, MEETING_LENGTHS.map((m) => '<option value="' + m + '"' + (m === chosen ? ' selected' : '') + '>' + esc(fmtDur(m, locale)) + '</option>').join(''));
  }
  if (summaryEl.dataset.edited !== 'true' && summaryEl.value !== defaultSummary()) summaryEl.value = defaultSummary();
}

// An event's identity for calendars: unique to this file.
function eventId() {
  const id = typeof crypto === 'object' && typeof crypto.randomUUID === 'function'
    ? crypto.randomUUID()
    : Date.now().toString(36) + '-' + Math.random().toString(36).slice(2);
  return id + '@zephalo.app';
}

// The previewed moment as a calendar event: its length and title as chosen,
// and every clock's time with its zone in the description, as "Copy times"
// writes them. The host keeps the file and opens it with the desktop's calendar.
export function addToCalendar() {
  const at = state.previewAt;
  if (at === null || !state.settings) return Promise.resolve();
  const snap = snapshotAt(new Date(at));
  const text = meetingFile({
    start: at,
    minutes: Number(lengthEl.value) || DEFAULT_LENGTH,
    summary: meetingSummary(summaryEl.value, defaultSummary()),
    description: copyText(snap, true),
    uid: eventId(),
    stamp: Date.now(),
  });
  return desk.addToCalendar(text).then((report) => {
    if (report && report.opened) notify(_('Opening the meeting in your calendar'));
    // TRANSLATORS: {path} is where the widget saved the meeting's calendar file.
    else if (report && report.path) notify(fill(_('No calendar app opened the meeting. It is saved as {path}'), { path: report.path }));
    else notify(_('The meeting could not be saved'));
  });
}

// One line per clock, ready to paste into a meeting invitation.
function copyText(snap, withZones) {
  const h12 = hour12();
  const locale = state.locale;
  return snap
    .map((e) => {
      let line = e.date + ' · ' + timeText(e.hour, e.minute, h12, locale) + (withZones ? ' ' + (e.abbr || fmtOff(e.off, locale)) : '') + ' — ' + cityName(e.city, locale);
      if (e.city.label) line += ' (' + e.city.label + ')';
      if (e.isHome) line += ' ★';
      return line;
    })
    .join('\n');
}

// The asynchronous clipboard refuses without focus or permission; the copy
// command through a throw-away text area still works then.
function writeClipboard(text) {
  const viaCommand = () => {
    const prev = document.activeElement;
    const ta = document.createElement('textarea');
    ta.value = text;
    ta.setAttribute('readonly', '');
    ta.style.position = 'fixed';
    ta.style.left = '-9999px';
    document.body.appendChild(ta);
    ta.select();
    try {
      document.execCommand('copy');
    } catch (_) {
      /* nothing more to try */
    }
    ta.remove();
    if (prev && prev !== document.body && typeof prev.focus === 'function') prev.focus();
  };
  try {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      return navigator.clipboard.writeText(text).catch(viaCommand);
    }
  } catch (_) {
    /* fall through to the copy command */
  }
  viaCommand();
  return Promise.resolve();
}

// The times shown, copied. With zones, each time carries its zone's
// abbreviation or offset, for an invitation read in places the sender does
// not know.
export function copyTimes(withZones) {
  const zoned = withZones === true;
  const snap = snapshotAt(shiftedNow());
  // With no clocks there is nothing to copy: leave the user's clipboard alone.
  if (!snap.length) return Promise.resolve();
  const done = () => notify(zoned ? _('Meeting times copied with time zones') : _('Meeting times copied'));
  return writeClipboard(copyText(snap, zoned)).then(done, done);
}

// The head while previewing: its state and its tagline (markup), for the
// rows' head; null while live, when the head shows its own.
export function previewHead() {
  if (!previewing()) return null;
  return {
    // TRANSLATORS: the head's state: the card shows a planned time.
    state: pgettext('head state', 'Planning'),
    // TRANSLATORS: the tagline; the part in <em> … </em> is drawn in italics.
    // {delta} is how far ahead or back the preview is, e.g. "3h ahead".
    tagline: fill(emphasised(_('Previewing <em>{delta}</em>')), { delta: esc(roughDelta(shiftMinutes(), state.locale)) }),
  };
}

// Spoken previews. Every refresh passes here, but only a change of the
// preview speaks: the minute's refresh and the 20-second one stay silent.
const PREVIEW_SPEECH_MS = 700; // the preview is spoken once scrubbing pauses this long
let spokenPreview = null; // the preview of the last refresh
let speechTimer = 0;

function previewSpeech() {
  const snap = snapshotAt(shiftedNow());
  const h = snap.find((e) => e.isHome);
  if (!h) return '';
  const h12 = hour12();
  const locale = state.locale;
  // TRANSLATORS: spoken while previewing: {day} a short weekday, {time} a
  // time, {clocks} the list of every clock and its time ("London 2:05 PM, …").
  return fill(_('Preview {day} {time}. {clocks}'), {
    day: dayName(h.dow, locale),
    time: timeText(h.hour, h.minute, h12, locale),
    clocks: listText(snap.map((e) => cityName(e.city, locale) + ' ' + timeText(e.hour, e.minute, h12, locale)), locale),
  });
}

export function speakShift() {
  const at = state.previewAt;
  if (at === spokenPreview) return;
  spokenPreview = at;
  clearTimeout(speechTimer);
  speechTimer = 0;
  if (at === null) {
    announce(_('Back to live'));
    return;
  }
  speechTimer = setTimeout(() => {
    speechTimer = 0;
    const text = state.previewAt !== null && previewSpeech();
    if (text) announce(text);
  }, PREVIEW_SPEECH_MS);
}
