// The clock rows and the card's head: one row per clock with its scene,
// time, date, status pill and day ring, and the head's date, live state and
// tagline. Also what happens on a row: its tools, the rename field, the
// working-hours editor and reordering by grip or keyboard. The editors live
// here because they are drawn inside a row and last only as long as it does.
// Reads the state, writes the list; changes go through the actions.

import { moveCity, removeCity, setHome, setLabel, setOwnHours } from '../app/actions.js';
import { acceptWritten, byId, capturePointer, setAttr, setHTML, setText, viewportRect } from './dom.js';
import { ICON, STATUS_COLOR, emphasised, esc, hourOptions, keepLtr } from '../drawing/markup.js';
import { cityName, countryName } from '../language/local-names.js';
import { planNotes } from '../model/planning.js';
import { drawScene } from '../drawing/scene.js';
import { END_HOURS, START_HOURS, hasOwnHours } from '../model/settings-model.js';
import { _, fill, ngettext, pgettext } from '../language/i18n.js';
import { hour12, isRtl, previewing, say, state } from '../app/state.js';
import { dayName, fmtDelta, fmtDur, fmtOff, fmtTime, isDaytime, relativeDay, timeText } from '../model/time.js';

const card = byId('card');
const list = byId('list');

// Ids of cities that have had a row since the page loaded: only rows that
// are really new play the entrance animation after a rebuild.
const knownRows = new Set();
// The scene markup each row element last received, so that an unchanged
// skyline is never re-parsed (it changes at most every ten local minutes).
const sceneMemory = new WeakMap();
// Rename fields the user is typing in; the periodic refresh leaves their
// sub line alone instead of throwing the typed text away.
const openRenames = new WeakSet();

const rowById = (id) => Array.from(list.querySelectorAll('.row')).find((r) => r.dataset.id === id);
const cityById = (id) => state.settings.cities.find((c) => c.id === id);

function rowMarkup(city) {
  // TRANSLATORS: the tooltip of a row's grip, which is dragged up or down.
  const grip = _('Drag to reorder');
  const makeHome = _('Make home base');
  return '<div class="row' + (knownRows.has(city.id) ? '' : ' new') + '" data-id="' + esc(city.id) + '" role="listitem" tabindex="0">' +
    '<div class="scene"></div><div class="scrim"></div>' +
    '<span class="grip" title="' + esc(grip) + '">' + ICON.grip + '</span>' +
    '<div class="info"><div class="name"><span class="star" hidden>' + ICON.star + '</span><span class="nm"></span></div>' +
    '<div class="sub"></div><div class="pw"></div></div>' +
    '<div class="clock tnum"><span class="t"></span><span class="ap"></span><div class="d"></div></div>' +
    '<div class="ring"></div>' +
    '<div class="tools">' +
    '<button type="button" data-act="home" title="' + esc(makeHome) + '" aria-label="' + esc(makeHome) + '">' + ICON.star + '</button>' +
    '<button type="button" data-act="rename" title="' + esc(_('Add a name (e.g. a teammate)')) + '" aria-label="' + esc(_('Rename')) + '">' + ICON.pen + '</button>' +
    '<button type="button" data-act="hours" title="' + esc(_('Work hours')) + '" aria-label="' + esc(_('Work hours')) + '">' + ICON.hours + '</button>' +
    '<button type="button" data-act="remove" class="danger" title="' + esc(_('Remove')) + '" aria-label="' + esc(_('Remove')) + '">' + ICON.x + '</button>' +
    '</div></div>';
}

// Rows rebuilt and not filled in yet: a hidden card fills them anyway, so
// that it shows whole the moment it appears.
let unfilled = false;
export const rowsUnfilled = () => unfilled;

// A new list of rows, empty until the next refresh fills them in.
export function rebuildRows() {
  unfilled = true;
  const settings = state.settings;
  // A removed clock's row is gone; should it come back, it is new again.
  const shown = new Set(settings.cities.map((c) => c.id));
  for (const id of knownRows) if (!shown.has(id)) knownRows.delete(id);
  list.innerHTML = settings.cities.map(rowMarkup).join('');
  for (const row of list.querySelectorAll('.row.new')) {
    row.addEventListener('animationend', () => row.classList.remove('new'), { once: true });
  }
  for (const city of settings.cities) knownRows.add(city.id);
  const none = settings.cities.length === 0;
  byId('empty').hidden = !none;
  byId('foot').hidden = none;
}

