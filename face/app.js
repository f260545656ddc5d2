/* Zephalo World Clock: the face's application script. */
(function () {
  'use strict';

  // ==== settings model and persistence ====
  const MAX_CITIES = 4;
  const SETTINGS_KEY = 'zq-world-clock';
  const SITE_BASE_URL = 'https://www.zephalo.app';
  // Fields of the loaded record that describe the window and the system, not
  // the user's clocks; they live in OS and are never written with S.
  const NATIVE_FIELDS = ['alwaysOnTop', 'opacity', 'openAtLogin', 'platform', 'hotkey'];
  // Companions of the local city on a first run, each added only while its
  // zone is not already shown.
  const FIRST_RUN_PICKS = ['New York', 'London', 'Dubai', 'Tokyo', 'San Francisco', 'Singapore'];

  const isRecord = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

  // In a plain browser (while developing the face) there is no host: settings
  // still persist in local storage; window operations do nothing.
  function fallbackBridge() {
    return {
      load() {
        let rec = null;
        try {
          rec = JSON.parse(localStorage.getItem(SETTINGS_KEY));
        } catch (_) {
          rec = null;
        }
        return Promise.resolve(isRecord(rec) ? rec : {});
      },
      save(rec) {
        try {
          localStorage.setItem(SETTINGS_KEY, JSON.stringify(rec));
        } catch (_) {
          /* dropped; the next change writes the whole record again */
        }
      },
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
      on() {},
    };
  }
  const desk = window.desk || fallbackBridge();

  let S = null; // the user's settings, from boot on
  const OS = {
    alwaysOnTop: false,
    opacity: 1,
    openAtLogin: false,
    platform: 'web',
    hotkey: 'CommandOrControl+Alt+Shift+W',
  };

  function systemZone() {
    let tz = '';
    try {
      tz = new Intl.DateTimeFormat().resolvedOptions().timeZone || '';
    } catch (_) {
      tz = '';
    }
    return tz || 'UTC';
  }

  // The engine may report the system zone under an older alias
  // (Asia/Calcutta); the catalogue's own spelling finds the right city.
  function catalogSpelling(tz) {
    const key = zoneKey(tz);
    const hit = key && CATALOG.find((c) => zoneKey(c.tz) === key);
    return hit ? hit.tz : tz;
  }

  function localCity() {
    const tz = catalogSpelling(systemZone());
    const last = tz.split('/').pop().replace(/_/g, ' ');
    return (
      CATALOG.find((c) => c.tz === tz && c.name === last) ||
      CATALOG.find((c) => c.tz === tz) ||
      cityFromZone(tz)
    );
  }

  function systemHour12() {
    let cycle;
    try {
      cycle = new Intl.DateTimeFormat(undefined, { hour: 'numeric' }).resolvedOptions().hourCycle;
    } catch (_) {
      cycle = undefined;
    }
    return cycle ? cycle === 'h12' || cycle === 'h11' : true;
  }

  // First run: the local city as home base plus well-known companions.
  function defaults() {
    const local = localCity();
    const cities = [local];
    for (const name of FIRST_RUN_PICKS) {
      const c = CATALOG.find((x) => x.name === name);
      if (!c || cities.length >= MAX_CITIES) continue;
      const key = zoneKey(c.tz);
      if (!cities.some((x) => x.tz === c.tz || zoneKey(x.tz) === key)) cities.push(c);
    }
    return {
      version: 1,
      cities: cities.map((c) => Object.assign({}, c)),
      homeId: local.id,
      theme: 'forest',
      hour12: systemHour12(),
      size: 'm',
      density: 'scenic',
      workStart: 9,
      workEnd: 18,
    };
  }

  // The home base: the city named by homeId, else the first; none without clocks.
  function home() {
    if (!S || !S.cities.length) return null;
    return S.cities.find((c) => c.id === S.homeId) || S.cities[0];
  }

  function save() {
    try {
      desk.save(S);
    } catch (_) {
      /* storage refused; the record stays in memory and is written again later */
    }
  }

  function loadNative(rec) {
    OS.alwaysOnTop = !!rec.alwaysOnTop;
    OS.openAtLogin = !!rec.openAtLogin;
    if (rec.opacity != null) OS.opacity = rec.opacity;
    if (rec.platform != null && rec.platform !== '') OS.platform = rec.platform;
    if (rec.hotkey != null && rec.hotkey !== '') OS.hotkey = rec.hotkey;
  }

  // A stored clock the engine cannot compute (unknown zone, not a record)
  // would break every redraw, and a repeated id would make two rows one; such
  // entries are left out and the rest kept in order.
  function usableCities(cities) {
    const seen = new Set();
    return cities.filter((c) => {
      if (!isRecord(c) || typeof c.id !== 'string' || typeof c.tz !== 'string') return false;
      if (seen.has(c.id) || zoneKey(c.tz) === null) return false;
      seen.add(c.id);
      return true;
    });
  }

  // Boot: turn the loaded record into OS and S. Landmarks follow the
  // catalogue, so cities stored before a landmark was drawn show it now.
  function loadSettings(record) {
    const rec = isRecord(record) ? record : {};
    loadNative(rec);
    const loaded = {};
    for (const key of Object.keys(rec)) {
      if (NATIVE_FIELDS.indexOf(key) < 0) loaded[key] = rec[key];
    }
    const s = defaults();
    if (Array.isArray(loaded.cities)) {
      Object.assign(s, loaded);
      s.cities = usableCities(s.cities);
    }
    const byId = new Map(CATALOG.map((c) => [c.id, c]));
    for (const c of s.cities) {
      const known = byId.get(c.id);
      if (!known) continue;
      if (known.landmark) c.landmark = known.landmark;
      else delete c.landmark;
    }
    if (s.cities.length > MAX_CITIES) {
      const first = s.cities.find((c) => c.id === s.homeId);
      const rest = s.cities.filter((c) => c !== first);
      s.cities = (first ? [first].concat(rest) : rest).slice(0, MAX_CITIES);
    }
    S = s;
    return S;
  }

  if (window.__zwcTest) {
    Object.assign(window.__zwcTest, {
      defaults,
      home,
      save,
      loadSettings,
      getS: () => S,
      setS: (s) => (S = s),
      getOS: () => OS,
      desk,
      MAX_CITIES,
    });
  }


  // ==== zone arithmetic and day status ====
  const DAYS = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
  const MON = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
  const MINUS = '\u2212';
  const DAY_MS = 86400000;
  // Weekend days (0 = Sunday) where they differ from Saturday and Sunday,
  // keyed by the country as the catalogue spells it.
  const FRI_SAT = [5, 6];
  const WEEKENDS = new Map([
    ['Saudi Arabia', FRI_SAT],
    ['Qatar', FRI_SAT],
    ['Kuwait', FRI_SAT],
    ['Bahrain', FRI_SAT],
    ['Oman', FRI_SAT],
    ['Jordan', FRI_SAT],
    ['Iraq', FRI_SAT],
    ['Egypt', FRI_SAT],
    ['Israel', FRI_SAT],
    ['Iran', [5]],
    ['Afghanistan', [5]],
    ['Nepal', [6]],
  ]);
  const SAT_SUN = [0, 6];
  // Outside 7:00-22:00 nobody should be called, whatever their working hours.
  const WAKE = 7;
  const BEDTIME = 22;

  // Building a zone formatter is costly and every redraw needs two per
  // clock, so each is built once per zone and kept for the page's life.
  const offsetFormats = new Map();
  const abbrFormats = new Map();

  function zoneText(cache, style, tz, at) {
    let f = cache.get(tz);
    if (!f) {
      f = new Intl.DateTimeFormat('en-US', { timeZone: tz, timeZoneName: style });
      cache.set(tz, f);
    }
    const part = f.formatToParts(at).find((p) => p.type === 'timeZoneName');
    return part ? part.value : '';
  }

  // Minutes east of UTC, read from the engine's "GMT+05:30" style name.
  function offsetMin(tz, at) {
    const m = /GMT([+-])(\d{1,2}):?(\d{2})?/.exec(zoneText(offsetFormats, 'longOffset', tz, at));
    if (!m) return 0;
    return (m[1] === '-' ? -1 : 1) * (Number(m[2]) * 60 + Number(m[3] || 0));
  }

  // Only real abbreviations (EST, CET, GMT); "GMT+9" or "UTC" say nothing the
  // offset text does not already say.
  function abbr(tz, at) {
    const name = zoneText(abbrFormats, 'short', tz, at);
    return /^[A-Z]{2,5}$/.test(name) && name !== 'UTC' ? name : '';
  }

  const pad2 = (n) => String(n).padStart(2, '0');

  function fmtOff(off) {
    if (!off) return 'UTC';
    const a = Math.abs(off);
    const h = Math.floor(a / 60);
    const m = a % 60;
    return 'UTC ' + (off < 0 ? MINUS : '+') + h + (m ? ':' + pad2(m) : '');
  }

  function fmtDelta(d) {
    if (!d) return 'same time';
    const a = Math.abs(d);
    const h = Math.floor(a / 60);
    const m = a % 60;
    const parts = [];
    if (h) parts.push(h + 'h');
    if (m) parts.push(m + 'm');
    return (d < 0 ? MINUS : '+') + parts.join(' ');
  }

  // The header's coarse "how far am I previewing", to the nearest hour.
  function roughDelta(d) {
    const a = Math.abs(d);
    const days = Math.floor(a / 1440);
    const hours = Math.round((a % 1440) / 60);
    const text = ((days ? days + 'd ' : '') + (hours || !days ? hours + 'h' : '')).trim();
    return text + (d > 0 ? ' ahead' : ' back');
  }

  function fmtDur(min) {
    let h = Math.floor(min / 60);
    let rest = Math.round(min - h * 60);
    if (rest === 60) {
      h += 1;
      rest = 0;
    }
    if (h) return h + 'h' + (rest ? ' ' + rest + 'm' : '');
    return rest + 'm';
  }

  function fmtTime(h, m) {
    if (S ? S.hour12 : true) return { t: (h % 12 || 12) + ':' + pad2(m), ap: h < 12 ? 'AM' : 'PM' };
    return { t: pad2(h) + ':' + pad2(m), ap: '' };
  }

  // What the local hour means for a call. Night wins over the weekend.
  function statusOf(city, hf, dow) {
    const ws = S.workStart;
    const we = S.workEnd;
    if (hf < WAKE || hf >= BEDTIME) return { k: 'sleep' };
    if ((WEEKENDS.get(city.country) || SAT_SUN).indexOf(dow) >= 0) return { k: 'weekend' };
    if (ws <= hf && hf < we) return { k: 'work', left: (we - hf) * 60 };
    if (hf < ws) return { k: 'edge', before: (ws - hf) * 60 };
    return { k: 'edge', after: true };
  }

  // Every clock at one instant, with offsets and abbreviations valid then
  // (a preview across a daylight-saving change shows the later ones).
  function snapshot(at) {
    const base = home();
    if (!base) return [];
    const t = +at;
    const offs = S.cities.map((c) => offsetMin(c.tz, at));
    const hOff = offs[S.cities.indexOf(base)];
    const hd = new Date(t + hOff * 60000);
    const homeDay = Date.UTC(hd.getUTCFullYear(), hd.getUTCMonth(), hd.getUTCDate());
    return S.cities.map((c, i) => {
      const off = offs[i];
      const l = new Date(t + off * 60000);
      const h = l.getUTCHours();
      const m = l.getUTCMinutes();
      const dow = l.getUTCDay();
      const hf = h + m / 60;
      const day = Date.UTC(l.getUTCFullYear(), l.getUTCMonth(), l.getUTCDate());
      return {
        c,
        off,
        h,
        m,
        hf,
        dow,
        dd: Math.round((day - homeDay) / DAY_MS),
        diff: off - hOff,
        isHome: c.id === base.id,
        st: statusOf(c, hf, dow),
        date: DAYS[dow] + ', ' + MON[l.getUTCMonth()] + ' ' + l.getUTCDate(),
        abbr: abbr(c.tz, at),
      };
    });
  }

  if (window.__zwcTest) {
    Object.assign(window.__zwcTest, {
      offsetMin,
      abbr,
      fmtOff,
      fmtDelta,
      roughDelta,
      fmtDur,
      fmtTime,
      statusOf,
      snapshot,
      WEEKENDS,
      formatCacheSizes: () => [offsetFormats.size, abbrFormats.size],
    });
  }


  // ==== look, notices and window fit ====
  function applyLook() {}

  // ==== clock rows ====
  function build() {}
  function tick() {}

  // ==== time-travel scrubber, timeline and copy times ====
  let shift = 0; // minutes of time travel away from now
  // Footer part of update: plan bar, previewing class, timeline dots, slider values.
  // Called by update with the snapshot and the home entry of the same pass.
  function updateFooter(snap, homeEntry) {}

  // ==== add-city search and panel ====
  function openPanel(name) {}

  // ==== settings panel and keyboard shortcuts ====
  function renderSettings() {}

  // ==== boot ====
  document.getElementById('btn-hide').addEventListener('click', () => desk.hide());
  document.getElementById('cta').addEventListener('click', () => desk.openSite('/?ref=world-clock'));

  // The tray opens panels; a host that changes window settings by itself
  // reports them, and the open settings panel follows.
  // The event only ever opens a panel: one already open stays as it is.
  const panelOpen = (name) => !document.getElementById('panel-' + name).hidden;
  desk.on('ui:open', (name) => {
    if ((name === 'add' || name === 'settings') && !panelOpen(name)) openPanel(name);
  });
  desk.on('settings:changed', (patch) => {
    if (!isRecord(patch)) return;
    Object.assign(OS, patch);
    if (panelOpen('settings')) renderSettings();
  });

  function fitToFonts() {
    if (!document.fonts || !document.fonts.ready) return;
    document.fonts.ready.then(() => {
      const box = document.getElementById('card').getBoundingClientRect();
      return desk.fit(box.width, box.height);
    }).catch(() => {});
  }

  function start(record) {
    loadSettings(record);
    save();
    applyLook();
    build();
    tick();
    fitToFonts();
    if (window.__zwcTest) window.__zwcTest.booted = true;
  }

  // Should the host bridge fail outright, the stored settings are read
  // directly so the user's clocks still appear (and are not overwritten).
  desk.load().then(start, () => fallbackBridge().load().then(start));
})();
