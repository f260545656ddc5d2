// The window around the card: the host sizes it to the card and moves it
// when the card is dragged. Writes nothing but the card's "moving" class;
// tells the host through the bridge.

import { desk } from '../app/bridge.js';
import { byId, capturePointer, viewportRect } from './dom.js';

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
// fit after them also lets the host show the window.
export function fitToFonts() {
  if (!document.fonts || !document.fonts.ready) return;
  document.fonts.ready.then(reportSize).catch(() => {});
}

// Every face of the style sheet, asked for at the start. A face that the text
// has not needed yet still stands in the engine's font lists, as a system font
// of its size and weight, and finding that stand-in costs a few lookups in the
// system's font configuration per size and weight at the first layout: some
// 40 ms of the start. Loaded, it needs none. A face that fails, or is slow,
// holds the boot up no longer than `patienceMs`.
export function loadFaces(patienceMs = 1000) {
  if (!document.fonts) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, patienceMs);
    Promise.allSettled(Array.from(document.fonts, (face) => face.load())).then(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}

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
