// What the user can do to the card. Each action changes the state, saves
// what must be saved, and asks for a render; none of them touches the page.

import { MAX_CITIES } from '../model/settings-model.js';
import { TEAM_MAX_BYTES, decodeTeam, encodeTeam, unreadTeam, withTeam } from '../model/team-file.js';
import { zoneUsable } from '../model/catalogue.js';
import { ensureZones } from './zone-sync.js';
import { desk } from './bridge.js';
import { findOverlap } from '../model/planning.js';
import { previewOfShift, quarterNear, stepPreview } from '../model/preview.js';
import { _, chooseLanguage, fill, loadCatalogue, locale, ngettext, useCatalogue } from '../language/i18n.js';
import { REDRAW, home, notify, render, state } from './state.js';
import { cityName } from '../language/local-names.js';

const cityById = (id) => state.settings.cities.find((c) => c.id === id);

// The whole settings record goes to the bridge, which keeps it in the page's
// storage; the web engine writes that to disk by itself.
export function save() {
  try {
    desk.save(state.settings);
  } catch (_) {
    /* storage refused; the record stays in memory and is written again later */
  }
}

export function setHome(id) {
  const city = cityById(id);
  if (!city) return;
  state.settings.homeId = id;
  save();
  render();
  notify(fill(_('{city} is now home base'), { city: cityName(city, state.locale) }));
}

export function removeCity(id) {
  const settings = state.settings;
  const i = settings.cities.findIndex((c) => c.id === id);
  if (i < 0) return;
  const city = settings.cities[i];
  const wasHome = home() === city;
  settings.cities.splice(i, 1);
  if (wasHome) settings.homeId = settings.cities.length ? settings.cities[0].id : null;
  save();
  render(REDRAW.clocks);
  notify(fill(_('Removed {city}'), { city: cityName(city, state.locale) }), _('Undo'), () => {
    // The notice stays five seconds; in that time the same city may have
    // been added again, or the free slot taken by another one.
    if (cityById(city.id)) {
      notify(fill(_('{city} is already back on the list.'), { city: cityName(city, state.locale) }));
      return;
    }
    if (settings.cities.length >= MAX_CITIES) {
      notify(fill(ngettext('{n} clock max. Remove one to bring {city} back.', '{n} clocks max. Remove one to bring {city} back.', MAX_CITIES),
        { n: MAX_CITIES, city: cityName(city, state.locale) }));
      return;
    }
    settings.cities.splice(Math.min(i, settings.cities.length), 0, city);
    if (wasHome) settings.homeId = city.id;
    save();
    render(REDRAW.clocks);
  }, true);
}

// The clock at index `from` takes index `to`; the others close up around it.
export function moveCity(from, to) {
  const cities = state.settings.cities;
  if (from < 0 || from >= cities.length || from === to) return;
  const [city] = cities.splice(from, 1);
  cities.splice(Math.min(Math.max(0, to), cities.length), 0, city);
  save();
  render(REDRAW.clocks);
}

export function addCity(city) {
  const settings = state.settings;
  if (!city) return;
  if (settings.cities.some((c) => c.id === city.id)) return;
  if (settings.cities.length >= MAX_CITIES) {
    notify(fill(ngettext('{n} clock max. Remove one first.', '{n} clocks max. Remove one first.', MAX_CITIES), { n: MAX_CITIES }));
    return;
  }
  const rec = { id: city.id, name: city.name, country: city.country, tz: city.tz, code: city.code };
  if (city.landmark) rec.landmark = city.landmark;
  settings.cities.push(rec);
  // An empty list may still carry the id of a city removed long ago; the
  // first city of a fresh list is the home base whatever that id says.
  if (!settings.homeId || settings.cities.length === 1) settings.homeId = rec.id;
  save();
  render(REDRAW.clocks);
  notify(fill(_('Added {city}'), { city: cityName(city, state.locale) }));
  if (settings.cities.length >= MAX_CITIES) togglePanel(null);
}

// A label names the person or team behind a clock; an empty one removes it.
// `label` null leaves the record alone (an edit dropped with Escape).
export function setLabel(id, label) {
  const target = cityById(id);
  if (label !== null && target) {
    const text = label.trim();
    if (text) target.label = text;
    else delete target.label;
    save();
  }
  render();
}

// A clock's own working hours; `start` null gives it the global ones again.
export function setOwnHours(id, start, end) {
  const city = cityById(id);
  if (!city) return;
  if (start === null) {
    delete city.workStart;
    delete city.workEnd;
  } else {
    city.workStart = start;
    city.workEnd = end;
  }
  save();
  render();
}

// Every change of the preview goes through here; the scrubber restarts the
// countdown back to live.
function setPreview(at) {
  state.previewAt = at;
  state.shiftTouches += 1;
  render();
}

// The preview `v` minutes from now, on the nearest quarter hour within three
// days; less than half a step from now is live.
export function setShift(v) {
  setPreview(previewOfShift(v, Date.now()));
}

// The preview on the quarter hour nearest the instant `t` (ms); null is live.
export function previewAt(t) {
  setPreview(t === null ? null : quarterNear(t, Date.now()));
}

// A drag: `minutes` from the preview the drag started on (null: from live).
export function dragPreview(from, minutes) {
  if (from === null) setShift(minutes);
  else previewAt(from + minutes * 60000);
}

// An arrow key: `minutes` forward or back from the preview, or from the
// quarter hour nearest now while live.
export function stepShift(minutes) {
  setPreview(stepPreview(state.previewAt, minutes, Date.now()));
}

