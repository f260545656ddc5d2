// The face's entry: the render pass, the minute, the keyboard shortcuts, the
// host's events and the boot. With the test API (test-api.js) the only module
// that puts the DOM parts together.

import { followShift, previewHead, refreshFooter, speakShift } from './view/scrubber.js';
import { fallbackBridge, SITE_PATH, desk } from './app/bridge.js';
import { renderDesktop, renderLook, syncPulse } from './view/look.js';
import { renderNotices, sendTraySummary, undoNotice } from './view/notices.js';
import { renderPanels, renderResults, renderSettings } from './view/panels.js';
import { renderTeam } from './view/team-panel.js';
import { renderPageTexts } from './view/page-texts.js';
import { rebuildRows, refreshHead, refreshRows, rowsUnfilled } from './view/rows.js';
import { fitToFonts } from './view/window-fit.js';
import { loadFonts } from './view/fonts.js';
import './view/drag.js';
import { refreshTimeField, renderTimeField } from './view/time-field.js';
import * as actions from './app/actions.js';
import { byId } from './view/dom.js';
import { isRecord, osOf, settingsFrom } from './model/settings-model.js';
import { loadLocalNames, localHolidays, localNamesReady } from './language/local-names.js';
import { REDRAW, endLasting, render, notifyLasting, previewing, setRenderer, shiftedNow, snapshotAt, state, textDirection } from './app/state.js';
import { _, fill } from './language/i18n.js';
import { ensureZones, offerAllZones, renewZones, zonesMissing, zonesRunOutSoon } from './app/zone-sync.js';
import { publishForTests } from './test-api.js';

// New zone rules from the host: everything computed from the older ones is
// drawn again.
function zonesArrived(fresh) {
  if (fresh) render(REDRAW.time, REDRAW.results);
}

// Brings everything time-dependent on the card up to date.
function refresh() {
  if (!state.settings) return;
  if (zonesRunOutSoon(Date.now())) renewZones().then(zonesArrived);
  // A hidden card is redrawn when it shows again; meanwhile only the
  // tray's list of times keeps up with the clock. Rows just built are filled
  // in all the same: the widget builds its card hidden, and its first frame
  // must not be empty rows.
  if (document.visibilityState === 'hidden' && !rowsUnfilled()) {
    sendTraySummary(snapshotAt(new Date()));
    return;
  }
  const at = shiftedNow();
  const snap = snapshotAt(at);
  const homeEntry = snap.find((e) => e.isHome);
  refreshRows(snap, at);
  refreshHead(homeEntry, previewHead());
  refreshFooter(snap, homeEntry);
  speakShift();
  sendTraySummary(previewing() ? snapshotAt(new Date()) : snap);
  syncPulse();
}

// The language of the card: the page's language and direction, and the
// names of places and holidays. A language's names arrive a moment after it
// is chosen (its table is loaded then); the card is drawn again with them.
// Returns whether the language changed since the last pass.
let baseHolidays = null; // the holiday table as loaded, with English names
let appliedLocale = 'en';
function applyLocale() {
  const locale = state.locale || 'en';
  if (!localNamesReady(locale)) {
    loadLocalNames(locale).then(() => {
      if (state.locale === locale) render(REDRAW.clocks, REDRAW.results, REDRAW.choice);
    });
  }
  state.holidays = localHolidays(baseHolidays, locale);
  const root = document.documentElement;
  if (root.getAttribute('lang') !== locale) root.setAttribute('lang', locale);
  const dir = textDirection(locale);
  if (root.getAttribute('dir') !== dir) root.setAttribute('dir', dir);
  const changed = locale !== appliedLocale;
  appliedLocale = locale;
  return changed;
}

// The reasons after which the time-dependent parts are brought up to date;
// a pass with no reason at all does that alone.
const TIMED = [REDRAW.time, REDRAW.clocks, REDRAW.choice, REDRAW.look, REDRAW.language];

