// The two panels: "add a city" (the search and its results) and the
// settings. Reads the state, writes the panels; every choice goes through
// the actions.

import {
  addCity, openTeam, setChoice, setLanguage, setHighlight, setOpacity, setPanelClock, setWorkHour, toggleHolidays, togglePanel,
  toggleWindowSwitch,
} from '../app/actions.js';
import { SITE_PATH, desk } from '../app/bridge.js';
import { byId } from './dom.js';
import { esc, hourOptions, keepLtr } from '../drawing/markup.js';
import { searchCities } from '../model/catalogue.js';
import { cityName, countryName } from '../language/local-names.js';
import { END_HOURS, MAX_CITIES, START_HOURS } from '../model/settings-model.js';
import { LANGUAGES, _, fill, ngettext, pgettext } from '../language/i18n.js';
import { home, hour12, isRtl, state } from '../app/state.js';
import { fmtDelta, fmtOff, fmtTime, offsetMin, timeText } from '../model/time.js';

const panelAddEl = byId('panel-add');
const panelSettingsEl = byId('panel-settings');
const btnAddEl = byId('btn-add');
const btnSettingsEl = byId('btn-settings');
const qEl = byId('q');
const resultsEl = byId('results');
const slotsEl = byId('slots');

// ---- the add panel ----

// A city already on the card stays in the list, dimmed, but is no choice:
// assistive technology hears it as unavailable.
function resultMarkup(c, i, onCard, now, homeOff, hasHome) {
  const added = onCard.has(c.id);
  const off = offsetMin(c.tz, now);
  const highlighted = i === state.highlight;
  const locale = state.locale;
  let right;
  if (added) {
    // TRANSLATORS: a search result already on the card.
    right = '✓ ' + esc(_('Added'));
  } else {
    const local = new Date(now.getTime() + off * 60000);
    const ft = fmtTime(local.getUTCHours(), local.getUTCMinutes(), hour12(), locale);
    right = ft.apFirst ? esc(ft.ap) + ' <b>' + esc(ft.t) + '</b>' : '<b>' + esc(ft.t) + '</b>' + (ft.ap ? ' ' + esc(ft.ap) : '');
    if (hasHome) right += '<br>' + esc(fmtDelta(off - homeOff, locale));
  }
  return (
    '<button type="button" class="res' + (highlighted ? ' hl' : '') + (added ? ' added' : '') + '"' +
    ' data-i="' + i + '" role="option" aria-selected="' + highlighted + '"' + (added ? ' aria-disabled="true"' : '') + '>' +
    '<span><span class="rn">' + esc(cityName(c, locale)) + '</span><br>' +
    '<span class="rc">' + esc(countryName(c.country, locale)) + ' · ' + keepLtr(fmtOff(off, locale), isRtl()) + '</span></span>' +
    '<span class="rt tnum">' + right + '</span></button>'
  );
}

export function renderResults() {
  const settings = state.settings;
  if (state.panel !== 'add' || !settings) return;
  slotsEl.textContent = settings.cities.length + '/' + MAX_CITIES;
  if (settings.cities.length >= MAX_CITIES) {
    resultsEl.innerHTML = '<p class="no-res">' +
      esc(fill(ngettext('All {n} clock is in use.', 'All {n} clocks are in use.', MAX_CITIES), { n: MAX_CITIES })) + '<br>' +
      esc(_('Hover a clock and press × to swap it out.')) + '</p>';
    return;
  }
  state.matches = searchCities(qEl.value, state.locale);
  state.highlight = Math.min(state.highlight, Math.max(0, state.matches.length - 1));
  if (!state.matches.length) {
    resultsEl.innerHTML = '<p class="no-res">' + esc(_('No match. Try a country, a bigger nearby city, or an airport code.')) + '</p>';
    return;
  }
  // Results always show the live time, even while the footer previews another.
  const now = new Date();
  const h = home();
  const homeOff = h ? offsetMin(h.tz, now) : 0;
  const onCard = new Set(settings.cities.map((c) => c.id));
  resultsEl.innerHTML = state.matches.map((c, i) => resultMarkup(c, i, onCard, now, homeOff, !!h)).join('');
}

qEl.addEventListener('input', () => setHighlight(0));

