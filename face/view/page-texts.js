// The fixed texts of index.html in the current language. The page is written
// in English, which shows until the catalogue is in use; every text a user
// sees or hears there is listed here, so the template extraction finds it and
// a change of language rewrites it.

import { byId } from './dom.js';
import { _, fill, pgettext } from '../language/i18n.js';
import { keysText } from '../language/keys.js';
import { state } from '../app/state.js';

// [element id or selector, what to set ("text" or an attribute), text]
function pageTexts() {
  return [
    ['card', 'aria-label', _('World clock')],
    // TRANSLATORS: the card's heading, under the product's mark.
    ['.title h1', 'text', pgettext('heading', 'World Clock')],
    ['btn-add', 'title', _('Add a city (Ctrl+N)')],
    ['btn-add', 'aria-label', _('Add a city')],
    ['btn-settings', 'title', _('Settings')],
    ['btn-settings', 'aria-label', _('Settings')],
    // TRANSLATORS: {keys} is the key combination the desktop binds to show the widget again.
    ['btn-hide', 'title', state.os.hotkey ? fill(_('Hide ({keys} brings it back)'), { keys: keysText(state.os.hotkey) }) : _('Hide widget')],
    ['btn-hide', 'aria-label', _('Hide widget')],
    // TRANSLATORS: the search field's hint; "code" is an airport code such as "LHR".
    ['q', 'placeholder', _('City, country or code')],
    ['q', 'aria-label', _('Search cities')],
    ['slots', 'title', _('Clocks in use')],
    // TRANSLATORS: closes the add-a-city panel.
    ['add-close', 'text', pgettext('close panel', 'Done')],
    ['results', 'aria-label', _('Search results')],
    ['#empty p', 'text', _('No cities yet.')],
    ['empty-add', 'text', _('Add your first city')],
    // TRANSLATORS: copies the previewed times of every clock as text.
    ['btn-copy', 'text', pgettext('copy button', 'Copy times')],
    ['btn-now', 'text', _('Back to now')],
    // TRANSLATORS: makes a calendar event of the previewed moment and opens it in the desktop's calendar.
    ['btn-cal', 'text', _('Add to calendar')],
    ['meeting-summary', 'aria-label', _('Meeting title')],
    ['meeting-length', 'aria-label', _('Meeting length')],
    ['scrub', 'aria-label', _('Time travel. Drag or use arrow keys.')],
    // The timeline's hour marks are written by the scrubber, in the language's
    // own hours and the user's 12/24-hour choice.
    // TRANSLATORS: the field that takes a typed time, such as "3pm Tokyo".
    ['goto-q', 'aria-label', _('Go to a time')],
    // TRANSLATORS: the time field's hint: examples typed as they stand, in the language's own words where it has them.
    ['goto-q', 'placeholder', _('3pm Tokyo, Fri 16:00 Berlin, in 2 hours')],
    ['btn-goto', 'title', _('Type a time (Ctrl+T)')],
    ['btn-goto', 'aria-label', _('Type a time')],
    ['btn-next', 'title', _('Next overlap (PageDown; PageUp for the previous one)')],
    ['btn-next', 'aria-label', _('Next overlap')],
    ['cta', 'title', _('Open zephalo.app')],
    ['#cta > span', 'text', _('Free meeting planner')],
  ];
}

const find = (where) => (/^[a-z-]+$/.test(where) ? byId(where) : document.querySelector(where));

export function renderPageTexts() {
  for (const [where, what, text] of pageTexts()) {
    const el = find(where);
    if (!el) continue;
    if (what === 'text') {
      if (el.textContent !== text) el.textContent = text;
    } else if (el.getAttribute(what) !== text) {
      el.setAttribute(what, text);
    }
  }
}
