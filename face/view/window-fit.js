// The window around the card: the host sizes it to the card's size and
// margin, and the list gives up what the work area has no room for. Writes
// nothing but the list's room; tells the host through the bridge.

import { desk } from '../app/bridge.js';
import { byId, viewportRect } from './dom.js';

const card = byId('card');
const list = byId('list');
// The list keeps at least one row when the room is short.
const MIN_LIST = 76;

// A work area shorter than the card (a 640 × 480 screen) would cut it: the
// host answers each fit with the tallest card it has room for, and the
// list gives up the height that does not fit, scrolling inside the card
// with the header and the footer kept. The rest of the card keeps its
// height, so the limit it works out does not change its own input.
function takeRoom(answer) {
  const room = answer && Number.isFinite(answer.maxHeight) ? answer.maxHeight : null;
  if (room === null) {
    card.style.removeProperty('--list-room');
    return;
  }
  const box = viewportRect(card);
  const rest = box.height - viewportRect(list).height;
  const limit = Math.max(MIN_LIST, Math.floor((room - rest) / box.zoom)) + 'px';
  if (card.style.getPropertyValue('--list-room') !== limit) card.style.setProperty('--list-room', limit);
}

// The corner radius goes with the size: where the desktop cannot show the
// window's transparency, the host cuts the window to the card's outline. The
// window is the card plus the page's padding around it (the room for the
// card's shadow), which the style sheet alone sets.
function reportSize() {
  const box = viewportRect(card);
  const radius = (parseFloat(getComputedStyle(card).borderTopLeftRadius) || 0) * box.zoom;
  const margin = parseFloat(getComputedStyle(document.body).paddingTop) || 0;
  return desk.fit(box.width, box.height, radius, margin).then((answer) => {
    if (answer !== false) takeRoom(answer === true ? null : answer);
    return answer;
  });
}

// The host sizes the window around the card, so every change of the card's
// size (rows added, panels opened, fonts arriving) is reported.
if (window.ResizeObserver) {
  new ResizeObserver(() => {
    Promise.resolve(reportSize()).catch(() => {});
  }).observe(card, { box: 'border-box' });
}

// Once the web fonts have arrived the card has its final size; the first
// fit after them also lets the host show the window. The boot has loaded
// the fonts by name (loadFonts) before it drew the card, so the card is
// measured at once. The engine's `document.fonts.ready` would also wait for
// a layout of the frame's own, which a hidden page does not run: the widget
// builds its card hidden, and about every second start then stood until the
// host's fallback showed the window, 2.5 s after the start.
export function fitToFonts() {
  Promise.resolve().then(reportSize).catch(() => {});
}
