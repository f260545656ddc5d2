// Notices: the card's one notice line, the screen reader's announcements
// and the tray's summary of times. Reads the state, writes the notice line,
// the live region and the host's tray tooltip.

import { desk } from '../app/bridge.js';
import { announce, byId } from './dom.js';
import { esc } from '../drawing/markup.js';
import { fmtTime, timeText } from '../model/time.js';
import { cityName } from '../language/local-names.js';
import { hour12, state } from '../app/state.js';

const toastEl = byId('toast');

// One notice line for the whole face. A notice with an action (Undo) stays
// One notice line for the whole face. A notice with an action (Undo) stays
// long enough to be clicked, and for as long as the pointer rests on it or it
// holds the focus; a plain confirmation disappears quickly. A lasting notice
// (the host's, about the widget itself) comes back once a passing one has
// gone, until it is ended.
const ACTION_MS = 5000;
const PLAIN_MS = 1800;
// A notice with an action goes on catching clicks this long after it went:
// a click aimed at its action as it disappears must not reach the footer's
// link underneath.
const LEAVING_MS = 700;
let toastTimer = 0;
let leavingTimer = 0;
let shownNotice = 0; // serial of the notice on the line
let shown = null; // the notice on the line while it shows: { ms, action, undo }
let held = false; // the pointer rests on the notice or it holds the focus
let lastingNotice = null;

function hideToast() {
  clearTimeout(toastTimer);
  toastTimer = 0;
  const hadAction = toastEl.classList.contains('with-action');
  shown = null;
  toastEl.classList.remove('show');
  toastEl.classList.remove('with-action');
  clearTimeout(leavingTimer);
  leavingTimer = 0;
  toastEl.classList.toggle('leaving', hadAction);
  if (hadAction) {
    leavingTimer = setTimeout(() => {
      leavingTimer = 0;
      toastEl.classList.remove('leaving');
    }, LEAVING_MS);
  }
  if (lastingNotice && !toastEl.classList.contains('lasting')) showToast(lastingNotice);
}

function armTimer() {
  clearTimeout(toastTimer);
  toastTimer = shown && shown.ms && !held ? setTimeout(hideToast, shown.ms) : 0;
}

function runAction() {
  const action = shown && shown.action;
  if (!action) return false;
  // Hide first, so that an action may answer with a notice of its own.
  hideToast();
  action();
  return true;
}

function showToast(notice) {
  const { message, label, action, lasting, undo } = notice;
  if (lasting) lastingNotice = notice;
  toastEl.classList.toggle('lasting', !!lasting);
  const withAction = !!label && typeof action === 'function';
  toastEl.innerHTML = esc(message) + (withAction ? ' <button type="button" class="link toast-action">' + esc(label) + '</button>' : '');
  // A plain notice shown while an action's is going (the lasting one coming
  // back) keeps its late clicks caught.
  if (withAction) {
    clearTimeout(leavingTimer);
    leavingTimer = 0;
    toastEl.classList.remove('leaving');
  }
  toastEl.classList.toggle('with-action', withAction);
  shown = { ms: lasting ? 0 : withAction ? ACTION_MS : PLAIN_MS, action: withAction ? action : null, undo: withAction && !!undo };
  held = withAction && (toastEl.matches(':hover') || toastEl.contains(document.activeElement));
  if (withAction) toastEl.querySelector('button').addEventListener('click', runAction, { once: true });
  toastEl.classList.add('show');
  armTimer();
}

// Resting on the notice or focusing its action keeps it; leaving it gives it
// its whole time again. A plain notice lets the pointer through and is not held.
function hold(on) {
  const next = on && !!shown && !!shown.action;
  if (next === held) return;
  held = next;
  armTimer();
}
toastEl.addEventListener('pointerenter', () => hold(true));
toastEl.addEventListener('pointerleave', () => hold(toastEl.contains(document.activeElement)));
toastEl.addEventListener('focusin', () => hold(true));
toastEl.addEventListener('focusout', (e) => hold(toastEl.contains(e.relatedTarget) || toastEl.matches(':hover')));
// A click on a notice that is going, or gone a moment ago, ends there.
toastEl.addEventListener('click', (e) => {
  if (!shown) e.stopPropagation();
});

// Ctrl+Z: the Undo of the notice on the line, while it shows. Returns whether
// there was one.
export function undoNotice() {
  return !!shown && shown.undo && runAction();
}

let spokenSerial = 0;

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

// The tray's tooltip lists every clock at the live time, one line each
// ("London 2:05 PM"), whatever the card previews. Sent only when it changed,
// together with the clock the panel shows, if the settings name one.
const SUMMARY_MAX = 400;
let sentTray = null;
export function traySummary(snap) {
  const h12 = hour12();
  const locale = state.locale;
  const text = snap.map((e) => cityName(e.city, locale) + ' ' + timeText(e.hour, e.minute, h12, locale)).join('\n');
  return Array.from(text).slice(0, SUMMARY_MAX).join('');
}

// The widest time of the day in the card's format: the panel keeps the
// label's width from it, so the bar does not shift as the minutes turn.
const guides = new Map();
function widestTime(h12, locale) {
  const key = h12 + '|' + locale;
  if (!guides.has(key)) {
    let widest = '';
    for (let h = 0; h < 24; h++) {
      const t = timeText(h, 58, h12, locale);
      if (t.length > widest.length) widest = t;
    }
    guides.set(key, widest);
  }
  return guides.get(key);
}

// The clock the settings put in the panel, at the live time: its label or
// short code and its time as the card writes it ("TYO 23:05",
// "Priya 9:05 AM"), the width to keep, and the hours and minutes apart for
// an icon too small for the whole text. Null while the panel shows none.
export function panelTime(snap) {
  const id = state.settings && state.settings.panelClock;
  const entry = id ? snap.find((e) => e.city.id === id) : null;
  if (!entry) return null;
  const h12 = hour12();
  const locale = state.locale;
  const city = entry.city;
  const name = city.label || city.code || cityName(city, locale);
  const digits = fmtTime(entry.hour, entry.minute, h12, locale).t.split(/[^\p{Nd}]+/u).filter(Boolean);
  const [hours, minutes] = digits.length === 2 ? digits : [String(entry.hour), String(entry.minute).padStart(2, '0')];
  return {
    label: name + ' ' + timeText(entry.hour, entry.minute, h12, locale),
    guide: name + ' ' + widestTime(h12, locale),
    hours,
    minutes,
    half: entry.minute >= 30,
  };
}

export function sendTraySummary(snap) {
  const text = traySummary(snap);
  const panel = panelTime(snap);
  const sent = JSON.stringify([text, panel]);
  if (sent === sentTray || typeof desk.setTraySummary !== 'function') return;
  sentTray = sent;
  desk.setTraySummary(text, panel);
}
