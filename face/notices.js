// Notices: the card's one notice line, the screen reader's announcements
// and the tray's summary of times. Reads the state, writes the notice line,
// the live region and the host's tray tooltip.

import { desk } from './bridge.js';
import { byId } from './dom.js';
import { esc } from './markup.js';
import { dayName, listText, timeText } from './time.js';
import { cityName } from './local-names.js';
import { _, fill } from './i18n.js';
import { hour12, shiftedNow, snapshotAt, state } from './state.js';

const toastEl = byId('toast');
const announcerEl = byId('announcer');

// One notice line for the whole face. A notice with an action (Undo) stays
// long enough to be clicked; a plain confirmation disappears quickly. A
// lasting notice (the host's, about the widget itself) comes back once a
// passing one has gone, until it is ended.
let toastTimer = 0;
let shownNotice = 0; // serial of the notice on the line
let lastingNotice = null;
function hideToast() {
  clearTimeout(toastTimer);
  toastTimer = 0;
  toastEl.classList.remove('show');
  toastEl.classList.remove('with-action');
  if (lastingNotice && !toastEl.classList.contains('lasting')) showToast(lastingNotice);
}

function showToast(notice) {
  const { message, label, action, lasting } = notice;
  if (lasting) lastingNotice = notice;
  toastEl.classList.toggle('lasting', !!lasting);
  const withAction = !!label && typeof action === 'function';
  toastEl.innerHTML = esc(message) + (withAction ? ' <button type="button" class="link toast-action">' + esc(label) + '</button>' : '');
  toastEl.classList.toggle('with-action', withAction);
  if (withAction) {
    toastEl.querySelector('button').addEventListener('click', () => {
      // Hide first, so that an action may answer with a notice of its own.
      hideToast();
      action();
    }, { once: true });
  }
  toastEl.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = lasting ? 0 : setTimeout(hideToast, withAction ? 5000 : 1800);
}

// One visually hidden polite live region says what a screen reader would
// otherwise miss: a row moved from the keyboard and the previewed times.
let spokenSerial = 0;
function announce(text) {
  // The same words twice in a row would not be read again; a trailing
  // no-break space makes the repeat a change.
  announcerEl.textContent = announcerEl.textContent === text ? text + '\u00a0' : text;
}

// Shows what was queued since the last pass.
export function renderNotices() {
  const notice = state.notice;
  if (notice && notice.serial !== shownNotice) {
    shownNotice = notice.serial;
    if (!notice.ended) {
      showToast(notice);
    } else if (lastingNotice) {
      lastingNotice = null;
      if (toastEl.classList.contains('lasting')) hideToast();
    }
  }
  const speech = state.speech;
  if (speech && speech.serial !== spokenSerial) {
    spokenSerial = speech.serial;
    announce(speech.text);
  }
}

// Spoken previews. Every refresh passes here, but only a change of the
// shift speaks: the minute's refresh and the 20-second one stay silent.
const PREVIEW_SPEECH_MS = 700; // the preview is spoken once scrubbing pauses this long
let spokenShift = 0; // the shift of the last refresh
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
  const shift = state.shift;
  if (shift === spokenShift) return;
  spokenShift = shift;
  clearTimeout(speechTimer);
  speechTimer = 0;
  if (shift === 0) {
    announce(_('Back to live'));
    return;
  }
  speechTimer = setTimeout(() => {
    speechTimer = 0;
    const text = state.shift !== 0 && previewSpeech();
    if (text) announce(text);
  }, PREVIEW_SPEECH_MS);
}

// The tray's tooltip lists every clock at the live time, one line each
// ("London 2:05 PM"), whatever the card previews. Sent only when it changed.
const SUMMARY_MAX = 400;
let sentSummary = null;
export function traySummary(snap) {
  const h12 = hour12();
  const locale = state.locale;
  const text = snap.map((e) => cityName(e.city, locale) + ' ' + timeText(e.hour, e.minute, h12, locale)).join('\n');
  return Array.from(text).slice(0, SUMMARY_MAX).join('');
}
export function sendTraySummary(snap) {
  const text = traySummary(snap);
  if (text === sentSummary || typeof desk.setTraySummary !== 'function') return;
  sentSummary = text;
  desk.setTraySummary(text);
}