// The one render pass: each DOM part reads the state and writes its part of
// the page. `reasons` are state.js's REDRAW names: what changed.
function renderPass(reasons = new Set()) {
  followShift(refresh);
  // A new language redraws everything that holds text.
  if (applyLocale()) {
    reasons = new Set([REDRAW.language, REDRAW.clocks, REDRAW.results, REDRAW.choice, REDRAW.time, ...(reasons.has(REDRAW.look) ? [REDRAW.look] : [])]);
  }
  const why = (reason) => reasons.has(reason);
  if (why(REDRAW.notice)) {
    renderNotices();
    return;
  }
  if (why(REDRAW.language)) renderPageTexts();
  if (why(REDRAW.look)) renderLook();
  if (state.settings && why(REDRAW.clocks)) rebuildRows();
  // A clock added or restored: its zone's rules follow in a moment.
  const zones = state.settings ? state.settings.cities.map((c) => c.tz) : [];
  if (zonesMissing(zones)) ensureZones(zones).then(() => zonesArrived(true));
  // The search lists every zone with its time.
  if (state.panel === 'add') offerAllZones().then(zonesArrived);
  // Rebuilt rows are empty until a refresh fills them: they are always filled at once.
  if (reasons.size === 0 || TIMED.some(why)) refresh();
  // An open add panel follows removals and undo: its counter and, once a
  // slot is free again, its results.
  if (why(REDRAW.clocks) || why(REDRAW.results)) renderResults();
  const settingsChanged = why(REDRAW.choice) || why(REDRAW.os);
  if (why(REDRAW.panel)) {
    renderPanels();
    renderTeam();
  } else if (settingsChanged) renderSettings();
  if (why(REDRAW.timeField)) renderTimeField();
  else if (why(REDRAW.language) || settingsChanged) refreshTimeField();
  renderNotices();
}
setRenderer(renderPass);

// The minute. In the widget the host watches the wall clock and sends
// "minute" just after every boundary, and at once when the system clock is
// set or the machine wakes: the page's own timers run on a clock that stops
// in sleep and ignores clock changes, and every wake of the web engine costs
// far more CPU than the redraw. In a plain browser the page redraws 50 ms
// after every minute boundary itself; there the 20-second refresh is a
// safety net for sleep, resume and system clock changes, which leave the
// minute timer aimed at the wrong boundary. Before the settings arrive a
// minute redraws nothing (the boot draws the card).
let tickTimer = 0;
function tick() {
  refresh();
  clearTimeout(tickTimer);
  tickTimer = setTimeout(tick, 60000 - (Date.now() % 60000) + 50);
}
if (desk.keepsMinute) desk.on('minute', refresh);
else setInterval(refresh, 20000);
// The system's time zone database was updated, or the user chose another
// zone: the rules are asked for again and every clock redrawn with them.
desk.on('zones', () => renewZones().then(zonesArrived));
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible') refresh();
});

// ---- keyboard shortcuts ----

document.addEventListener('keydown', (e) => {
  const mod = e.ctrlKey || e.metaKey;
  const key = typeof e.key === 'string' ? e.key.toLowerCase() : '';
  if (mod && key === 'n') {
    e.preventDefault();
    actions.togglePanel('add');
  }
  if (mod && key === ',') {
    e.preventDefault();
    actions.togglePanel('settings');
  }
  if (mod && key === 't' && !e.shiftKey && !e.altKey) {
    e.preventDefault();
    actions.openTimeField(true);
  }
  // Ctrl+Z takes back the last removal while its notice shows; in a text
  // field it stays the field's own undo.
  if (mod && key === 'z' && !e.shiftKey && !e.altKey && !(e.target.closest && e.target.closest('input, textarea, select')) && undoNotice()) {
    e.preventDefault();
  }
  // Escape closes an open panel; with none open, the scrubber's own Escape
  // ends a preview.
  if (e.key === 'Escape' && !e.defaultPrevented && state.panel) actions.togglePanel(null);
});

byId('btn-hide').addEventListener('click', () => desk.hide());
byId('cta').addEventListener('click', () => desk.openSite(SITE_PATH));

// ---- host and desktop events ----