// What the hour means for a call, seen from the home base or from a teammate.
export function pill(status, isHome, locale = 'en') {
  let icon, text;
  if (status.kind === 'work') {
    icon = isHome ? ICON.clock : ICON.phone;
    // TRANSLATORS: status pills: what the hour means for a call, at the home
    // base ("Your …") or at a teammate's clock. Keep them short.
    if (status.left > 60) text = isHome ? _('Your work hours') : _('Good time to call');
    // TRANSLATORS: {time} is a duration such as "45m".
    else text = fill(isHome ? _('Wrapping up · {time}') : _('Ends in {time}'), { time: fmtDur(status.left, locale) });
  } else if (status.kind === 'edge') {
    icon = ICON.clock;
    // TRANSLATORS: {time} is a duration such as "1h 30m".
    text = status.after ? _('After hours') : fill(_('Starts in {time}'), { time: fmtDur(status.before, locale) });
  } else if (status.kind === 'weekend') {
    icon = ICON.leaf;
    text = isHome ? _('Your weekend') : pgettext('status pill', 'Weekend');
  } else if (status.kind === 'holiday') {
    icon = ICON.flag;
    text = isHome ? _('Your holiday') : pgettext('status pill', 'Holiday');
  } else {
    icon = ICON.moon;
    text = isHome ? _('Your night') : _('Asleep');
  }
  // A holiday's name is its tooltip.
  const tip = status.kind === 'holiday' ? ' title="' + esc(status.name) + '"' : '';
  return '<span class="pill ' + status.kind + '"' + tip + '>' + icon + esc(text) + '</span>';
}

// The day ring fills clockwise from midnight at the top with the elapsed
// part of the local day; a sun or a moon sits in its middle.
const RING_R = 21;
const RING_C = 2 * Math.PI * RING_R;
const SUN_GLYPH = '<circle r="4.6"/><path fill="none" stroke-width="1.6" stroke-linecap="round" d="' +
  'M0 -7.8V-10.2M0 7.8V10.2M-7.8 0H-10.2M7.8 0H10.2' +
  'M5.5 5.5L7.2 7.2M-5.5 5.5L-7.2 7.2M5.5 -5.5L7.2 -7.2M-5.5 -5.5L-7.2 -7.2"/>';
const MOON_GLYPH = '<path stroke="none" d="M1.6 -6.6A6.8 6.8 0 1 0 6.6 1.6A5.4 5.4 0 0 1 1.6 -6.6z"/>';
const ringDash = (e) => ((RING_C * e.hourOfDay) / 24).toFixed(1) + ' ' + RING_C.toFixed(1);
function ring(e, theme) {
  const day = isDaytime(e.hourOfDay);
  const glyph = theme === 'paper' ? (day ? '#b8893a' : '#526659') : (day ? '#f1c96b' : '#c9d3e6');
  return '<svg width="52" height="52" viewBox="-26 -26 52 52" aria-hidden="true" focusable="false">' +
    '<circle r="' + RING_R + '" fill="none" stroke="currentColor" stroke-opacity="0.16" stroke-width="3"/>' +
    '<circle class="arc" r="' + RING_R + '" fill="none" stroke="' + STATUS_COLOR[e.status.kind] + '" stroke-width="3" stroke-linecap="round" stroke-dasharray="' +
    ringDash(e) + '" transform="rotate(-90)"/>' +
    '<g fill="' + glyph + '" stroke="' + glyph + '">' + (day ? SUN_GLYPH : MOON_GLYPH) + '</g></svg>';
}

// A minute moves the ring's arc and nothing else: while the sun or moon, the
// theme and the status colour stay, only the arc's length is set, and the
// ring keeps its nodes (no new markup to parse, lay out and collect).
const ringDrawn = new WeakMap();
function writeRing(el, e, theme) {
  const shape = theme + '|' + isDaytime(e.hourOfDay) + '|' + e.status.kind;
  const arc = ringDrawn.get(el) === shape && el.querySelector('.arc');
  if (arc) {
    setAttr(arc, 'stroke-dasharray', ringDash(e));
    return;
  }
  el.innerHTML = ring(e, theme);
  ringDrawn.set(el, shape);
}

