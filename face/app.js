/* Zephalo World Clock: the face's application script. */
(function () {
  'use strict';

  // Map of this script, section by section, with the state each one owns
  // (every other section only reads it or goes through its functions):
  //   settings model and persistence  `settings` (the user's clocks and
  //       choices, saved through `desk`), `native` (window switches and
  //       platform, sent to the host, never saved with `settings`), `shift`
  //       (the previewed offset) and `shiftedNow()`
  //   public holidays                  the days decoded from the holiday table
  //   zone arithmetic and day status   the zone formatter caches; `snapshot()`
  //   look, notices and window fit     `toastTimer`, the live dot's `pulseTimer`
  //   pointer drags                    `capturePointer()`, used by the window
  //       move, the scrubber and the grip reorder
  //   clock rows                       the row elements, `knownRows`, the
  //       open renames, `tickTimer` and the 20-second refresh; the list
  //       changes `setHome`, `removeCity`, `moveCity`
  //   time-travel scrubber             `setShift()`, `idleTimer`, the drag
  //   team planning                    zone offset spans and the "back at"
  //       memo; `findOverlap`, the row notes `planNotes`
  //   own working hours editor         `hoursEd` (the open editor)
  //   add-city search and panel        `panel` (the open panel), the results
  //       and their highlight; `addCity`
  //   settings panel and shortcuts     the panel's markup and controls
  //   accessibility                    the spoken announcements, the
  //       keyboard reorder and the desktop's own settings (`desktop`)
  //   boot                             host events and the first load

  // ==== settings model and persistence ====
  const MAX_CITIES = 4;
  const SETTINGS_KEY = 'zq-world-clock';
  const SITE_BASE_URL = 'https://www.zephalo.app';
  // Fields of the loaded record that describe the window and the system, not
  // the user's clocks; they are never written with `settings`. The window's
  // switches and the platform live in `native`; the hotkey is the host's
  // alone and the face never reads it.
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
      setTraySummary() {},
      on() {},
    };
  }
  const desk = window.desk || fallbackBridge();

  let settings = null; // the user's settings, from boot on
  let shift = 0; // minutes of time travel away from now; set by the scrubber

  // The instant the face shows: now, moved by the time-travel offset.
  function shiftedNow() {
    return new Date(Date.now() + shift * 60000);
  }
  const native = {
    alwaysOnTop: false,
    opacity: 1,
    openAtLogin: false,
    platform: 'web',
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
      holidays: true,
    };
  }

  // The home base: the city named by homeId, else the first; none without clocks.
  function home() {
    if (!settings || !settings.cities.length) return null;
    return settings.cities.find((c) => c.id === settings.homeId) || settings.cities[0];
  }

  function save() {
    try {
      desk.save(settings);
    } catch (_) {
      /* storage refused; the record stays in memory and is written again later */
    }
  }

  function loadNative(rec) {
    native.alwaysOnTop = !!rec.alwaysOnTop;
    native.openAtLogin = !!rec.openAtLogin;
    if (rec.opacity != null) native.opacity = rec.opacity;
    if (rec.platform != null && rec.platform !== '') native.platform = rec.platform;
  }

  // A stored clock the engine cannot compute (unknown zone, not a record)
  // would break every redraw, and a repeated id would make two rows one; such
  // entries are left out and the rest kept in order.
  function usableCities(cities) {
    const seen = new Set();
    return cities.filter((c) => {
      if (!isRecord(c) || typeof c.id !== 'string' || typeof c.tz !== 'string') return false;
      // Text fields of another type are mended rather than the clock dropped.
      if (typeof c.name !== 'string') c.name = c.id.split('|')[0];
      for (const key of ['country', 'code']) if (typeof c[key] !== 'string') c[key] = '';
      if ('label' in c && typeof c.label !== 'string') delete c.label;
      repairOwnHours(c);
      if (seen.has(c.id) || zoneKey(c.tz) === null) return false;
      seen.add(c.id);
      return true;
    });
  }

  // A clock may keep its own working hours (a teammate on other hours), in
  // the same ranges the settings panel offers for everybody's.
  function hasOwnHours(c) {
    const ws = c.workStart;
    const we = c.workEnd;
    return Number.isInteger(ws) && ws >= 5 && ws <= 12 && Number.isInteger(we) && we >= 13 && we <= 23 && ws < we;
  }

  // An invalid pair is dropped whole; the clock follows the global hours again.
  function repairOwnHours(c) {
    if (('workStart' in c || 'workEnd' in c) && !hasOwnHours(c)) {
      delete c.workStart;
      delete c.workEnd;
    }
  }

  const isHour = (v) => Number.isInteger(v) && v >= 0 && v <= 24;
  const VALID_CHOICE = {
    homeId: (v) => v === null || typeof v === 'string',
    theme: (v) => v === 'forest' || v === 'paper' || v === 'auto',
    hour12: (v) => typeof v === 'boolean',
    size: (v) => v === 's' || v === 'm' || v === 'l',
    density: (v) => v === 'scenic' || v === 'compact',
    workStart: isHour,
    workEnd: isHour,
    holidays: (v) => typeof v === 'boolean',
  };

  // Boot: turn the loaded record into `native` and `settings`. Landmarks follow the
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
      // A stored choice of the wrong type or out of range would leave the card unstyled or every
      // status wrong; that one field takes its default, the rest of the record is kept.
      const fresh = defaults();
      for (const key of Object.keys(VALID_CHOICE)) {
        if (!VALID_CHOICE[key](s[key])) s[key] = fresh[key];
      }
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
    settings = s;
    return settings;
  }

  if (window.__zwcTest) {
    Object.assign(window.__zwcTest, {
      defaults,
      home,
      save,
      loadSettings,
      getSettings: () => settings,
      setSettings: (s) => (settings = s),
      getNative: () => native,
      desk,
      MAX_CITIES,
    });
  }


  // ==== public holidays ====
  // National public holidays come from holidays.js, generated at build time:
  // PUBLIC_HOLIDAYS = { first, last, countries: { <country as the catalogue
  // spells it>: [names joined by "|", days joined by ","] } }, where a day is
  // the year's offset from `first`, MMDD, the index of its name and, for a
  // holiday that begins during the day, "@HHMM". The strings cost almost
  // nothing to load; a country's days are decoded at its first lookup. A
  // country or year the table does not cover has no holidays, and so does
  // every country while the table is missing.
  const holidayDays = new Map(); // country -> Map(local midnight in ms -> { name, from })

  function decodeHolidays(entry, first) {
    const days = new Map();
    if (!Array.isArray(entry) || typeof entry[0] !== 'string' || typeof entry[1] !== 'string') return days;
    const names = entry[0].split('|');
    for (const item of entry[1].split(',')) {
      const m = /^(\d)(\d\d)(\d\d)(\d+)(?:@(\d\d)(\d\d))?$/.exec(item);
      if (!m || names[m[4]] === undefined) continue;
      const from = m[5] ? Number(m[5]) + Number(m[6]) / 60 : 0;
      days.set(Date.UTC(first + Number(m[1]), Number(m[2]) - 1, Number(m[3])), { name: names[m[4]], from });
    }
    return days;
  }

  // The holiday of a country on a local date, given as the UTC midnight (ms)
  // that carries the local year, month and day; null when there is none.
  function holidayOn(country, day) {
    const table = typeof PUBLIC_HOLIDAYS === 'object' ? PUBLIC_HOLIDAYS : null;
    if (!table || !isRecord(table.countries) || !Number.isInteger(table.first)) return null;
    if (!Object.prototype.hasOwnProperty.call(table.countries, country)) return null;
    let days = holidayDays.get(country);
    if (!days) {
      days = decodeHolidays(table.countries[country], table.first);
      holidayDays.set(country, days);
    }
    return days.get(day) || null;
  }

  // The holiday status of a city at a local time, when the setting is on.
  function holidayStatus(city, hf, day) {
    if (!settings || settings.holidays === false || day === undefined) return null;
    const h = holidayOn(city.country, day);
    return h && hf >= h.from ? { k: 'holiday', name: h.name } : null;
  }

  if (window.__zwcTest) Object.assign(window.__zwcTest, { holidayOn, holidayStatus });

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
    if (settings ? settings.hour12 : true) return { t: (h % 12 || 12) + ':' + pad2(m), ap: h < 12 ? 'AM' : 'PM' };
    return { t: pad2(h) + ':' + pad2(m), ap: '' };
  }

  // What the local hour means for a call. Night wins over the weekend, and
  // the weekend over a public holiday. A clock with its own working hours is
  // judged by them instead of the global ones.
  // A status is { k: 'sleep' | 'weekend' | 'holiday' | 'work' | 'edge' } plus,
  // for a holiday, its `name`, for work, `left` (minutes until work ends) and,
  // for edge, either `before` (minutes until work starts) or `after: true`
  // (work is over for the day). `day` is the local date as the UTC midnight
  // (ms) carrying it; without it no day counts as a holiday.
  function statusOf(city, hf, dow, day) {
    const own = hasOwnHours(city);
    const ws = own ? city.workStart : settings.workStart;
    const we = own ? city.workEnd : settings.workEnd;
    if (hf < WAKE || hf >= BEDTIME) return { k: 'sleep' };
    if ((WEEKENDS.get(city.country) || SAT_SUN).indexOf(dow) >= 0) return { k: 'weekend' };
    const holiday = holidayStatus(city, hf, day);
    if (holiday) return holiday;
    if (ws <= hf && hf < we) return { k: 'work', left: (we - hf) * 60 };
    if (hf < ws) return { k: 'edge', before: (ws - hf) * 60 };
    return { k: 'edge', after: true };
  }

  // Every clock at one instant, with offsets and abbreviations valid then
  // (a preview across a daylight-saving change shows the later ones). One
  // entry per clock, in list order:
  //   c      the city record          off   its UTC offset in minutes
  //   h, m   local hour and minute    hf    local time as fractional hours
  //   dow    local weekday, 0 Sunday  dd    days ahead of the home day (-1, 0, 1)
  //   diff   minutes ahead of home    isHome  whether it is the home base
  //   st     its status (above)       date  "Mon, Jan 5"; abbr  "CET" or ''
  function snapshot(at) {
    const base = home();
    if (!base) return [];
    const t = +at;
    const offs = settings.cities.map((c) => offsetMin(c.tz, at));
    const hOff = offs[settings.cities.indexOf(base)];
    const hd = new Date(t + hOff * 60000);
    const homeDay = Date.UTC(hd.getUTCFullYear(), hd.getUTCMonth(), hd.getUTCDate());
    return settings.cities.map((c, i) => {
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
        st: statusOf(c, hf, dow, day),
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
  const card = document.getElementById('card');
  const list = document.getElementById('list');
  const toastEl = document.getElementById('toast');

  // The style sheet scales the whole card by its own factors; these only
  // keep the list's height cap in step with the chosen size.
  const LOOK_ZOOM = new Map([['s', 0.86], ['m', 1], ['l', 1.16]]);
  const darkScheme = window.matchMedia ? window.matchMedia('(prefers-color-scheme: dark)') : null;

  // Markup is built as text, so anything the user typed or the catalogue
  // supplied is escaped before it goes in.
  function esc(text) {
    return String(text == null ? '' : text).replace(/[&<>"']/g, (ch) => ({
      '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;',
    })[ch]);
  }

  // "auto" never reaches the card: it resolves to the dark forest look or the
  // light paper look, whichever the desktop currently prefers.
  function applyLook() {
    if (!settings) return;
    const theme = settings.theme === 'auto' ? (desktopPrefersDark() ? 'forest' : 'paper') : settings.theme;
    card.dataset.theme = theme;
    card.dataset.size = settings.size;
    card.dataset.density = settings.density;
    const zoom = LOOK_ZOOM.get(settings.size) || 1;
    card.style.setProperty('--list-max', Math.max(520, (screen.availHeight * 0.86) / zoom - 250) + 'px');
  }
  if (darkScheme) {
    darkScheme.addEventListener('change', () => {
      if (settings && settings.theme === 'auto') applyLook();
    });
  }

  // One notice line for the whole face. A notice with an action (Undo) stays
  // long enough to be clicked; a plain confirmation disappears quickly.
  let toastTimer = 0;
  function hideToast() {
    clearTimeout(toastTimer);
    toastTimer = 0;
    toastEl.classList.remove('show');
    toastEl.style.pointerEvents = '';
  }
  function toast(message, label, action) {
    const withAction = !!label && typeof action === 'function';
    toastEl.innerHTML = esc(message) + (withAction
      ? ' <button type="button" class="link" style="color:#0E2A1F;margin-left:6px;text-decoration:underline">' + esc(label) + '</button>'
      : '');
    toastEl.style.pointerEvents = withAction ? 'auto' : '';
    if (withAction) {
      toastEl.querySelector('button').addEventListener('click', () => {
        // Hide first, so that an action may answer with a notice of its own.
        hideToast();
        action();
      }, { once: true });
    }
    toastEl.classList.add('show');
    clearTimeout(toastTimer);
    toastTimer = setTimeout(hideToast, withAction ? 5000 : 1800);
  }

  // The host sizes the window around the card, so every change of the card's
  // size (rows added, panels opened, fonts arriving) is reported.
  if (window.ResizeObserver) {
    new ResizeObserver(() => {
      const box = card.getBoundingClientRect();
      Promise.resolve(desk.fit(box.width, box.height)).catch(() => {});
    }).observe(card, { box: 'border-box' });
  }
  // The live dot's pulse. A running style animation would keep the web engine
  // drawing at the display's frame rate for as long as the widget is on the
  // desktop, so the ring is moved from here in three held frames per 2.4 s
  // beat: half grown and half faded, fully grown and faint, then gone until
  // the next beat; about one repaint a second. In the widget even that costs
  // the engine a whole frame a step, so there the host draws the same frames
  // over the page and is only told where the dot is and when to rest. The
  // pulse rests while the page is hidden, while the header shows a previewed
  // time (the dot turns gold and stands still), before the first update
  // gives the dot a state, and always when the desktop asks for reduced motion.
  const PULSE_FRAMES = [['1', 420], ['2', 420], ['', 1560]];
  const liveState = document.getElementById('today-state');
  const calmMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;
  const hostPulse = typeof desk.setPulse === 'function';
  let pulseTimer = 0;
  let pulseFrame = 0;
  let pulseAt = null; // the centre the host was last given
  function pulseStep() {
    const [frame, hold] = PULSE_FRAMES[pulseFrame];
    if (frame) liveState.dataset.pulse = frame;
    else delete liveState.dataset.pulse;
    pulseFrame = (pulseFrame + 1) % PULSE_FRAMES.length;
    pulseTimer = setTimeout(pulseStep, hold);
  }
  // The ring's centre: the dot is the state's first 6 px, centred on its
  // line, and the engine paints it on whole device pixels.
  function dotCentre() {
    const box = liveState.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const snap = (v) => Math.round(v * ratio) / ratio;
    return { x: snap(box.left) + 3, y: snap(box.top + box.height / 2 - 3) + 3 };
  }
  function syncPulse() {
    const wanted = document.visibilityState === 'visible' && !motionReduced() &&
      liveState.textContent !== '' && !liveState.classList.contains('planning');
    if (hostPulse) {
      const at = wanted ? dotCentre() : null;
      if (at ? !pulseAt || at.x !== pulseAt.x || at.y !== pulseAt.y : pulseAt) desk.setPulse(at);
      pulseAt = at;
    } else if (wanted && !pulseTimer) {
      pulseFrame = 0;
      pulseStep();
    } else if (!wanted && pulseTimer) {
      clearTimeout(pulseTimer);
      pulseTimer = 0;
      delete liveState.dataset.pulse;
    }
  }
  // The header's update rewrites the state's text and its planning class;
  // watching them keeps the pulse in step with whatever changed the time.
  new MutationObserver(syncPulse).observe(liveState, { attributeFilter: ['class'], childList: true });
  // The host's ring follows the dot wherever the header's layout moves it.
  if (hostPulse && window.ResizeObserver) {
    const follow = new ResizeObserver(syncPulse);
    follow.observe(card);
    follow.observe(liveState);
  }
  document.addEventListener('visibilitychange', syncPulse);
  if (calmMotion) calmMotion.addEventListener('change', syncPulse);
  if (window.__zwcTest) Object.assign(window.__zwcTest, { applyLook, toast, esc, pulseRunning: () => (hostPulse ? pulseAt !== null : pulseTimer !== 0) });

  // ==== pointer drags ====
  // A drag captures its pointer on `el` so moves and the release still arrive
  // when the pointer leaves the element. `move` sees that pointer's moves;
  // `end` runs once, on release, cancel or a lost capture, whichever comes
  // first (a capture is lost when the element leaves the page or another drag
  // takes the pointer). Returns a function that ends the drag early.
  function capturePointer(el, down, move, end) {
    const id = down.pointerId;
    const STOPS = ['pointerup', 'pointercancel', 'lostpointercapture'];
    let done = false;
    const onMove = (e) => {
      if (e.pointerId === id) move(e);
    };
    const finish = (e) => {
      if (done || (e && e.pointerId !== id)) return;
      done = true;
      el.removeEventListener('pointermove', onMove);
      for (const type of STOPS) el.removeEventListener(type, finish);
      end();
    };
    el.addEventListener('pointermove', onMove);
    for (const type of STOPS) el.addEventListener(type, finish);
    try {
      el.setPointerCapture(id);
    } catch (_) {
      /* a pointer that is already gone cannot be captured; the drag still works while over el */
    }
    return () => finish();
  }

  // ==== clock rows ====
  // Day status colours, shared by the day ring and the timeline dots.
  const STATUS_COLOR = { work: '#7fcf9f', edge: '#d9b56f', sleep: '#8ea3c4', weekend: '#a7bfae', holiday: '#e39a8c' };

  const svg = (w, h, box, body, paint) =>
    '<svg width="' + w + '" height="' + h + '" viewBox="' + box + '" ' + paint + ' aria-hidden="true" focusable="false">' + body + '</svg>';
  const ICON = {
    phone: svg(11, 11, '0 0 24 24', '<path d="M6.6 10.8a15.2 15.2 0 0 0 6.6 6.6l2.2-2.2c.3-.3.7-.4 1-.2 1.1.4 2.3.6 3.6.6.6 0 1 .4 1 1V20c0 .6-.4 1-1 1A17 17 0 0 1 3 4c0-.6.4-1 1-1h3.5c.6 0 1 .4 1 1 0 1.3.2 2.5.6 3.6.1.3 0 .7-.2 1z"/>', 'fill="currentColor"'),
    clock: svg(11, 11, '0 0 24 24', '<circle cx="12" cy="12" r="8.5"/><path d="M12 12V7.5M12 12l3 2"/>', 'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"'),
    moon: svg(11, 11, '0 0 24 24', '<path d="M20.5 14.6A8.6 8.6 0 0 1 9.4 3.5a8.6 8.6 0 1 0 11.1 11.1z"/>', 'fill="currentColor"'),
    leaf: svg(11, 11, '0 0 24 24', '<path d="M20.5 3.5C10.8 3.6 4.2 8.3 4.2 15c0 1.6.4 3 1.1 4.1 1.7-4.2 4.9-7.3 9.2-9.3-3.6 2.5-6.4 5.8-7.6 9.8 1 .5 2.2.7 3.4.7 6.6 0 10.2-6 10.2-16.8z"/>', 'fill="currentColor"'),
    star: svg(14, 14, '0 0 24 24', '<path d="M12 2.6l2.9 6 6.6.8-4.9 4.5 1.3 6.5L12 17.2l-5.9 3.2 1.3-6.5-4.9-4.5 6.6-.8z"/>', 'fill="currentColor"'),
    pen: svg(13, 13, '0 0 24 24', '<path d="M4 20h4L19 9a2.1 2.1 0 0 0-3-3L5 17v3zM14 7l3 3"/>', 'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"'),
    hours: svg(13, 13, '0 0 24 24', '<circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12h4"/>', 'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"'),
    x: svg(13, 13, '0 0 24 24', '<path d="M6 6l12 12M18 6L6 18"/>', 'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"'),
    flag: svg(11, 11, '0 0 24 24', '<path d="M4.2 3.2a.95.95 0 0 1 1.9 0V21a.95.95 0 0 1-1.9 0zM7.6 4.2h12.2l-3.3 4.7 3.3 4.7H7.6z"/>', 'fill="currentColor"'),
    grip: svg(6, 16, '0 0 6 16', '<circle cx="1.5" cy="3" r="1.2"/><circle cx="4.5" cy="3" r="1.2"/><circle cx="1.5" cy="8" r="1.2"/><circle cx="4.5" cy="8" r="1.2"/><circle cx="1.5" cy="13" r="1.2"/><circle cx="4.5" cy="13" r="1.2"/>', 'fill="currentColor"'),
  };

  // Ids of cities that have had a row since the page loaded: only rows that
  // are really new play the entrance animation after a rebuild.
  const knownRows = new Set();
  // The scene markup each row element last received, so that an unchanged
  // skyline is never re-parsed (it changes at most every ten local minutes).
  const sceneMemory = new WeakMap();
  // Rename fields the user is typing in; the periodic refresh leaves their
  // sub line alone instead of throwing the typed text away.
  const openRenames = new WeakSet();

  function rowMarkup(city) {
    return '<div class="row' + (knownRows.has(city.id) ? '' : ' new') + '" data-id="' + esc(city.id) + '" role="listitem" tabindex="0">' +
      '<div class="scene"></div><div class="scrim"></div>' +
      '<span class="grip" title="Drag to reorder">' + ICON.grip + '</span>' +
      '<div class="info"><div class="name"><span class="star" hidden>' + ICON.star + '</span><span class="nm"></span></div>' +
      '<div class="sub"></div><div class="pw"></div></div>' +
      '<div class="clock tnum"><span class="t"></span><span class="ap"></span><div class="d"></div></div>' +
      '<div class="ring"></div>' +
      '<div class="tools">' +
      '<button type="button" data-act="home" title="Make home base" aria-label="Make home base">' + ICON.star + '</button>' +
      '<button type="button" data-act="rename" title="Add a name (e.g. a teammate)" aria-label="Rename">' + ICON.pen + '</button>' +
      '<button type="button" data-act="hours" title="Work hours" aria-label="Work hours">' + ICON.hours + '</button>' +
      '<button type="button" data-act="remove" class="danger" title="Remove" aria-label="Remove">' + ICON.x + '</button>' +
      '</div></div>';
  }

  function build() {
    if (!settings) return;
    list.innerHTML = settings.cities.map(rowMarkup).join('');
    for (const row of list.querySelectorAll('.row.new')) {
      row.addEventListener('animationend', () => row.classList.remove('new'), { once: true });
    }
    for (const city of settings.cities) knownRows.add(city.id);
    const none = settings.cities.length === 0;
    document.getElementById('empty').hidden = !none;
    document.getElementById('foot').hidden = none;
    update();
    // An open add panel follows removals and undo: its counter and, once a
    // slot is free again, its results.
    renderResults();
  }

  // What the hour means for a call, seen from the home base or from a teammate.
  function pill(st, isHome) {
    let icon, text;
    if (st.k === 'work') {
      icon = isHome ? ICON.clock : ICON.phone;
      if (st.left > 60) text = isHome ? 'Your work hours' : 'Good time to call';
      else text = (isHome ? 'Wrapping up · ' : 'Ends in ') + fmtDur(st.left);
    } else if (st.k === 'edge') {
      icon = ICON.clock;
      text = st.after ? 'After hours' : 'Starts in ' + fmtDur(st.before);
    } else if (st.k === 'weekend') {
      icon = ICON.leaf;
      text = isHome ? 'Your weekend' : 'Weekend';
    } else if (st.k === 'holiday') {
      icon = ICON.flag;
      text = isHome ? 'Your holiday' : 'Holiday';
    } else {
      icon = ICON.moon;
      text = isHome ? 'Your night' : 'Asleep';
    }
    // A holiday's name is its tooltip.
    const tip = st.k === 'holiday' ? ' title="' + esc(st.name) + '"' : '';
    return '<span class="pill ' + st.k + '"' + tip + '>' + icon + text + '</span>';
  }

  // The day ring fills clockwise from midnight at the top with the elapsed
  // part of the local day; a sun or a moon sits in its middle.
  const RING_R = 21;
  const RING_C = 2 * Math.PI * RING_R;
  const SUN_GLYPH = '<circle r="4.6"/><path fill="none" stroke-width="1.6" stroke-linecap="round" d="' +
    'M0 -7.8V-10.2M0 7.8V10.2M-7.8 0H-10.2M7.8 0H10.2' +
    'M5.5 5.5L7.2 7.2M-5.5 5.5L-7.2 7.2M5.5 -5.5L7.2 -7.2M-5.5 -5.5L-7.2 -7.2"/>';
  const MOON_GLYPH = '<path stroke="none" d="M1.6 -6.6A6.8 6.8 0 1 0 6.6 1.6A5.4 5.4 0 0 1 1.6 -6.6z"/>';
  function ring(e, theme) {
    const day = e.hf >= 6 && e.hf < 18.5;
    const glyph = theme === 'paper' ? (day ? '#b8893a' : '#526659') : (day ? '#f1c96b' : '#c9d3e6');
    return '<svg width="52" height="52" viewBox="-26 -26 52 52" aria-hidden="true" focusable="false">' +
      '<circle r="' + RING_R + '" fill="none" stroke="currentColor" stroke-opacity="0.16" stroke-width="3"/>' +
      '<circle r="' + RING_R + '" fill="none" stroke="' + STATUS_COLOR[e.st.k] + '" stroke-width="3" stroke-linecap="round" stroke-dasharray="' +
      ((RING_C * e.hf) / 24).toFixed(1) + ' ' + RING_C.toFixed(1) + '" transform="rotate(-90)"/>' +
      '<g fill="' + glyph + '" stroke="' + glyph + '">' + (day ? SUN_GLYPH : MOON_GLYPH) + '</g></svg>';
  }

  function subLine(e) {
    const c = e.c;
    return (c.label ? '<span class="who">' + esc(c.label) + '</span> · ' : esc(c.country) + ' · ') +
      (e.abbr ? esc(e.abbr) + ' · ' : '') + fmtOff(e.off);
  }

  function dateLine(e) {
    const when = e.dd === 1 || e.dd === -1
      ? DAYS[e.dow] + ' · <b>' + (e.dd === 1 ? 'Tomorrow' : 'Yesterday') + '</b>'
      : e.date;
    return e.isHome ? when : when + ' · ' + fmtDelta(e.diff);
  }

  // Changes rows in place: a tick must not rebuild the list (it would replay
  // the entrance animation and re-parse every skyline).
  function update() {
    if (!settings) return;
    // A hidden card is redrawn when it shows again; meanwhile only the
    // tray's list of times keeps up with the clock.
    if (document.visibilityState === 'hidden') {
      sendTraySummary(snapshot(new Date()));
      return;
    }
    const at = shiftedNow();
    const snap = snapshot(at);
    const homeEntry = snap.find((e) => e.isHome);
    const theme = card.dataset.theme;
    const rows = list.querySelectorAll('.row');
    for (let i = 0; i < rows.length && i < snap.length; i++) {
      const row = rows[i];
      const e = snap[i];
      const c = e.c;
      row.classList.toggle('home', e.isHome);
      const star = row.querySelector('.star');
      if (star.hidden !== !e.isHome) star.hidden = !e.isHome;
      setText(row.querySelector('.nm'), c.name);
      const sub = row.querySelector('.sub');
      const field = sub.querySelector('input.rename');
      if (!field || !openRenames.has(field)) setHTML(sub, subLine(e));
      setHTML(row.querySelector('.pw'), pill(e.st, e.isHome));
      const ft = fmtTime(e.h, e.m);
      setText(row.querySelector('.t'), ft.t);
      setText(row.querySelector('.ap'), ft.ap);
      setHTML(row.querySelector('.d'), dateLine(e));
      setHTML(row.querySelector('.ring'), ring(e, theme));
      setAttr(row, 'aria-label', c.name + ': ' + ft.t + (ft.ap ? ' ' + ft.ap : '') + ', ' + e.date + planNotes(row, e, at));
      // The notes add the pill's tip and the clock-change badge to what was written.
      remember(row.querySelector('.pw'));
      remember(row.querySelector('.d'));
      if (typeof drawScene === 'function') {
        const scene = drawScene(c, e.hf, theme);
        if (sceneMemory.get(row) !== scene) {
          row.querySelector('.scene').innerHTML = scene;
          sceneMemory.set(row, scene);
        }
      }
    }

    if (homeEntry) {
      setText(document.getElementById('today-date'), homeEntry.date);
      const state = document.getElementById('today-state');
      setText(state, shift ? 'Planning' : 'Live');
      state.classList.toggle('planning', shift !== 0);
    }
    const n = settings.cities.length;
    setHTML(document.getElementById('tagline'), shift
      ? 'Previewing <em>' + esc(roughDelta(shift)) + '</em>'
      : n + ' ' + (n === 1 ? 'city' : 'cities') + '. <em>No borders.</em>');

    updateFooter(snap, homeEntry);
    speakShift();
    sendTraySummary(shift ? snapshot(new Date()) : snap);
    syncPulse();
  }

  // The 20-second refresh mostly finds every part as it was. Writing a part
  // again would still replace its nodes and make the engine lay out, paint
  // and raster it anew, so a part is written only when its text changed or
  // something else rewrote it since.
  const written = new WeakMap();
  function setHTML(el, html) {
    const last = written.get(el);
    if (last && last.html === html && last.dom === el.innerHTML) return;
    el.innerHTML = html;
    written.set(el, { html, dom: el.innerHTML });
  }
  // Takes what a part shows now as written, after additions made on purpose.
  function remember(el) {
    const last = written.get(el);
    if (last) last.dom = el.innerHTML;
  }
  function setText(el, text) {
    if (el.textContent !== text) el.textContent = text;
  }
  function setAttr(el, name, value) {
    if (el.getAttribute(name) !== value) el.setAttribute(name, value);
  }

  // The tray's tooltip lists every clock at the live time, one line each
  // ("London 2:05 PM"), whatever the card previews. Sent only when it changed.
  const SUMMARY_MAX = 400;
  let sentSummary = null;
  function traySummary(snap) {
    const text = snap.map((e) => e.c.name + ' ' + timeText(e.h, e.m)).join('\n');
    return Array.from(text).slice(0, SUMMARY_MAX).join('');
  }
  function sendTraySummary(snap) {
    const text = traySummary(snap);
    if (text === sentSummary || typeof desk.setTraySummary !== 'function') return;
    sentSummary = text;
    desk.setTraySummary(text);
  }

  const cityById = (id) => settings.cities.find((c) => c.id === id);
  const rowById = (id) => Array.from(list.querySelectorAll('.row')).find((r) => r.dataset.id === id);

  function setHome(id) {
    const city = cityById(id);
    if (!city) return;
    settings.homeId = id;
    save();
    update();
    toast(city.name + ' is now home base');
  }

  function removeCity(id) {
    const i = settings.cities.findIndex((c) => c.id === id);
    if (i < 0) return;
    const city = settings.cities[i];
    const wasHome = home() === city;
    settings.cities.splice(i, 1);
    if (wasHome) settings.homeId = settings.cities.length ? settings.cities[0].id : null;
    knownRows.delete(id);
    save();
    build();
    toast('Removed ' + city.name, 'Undo', () => {
      // The notice stays five seconds; in that time the same city may have
      // been added again, or the free slot taken by another one.
      if (cityById(city.id)) {
        toast(city.name + ' is already back on the list.');
        return;
      }
      if (settings.cities.length >= MAX_CITIES) {
        toast(MAX_CITIES + ' clocks max. Remove one to bring ' + city.name + ' back.');
        return;
      }
      settings.cities.splice(Math.min(i, settings.cities.length), 0, city);
      if (wasHome) settings.homeId = city.id;
      save();
      build();
    });
  }

  // The clock at index `from` takes index `to`; the others close up around it.
  function moveCity(from, to) {
    const cities = settings.cities;
    if (from < 0 || from >= cities.length || from === to) return;
    const [city] = cities.splice(from, 1);
    cities.splice(Math.min(Math.max(0, to), cities.length), 0, city);
    save();
    build();
  }

  // A label names the person or team behind a clock. Enter or leaving the
  // field keeps it; Escape drops the edit without touching the record.
  function rename(id) {
    const row = rowById(id);
    const city = cityById(id);
    if (!row || !city) return;
    const sub = row.querySelector('.sub');
    sub.innerHTML = '<input class="rename" maxlength="32" placeholder="Teammate or team, e.g. Vellamy · Design" value="' +
      esc(city.label || '') + '">';
    const field = sub.querySelector('input');
    openRenames.add(field);
    let ended = false;
    const end = (commit) => {
      if (ended) return;
      ended = true;
      openRenames.delete(field);
      const target = cityById(id);
      if (commit && target) {
        const label = field.value.trim();
        if (label) target.label = label;
        else delete target.label;
        save();
      }
      update();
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
    if (!row || !settings) return;
    ev.preventDefault();
    const rows = Array.from(list.querySelectorAll('.row'));
    const from = rows.indexOf(row);
    const pitch = row.getBoundingClientRect().height + 8;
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
      if (to !== from) moveCity(settings.cities.findIndex((c) => c.id === row.dataset.id), to);
    };
    capturePointer(grip, ev, move, end);
  });

  // Pressing on the card anywhere but a control moves the whole window.
  const NO_DRAG = 'button, input, select, a, .grip, .scrub, .panel, .tools, .rename, .toast, .hours-ed';
  card.addEventListener('pointerdown', (ev) => {
    if (ev.button !== 0 || ev.target.closest(NO_DRAG)) return;
    card.classList.add('moving');
    desk.dragStart();
    capturePointer(card, ev, () => {}, () => {
      card.classList.remove('moving');
      desk.dragEnd();
    });
  });

  // Redraw 50 ms after every minute boundary. The 20-second refresh is a
  // safety net for sleep, resume and system clock changes, which leave the
  // minute timer aimed at the wrong boundary.
  let tickTimer = 0;
  function tick() {
    update();
    clearTimeout(tickTimer);
    tickTimer = setTimeout(tick, 60000 - (Date.now() % 60000) + 50);
  }
  setInterval(update, 20000);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') update();
  });
  if (window.__zwcTest) {
    Object.assign(window.__zwcTest, { build, update, tick, traySummary, setHome, removeCity, moveCity, rename, pill, STATUS_COLOR, knownRows });
  }

  // ==== time-travel scrubber, timeline and copy times ====
  const STEP = 15; // minutes per scrubber notch and per arrow key
  const MAX_SHIFT = 3 * 1440; // a preview reaches three days either way
  const IDLE_MS = 90000; // a preview ends by itself this long after its last change
  const DRAG_DEAD_PX = 3; // a press that wanders no further is a click, not a drag
  const MERGE_DIST = 0.004; // of a day (5.76 min): clocks this close share one timeline dot
  const LIFT_DIST = 0.11; // of a day (158.4 min): a closer dot is lifted so the labels don't collide
  let idleTimer = 0;
  let endScrubDrag = null; // ends the scrubber drag in progress, if any

  const scrubEl = document.getElementById('scrub');
  const trackEl = document.getElementById('track');
  const dotsEl = document.getElementById('dots');
  const planEl = document.getElementById('plan');
  const planStateEl = document.getElementById('plan-state');

  // Snaps to whole 15-minute steps (halves go forward in time), keeps the
  // preview within three days and restarts the countdown back to live.
  function setShift(v) {
    let s = Math.round(Number(v) / STEP) * STEP;
    if (!Number.isFinite(s)) s = 0;
    shift = Math.max(-MAX_SHIFT, Math.min(MAX_SHIFT, s)) || 0; // `|| 0` turns -0 into 0
    clearTimeout(idleTimer);
    idleTimer = 0;
    if (shift !== 0) {
      idleTimer = setTimeout(() => {
        idleTimer = 0;
        shift = 0;
        update();
      }, IDLE_MS);
    }
    update();
  }

  // One track width is one day. The drag is relative to where it started, so
  // pressing never jumps the preview to the pressed spot.
  scrubEl.addEventListener('pointerdown', (e) => {
    if (e.button !== 0) return;
    if (endScrubDrag) endScrubDrag();
    const w = trackEl.getBoundingClientRect().width;
    const x0 = e.clientX;
    const s0 = shift;
    let moved = false;
    const move = (ev) => {
      const dx = ev.clientX - x0;
      if (Math.abs(dx) > DRAG_DEAD_PX) moved = true;
      if (moved && w > 0) setShift(s0 + (dx / w) * 1440);
    };
    endScrubDrag = capturePointer(scrubEl, e, move, () => {
      endScrubDrag = null;
      scrubEl.classList.remove('active');
    });
    scrubEl.classList.add('active');
  });

  scrubEl.addEventListener('keydown', (e) => {
    const step = e.shiftKey ? 60 : STEP;
    if (e.key === 'ArrowRight' || e.key === 'ArrowUp') {
      e.preventDefault();
      setShift(shift + step);
    } else if (e.key === 'ArrowLeft' || e.key === 'ArrowDown') {
      e.preventDefault();
      setShift(shift - step);
    } else if (e.key === 'Home') {
      setShift(0);
    }
  });

  document.getElementById('btn-now').addEventListener('click', () => setShift(0));
  document.getElementById('btn-copy').addEventListener('click', (e) => copyTimes(e.shiftKey));

  // Timeline: one dot per clock at its local time of day. Clocks a few minutes
  // apart share a dot; a dot close after the previous one is lifted to a second
  // level so both labels stay readable.
  function timelineDots(snap) {
    const sorted = snap.map((e) => ({ e, pos: e.hf / 24 })).sort((a, b) => a.pos - b.pos);
    const dots = [];
    for (const { e, pos } of sorted) {
      const last = dots[dots.length - 1];
      if (last && pos - last.pos < MERGE_DIST) {
        last.codes.push(e.c.code);
        if (e.isHome) last.home = true;
      } else {
        dots.push({ pos, codes: [e.c.code], home: !!e.isHome, st: e.st, up: false });
      }
    }
    let ref = null;
    for (const d of dots) {
      if (ref !== null && d.pos - ref < LIFT_DIST) d.up = true;
      else ref = d.pos;
    }
    return dots;
  }

  function dotMarkup(d) {
    const colour = STATUS_COLOR[d.st && d.st.k] || STATUS_COLOR.sleep;
    const label = d.codes.slice(0, 2).join('·') + (d.codes.length > 2 ? '+' : '');
    const cls = 'dot' + (d.home ? ' home' : '') + (d.up ? ' up' : '');
    return (
      '<div class="' + cls + '" style="left:' + (d.pos * 100).toFixed(2) + '%;color:' + colour + '">' +
      '<i style="background:' + colour + '"></i><b>' + esc(label) + '</b></div>'
    );
  }

  function timeText(h, m) {
    const ft = fmtTime(h, m);
    return ft.ap ? ft.t + ' ' + ft.ap : ft.t;
  }

  // Footer part of update: plan bar, previewing class, timeline dots, slider values.
  // Called by update with the snapshot and the home entry of the same pass.
  function updateFooter(snap, homeEntry) {
    const live = shift === 0;
    if (planEl.hidden !== live) planEl.hidden = live;
    card.classList.toggle('previewing', !live);
    if (!live && homeEntry) {
      setText(planStateEl, 'Preview · ' + DAYS[homeEntry.dow] + ' ' + timeText(homeEntry.h, homeEntry.m));
    }
    setHTML(dotsEl, timelineDots(snap || []).map(dotMarkup).join(''));
    setAttr(scrubEl, 'aria-valuenow', String(shift));
    setAttr(scrubEl, 'aria-valuetext', live ? 'now' : fmtDelta(shift) + ' from now');
  }

  // One line per clock, ready to paste into a meeting invitation.
  function copyText(snap, withZones) {
    return snap
      .map((e) => {
        let line = e.date + ' · ' + timeText(e.h, e.m) + (withZones ? ' ' + (e.abbr || fmtOff(e.off)) : '') + ' — ' + e.c.name;
        if (e.c.label) line += ' (' + e.c.label + ')';
        if (e.isHome) line += ' ★';
        return line;
      })
      .join('\n');
  }

  // The asynchronous clipboard refuses without focus or permission; the copy
  // command through a throw-away text area still works then.
  function writeClipboard(text) {
    const viaCommand = () => {
      const prev = document.activeElement;
      const ta = document.createElement('textarea');
      ta.value = text;
      ta.setAttribute('readonly', '');
      ta.style.position = 'fixed';
      ta.style.left = '-9999px';
      document.body.appendChild(ta);
      ta.select();
      try {
        document.execCommand('copy');
      } catch (_) {
        /* nothing more to try */
      }
      ta.remove();
      if (prev && prev !== document.body && typeof prev.focus === 'function') prev.focus();
    };
    try {
      if (navigator.clipboard && navigator.clipboard.writeText) {
        return navigator.clipboard.writeText(text).catch(viaCommand);
      }
    } catch (_) {
      /* fall through to the copy command */
    }
    viaCommand();
    return Promise.resolve();
  }

  // With zones, each time carries its zone's abbreviation or offset, for an
  // invitation read in places the sender does not know.
  function copyTimes(withZones) {
    const zoned = withZones === true;
    const snap = snapshot(shiftedNow());
    // With no clocks there is nothing to copy: leave the user's clipboard alone.
    if (!snap.length) return Promise.resolve();
    const done = () => toast(zoned ? 'Meeting times copied with time zones' : 'Meeting times copied');
    return writeClipboard(copyText(snap, zoned)).then(done, done);
  }

  if (window.__zwcTest) {
    Object.assign(window.__zwcTest, { setShift, copyTimes, timelineDots, getShift: () => shift });
  }

  // ==== team planning: zone offsets ahead, back at, clock changes, next overlap ====
  // Everything here asks statusOf whether a clock is in work, so whatever
  // statusOf counts as not working is not working here either.
  const MINUTE_MS = 60000;
  const GRID_MS = 15 * MINUTE_MS; // local whole hours of every zone fall on this UTC grid
  const ZONE_SAMPLE_MS = 12 * 3600000; // no zone changes its offset twice within this
  const BACK_AHEAD_MS = 8 * DAY_MS;
  const CHANGE_AHEAD_MS = 7 * DAY_MS;
  const WINDOW_CAP_MS = 8 * DAY_MS;

  // A zone's offsets over a span: the offset at its start and each change
  // within it, found by sampling twice a day and bisecting to the minute. One
  // span per zone is kept and widened only when a question falls outside it.
  const zoneSpans = new Map();
  function zoneSpan(tz, from, to) {
    const known = zoneSpans.get(tz);
    if (known && known.from <= from && to <= known.to) return known;
    const lo = Math.floor((from - 2 * DAY_MS) / 3600000) * 3600000;
    const hi = to + 4 * DAY_MS;
    const span = { from: lo, to: hi, off0: offsetMin(tz, new Date(lo)), changes: [] };
    let prevT = lo;
    let prevOff = span.off0;
    while (prevT < hi) {
      const t = Math.min(prevT + ZONE_SAMPLE_MS, hi);
      const off = offsetMin(tz, new Date(t));
      if (off !== prevOff) span.changes.push({ at: firstOffsetChange(tz, prevT, t, prevOff), off });
      prevT = t;
      prevOff = off;
    }
    zoneSpans.set(tz, span);
    return span;
  }

  // The first whole minute in (a, b] whose offset is no longer `off`.
  function firstOffsetChange(tz, a, b, off) {
    let lo = Math.floor(a / MINUTE_MS);
    let hi = Math.ceil(b / MINUTE_MS);
    while (hi - lo > 1) {
      const mid = Math.floor((lo + hi) / 2);
      if (offsetMin(tz, new Date(mid * MINUTE_MS)) === off) lo = mid;
      else hi = mid;
    }
    return hi * MINUTE_MS;
  }

  function offsetIn(span, t) {
    let off = span.off0;
    for (const ch of span.changes) {
      if (ch.at > t) break;
      off = ch.off;
    }
    return off;
  }

  // Local wall-clock fields of a clock at an instant, as UTC fields of a Date.
  function localDate(c, t) {
    return new Date(t + offsetIn(zoneSpan(c.tz, t, t), t) * MINUTE_MS);
  }

  function statusAt(c, t) {
    const l = localDate(c, t);
    const day = Date.UTC(l.getUTCFullYear(), l.getUTCMonth(), l.getUTCDate());
    return statusOf(c, l.getUTCHours() + l.getUTCMinutes() / 60, l.getUTCDay(), day);
  }

  const dateText = (l) => DAYS[l.getUTCDay()] + ', ' + MON[l.getUTCMonth()] + ' ' + l.getUTCDate();

  // Waits up to a day to the minute; longer ones in whole days and hours.
  function waitText(min) {
    if (min < 1440) return fmtDur(min);
    const days = Math.floor(min / 1440);
    const hours = Math.floor((min - days * 1440) / 60);
    return days + 'd' + (hours ? ' ' + hours + 'h' : '');
  }

  // When a clock that is not in work at t is next in work (an instant), or
  // null when not within eight days. The answer holds for every later
  // instant up to it as long as nothing that decides a status has changed
  // (`sig`), so the minute tick and the scrubber mostly reuse it.
  const backMemo = new Map();
  function backAt(c, t, sig) {
    const hit = backMemo.get(c.id);
    if (hit && hit.sig === sig && hit.from <= t && (hit.at === null ? t === hit.from : t < hit.at)) return hit.at;
    zoneSpan(c.tz, t, t + BACK_AHEAD_MS);
    let at = null;
    for (let u = Math.floor(t / GRID_MS) * GRID_MS + GRID_MS; u <= t + BACK_AHEAD_MS; u += GRID_MS) {
      if (statusAt(c, u).k === 'work') {
        at = u;
        break;
      }
    }
    backMemo.set(c.id, { sig, from: t, at });
    return at;
  }

  // The next change of a zone's offset within a week of t, or null.
  function clockChange(tz, t) {
    const span = zoneSpan(tz, t, t + CHANGE_AHEAD_MS);
    const before = offsetIn(span, t);
    const next = span.changes.find((ch) => ch.at > t);
    if (!next || next.at > t + CHANGE_AHEAD_MS) return null;
    return { at: next.at, before, after: next.off };
  }

  function changeText(ch) {
    const d = ch.after - ch.before;
    return (d > 0 ? 'forward ' : 'back ') + fmtDur(Math.abs(d)) + ' on ' + dateText(new Date(ch.at + ch.after * MINUTE_MS));
  }

  const hoursText = (c) => 'Works ' + timeText(c.workStart, 0) + ' – ' + timeText(c.workEnd, 0);

  // A row's planning notes at the instant shown: the pill's tooltip
  // (own hours, when the clock is back), the clock-change badge on the date
  // line, and what the row's label gains. Called by update after it has
  // written the pill and the date line.
  function planNotes(row, e, at) {
    const t = Math.floor(+at / MINUTE_MS) * MINUTE_MS;
    const c = e.c;
    const tips = [];
    let spoken = '';
    if (e.st.k === 'holiday') tips.push(e.st.name);
    if (hasOwnHours(c)) tips.push(hoursText(c));
    if (e.st.k !== 'work') {
      const back = backAt(c, t, JSON.stringify(settings));
      if (back !== null) {
        const wait = waitText(Math.round((back - t) / MINUTE_MS));
        const l = localDate(c, back);
        tips.push('Back at ' + timeText(l.getUTCHours(), l.getUTCMinutes()) + ' ' + DAYS[l.getUTCDay()] + ' · in ' + wait);
        spoken += ', back in ' + wait;
      }
    }
    const pillEl = row.querySelector('.pill');
    if (pillEl) {
      if (tips.length) setAttr(pillEl, 'title', tips.join('\n'));
      else if (pillEl.hasAttribute('title')) pillEl.removeAttribute('title');
    }
    // The badge is left alone while it still says the same.
    const dateEl = row.querySelector('.d');
    const oldBadge = dateEl.querySelector('.dst');
    const ch = clockChange(c.tz, t);
    const text = ch ? changeText(ch) : '';
    const same = !!oldBadge && !!ch && oldBadge.title === 'Clocks go ' + text;
    if (oldBadge && !same) oldBadge.remove();
    if (ch) {
      if (!same) dateEl.insertAdjacentHTML('beforeend', '<span class="dst" title="Clocks go ' + text + '">DST</span>');
      spoken += ', clocks go ' + text;
    }
    return spoken;
  }

  function workCount(t) {
    let n = 0;
    for (const c of settings.cities) if (statusAt(c, t).k === 'work') n++;
    return n;
  }

  // How long the window at t (where at least m clocks are in work) lasts,
  // in minutes: to the first minute with fewer.
  function windowLength(t, m) {
    const cap = t + WINDOW_CAP_MS;
    let prev = t;
    for (let g = Math.floor(t / GRID_MS) * GRID_MS + GRID_MS; g <= cap; g += GRID_MS) {
      if (workCount(g) < m) {
        for (let u = prev + MINUTE_MS; u < g; u += MINUTE_MS) {
          if (workCount(u) < m) return (u - t) / MINUTE_MS;
        }
        return (g - t) / MINUTE_MS;
      }
      prev = g;
    }
    return (cap - t) / MINUTE_MS;
  }

  // The next (dir 1) or previous (dir -1) scrubber step where a window starts
  // in which as many clocks as ever in that direction are in work; all of
  // them when that happens at all. Returns { to, text } or, when the shift
  // should stay, { text }; null without clocks.
  function findOverlap(dir) {
    const n = settings ? settings.cities.length : 0;
    if (!n) return null;
    const base = Math.floor(Date.now() / MINUTE_MS) * MINUTE_MS;
    const at = (s) => base + s * MINUTE_MS;
    for (const c of settings.cities) zoneSpan(c.tz, at(-MAX_SHIFT - STEP), at(MAX_SHIFT) + WINDOW_CAP_MS);
    const first = dir > 0 ? shift + STEP : -MAX_SHIFT;
    const last = dir > 0 ? MAX_SHIFT : shift - STEP;
    if (first > last) return { text: 'No other overlap within 3 days' };
    // counts[i] is the count at step first + (i - 1) * STEP: one step before the range, then the range.
    const counts = [];
    for (let s = first - STEP; s <= last; s += STEP) counts.push(workCount(at(s)));
    let m = 0;
    for (let i = 1; i < counts.length; i++) m = Math.max(m, counts[i]);
    if (m === 0) return { text: dir > 0 ? 'No working hours in the next 3 days' : 'No working hours in the previous 3 days' };
    let to = null;
    for (let i = 1; i < counts.length; i++) {
      if (counts[i] >= m && counts[i - 1] < m) {
        to = first + (i - 1) * STEP;
        if (dir > 0) break;
      }
    }
    if (to === null) return { text: 'No other overlap within 3 days' };
    const len = fmtDur(windowLength(at(to), m));
    return { to, text: m === n ? 'Everyone in work hours for ' + len : 'Best: ' + m + ' of ' + n + ' in work hours for ' + len };
  }

  function jumpToOverlap(dir) {
    const found = findOverlap(dir);
    if (!found) return;
    if (found.to !== undefined) setShift(found.to);
    toast(found.text);
  }

  document.getElementById('btn-next').addEventListener('click', () => jumpToOverlap(1));
  scrubEl.addEventListener('keydown', (e) => {
    if (e.key !== 'PageDown' && e.key !== 'PageUp') return;
    e.preventDefault();
    jumpToOverlap(e.key === 'PageDown' ? 1 : -1);
  });

  if (window.__zwcTest) {
    Object.assign(window.__zwcTest, { findOverlap, jumpToOverlap, backAt, clockChange, planNotes, zoneSpan });
  }

  // ==== own working hours: the row's editor ====
  // A small strip over the row with the two hour lists and "Use default".
  // A choice applies at once; Escape or moving the focus elsewhere closes it.
  let hoursEd = null; // { id, el }: the clock being edited and the strip

  function hourOptions(from, to, current) {
    let html = '';
    for (let h = from; h <= to; h++) {
      html += '<option value="' + h + '"' + (h === current ? ' selected' : '') + '>' + timeText(h, 0) + '</option>';
    }
    return html;
  }

  function hoursEditorMarkup(city) {
    const own = hasOwnHours(city);
    const ws = own ? city.workStart : settings.workStart;
    const we = own ? city.workEnd : settings.workEnd;
    return '<div class="hours-ed" role="group" aria-label="Work hours for ' + esc(city.name) + '">' +
      '<span class="hours-cap" aria-hidden="true">Work hours · ' + esc(city.name) + '</span><span class="hours-ctl">' +
      '<select data-hours="start" aria-label="Work starts">' + hourOptions(5, 12, ws) + '</select>' +
      '<span aria-hidden="true">–</span>' +
      '<select data-hours="end" aria-label="Work ends">' + hourOptions(13, 23, we) + '</select>' +
      '<button type="button" class="link" data-hours="default">Use default</button></span></div>';
  }

  function closeHoursEditor(refocus) {
    const ed = hoursEd;
    if (!ed) return;
    hoursEd = null;
    ed.el.remove();
    if (refocus) {
      const row = rowById(ed.id);
      const tool = row && row.querySelector('[data-act="hours"]');
      if (tool) tool.focus();
    }
  }

  function setOwnHours(id, start, end) {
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
    update();
  }

  function openHoursEditor(id) {
    const row = rowById(id);
    const city = cityById(id);
    if (!row || !city) return;
    closeHoursEditor(false);
    row.insertAdjacentHTML('beforeend', hoursEditorMarkup(city));
    const el = row.lastElementChild;
    hoursEd = { id, el };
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
      if (hoursEd && hoursEd.el === el && !el.contains(ev.relatedTarget)) closeHoursEditor(false);
    });
    startEl.focus();
  }

  if (window.__zwcTest) Object.assign(window.__zwcTest, { openHoursEditor, hasOwnHours });

  // ==== add-city search and panel ====
  // What a blank search offers: the hubs most teams work with.
  const POPULAR = [
    'London', 'New York', 'San Francisco', 'Dubai', 'Singapore', 'Tokyo',
    'Sydney', 'Berlin', 'Bengaluru', 'Lagos', 'São Paulo', 'Toronto',
  ];
  const CATALOG_HITS = 30; // catalogue results kept before other zones top the list up
  const MAX_RESULTS = 40;
  let panel = null; // "add", "settings" or null
  let matches = [];
  let hl = 0;
  let catalogNames = null;

  const panelAddEl = document.getElementById('panel-add');
  const panelSettingsEl = document.getElementById('panel-settings');
  const btnAddEl = document.getElementById('btn-add');
  const btnSettingsEl = document.getElementById('btn-settings');
  const qEl = document.getElementById('q');
  const resultsEl = document.getElementById('results');
  const slotsEl = document.getElementById('slots');

  // Catalogue cities first, best match first (exact code, name start, name,
  // country start, country, zone), then zones the catalogue has no city for.
  function search(query) {
    const q = norm(String(query == null ? '' : query).trim());
    if (!q) return POPULAR.map((n) => CATALOG.find((c) => c.name === n)).filter(Boolean);
    const qz = q.replace(/ /g, '_');
    const scored = [];
    CATALOG.forEach((c, i) => {
      const name = norm(c.name);
      const country = norm(c.country);
      let s;
      if (c.code.toLowerCase() === q) s = 0;
      else if (name.startsWith(q)) s = 1;
      else if (name.includes(q)) s = 2;
      else if (country.startsWith(q)) s = 3;
      else if (country.includes(q)) s = 4;
      else if (norm(c.tz).includes(qz)) s = 5;
      else return;
      scored.push({ c, s, i });
    });
    scored.sort((a, b) => a.s - b.s || a.i - b.i);
    const out = scored.slice(0, CATALOG_HITS).map((x) => x.c);
    if (!catalogNames) catalogNames = new Set(CATALOG.map((c) => c.name));
    for (const z of ZONES) {
      if (out.length >= MAX_RESULTS) break;
      if (!norm(z.replace(/_/g, ' ')).includes(q)) continue;
      const city = cityFromZone(z);
      // Only an exact namesake hides a zone: "Sao Paulo" still shows beside "São Paulo".
      if (catalogNames.has(city.name)) continue;
      out.push(city);
    }
    return out;
  }

  function resultMarkup(c, i, onCard, now, hOff, hasHome) {
    const added = onCard.has(c.id);
    const off = offsetMin(c.tz, now);
    let right;
    if (added) {
      right = '✓ Added';
    } else {
      const local = new Date(now.getTime() + off * 60000);
      const ft = fmtTime(local.getUTCHours(), local.getUTCMinutes());
      right = '<b>' + ft.t + '</b>' + (ft.ap ? ' ' + ft.ap : '');
      if (hasHome) right += '<br>' + fmtDelta(off - hOff);
    }
    return (
      '<button type="button" class="res' + (i === hl ? ' hl' : '') + (added ? ' added' : '') + '"' +
      ' data-i="' + i + '" role="option" aria-selected="' + (i === hl) + '">' +
      '<span><span class="rn">' + esc(c.name) + '</span><br>' +
      '<span class="rc">' + esc(c.country) + ' · ' + fmtOff(off) + '</span></span>' +
      '<span class="rt tnum">' + right + '</span></button>'
    );
  }

  function renderResults() {
    if (panel !== 'add' || !settings) return;
    slotsEl.textContent = settings.cities.length + '/' + MAX_CITIES;
    if (settings.cities.length >= MAX_CITIES) {
      resultsEl.innerHTML =
        '<p class="no-res">All ' + MAX_CITIES + ' clocks are in use.<br>Hover a clock and press × to swap it out.</p>';
      return;
    }
    matches = search(qEl.value);
    hl = Math.min(hl, Math.max(0, matches.length - 1));
    if (!matches.length) {
      resultsEl.innerHTML = '<p class="no-res">No match. Try a country, a bigger nearby city, or an airport code.</p>';
      return;
    }
    // Results always show the live time, even while the footer previews another.
    const now = new Date();
    const h = home();
    const hOff = h ? offsetMin(h.tz, now) : 0;
    const onCard = new Set(settings.cities.map((c) => c.id));
    resultsEl.innerHTML = matches.map((c, i) => resultMarkup(c, i, onCard, now, hOff, !!h)).join('');
  }

  function addCity(city) {
    if (!city) return;
    if (settings.cities.some((c) => c.id === city.id)) return;
    if (settings.cities.length >= MAX_CITIES) {
      toast(MAX_CITIES + ' clocks max. Remove one first.');
      return;
    }
    const rec = { id: city.id, name: city.name, country: city.country, tz: city.tz, code: city.code };
    if (city.landmark) rec.landmark = city.landmark;
    settings.cities.push(rec);
    // An empty list may still carry the id of a city removed long ago; the
    // first city of a fresh list is the home base whatever that id says.
    if (!settings.homeId || settings.cities.length === 1) settings.homeId = rec.id;
    save();
    build();
    renderResults();
    toast('Added ' + city.name);
    if (settings.cities.length >= MAX_CITIES) openPanel(null);
  }

  // Asking for the open panel again closes it; at most one panel is open.
  // Names other than the two panels (or none) are ignored.
  function openPanel(name) {
    const want = name === 'add' || name === 'settings' ? name : null;
    if (want === null && name != null && name !== '') return;
    panel = want === panel ? null : want;
    panelAddEl.hidden = panel !== 'add';
    panelSettingsEl.hidden = panel !== 'settings';
    btnAddEl.classList.toggle('on', panel === 'add');
    btnSettingsEl.classList.toggle('on', panel === 'settings');
    if (panel !== 'settings') panelSettingsEl.innerHTML = '';
    if (panel === 'add') {
      qEl.value = '';
      renderResults();
      requestAnimationFrame(() => {
        if (panel === 'add') qEl.focus();
      });
    } else if (panel === 'settings') {
      renderSettings();
    }
  }

  qEl.addEventListener('input', () => {
    hl = 0;
    renderResults();
  });

  qEl.addEventListener('keydown', (e) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      const n = matches.length;
      if (!n) return;
      hl = (hl + (e.key === 'ArrowDown' ? 1 : n - 1)) % n;
      renderResults();
      const el = resultsEl.querySelector('.res.hl');
      if (el) el.scrollIntoView({ block: 'nearest' });
    } else if (e.key === 'Enter') {
      if (e.isComposing) return;
      if (matches[hl]) addCity(matches[hl]);
    } else if (e.key === 'Escape') {
      // Closing the search must not also end a running preview.
      e.stopPropagation();
      openPanel(null);
    }
  });

  resultsEl.addEventListener('click', (e) => {
    const b = e.target.closest('.res');
    if (!b || !resultsEl.contains(b)) return;
    const c = matches[Number(b.dataset.i)];
    if (c) addCity(c);
  });

  btnAddEl.addEventListener('click', () => openPanel('add'));
  document.getElementById('empty-add').addEventListener('click', () => openPanel('add'));
  document.getElementById('add-close').addEventListener('click', () => openPanel(null));
  btnSettingsEl.addEventListener('click', () => openPanel('settings'));

  if (window.__zwcTest) {
    Object.assign(window.__zwcTest, {
      search, renderResults, addCity, openPanel,
      getPanel: () => panel, getMatches: () => matches, getHl: () => hl,
    });
  }

  // ==== settings panel and keyboard shortcuts ====
  const SEGMENTS = [
    ['Theme', 'theme', [['forest', 'Forest'], ['paper', 'Paper'], ['auto', 'Auto']]],
    ['Clock', 'hour12', [[true, '12h'], [false, '24h']]],
    ['Size', 'size', [['s', 'S'], ['m', 'M'], ['l', 'L']]],
    ['Layout', 'density', [['scenic', 'Scenic'], ['compact', 'Compact']]],
  ];
  const SEG_KEYS = SEGMENTS.map((s) => s[1]);
  const SWITCHES = [['Always on top', 'alwaysOnTop'], ['Launch at login', 'openAtLogin']];
  const SITE_PATH = '/?ref=world-clock';

  function setRow(label, control) {
    return '<div class="set-row"><span>' + label + '</span>' + control + '</div>';
  }

  function segMarkup(key, choices) {
    const cur = String(settings[key]);
    return (
      '<span class="seg" data-key="' + key + '">' +
      choices
        .map(([v, text]) => {
          const on = String(v) === cur;
          return '<button type="button" data-v="' + v + '"' + (on ? ' class="on"' : '') + ' aria-pressed="' + on + '">' + text + '</button>';
        })
        .join('') +
      '</span>'
    );
  }

  function hourSelect(id, label, from, to, current) {
    let html = '<select id="' + id + '" aria-label="' + label + '">';
    for (let h = from; h <= to; h++) {
      html += '<option value="' + h + '"' + (h === Number(current) ? ' selected' : '') + '>' + timeText(h, 0) + '</option>';
    }
    return html + '</select>';
  }

  function switchMarkup(label, key) {
    const on = !!native[key];
    return (
      '<button type="button" class="switch' + (on ? ' on' : '') + '" data-os="' + key + '" role="switch"' +
      ' aria-checked="' + on + '" aria-label="' + label + '"></button>'
    );
  }

  function renderSettings() {
    if (!settings) return;
    const opacity = native.opacity == null || !Number.isFinite(Number(native.opacity)) ? 1 : Number(native.opacity);
    let html = SEGMENTS.map(([label, key, choices]) => setRow(label, segMarkup(key, choices))).join('');
    html += setRow(
      'Work hours<small>Used for "good time to call"</small>',
      '<span>' + hourSelect('ws', 'Work starts', 5, 12, settings.workStart) + ' – ' + hourSelect('we', 'Work ends', 13, 23, settings.workEnd) + '</span>'
    );
    html += setRow('Holidays', holidaySwitch());
    html += setRow(
      'Opacity',
      '<input type="range" id="op" min="40" max="100" value="' + Math.round(opacity * 100) + '" aria-label="Opacity">'
    );
    html += SWITCHES.map(([label, key]) => setRow(label, switchMarkup(label, key))).join('');
    html +=
      '<div class="set-foot"><span>Show / hide: <b>' + (native.platform === 'darwin' ? '⌘⌥⇧W' : 'Ctrl+Alt+Shift+W') + '</b></span>' +
      '<button type="button" id="site">Plan with your team at quorvane →</button></div>';
    panelSettingsEl.innerHTML = html;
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
      settings[key] = key === 'hour12' ? v === 'true' : v;
      save();
      applyLook();
      renderSettings();
      update();
      refocus('.seg[data-key="' + key + '"] button[data-v="' + v + '"]');
      return;
    }
    const sw = e.target.closest('.switch');
    if (sw && panelSettingsEl.contains(sw)) {
      const key = sw.dataset.os;
      if (!SWITCHES.some((s) => s[1] === key)) return;
      native[key] = !native[key];
      desk.setOS({ [key]: native[key] });
      renderSettings();
      refocus('.switch[data-os="' + key + '"]');
      return;
    }
    if (e.target.closest('#site')) desk.openSite(SITE_PATH);
  });

  // The "Holidays" switch: whether public holidays count in the day status.
  // Unlike the window switches it is one of the user's settings and is saved
  // with them.
  function holidaySwitch() {
    const on = settings.holidays !== false;
    return (
      '<button type="button" class="switch' + (on ? ' on' : '') + '" data-key="holidays" role="switch"' +
      ' aria-checked="' + on + '" aria-label="Holidays"></button>'
    );
  }

  panelSettingsEl.addEventListener('click', (e) => {
    const sw = e.target.closest('.switch[data-key="holidays"]');
    if (!sw || !panelSettingsEl.contains(sw)) return;
    settings.holidays = settings.holidays === false;
    save();
    renderSettings();
    update();
    refocus('.switch[data-key="holidays"]');
  });

  panelSettingsEl.addEventListener('change', (e) => {
    const id = e.target.id;
    if (id !== 'ws' && id !== 'we') return;
    const h = Number(e.target.value);
    if (!Number.isInteger(h)) return;
    settings[id === 'ws' ? 'workStart' : 'workEnd'] = h;
    save();
    update();
  });

  // Opacity follows the slider while it is dragged, not only on release.
  panelSettingsEl.addEventListener('input', (e) => {
    if (e.target.id !== 'op') return;
    const o = Number(e.target.value) / 100;
    if (!Number.isFinite(o)) return;
    native.opacity = o;
    desk.setOS({ opacity: o });
  });

  function hasTextSelection() {
    const a = document.activeElement;
    if (a && (a.tagName === 'INPUT' || a.tagName === 'TEXTAREA')) {
      try {
        if (a.selectionStart != null && a.selectionStart !== a.selectionEnd) return true;
      } catch (_) {
        /* inputs without a text selection */
      }
    }
    const sel = window.getSelection();
    return !!sel && sel.toString().length > 0;
  }

  document.addEventListener('keydown', (e) => {
    const mod = e.ctrlKey || e.metaKey;
    const key = typeof e.key === 'string' ? e.key.toLowerCase() : '';
    if (mod && key === 'n') {
      e.preventDefault();
      openPanel('add');
    }
    if (mod && key === ',') {
      e.preventDefault();
      openPanel('settings');
    }
    if (e.key === 'Escape' && !e.defaultPrevented) {
      if (panel) openPanel(null);
      else if (shift !== 0) setShift(0);
    }
    // Copying while previewing means copying the meeting times (with their
    // zones when Shift is held), unless the user has selected some text to
    // copy instead.
    if (mod && key === 'c' && shift !== 0 && !hasTextSelection()) {
      e.preventDefault();
      copyTimes(e.shiftKey);
    }
  });

  if (window.__zwcTest) Object.assign(window.__zwcTest, { renderSettings });

  // ==== accessibility: spoken announcements, keyboard reorder, desktop settings ====
  // One visually hidden polite live region says what a screen reader would
  // otherwise miss: a row moved from the keyboard and the previewed times.
  const announcerEl = document.getElementById('announcer');
  const PREVIEW_SPEECH_MS = 700; // the preview is spoken once scrubbing pauses this long

  function announce(text) {
    // The same words twice in a row would not be read again; a trailing
    // no-break space makes the repeat a change.
    announcerEl.textContent = announcerEl.textContent === text ? text + '\u00a0' : text;
  }

  // Alt+ArrowUp and Alt+ArrowDown on a row (or on a tool inside it) move its
  // clock one place, the same change as a grip drag; the focus follows the
  // row into the rebuilt list.
  list.addEventListener('keydown', (ev) => {
    if (!ev.altKey || ev.ctrlKey || ev.metaKey || ev.shiftKey) return;
    if (ev.key !== 'ArrowUp' && ev.key !== 'ArrowDown') return;
    const row = ev.target.closest('.row');
    if (!settings || !row || !list.contains(row) || ev.target.closest('input, select, textarea')) return;
    ev.preventDefault();
    const from = settings.cities.findIndex((c) => c.id === row.dataset.id);
    const to = from + (ev.key === 'ArrowUp' ? -1 : 1);
    if (from < 0 || to < 0 || to >= settings.cities.length) return;
    const city = settings.cities[from];
    moveCity(from, to);
    const moved = rowById(city.id);
    if (moved) moved.focus();
    announce(city.name + ' moved to position ' + (to + 1) + ' of ' + settings.cities.length);
  });

  // Rows take the focus from the keyboard only: a press that moves the window
  // must not leave a row focused, with its tools showing, once the pointer
  // has gone. A field being edited still loses the focus (and commits) as before.
  list.addEventListener('mousedown', (ev) => {
    const editing = document.activeElement && document.activeElement.matches('input, select, textarea');
    if (!editing && ev.target.closest('.row') && !ev.target.closest('button, input, select, textarea')) ev.preventDefault();
  });

  // Spoken previews. Every update passes here, but only a change of the
  // shift speaks: the minute tick and the 20-second refresh stay silent.
  let spokenShift = 0; // the shift of the last update
  let speechTimer = 0;

  function previewSpeech() {
    const snap = snapshot(shiftedNow());
    const h = snap.find((e) => e.isHome);
    if (!h) return '';
    return 'Preview ' + DAYS[h.dow] + ' ' + timeText(h.h, h.m) + '. ' +
      snap.map((e) => e.c.name + ' ' + timeText(e.h, e.m)).join(', ');
  }

  function speakShift() {
    if (shift === spokenShift) return;
    spokenShift = shift;
    clearTimeout(speechTimer);
    speechTimer = 0;
    if (shift === 0) {
      announce('Back to live');
      return;
    }
    speechTimer = setTimeout(() => {
      speechTimer = 0;
      const text = shift !== 0 && previewSpeech();
      if (text) announce(text);
    }, PREVIEW_SPEECH_MS);
  }

  // The desktop's own settings, which the web engine does not see, arrive
  // from the host: colour scheme, contrast and the animation switch. Until
  // the host reports one (and without a host) the engine's media queries
  // decide, as they always did.
  const desktop = { scheme: null, highContrast: false, reduceMotion: false };

  function desktopPrefersDark() {
    if (desktop.scheme === 'dark') return true;
    if (desktop.scheme === 'light') return false;
    return !!(darkScheme && darkScheme.matches);
  }

  function motionReduced() {
    return desktop.reduceMotion || !!(calmMotion && calmMotion.matches);
  }

  function applyDesktop(patch) {
    if (!isRecord(patch)) return;
    const scheme = patch.colorScheme;
    if (scheme === 'dark' || scheme === 'light') desktop.scheme = scheme;
    else if (scheme === 'none') desktop.scheme = null;
    if (patch.contrast === 'high' || patch.contrast === 'normal') desktop.highContrast = patch.contrast === 'high';
    if (typeof patch.reducedMotion === 'boolean') desktop.reduceMotion = patch.reducedMotion;
    if (desktop.highContrast) card.dataset.contrast = 'high';
    else delete card.dataset.contrast;
    if (desktop.reduceMotion) document.documentElement.dataset.motion = 'reduce';
    else delete document.documentElement.dataset.motion;
    syncPulse();
    if (settings && settings.theme === 'auto') {
      applyLook();
      update();
    }
  }
  desk.on('desktop:settings', applyDesktop);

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

  if (window.__zwcTest) Object.assign(window.__zwcTest, { announce, applyDesktop, desktop });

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
  // A notice from the host stays until the page is loaded again.
  desk.on('notice', (text) => {
    if (typeof text !== 'string' || !text) return;
    toast(text);
    clearTimeout(toastTimer);
    toastTimer = 0;
  });
  desk.on('settings:changed', (patch) => {
    if (!isRecord(patch)) return;
    Object.assign(native, patch);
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
    // A settings panel opened by the tray or a shortcut while the settings
    // were still loading was left empty; it gets its content now (build has
    // already filled an open add panel).
    if (panel === 'settings') renderSettings();
    if (window.__zwcTest) window.__zwcTest.booted = true;
  }

  // Should the host bridge fail outright, the stored settings are read
  // directly so the user's clocks still appear (and are not overwritten).
  desk.load().then(start, () => fallbackBridge().load().then(start));
})();