qEl.addEventListener('keydown', (e) => {
  if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    e.preventDefault();
    const n = state.matches.length;
    if (!n) return;
    setHighlight((state.highlight + (e.key === 'ArrowDown' ? 1 : n - 1)) % n);
    const el = resultsEl.querySelector('.res.hl');
    if (el) el.scrollIntoView({ block: 'nearest' });
  } else if (e.key === 'Enter') {
    if (e.isComposing) return;
    if (state.matches[state.highlight]) addCity(state.matches[state.highlight]);
  } else if (e.key === 'Escape') {
    // Closing the search must not also end a running preview.
    e.stopPropagation();
    togglePanel(null);
  }
});

resultsEl.addEventListener('click', (e) => {
  const b = e.target.closest('.res');
  if (!b || !resultsEl.contains(b)) return;
  const c = state.matches[Number(b.dataset.i)];
  if (c) addCity(c);
});

btnAddEl.addEventListener('click', () => togglePanel('add'));
byId('empty-add').addEventListener('click', () => togglePanel('add'));
byId('add-close').addEventListener('click', () => togglePanel(null));
btnSettingsEl.addEventListener('click', () => togglePanel('settings'));

// The search results are a list box only while they hold choices; the
// messages in their place ("No match", every clock in use) are plain text.
// The search field points at the highlighted choice, so a screen reader
// follows the arrow keys although the focus stays in the field.
function syncResultsRoles() {
  const options = resultsEl.querySelectorAll('[role="option"]');
  if (options.length) resultsEl.setAttribute('role', 'listbox');
  else resultsEl.removeAttribute('role');
  options.forEach((o, i) => (o.id = 'res-' + i));
  const hlEl = resultsEl.querySelector('[role="option"].hl');
  qEl.setAttribute('aria-expanded', String(!panelAddEl.hidden && options.length > 0));
  if (hlEl) qEl.setAttribute('aria-activedescendant', hlEl.id);
  else qEl.removeAttribute('aria-activedescendant');
}
new MutationObserver(syncResultsRoles).observe(resultsEl, { childList: true });
new MutationObserver(syncResultsRoles).observe(panelAddEl, { attributeFilter: ['hidden'] });

// ---- the settings panel ----

// The settings panel's rows of choices, with their texts in the current
// language (a function: the language may change while the page runs).
const SEGMENTS = () => [
  [_('Theme'), 'theme', [['forest', pgettext('theme', 'Forest')], ['paper', pgettext('theme', 'Paper')], ['auto', pgettext('theme', 'Auto')]]],
  // TRANSLATORS: the clock's hour cycle: 12-hour ("12h") or 24-hour ("24h").
  [pgettext('setting', 'Clock'), 'hour12', [[true, _('12h')], [false, _('24h')]]],
  // TRANSLATORS: the card's size: small, medium, large, in one letter each.
  [_('Size'), 'size', [['s', pgettext('size', 'S')], ['m', pgettext('size', 'M')], ['l', pgettext('size', 'L')]]],
  [_('Layout'), 'density', [['scenic', pgettext('layout', 'Scenic')], ['compact', pgettext('layout', 'Compact')]]],
];
const SEG_KEYS = ['theme', 'hour12', 'size', 'density'];
// The window switches (host values) and the one saved with the settings.
const SWITCHES = () => [[_('Always on top'), 'alwaysOnTop'], [_('Launch at login'), 'openAtLogin']];
const SWITCH_KEYS = ['alwaysOnTop', 'openAtLogin'];

function setRow(label, control) {
  return '<div class="set-row"><span>' + label + '</span>' + control + '</div>';
}

function segMarkup(key, choices) {
  const cur = String(state.settings[key]);
  return (
    '<span class="seg" data-key="' + key + '">' +
    choices
      .map(([v, text]) => {
        const on = String(v) === cur;
        return '<button type="button" data-v="' + v + '"' + (on ? ' class="on"' : '') + ' aria-pressed="' + on + '">' + esc(text) + '</button>';
      })
      .join('') +
    '</span>'
  );
}

// The clock the tray shows in the panel: none (the plain icon), or one of
// the card's, named as its row names it.
function panelClockMarkup(settings) {
  const current = settings.cities.some((c) => c.id === settings.panelClock) ? settings.panelClock : '';
  // TRANSLATORS: the "In the panel" choice that shows no clock beside the tray icon.
  const options = [['', pgettext('panel', 'Nothing')], ...settings.cities.map((c) => [c.id, c.label || cityName(c, state.locale)])];
  return '<select id="panel-clock" aria-label="' + esc(_('In the panel')) + '">' +
    options.map(([v, name]) => '<option value="' + esc(v) + '"' + (v === current ? ' selected' : '') + '>' + esc(name) + '</option>').join('') +
    '</select>';
}