function subLine(e, locale) {
  const c = e.city;
  return (c.label ? '<span class="who">' + esc(c.label) + '</span> · ' : esc(countryName(c.country, locale)) + ' · ') +
    (e.abbr ? esc(e.abbr) + ' · ' : '') + keepLtr(fmtOff(e.off, locale), isRtl());
}

function dateLine(e, locale) {
  const when = e.dayOffset === 1 || e.dayOffset === -1
    ? esc(dayName(e.dow, locale)) + ' · <b>' + esc(relativeDay(e.dayOffset, locale)) + '</b>'
    : esc(e.date);
  return e.isHome ? when : when + ' · ' + fmtDelta(e.diff, locale);
}

// The notes of planning.js on a row: the pill's tooltip and the date line's
// clock-change badge. Returns what the row's label gains.
function writePlanNotes(row, e, at) {
  const notes = planNotes(e, at, state.settings, state.holidays, state.locale);
  const pillEl = row.querySelector('.pill');
  if (pillEl) {
    if (notes.tips.length) setAttr(pillEl, 'title', notes.tips.join('\n'));
    else if (pillEl.hasAttribute('title')) pillEl.removeAttribute('title');
  }
  // The badge is left alone while it still says the same.
  const dateEl = row.querySelector('.d');
  const oldBadge = dateEl.querySelector('.dst');
  // TRANSLATORS: the badge's tooltip; {change} is e.g. "forward 1h on Sun, Mar 30".
  const title = notes.change ? fill(_('Clocks go {change}'), { change: notes.change }) : '';
  const same = !!oldBadge && !!notes.change && oldBadge.title === title;
  if (oldBadge && !same) oldBadge.remove();
  if (notes.change && !same) {
    // TRANSLATORS: the date line's badge for a daylight saving time change this week.
    dateEl.insertAdjacentHTML('beforeend', '<span class="dst" title="' + esc(title) + '">' + esc(_('DST')) + '</span>');
  }
  return notes.spoken;
}

// Changes rows in place from a snapshot at `at`: a tick must not rebuild the
// list (it would replay the entrance animation and re-parse every skyline).
export function refreshRows(snap, at) {
  const theme = card.dataset.theme;
  const h12 = hour12();
  const locale = state.locale;
  const rows = list.querySelectorAll('.row');
  for (let i = 0; i < rows.length && i < snap.length; i++) {
    const row = rows[i];
    const e = snap[i];
    const c = e.city;
    row.classList.toggle('home', e.isHome);
    const star = row.querySelector('.star');
    if (star.hidden !== !e.isHome) star.hidden = !e.isHome;
    const name = cityName(c, locale);
    setText(row.querySelector('.nm'), name);
    const sub = row.querySelector('.sub');
    const field = sub.querySelector('input.rename');
    if (!field || !openRenames.has(field)) setHTML(sub, subLine(e, locale));
    setHTML(row.querySelector('.pw'), pill(e.status, e.isHome, locale));
    const ft = fmtTime(e.hour, e.minute, h12, locale);
    setText(row.querySelector('.t'), ft.t);
    setText(row.querySelector('.ap'), ft.ap);
    // Languages that put the day period first ("午後 2:05") show it first.
    const clockEl = row.querySelector('.clock');
    if (clockEl.classList.contains('ap-first') !== !!ft.apFirst) clockEl.classList.toggle('ap-first', !!ft.apFirst);
    setHTML(row.querySelector('.d'), dateLine(e, locale));
    writeRing(row.querySelector('.ring'), e, theme);
    // TRANSLATORS: a row's accessible name, e.g. "Tokyo: 9:05 PM, Tue, Mar 4";
    // the row's notes (", back in 10h") may follow it.
    const named = fill(_('{city}: {time}, {date}'), { city: name, time: timeText(e.hour, e.minute, h12, locale), date: e.date });
    setAttr(row, 'aria-label', named + writePlanNotes(row, e, at));
    acceptWritten(row.querySelector('.pw'));
    acceptWritten(row.querySelector('.d'));
    const scene = drawScene(c, e.hourOfDay, theme);
    if (sceneMemory.get(row) !== scene) {
      row.querySelector('.scene').innerHTML = scene;
      sceneMemory.set(row, scene);
    }
  }
  unfilled = false;
}

