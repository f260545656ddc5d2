// The clocks the widget shows on a first start, and the same clocks as GNOME Clocks' world-clocks
// setting, so that the peer in the side-by-side benchmark has the same work to do; and the
// widget's settings for the benchmark's other cards (eight clocks, a clock in the panel).

import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

import { CATALOG } from '../../face/model/catalogue.js';
import { defaults } from '../../face/model/settings-model.js';

// The widget's first run on a machine whose zone is that of `homeCity`: the clocks the face's own
// settings model picks (the home city, then the first-run companions), by name.
export function widgetFirstRunCities(homeCity) {
  const home = CATALOG.find((c) => c.name === homeCity);
  if (!home) throw new Error(`${homeCity} is not in the catalogue`);
  return defaults({ zone: home.tz, hour12: true }).cities.map((c) => c.name);
}

// GWeather locations as GNOME Clocks stores them: format 2, (name, weather station code, is a
// city, [station latitude, longitude], [city latitude, longitude]), angles in radians. The station
// is the one nearest the city in libgweather's Locations.xml, which is the one the library itself
// attaches to the city; with it the stored entry resolves to the catalogue's city and its zone.
const GWEATHER = {
  Berlin: ['EDDT', [0.9174614159494501, 0.23241968454167575], [0.9165887513234529, 0.23387411976724015]],
  'New York': ['KNYC', [0.7118034407872565, -1.2909618758762367], [0.7105980465926592, -1.2916478949920254]],
  London: ['EGWU', [0.8997172294030769, -0.007272211034407213], [0.8988445647770797, -0.0020362232784242244]],
  Dubai: ['OMDB', [0.4406956361285682, 0.9657488469524316], [0.44073441734454755, 0.9648180105024654]],
  Tokyo: ['RJTI', [0.6219189843095486, 2.44084295891407], [0.6228207435741765, 2.4391218722853854]],
  Singapore: ['WSAP', [0.023852838928353347, 1.8136879868485383], [0.022568084612667797, 1.81262623325138]],
};

// The GVariant text of org.gnome.clocks world-clocks (type aa{sv}) for the named cities.
export function clocksWorldClocks(names) {
  const entries = names.map((name) => {
    const known = GWEATHER[name];
    if (!known) throw new Error(`no GWeather location known for ${name}: add it to bench/lib/world-clocks.mjs`);
    const [code, [slat, slon], [clat, clon]] = known;
    return `{'location': <(uint32 2, <('${name}', '${code}', true, [(${slat}, ${slon})], [(${clat}, ${clon})])>)>}`;
  });
  return `[${entries.join(', ')}]`;
}

// The widget's first run (the home city's zone, a 12-hour clock as the C locale's engine picks),
// as the stored settings record it writes.
export function widgetFirstRunSettings(homeCity) {
  const home = CATALOG.find((c) => c.name === homeCity);
  if (!home) throw new Error(`${homeCity} is not in the catalogue`);
  return defaults({ zone: home.tz, hour12: true });
}

// A full card of eight: the first run's four, then Tokyo, Singapore, Sydney and San Francisco
// (each a zone of its own), as a settings record.
export const EIGHT_CLOCKS_ADDED = ['Tokyo', 'Singapore', 'Sydney', 'San Francisco'];
export function widgetEightClockSettings(homeCity) {
  const settings = widgetFirstRunSettings(homeCity);
  for (const name of EIGHT_CLOCKS_ADDED) {
    if (settings.cities.some((c) => c.name === name)) continue;
    settings.cities.push({ ...CATALOG.find((c) => c.name === name) });
  }
  return settings;
}

// Writes settings into a fresh config folder as the widget keeps them, before its start:
// $XDG_CONFIG_HOME/app.zephalo.WorldClock/settings.json.
export function writeWidgetSettings(configHome, settings) {
  const folder = join(configHome, 'app.zephalo.WorldClock');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'settings.json'), JSON.stringify({ stamp: 1, settings: { version: 1, ...settings }, native: null }));
}