function hourSelect(id, label, range, current) {
  return '<select id="' + id + '" aria-label="' + esc(label) + '">' + hourOptions(range.from, range.to, current, hour12(), (h, m, twelve) => timeText(h, m, twelve, state.locale)) + '</select>';
}

// The language: "System" follows the desktop; each shipped language is named
// in its own language, so that a user lost in a foreign one finds theirs.
function languageMarkup(current) {
  // TRANSLATORS: the language choice that follows the desktop's language.
  const options = [['system', pgettext('language', 'System')], ...LANGUAGES];
  return '<select id="lang" aria-label="' + esc(_('Language')) + '">' +
    options.map(([v, name]) => '<option value="' + v + '"' + (v === current ? ' selected' : '') +
      (v === 'system' ? '' : ' lang="' + v + '"') + '>' + esc(name) + '</option>').join('') +
    '</select>';
}

// A switch: `attr` names what it switches ("data-os" for a window switch,
// "data-key" for a setting).
function switchMarkup(label, attr, key, on) {
  return (
    '<button type="button" class="switch' + (on ? ' on' : '') + '" ' + attr + '="' + key + '" role="switch"' +
    ' aria-checked="' + on + '" aria-label="' + esc(label) + '"></button>'
  );
}

// The keyboard shortcut row: on GNOME, the widget's entry in GNOME's own
// shortcuts; on other desktops where the widget's hotkey cannot reach it from
// everywhere, how to bind the toggle command; nothing where the hotkey works.
function shortcutRow(report) {
  if (!report) return '';
  // TRANSLATORS: a settings row: the key that shows and hides the widget.
  const label = esc(_('Keyboard shortcut'));
  if (report.row === 'hint') {
    // TRANSLATORS: {command} is a command line, e.g. "zephalo-world-clock --toggle".
    const hint = fill(esc(_("Bind {command} to a key in your desktop's keyboard settings.")), {
      command: '<code>' + esc(String(report.command || '')) + '</code>',
    });
    return '<div class="set-row set-shortcut"><span>' + label + '<small>' + hint + '</small></span></div>';
  }
  if (report.row !== 'gnome') return '';
  const added = report.added === true;
  const note = report.message ? String(report.message) : added ? _('Added to GNOME Settings') : '';
  return setRow(
    label + (note ? '<small id="gks-note" role="status">' + esc(note) + '</small>' : ''),
    '<button type="button" id="gks" data-added="' + added + '"' + (state.shortcutBusy ? ' disabled' : '') + '>' +
      esc(added ? _('Remove from GNOME Settings') : _('Add to GNOME Settings')) + '</button>'
  );
}

// Asks the host for the row's facts (after an add or a removal), then draws
// the panel again if it is still open.
function updateShortcut(action) {
  if (action !== 'get') state.shortcutBusy = true;
  return desk.shortcut(action).then((report) => {
    if (action !== 'get') state.shortcutBusy = false;
    state.shortcut = report;
    if (state.panel === 'settings') {
      renderSettings();
      if (action !== 'get') refocus('#gks');
    }
  });
}

export function renderSettings() {
  const settings = state.settings;
  const os = state.os;
  if (!settings || state.panel !== 'settings') return;
  const opacity = os.opacity == null || !Number.isFinite(Number(os.opacity)) ? 1 : Number(os.opacity);
  let html = SEGMENTS().map(([label, key, choices]) => setRow(esc(label), segMarkup(key, choices))).join('');
  html += setRow(
    esc(_('Work hours')) + '<small>' +
      // TRANSLATORS: the note under "Work hours"; it quotes the status pill "Good time to call".
      esc(_('Used for "good time to call"')) + '</small>',
    '<span>' + hourSelect('ws', _('Work starts'), START_HOURS, settings.workStart) + ' – ' + hourSelect('we', _('Work ends'), END_HOURS, settings.workEnd) + '</span>'
  );
  // Whether public holidays count in the day status: one of the user's
  // settings, saved with them, unlike the window switches below.
  // TRANSLATORS: the switch that lets public holidays count in the day status.
  const holidays = pgettext('setting', 'Holidays');
  html += setRow(esc(holidays), switchMarkup(holidays, 'data-key', 'holidays', settings.holidays !== false));
  html += setRow(
    esc(_('Opacity')),
    '<input type="range" id="op" min="40" max="100" value="' + Math.round(opacity * 100) + '" aria-label="' + esc(_('Opacity')) + '">'
  );
  html += SWITCHES().map(([label, key]) => setRow(esc(label), switchMarkup(label, 'data-os', key, !!os[key]))).join('');
  // TRANSLATORS: a settings row: which clock the tray icon shows in the desktop's panel.
  html += setRow(esc(_('In the panel')), panelClockMarkup(settings));
  html += setRow(esc(_('Language')), languageMarkup(settings.language));
  html += shortcutRow(state.shortcut);
  // TRANSLATORS: a settings row: the team file that carries the card's clocks to a teammate.
  html += setRow(esc(pgettext('setting', 'Team')) + '<small>' + esc(_('Clocks, labels and hours in one file')) + '</small>',
    '<span class="team-btns"><button type="button" id="team-share">' + esc(_('Share the team…')) + '</button>' +
    '<button type="button" id="team-import">' + esc(_('Import…')) + '</button></span>');
  html +=
    // The keys as the desktop binds them; none bound, none named.
    // TRANSLATORS: followed by the keyboard shortcut that shows and hides the widget.
    '<div class="set-foot"><span>' + (os.hotkey ? esc(_('Show / hide:')) + ' <b>' + esc(os.hotkey) + '</b>' : '') + '</span>' +
    '<button type="button" id="site">' + esc(_('Plan with your team at quorvane →')) + '</button></div>';
  panelSettingsEl.innerHTML = html;
}

