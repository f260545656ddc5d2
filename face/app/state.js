// The face's one state. Every live value the card shows or acts on lives
// here; the DOM parts read it while they render, and a user action changes it
// and asks for a render. Nothing else keeps its own copy.

import { MINUTE_MS, homeOf, snapshot } from '../model/time.js';
import { OS_DEFAULTS } from '../model/settings-model.js';

export const state = {
  // The user's settings (clocks and choices), saved through the bridge;
  // null until the boot has loaded them.
  settings: null,
  // The OS settings (the window's switches, the platform, the hotkey's keys):
  // the host's, never saved with the settings.
  os: { ...OS_DEFAULTS },
  // The previewed moment (ms, always a quarter hour of the real time line),
  // or null for live time. It stays put while the real clock runs on.
  previewAt: null,
  // Counts every setting of the preview, so the entry can restart its
  // countdown even when the value stayed the same.
  shiftTouches: 0,
  // The host's facts for the settings panel's keyboard shortcut row
  // ({ row, command, added, message }), asked for whenever the panel opens;
  // null while unknown and without a host. `busy` while an add or a removal
  // is out.
  shortcut: null,
  shortcutBusy: false,
  // Whether the typed-time field is open.
  timeField: false,
  // The open panel: "add", "settings", "team" or null.
  panel: null,
  // The team panel: "share" (the card's team file) or "import", the text
  // being imported, and what reading it gave ({ ok, team, notes } or
  // { ok: false, code, text, first }), null before anything was read.
  team: { mode: 'share', text: '', read: null },
  // The add panel's results and the highlighted one.
  matches: [],
  highlight: 0,
  // The clock whose working-hours editor is open, or null.
  hoursEditorId: null,
  // The desktop's own settings as the host reports them; until then (and
  // without a host) the engine's media queries decide.
  desktop: { scheme: null, highContrast: false, reduceMotion: false },
  // The public holiday table, once loaded (null without one).
  holidays: null,
  // The notice waiting to be shown: { message, label, action, undo, serial }.
  notice: null,
  // Words waiting for the screen reader: { text, serial }.
  speech: null,
  // Set once the first render has run with loaded settings.
  booted: false,
  // The effective language of the texts, the formats and the local names (a
  // BCP 47 tag: "en", "de", "pt-BR"), and the
  // desktop's preference list it is chosen from while the setting says
  // "system" (the host's environment, or the browser's languages).
  locale: 'en',
  languages: [],
};

// The instant the face shows: the previewed moment, else now.
export function shiftedNow() {
  return new Date(state.previewAt !== null ? state.previewAt : Date.now());
}

export const previewing = () => state.previewAt !== null;

// How far the preview is from now, in whole minutes; 0 while live.
export function shiftMinutes(now = Date.now()) {
  return state.previewAt === null ? 0 : Math.round((state.previewAt - now) / MINUTE_MS) || 0;
}

export const home = () => homeOf(state.settings);

export const hour12 = () => (state.settings ? state.settings.hour12 : true);

// The writing direction of a language: right to left for Arabic (and the
// other right-to-left scripts, should one be added), else left to right.
export const textDirection = (locale) => (/^(ar|he|fa|ur)(-|$)/.test(String(locale || '')) ? 'rtl' : 'ltr');
export const isRtl = () => textDirection(state.locale) === 'rtl';

// Every clock at an instant, under the current settings.
export const snapshotAt = (at) => snapshot(state.settings, at, state.holidays, state.locale);

// Why the card is drawn again: what changed since it was last drawn. A render
// with no reason brings the time-dependent parts up to date, as do the
// reasons marked so.
export const REDRAW = Object.freeze({
  time: 'time', //           the time shown (new zone rules): up to date
  clocks: 'clocks', //       clocks added, removed or moved: the rows rebuilt, up to date
  look: 'look', //           theme, size or layout applied, up to date
  choice: 'choice', //       a setting's value: its control redrawn, up to date
  language: 'language', //   every text written again, up to date
  os: 'os', //               an OS setting: its switch redrawn, nothing else
  panel: 'panel', //         the open panel shown, the other hidden
  results: 'results', //     the add panel's results redrawn
  notice: 'notice', //       only a queued notice or announcement shown
  timeField: 'timeField', // the typed-time field opened or closed
});

// The render pass is the entry's (renderPass in main.js, the one module that
// reaches every DOM part, which import this one); it hands it over at its
// start, before any action can run.
let renderPass = () => {};
export function setRenderer(pass) {
  renderPass = pass;
}
export function render(...reasons) {
  renderPass(new Set(reasons));
}

// Queues a notice for the notice line: a message, optionally with an action
// button (label and callback), and renders it. An action that takes back
// what the user just did (`undo`) also answers Ctrl+Z while it shows.
let noticeSerial = 0;
export function notify(message, label, action, undo = false) {
  noticeSerial += 1;
  state.notice = { message, label, action, undo, serial: noticeSerial };
  render(REDRAW.notice);
}

// Queues a notice that stays on the line until the page loads again: what
// the host has to tell the user about the widget itself.
export function notifyLasting(message) {
  noticeSerial += 1;
  state.notice = { message, lasting: true, serial: noticeSerial };
  render(REDRAW.notice);
}

// Ends the lasting notice: what the host had to say is over.
export function endLasting() {
  noticeSerial += 1;
  state.notice = { ended: true, serial: noticeSerial };
  render(REDRAW.notice);
}

// Queues words for the screen reader's polite announcement.
export function say(text) {
  noticeSerial += 1;
  state.speech = { text, serial: noticeSerial };
  render(REDRAW.notice);
}