export function jumpToOverlap(dir) {
  const found = findOverlap(dir, { settings: state.settings, at: state.previewAt, now: Date.now(), holidays: state.holidays, locale: state.locale });
  if (!found) return;
  if (found.to !== undefined) setPreview(found.to);
  notify(found.text);
}

// The typed-time field opens (and takes the focus) or closes.
export function openTimeField(open) {
  state.timeField = !!open;
  render(REDRAW.timeField);
}

// Asking for the open panel again closes it; at most one panel is open.
// Names other than the two panels (or none) are ignored.
export function togglePanel(name) {
  const want = name === 'add' || name === 'settings' || name === 'team' ? name : null;
  if (want === null && name != null && name !== '') return;
  state.panel = want === state.panel ? null : want;
  render(REDRAW.panel);
}

// The theme, clock, size and layout choices of the settings panel.
export function setChoice(key, value) {
  state.settings[key] = value;
  save();
  render(REDRAW.look, REDRAW.choice);
}

// The clock the tray shows in the panel, by id; null shows none.
export function setPanelClock(id) {
  state.settings.panelClock = id;
  save();
  render(REDRAW.choice);
}

export function toggleHolidays() {
  state.settings.holidays = state.settings.holidays === false;
  save();
  render(REDRAW.choice);
}

// Everybody's working hours: "workStart" or "workEnd".
export function setWorkHour(key, hour) {
  state.settings[key] = hour;
  save();
  render();
}

// The effective language from the saved choice and the desktop's preference
// list (or `tag` itself, for the tests). The catalogue is loaded before the
// card switches, so that one render shows the new language whole; of several
// changes in quick succession the last one wins. The host follows, for the tray.
// The host starts in English and hears of every other language.
let languageSerial = 0;
let hostLanguage = 'en';
export async function loadLanguage(tag) {
  const serial = ++languageSerial;
  const want = tag || chooseLanguage(state.settings ? state.settings.language : 'system', state.languages);
  const table = await loadCatalogue(want);
  if (serial !== languageSerial) return false;
  useCatalogue(table ? want : 'en', table);
  state.locale = locale();
  if (state.locale !== hostLanguage) {
    hostLanguage = state.locale;
    desk.setLanguage(state.locale);
  }
  return true;
}

export async function applyLanguage(tag) {
  if (await loadLanguage(tag)) render(REDRAW.language, REDRAW.clocks, REDRAW.choice);
}

// The Language row: "system" or a shipped language's tag.
export function setLanguage(choice) {
  state.settings.language = choice;
  save();
  return applyLanguage();
}

// The window switches go to the host; they are not part of the settings.
export function toggleWindowSwitch(key) {
  state.os[key] = !state.os[key];
  desk.setOS({ [key]: state.os[key] });
  render(REDRAW.os);
}

export function setOpacity(o) {
  state.os.opacity = o;
  desk.setOS({ opacity: o });
}

// The search field's highlight moves through the results.
export function setHighlight(i) {
  state.highlight = i;
  render(REDRAW.results);
}

// ---- the team file ----

// Opens the team panel: "share" shows the card's team file, "import" the
// box that takes one (pasted, opened or dropped).
export function openTeam(mode) {
  state.team = { mode: mode === 'import' ? 'import' : 'share', text: '', read: null };
  state.panel = 'team';
  render(REDRAW.panel);
}

export const teamText = () => encodeTeam(state.settings);

// Reads a team file's text for the import's preview; nothing on the card
// changes until it is confirmed. The zones it names are asked of the host
// first, so a zone the host knows and the engine does not is not refused.
let readSerial = 0;
export async function readTeam(text, problem) {
  const serial = ++readSerial;
  const body = typeof text === 'string' ? text : '';
  state.team = { mode: 'import', text: body, read: null };
  state.panel = 'team';
  if (problem) {
    state.team.read = unreadTeam(problem);
    render(REDRAW.panel);
    return;
  }
  if (body.trim() && body.length <= TEAM_MAX_BYTES) {
    const zones = [];
    for (const m of body.matchAll(/"zone"\s*:\s*"([^"\\]{1,64})"/g)) zones.push(m[1]);
    try {
      if (zones.length) await ensureZones(zones.slice(0, 64));
    } catch (_e) {
      /* the zones the page knows still count */
    }
    if (serial !== readSerial) return;
  }
  state.team.read = body.trim() ? decodeTeam(body, { zoneKnown: zoneUsable }) : null;
  render(REDRAW.panel);
}

// A file as it arrives from the chooser or a drop: one larger than any team
// file is refused before it is read.
export function readTeamFile(file) {
  if (!file) return Promise.resolve();
  if (file.size > TEAM_MAX_BYTES) return readTeam('', 'too-large');
  return file.text().then((text) => readTeam(text), () => readTeam('', 'unreadable'));
}

// The import, confirmed: the card takes the team's clocks, home base and
// hours. The notice's Undo puts back the card as it was.
export function confirmTeam(useFirst = false) {
  const read = state.team.read;
  const ok = read && (read.ok ? read : useFirst && read.first);
  if (!ok) return;
  const before = state.settings;
  const kept = { cities: before.cities, homeId: before.homeId, workStart: before.workStart, workEnd: before.workEnd };
  state.settings = withTeam(before, ok.team);
  state.team = { mode: 'import', text: '', read: null };
  state.panel = null;
  save();
  render(REDRAW.clocks, REDRAW.panel);
  const n = state.settings.cities.length;
  notify(fill(ngettext('Team imported: {n} clock', 'Team imported: {n} clocks', n), { n }), _('Undo'), () => {
    Object.assign(state.settings, kept);
    save();
    render(REDRAW.clocks);
    notify(_('The card is back as it was'));
  }, true);
}
