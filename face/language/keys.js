// A key combination as the desktop reports it ("Ctrl+Alt+Shift+W"), with the
// modifier keys under the names the language prints on its keyboards
// ("Strg+Alt+Umschalt+W" in German). Other keys stay as they are reported.

import { pgettext } from './i18n.js';

// TRANSLATORS: the modifier keys as your language's keyboards label them, in a key combination such as "Ctrl+Alt+Shift+W".
const MODIFIERS = {
  Ctrl: () => pgettext('keyboard key', 'Ctrl'),
  Alt: () => pgettext('keyboard key', 'Alt'),
  Shift: () => pgettext('keyboard key', 'Shift'),
};

export function keysText(keys) {
  return String(keys).split('+').map((key) => (Object.hasOwn(MODIFIERS, key) ? MODIFIERS[key]() : key)).join('+');
}
