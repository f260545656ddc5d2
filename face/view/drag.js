// Moving the window by its card: the host runs the move. Writes nothing but
// the card's "moving" class; tells the host through the bridge.

import { desk } from '../app/bridge.js';
import { byId, capturePointer } from './dom.js';

const card = byId('card');

// Pressing on the card anywhere but a control may move the whole window: the
// host starts the move once the pointer has travelled the desktop's drag
// distance with the button held, so a plain click moves nothing.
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
