// The face's bridge to the desktop host: `desk`, the one object every other
// module talks to the host and to storage through.
//
// With the host's script interface (window.zephaloHost) on the page, settings
// stay in the page's storage and the window commands go to the host. In a
// plain browser (while developing the face) there is no host: the same storage
// is used and the window commands do nothing.

import { OS_SETTINGS_KEY, SAVED_STAMP_KEY, SETTINGS_KEY, isRecord } from '../model/settings-model.js';
import { hostHolds, takeZoneRules } from '../model/zone-rules.js';
import { SITE_BASE_URL } from '../generated/identity.js';

// The companion website. The host opens it with its own base address; a
// plain browser opens it at the same one, which the build writes from the
// product's identity.
export const SITE_PATH = '/?ref=world-clock';
const MIN_OPACITY = 0.4;

// Storage may be switched off or hold foreign text; the face then simply
// starts from its defaults, and a lost write is written again at the next change.
function read(key) {
  try {
    const text = localStorage.getItem(key);
    return text == null ? null : JSON.parse(text);
  } catch (_) {
    return null;
  }
}

function write(key, value) {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch (_) {
    /* dropped; the next change writes the whole record again */
  }
}

// Saving the settings: the whole record, under one key, every time.
function save(record) {
  write(SETTINGS_KEY, record);
}

// Without a host: settings still persist in the page's storage; window
// operations do nothing.
export function fallbackBridge() {
  return {
    load() {
      const rec = Object.assign({}, read(SETTINGS_KEY));
      // Without a host no keys show or hide the widget.
      delete rec.hotkey;
      return Promise.resolve(isRecord(rec) ? rec : {});
    },
    save,
    setOS() {},
    hide() {},
    fit() {
      return Promise.resolve(false);
    },
    dragStart() {},
    dragEnd() {},
    openSite(path) {
      window.open(SITE_BASE_URL + path, '_blank', 'noopener');
    },
    setTraySummary() {},
    setLanguage() {},
    exportTeam() {},
    // A plain browser downloads the meeting, and its calendar is the user's to open.
    addToCalendar(text) {
      try {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([text], { type: 'text/calendar' }));
        link.download = 'meeting.ics';
        link.click();
        setTimeout(() => URL.revokeObjectURL(link.href), 1000);
        return Promise.resolve({ opened: true });
      } catch (_) {
        return Promise.resolve(null);
      }
    },
    shortcut() {
      return Promise.resolve(null);
    },
    // The engine's own zone rules serve a page without a host.
    zoneRules() {
      return Promise.resolve(null);
    },
    on() {},
    // No one tells the page when the minute turns: it keeps time itself.
    keepsMinute: false,
  };
}

// The host's script interface, when the page runs in the widget.
const host = typeof window === 'object' ? window.zephaloHost : undefined;

// Set once the host has been told to show the window: the first answered
// fit means the window already has the card's size, so it can appear.
let shown = false;

// Web storage reaches the disk seconds after a write; the host writes its
// copy of each save at once, so a change survives a crash a moment later.
// The host numbers the saves, and the number is kept beside the records.
function keep(records) {
  try {
    Promise.resolve(host.invoke('save_settings', records)).then((stamp) => {
      if (typeof stamp === 'number') write(SAVED_STAMP_KEY, stamp);
    }, () => {});
  } catch (_) {
    /* the host is gone; web storage still has the change */
  }
}

// At start the host hands back its copy when it is newer than web storage
// (or web storage lost it); the copy then replaces what storage holds.
async function restore() {
  let present = false;
  try {
    present = localStorage.getItem(SETTINGS_KEY) != null;
  } catch (_) {
    present = false;
  }
  const stamp = read(SAVED_STAMP_KEY);
  let copy = null;
  try {
    copy = await host.invoke('load_settings', { present, stamp: typeof stamp === 'number' ? stamp : null });
  } catch (_) {
    copy = null;
  }
  if (!isRecord(copy) || !isRecord(copy.settings)) return;
  write(SETTINGS_KEY, copy.settings);
  // The host's copy keeps the OS settings under "native", as its file always has.
  if (isRecord(copy.native)) write(OS_SETTINGS_KEY, copy.native);
  if (typeof copy.stamp === 'number') write(SAVED_STAMP_KEY, copy.stamp);
}

function saveAndKeep(record) {
  save(record);
  keep({ settings: record });
}

// The window is transparent around the card, so the card's opacity is the
// widget's. Below 0.4 the widget would be lost on the desktop.
function applyOpacity(o) {
  const card = document.getElementById('card');
  if (card) card.style.opacity = String(Math.max(MIN_OPACITY, Math.min(1, o)));
}

// Fire-and-forget commands: the face carries on whatever the host answers.
function send(name, args) {
  try {
    Promise.resolve(host.invoke(name, args || {})).catch(() => {});
  } catch (_) {
    /* the host is gone; nothing to do */
  }
}

// What the host reports about the window, or null when it cannot say.
async function report() {
  try {
    return await host.invoke('get_os', {});
  } catch (_) {
    return null;
  }
}

// The system database's rules of these zones around now (with the user's
// zone), or null when the host cannot say. With `names`, also every zone
// of the database with its names and links, for the search.
async function zoneRules(zones, names = false) {
  try {
    return await host.invoke('zone_rules', { zones, at: Date.now(), names });
  } catch (_) {
    return null;
  }
}

// The zones of the stored clocks, which the first card needs.
function storedZones() {
  const record = read(SETTINGS_KEY);
  const cities = isRecord(record) && Array.isArray(record.cities) ? record.cities : [];
  return cities.map((c) => (isRecord(c) ? c.tz : null)).filter((tz) => typeof tz === 'string').slice(0, 50);
}

