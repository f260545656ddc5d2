// The test API: a test page sets window.__zwcTest before the face loads; the
// entry then publishes here its state and entry points, and the pure parts
// bound to the current settings and holiday table. Nothing is published
// otherwise.

import { copyTimes, timelineDots } from './view/scrubber.js';
import { desk } from './app/bridge.js';
import { renderLook, pulseRunning } from './view/look.js';
import { traySummary } from './view/notices.js';
import { renderResults, renderSettings } from './view/panels.js';
import { pill, rename } from './view/rows.js';
import { readTypedTime } from './model/typed-time.js';
import * as actions from './app/actions.js';
import { STATUS_COLOR, esc } from './drawing/markup.js';
import { findOverlap, backAt, clockChange, planNotes, zoneSpan } from './model/planning.js';
import { holidayOn } from './model/public-holidays.js';
import { MAX_CITIES, hasOwnHours, settingsFrom } from './model/settings-model.js';
import { searchCities } from './model/catalogue.js';
import { cityName, countryName, loadLocalNames } from './language/local-names.js';
import { REDRAW, home, notify, render, shiftMinutes, snapshotAt, state } from './app/state.js';
import * as time from './model/time.js';

// `applyDesktop` is the entry's own: the desktop settings' handler.
export function publishForTests(hooks, { applyDesktop }) {
  Object.assign(hooks, {
    desk,
    MAX_CITIES,
    getSettings: () => state.settings,
    setSettings: (s) => (state.settings = s),
    getOS: () => state.os,
    getShift: () => shiftMinutes(),
    getPreview: () => (state.previewAt === null ? null : new Date(state.previewAt).toISOString()),
    getPanel: () => state.panel,
    getMatches: () => state.matches,
    getHighlight: () => state.highlight,
    desktop: state.desktop,
    home,
    save: actions.save,
    refresh: () => render(),
    rebuild: () => render(REDRAW.clocks),
    applyLook: renderLook,
    toast: notify,
    esc,
    pulseRunning,
    applyDesktop,
    // The pure parts, bound to the current settings and holiday table.
    holidayOn: (country, day) => holidayOn(state.holidays, country, day),
    statusOf: (city, hourOfDay, dow, day) => time.statusOf(city, hourOfDay, dow, day, state.settings, state.holidays),
    snapshot: (at) => snapshotAt(at),
    fmtTime: (h, m) => time.fmtTime(h, m, state.settings ? state.settings.hour12 : true, state.locale),
    offsetMin: time.offsetMin,
    abbr: time.abbr,
    fmtOff: time.fmtOff,
    fmtDelta: time.fmtDelta,
    roughDelta: time.roughDelta,
    fmtDur: time.fmtDur,
    WEEKENDS: time.WEEKENDS,
    formatCacheSizes: time.formatCacheSizes,
    hasOwnHours,
    findOverlap: (dir) => findOverlap(dir, { settings: state.settings, at: state.previewAt, now: Date.now(), holidays: state.holidays, locale: state.locale }),
    backAt: (c, t, key) => backAt(c, t, key, state.settings, state.holidays),
    clockChange,
    planNotes: (entry, at) => planNotes(entry, at, state.settings, state.holidays, state.locale),
    zoneSpan,
    search: (q) => searchCities(q, state.locale),
    // The card's language: the formats, the local names and the direction
    // follow it at once (resolves once its names are in and it is drawn).
    // The catalogue is loaded first; a tag with no catalogue still sets the
    // formats' language, so that Intl's output can be checked on its own.
    setLocale: async (tag) => {
      await actions.applyLanguage(tag);
      if (typeof tag === 'string' && tag && state.locale !== tag) state.locale = tag;
      await loadLocalNames(state.locale);
      render(REDRAW.look, REDRAW.language, REDRAW.clocks, REDRAW.results, REDRAW.choice, REDRAW.time);
    },
    getLocale: () => state.locale,
    cityName: (c) => cityName(c, state.locale),
    countryName: (country) => countryName(country, state.locale),
    renderResults,
    renderSettings,
    timelineDots,
    traySummary,
    pill,
    STATUS_COLOR,
    rename,
    copyTimes,
    setHome: actions.setHome,
    openTeam: actions.openTeam,
    readTeam: actions.readTeam,
    confirmTeam: actions.confirmTeam,
    teamText: actions.teamText,
    getTeam: () => state.team,
    removeCity: actions.removeCity,
    moveCity: actions.moveCity,
    addCity: actions.addCity,
    setShift: actions.setShift,
    previewAt: actions.previewAt,
    jumpToOverlap: actions.jumpToOverlap,
    togglePanel: actions.togglePanel,
    openTimeField: actions.openTimeField,
    readTypedTime: (text) => readTypedTime(text, { now: Date.now(), settings: state.settings, locale: state.locale }),
    settingsFrom,
    locale: () => state.locale,
    setLanguage: actions.setLanguage,
  });
}
