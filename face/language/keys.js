// A key combination as the desktop reports it ("Ctrl+Alt+Shift+W"), with the
// modifier keys under the names the language prints on its keyboards
// ("Strg+Alt+Umschalt+W" in German). Other keys stay as they are reported.

import { pgettext } from './i18n.js';

const MODIFIERS = {
  // TRANSLATORS: a modifier key as your language's keyboards label it, in a key combination.
  Ctrl: () => pgettext('keyboard key', 'Ctrl'),
  // TRANSLATORS: a modifier key as your language's keyboards label it, in a key combination.
  Alt: () => pgettext('keyboard key', 'Alt'),
  // TRANSLATORS: a modifier key as your language's keyboards label it, in a key combination.
  Shift: () => pgettext('keyboard key', 'Shift'),
};

export function keysText(keys) {
  return String(keys).split('+').map((key) => (Object.hasOwn(MODIFIERS, key) ? MODIFIERS[key]() : key)).join('+');
}