// One record for the boot: stored settings, then what the host reports,
// then the stored opacity. A host that cannot report its settings must not
// keep the widget blank, so its part is then simply left out. Both
// questions go out together (the host answers them in the order asked), so
// the boot waits one round trip instead of two before its first fit.
async function load() {
  const restored = restore();
  const reported = report();
  const zones = zoneRules(storedZones());
  await restored;
  const os = await reported;
  takeZoneRules(await zones);
  // The host's copy may have brought other clocks than web storage held.
  const missing = storedZones().filter((tz) => hostHolds(tz) === undefined);
  if (missing.length) takeZoneRules(await zoneRules(missing));
  const stored = read(OS_SETTINGS_KEY);
  const opacity = isRecord(stored) && stored.opacity != null ? stored.opacity : 1;
  applyOpacity(opacity);
  const settings = read(SETTINGS_KEY);
  const merged = Object.assign({}, isRecord(settings) ? settings : {});
  // The hotkey's keys are the desktop's, which only the host reports.
  delete merged.hotkey;
  if (isRecord(os)) Object.assign(merged, os, { opacity });
  else merged.opacity = opacity;
  return merged;
}

// Opacity is the face's own business and stays in storage; the window
// switches go to the host, and only those the caller changed.
function setOS(patch) {
  if (!isRecord(patch)) return;
  if ('opacity' in patch) {
    const stored = read(OS_SETTINGS_KEY);
    const os = isRecord(stored) ? stored : {};
    os.opacity = patch.opacity;
    write(OS_SETTINGS_KEY, os);
    keep({ native: os });
    applyOpacity(patch.opacity);
  }
  const changed = {};
  for (const key of ['alwaysOnTop', 'openAtLogin']) {
    if (key in patch && patch[key] !== undefined) changed[key] = !!patch[key];
  }
  if (Object.keys(changed).length) send('set_os', changed);
}

// Resolves the host's answer when it sized the window ({ maxHeight }: the
// tallest card its work area has room for), true when it said no more,
// false when it could not; never rejects, so callers need not guard it.
// `margin` is the transparent room around the card that the window adds.
function fit(width, height, radius, margin) {
  const args = { width, height };
  if (Number.isFinite(radius)) args.radius = radius;
  if (Number.isFinite(margin)) args.margin = margin;
  let answer;
  try {
    answer = Promise.resolve(host.invoke('fit', args));
  } catch (err) {
    answer = Promise.reject(err);
  }
  return answer.then(
    (value) => {
      if (!shown) {
        shown = true;
        send('ready');
      }
      return isRecord(value) ? value : true;
    },
    () => false,
  );
}

// A command whose answer is a record: null when the host has none or
// fails; never rejects, so callers need not guard it.
function ask(name, args) {
  let answer;
  try {
    answer = Promise.resolve(host.invoke(name, args));
  } catch (_) {
    return Promise.resolve(null);
  }
  return answer.then((report) => (isRecord(report) ? report : null), () => null);
}

// The keyboard shortcut row's facts: { row, command, added, message }, after
// "add" or "remove" when asked to; without them the row is simply left out.
const shortcut = (action) => ask('shortcut', { action: String(action) });

// The meeting's iCalendar text goes to the host, which keeps it in a folder
// of the widget's own and has the desktop's calendar open it: { opened,
// path }, or null when the host could not take it.
const addToCalendar = (text) => ask('add_to_calendar', { text: String(text) });

// "desktop:settings" carries the desktop's colour scheme, contrast and
// animation switch, which the web engine does not read by itself.
// "notice" carries a line the host has to tell the user on the card.
// "minute" comes just after every minute of the wall clock turns, and when
// the system clock is set or the machine wakes. "zones" says the system's
// time zone database or the user's zone changed. "team:import" hands over
// a team file's text ({ text }) to preview; "team:export" asks for the
// card's team file, which the host writes where a launch asked.
const EVENTS = ['ui:open', 'settings:changed', 'desktop:settings', 'notice', 'minute', 'zones', 'team:import', 'team:export'];

function on(name, callback) {
  if (EVENTS.indexOf(name) < 0 || typeof callback !== 'function') return;
  try {
    host.listen(name, callback);
  } catch (_) {
    /* no events from this host */
  }
}

// Everything the face asks of the host, as one object.
function hostBridge() {
  return {
    load,
    save: saveAndKeep,
    setOS,
    hide: () => send('hide'),
    fit,
    dragStart: () => send('drag'),
    // The host ends the system move by itself when the button is released.
    dragEnd: () => {},
    openSite: (path) => send('open_site', { path: String(path) }),
    // `panel`: the clock shown in the panel beside or in the icon, left out when none is.
    setTraySummary: (text, panel) => send('set_tray_summary', panel ? { text: String(text), panel } : { text: String(text) }),
    // The tray's texts follow the face's language (a BCP 47 tag).
    setLanguage: (tag) => send('set_language', { language: String(tag) }),
    // The card's team file, for the export a launch asked for.
    exportTeam: (text) => send('export_team', { text: String(text) }),
    // The host draws the live dot's pulse over the page: a centre runs it
    // there, null rests it.
    setPulse: (at) => send('set_pulse', at ? { x: Number(at.x), y: Number(at.y) } : {}),
    shortcut,
    addToCalendar,
    zoneRules,
    on,
    // The host sends "minute", so the page needs no timers of its own for it.
    keepsMinute: true,
  };
}

export const desk = host && typeof host.invoke === 'function' ? hostBridge() : fallbackBridge();