// The head: the home base's date, "Live" or the preview's state, and the
// tagline; `preview` is the scrubber's head while previewing (previewHead).
export function refreshHead(homeEntry, preview) {
  if (homeEntry) {
    setText(byId('today-date'), homeEntry.date);
    const live = byId('today-state');
    // TRANSLATORS: the head's state: the card shows the live time.
    setText(live, preview ? preview.state : pgettext('head state', 'Live'));
    live.classList.toggle('planning', !!preview);
  }
  const n = state.settings.cities.length;
  // TRANSLATORS: the tagline; the part in <em> … </em> is drawn in italics.
  setHTML(byId('tagline'), preview
    ? preview.tagline
    : fill(emphasised(ngettext('{n} city. <em>No borders.</em>', '{n} cities. <em>No borders.</em>', n)), { n }));
}

// A label names the person or team behind a clock. Enter or leaving the
// field keeps it; Escape drops the edit without touching the record.
export function rename(id) {
  const row = rowById(id);
  const city = cityById(id);
  if (!row || !city) return;
  const sub = row.querySelector('.sub');
  sub.innerHTML = '<input class="rename" maxlength="32" placeholder="' + esc(_('Teammate or team, e.g. Vellamy · Design')) + '" value="' +
    esc(city.label || '') + '">';
  const field = sub.querySelector('input');
  openRenames.add(field);
  let ended = false;
  const end = (commit) => {
    if (ended) return;
    ended = true;
    openRenames.delete(field);
    setLabel(id, commit ? field.value : null);
  };
  field.addEventListener('keydown', (ev) => {
    if (ev.isComposing) return;
    if (ev.key === 'Enter') {
      ev.preventDefault();
      end(true);
    } else if (ev.key === 'Escape') {
      // The document's Escape would otherwise close a panel or end a preview.
      ev.preventDefault();
      ev.stopPropagation();
      end(false);
    }
  });
  field.addEventListener('blur', () => end(true));
  field.focus();
  field.select();
}

// A row's own working hours: a small strip over the row with the two hour
// lists and "Use default". A choice applies at once; Escape or moving the
// focus elsewhere closes it.
let hoursEditor = null; // { id, el }: the clock being edited and the strip

function hoursEditorMarkup(city) {
  const own = hasOwnHours(city);
  const ws = own ? city.workStart : state.settings.workStart;
  const we = own ? city.workEnd : state.settings.workEnd;
  const h12 = hour12();
  const locale = state.locale;
  const name = cityName(city, locale);
  const hourText = (h, m, twelve) => timeText(h, m, twelve, locale);
  return '<div class="hours-ed" role="group" aria-label="' + esc(fill(_('Work hours for {city}'), { city: name })) + '">' +
    '<span class="hours-cap" aria-hidden="true">' + esc(fill(_('Work hours · {city}'), { city: name })) + '</span><span class="hours-ctl">' +
    '<select data-hours="start" aria-label="' + esc(_('Work starts')) + '">' + hourOptions(START_HOURS.from, START_HOURS.to, ws, h12, hourText) + '</select>' +
    '<span aria-hidden="true">–</span>' +
    '<select data-hours="end" aria-label="' + esc(_('Work ends')) + '">' + hourOptions(END_HOURS.from, END_HOURS.to, we, h12, hourText) + '</select>' +
    '<button type="button" class="link" data-hours="default">' + esc(_('Use default')) + '</button></span></div>';
}

function closeHoursEditor(refocus) {
  const ed = hoursEditor;
  if (!ed) return;
  hoursEditor = null;
  ed.el.remove();
  if (refocus) {
    const row = rowById(ed.id);
    const tool = row && row.querySelector('[data-act="hours"]');
    if (tool) tool.focus();
  }
}

export function openHoursEditor(id) {
  const row = rowById(id);
  const city = cityById(id);
  if (!row || !city) return;
  closeHoursEditor(false);
  row.insertAdjacentHTML('beforeend', hoursEditorMarkup(city));
  const el = row.lastElementChild;
  hoursEditor = { id, el };
  const [startEl, endEl] = el.querySelectorAll('select');
  el.addEventListener('change', () => {
    const start = Number(startEl.value);
    const end = Number(endEl.value);
    if (Number.isInteger(start) && Number.isInteger(end) && start < end) setOwnHours(id, start, end);
  });
  el.querySelector('[data-hours="default"]').addEventListener('click', () => {
    setOwnHours(id, null);
    closeHoursEditor(true);
  });
  el.addEventListener('keydown', (ev) => {
    if (ev.key !== 'Escape') return;
    // The document's Escape would otherwise close a panel or end a preview.
    ev.preventDefault();
    ev.stopPropagation();
    closeHoursEditor(true);
  });
  el.addEventListener('focusout', (ev) => {
    if (hoursEditor && hoursEditor.el === el && !el.contains(ev.relatedTarget)) closeHoursEditor(false);
  });
  startEl.focus();
}

