// The typed-time field: a moment typed in one line ("Fri 16:00 Berlin").
// While the user types, the note under it says what it understood; Enter
// moves the preview there, Escape leaves the field. Reads the state, writes
// the field; the preview changes through the actions.

import { openTimeField, previewAt, setShift } from '../app/actions.js';
import { byId, setText } from './dom.js';
import { hour12, notify, state } from '../app/state.js';
import { readTypedTime, typedTimeNote, understoodText } from '../model/typed-time.js';

const form = byId('goto');
const field = byId('goto-q');
const note = byId('goto-note');
const opener = byId('btn-goto');

const read = () => readTypedTime(field.value, { now: Date.now(), settings: state.settings, locale: state.locale });

// What the field understood so far. A text it cannot read (yet) says so only
// once Enter asks for it, not at every key.
let asked = false;
function showNote(found, enter) {
  asked = enter;
  const quiet = !asked && (found.kind === 'unread' || found.kind === 'place' || found.kind === 'empty');
  setText(note, quiet ? '' : typedTimeNote(found, hour12(), state.locale));
  note.classList.toggle('error', found.kind !== 'at' && found.kind !== 'live');
}

field.addEventListener('input', () => {
  if (state.settings) showNote(read(), false);
});

field.addEventListener('keydown', (e) => {
  if (e.key === 'Escape') {
    // The document's Escape would otherwise end the preview as well.
    e.preventDefault();
    openTimeField(false);
    return;
  }
  if (e.key !== 'Enter' || e.isComposing || !state.settings) return;
  e.preventDefault();
  const found = read();
  if (found.kind === 'at') {
    const said = understoodText(found, hour12(), state.locale);
    previewAt(found.at);
    openTimeField(false);
    notify(said);
  } else if (found.kind === 'live') {
    setShift(0);
    openTimeField(false);
  } else if (found.kind === 'empty') {
    openTimeField(false);
  } else {
    showNote(found, true);
  }
});

form.addEventListener('submit', (e) => e.preventDefault());
opener.addEventListener('click', () => openTimeField(!state.timeField));

// Shows or hides the field; an opened one is empty and has the focus, a
// closed one gives the focus back to the scrubber.
export function renderTimeField() {
  const open = state.timeField;
  opener.setAttribute('aria-expanded', String(open));
  if (form.hidden === !open) {
    if (open) field.focus();
    return;
  }
  form.hidden = !open;
  if (open) {
    field.value = '';
    setText(note, '');
    field.focus();
  } else if (form.contains(document.activeElement) || document.activeElement === document.body) {
    byId('scrub').focus();
  }
}

// A new language or clock format: the note is said again in it.
export function refreshTimeField() {
  if (state.timeField && field.value && state.settings) showNote(read(), asked);
}