// Shows the open panel and hides the other. Opening the add panel starts a
// fresh search with the focus in its field.
export function renderPanels() {
  const panel = state.panel;
  panelAddEl.hidden = panel !== 'add';
  panelSettingsEl.hidden = panel !== 'settings';
  btnAddEl.classList.toggle('on', panel === 'add');
  btnSettingsEl.classList.toggle('on', panel === 'settings');
  if (panel !== 'settings') panelSettingsEl.innerHTML = '';
  if (panel === 'add') {
    qEl.value = '';
    renderResults();
    requestAnimationFrame(() => {
      if (state.panel === 'add') qEl.focus();
    });
  } else if (panel === 'settings') {
    renderSettings();
    updateShortcut('get');
  }
}

// The panel is rebuilt after every change; put keyboard focus back on the
// control that was used so the panel stays usable from the keyboard.
function refocus(selector) {
  const el = panelSettingsEl.querySelector(selector);
  if (el) el.focus();
}

panelSettingsEl.addEventListener('click', (e) => {
  const choice = e.target.closest('.seg button');
  if (choice && panelSettingsEl.contains(choice)) {
    const key = choice.parentElement.dataset.key;
    if (!SEG_KEYS.includes(key)) return;
    const v = choice.dataset.v;
    setChoice(key, key === 'hour12' ? v === 'true' : v);
    refocus('.seg[data-key="' + key + '"] button[data-v="' + v + '"]');
    return;
  }
  const sw = e.target.closest('.switch');
  if (sw && panelSettingsEl.contains(sw)) {
    if (sw.dataset.key === 'holidays') {
      toggleHolidays();
      refocus('.switch[data-key="holidays"]');
      return;
    }
    const key = sw.dataset.os;
    if (!SWITCH_KEYS.includes(key)) return;
    toggleWindowSwitch(key);
    refocus('.switch[data-os="' + key + '"]');
    return;
  }
  const gks = e.target.closest('#gks');
  if (gks && panelSettingsEl.contains(gks)) {
    if (!state.shortcutBusy) updateShortcut(gks.dataset.added === 'true' ? 'remove' : 'add');
    return;
  }
  if (e.target.closest('#team-share')) openTeam('share');
  else if (e.target.closest('#team-import')) openTeam('import');
  else if (e.target.closest('#site')) desk.openSite(SITE_PATH);
});

panelSettingsEl.addEventListener('change', (e) => {
  const id = e.target.id;
  if (id === 'lang') {
    // The panel is redrawn once the language's texts are loaded.
    setLanguage(e.target.value).then(() => refocus('#lang'));
    return;
  }
  if (id === 'panel-clock') {
    setPanelClock(e.target.value || null);
    refocus('#panel-clock');
    return;
  }
  if (id !== 'ws' && id !== 'we') return;
  const h = Number(e.target.value);
  if (!Number.isInteger(h)) return;
  setWorkHour(id === 'ws' ? 'workStart' : 'workEnd', h);
});

// Opacity follows the slider while it is dragged, not only on release.
panelSettingsEl.addEventListener('input', (e) => {
  if (e.target.id !== 'op') return;
  const o = Number(e.target.value) / 100;
  if (!Number.isFinite(o)) return;
  setOpacity(o);
});