// The tray opens panels. The event only ever opens a panel: one already
// open stays as it is.
desk.on('ui:open', (name) => {
  if ((name === 'add' || name === 'settings') && state.panel !== name) actions.togglePanel(name);
});
// A team file opened from the desktop or given on the command line: the
// import shows what it would change, as for a pasted one. And a script's
// export: the card's team file, written by the host where it was asked.
desk.on('team:import', (payload) => {
  if (isRecord(payload) && typeof payload.text === 'string') actions.readTeam(payload.text, typeof payload.problem === 'string' ? payload.problem : '');
});
desk.on('team:export', () => {
  if (state.settings) desk.exportTeam(actions.teamText());
});
// A notice from the host about the widget itself stays until the host says
// it is over (null) or the page is loaded again. The host writes its notices
// in English, which is the catalogue's key, either as the text alone or as
// { text, values } for a text with {placeholders}.
desk.on('notice', (notice) => {
  if (typeof notice === 'string' && notice) notifyLasting(_(notice));
  else if (isRecord(notice) && typeof notice.text === 'string' && notice.text) {
    notifyLasting(fill(_(notice.text), isRecord(notice.values) ? notice.values : {}));
  } else if (notice === null) endLasting();
});
// A host that changes window settings by itself reports them, and the open
// settings panel follows; so does the desktop's shortcut service when the user
// binds other keys to show and hide the widget, and every text naming them.
desk.on('settings:changed', (patch) => {
  if (!isRecord(patch)) return;
  const { hotkey, ...rest } = patch;
  Object.assign(state.os, rest);
  if (typeof hotkey === 'string' && hotkey !== state.os.hotkey) {
    state.os.hotkey = hotkey;
    renderPageTexts();
  }
  renderSettings();
});

// The desktop's own settings, which the web engine does not see, arrive
// from the host: colour scheme, contrast and the animation switch.
function applyDesktop(patch) {
  if (!isRecord(patch)) return;
  const desktop = state.desktop;
  const scheme = patch.colorScheme;
  if (scheme === 'dark' || scheme === 'light') desktop.scheme = scheme;
  else if (scheme === 'none') desktop.scheme = null;
  if (patch.contrast === 'high' || patch.contrast === 'normal') desktop.highContrast = patch.contrast === 'high';
  if (typeof patch.reducedMotion === 'boolean') desktop.reduceMotion = patch.reducedMotion;
  renderDesktop();
  syncPulse();
  if (state.settings && state.settings.theme === 'auto') render(REDRAW.look);
}
desk.on('desktop:settings', applyDesktop);

// The rows' scenes and day rings follow the resolved theme too, so the
// whole card is refreshed at once rather than at its next minute.
const darkScheme = window.matchMedia ? window.matchMedia('(prefers-color-scheme: dark)') : null;
if (darkScheme) {
  darkScheme.addEventListener('change', () => {
    if (state.settings && state.settings.theme === 'auto') render(REDRAW.look);
  });
}

// ---- tests ----

if (window.__zwcTest) publishForTests(window.__zwcTest, { applyDesktop });

// ---- boot ----

// The public holiday table is generated by the build; without it (or when it
// fails to load) no day counts as a holiday.
const holidayTable = import('./generated/holidays.js').then((m) => m.PUBLIC_HOLIDAYS || null, () => null);
// The fonts load while the host answers; the first layout waits for them.
const fontsLoaded = loadFonts();

async function start(record) {
  baseHolidays = await holidayTable;
  state.holidays = localHolidays(baseHolidays, state.locale);
  const rec = isRecord(record) ? record : {};
  state.os = osOf(rec, state.os);
  state.settings = settingsFrom(rec);
  // Old zone names of stored clocks are matched to the database's before the first card.
  await ensureZones(state.settings.cities.map((c) => c.tz));
  state.languages = Array.isArray(rec.languages) ? rec.languages.filter((l) => typeof l === 'string') : Array.from(navigator.languages || []);
  actions.save();
  await actions.loadLanguage();
  await fontsLoaded;
  // A settings panel opened by the tray or a shortcut while the settings
  // were still loading was left empty; it gets its content now, as does an
  // open add panel.
  render(REDRAW.language, REDRAW.look, REDRAW.clocks, REDRAW.choice);
  if (!desk.keepsMinute) tick();
  fitToFonts();
  state.booted = true;
  if (window.__zwcTest) window.__zwcTest.booted = true;
}

// Should the host bridge fail outright, the stored settings are read
// directly so the user's clocks still appear (and are not overwritten).
desk.load().then(start, () => fallbackBridge().load().then(start));