list.addEventListener('click', (ev) => {
  const btn = ev.target.closest('[data-act]');
  const row = btn && btn.closest('.row');
  if (!row || !list.contains(row)) return;
  const act = btn.dataset.act;
  if (act === 'home') setHome(row.dataset.id);
  else if (act === 'remove') removeCity(row.dataset.id);
  else if (act === 'rename') rename(row.dataset.id);
  else if (act === 'hours') openHoursEditor(row.dataset.id);
});

card.addEventListener('dblclick', (ev) => {
  // The press that began the double click captured the pointer for a window
  // move, so the event arrives on the card: look at what lies under it.
  const el = ev.target === card ? document.elementFromPoint(ev.clientX, ev.clientY) : ev.target;
  // A double click inside an open rename field selects a word, nothing more.
  if (!el || el.closest('.rename')) return;
  const info = el.closest('.info');
  const row = info && info.closest('.row');
  if (row && list.contains(row)) rename(row.dataset.id);
});

// Reorder by the grip. The pitch is the row's height plus a fixed 8 px, so
// a drag of more than half a row swaps places.
list.addEventListener('pointerdown', (ev) => {
  const grip = ev.button === 0 && ev.target.closest('.grip');
  const row = grip && grip.closest('.row');
  if (!row || !state.settings) return;
  ev.preventDefault();
  const rows = Array.from(list.querySelectorAll('.row'));
  const from = rows.indexOf(row);
  const box = viewportRect(row);
  const pitch = box.height + 8 * box.zoom;
  const y0 = ev.clientY;
  let to = from;
  row.classList.add('dragging');
  const move = (e) => {
    const dy = e.clientY - y0;
    row.style.transform = 'translateY(' + dy + 'px)';
    to = Math.min(rows.length - 1, Math.max(0, from + Math.round(dy / pitch)));
    rows.forEach((r, j) => {
      if (r === row) return;
      if (from < j && j <= to) r.style.transform = 'translateY(' + -pitch + 'px)';
      else if (to <= j && j < from) r.style.transform = 'translateY(' + pitch + 'px)';
      else r.style.transform = '';
    });
  };
  const end = () => {
    for (const r of rows) {
      r.style.transform = '';
      r.classList.remove('dragging');
    }
    if (to !== from) moveCity(state.settings.cities.findIndex((c) => c.id === row.dataset.id), to);
  };
  capturePointer(grip, ev, move, end);
});

// Alt+ArrowUp and Alt+ArrowDown on a row (or on a tool inside it) move its
// clock one place, the same change as a grip drag; the focus follows the
// row into the rebuilt list.
list.addEventListener('keydown', (ev) => {
  if (!ev.altKey || ev.ctrlKey || ev.metaKey || ev.shiftKey) return;
  if (ev.key !== 'ArrowUp' && ev.key !== 'ArrowDown') return;
  const row = ev.target.closest('.row');
  const settings = state.settings;
  if (!settings || !row || !list.contains(row) || ev.target.closest('input, select, textarea')) return;
  ev.preventDefault();
  const from = settings.cities.findIndex((c) => c.id === row.dataset.id);
  const to = from + (ev.key === 'ArrowUp' ? -1 : 1);
  if (from < 0 || to < 0 || to >= settings.cities.length) return;
  const city = settings.cities[from];
  moveCity(from, to);
  const moved = rowById(city.id);
  if (moved) moved.focus();
  // TRANSLATORS: spoken after a clock moved; {position} and {count} are numbers.
  say(fill(_('{city} moved to position {position} of {count}'), { city: cityName(city, state.locale), position: to + 1, count: settings.cities.length }));
});

// Rows take the focus from the keyboard only: a press that moves the window
// must not leave a row focused, with its tools showing, once the pointer
// has gone. A field being edited still loses the focus (and commits).
list.addEventListener('mousedown', (ev) => {
  const editing = document.activeElement && document.activeElement.matches('input, select, textarea');
  if (!editing && ev.target.closest('.row') && !ev.target.closest('button, input, select, textarea')) ev.preventDefault();
});

