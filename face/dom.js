// Helpers the DOM parts share for writing the page and following a pointer.
// They hold no state of the card.

// A refresh mostly finds most parts as they were (the plain browser's
// 20-second one, every one of them). Writing a part
// again would still replace its nodes and make the engine lay out, paint
// and raster it anew, so a part is written only when its text changed or
// something else rewrote it since.
const written = new WeakMap();
export function setHTML(el, html) {
  const last = written.get(el);
  if (last && last.html === html && last.dom === el.innerHTML) return;
  el.innerHTML = html;
  written.set(el, { html, dom: el.innerHTML });
}
// Takes what a part shows now as written, after additions made on purpose
// (a tooltip, a badge), so the next refresh does not count them as foreign.
export function acceptWritten(el) {
  const last = written.get(el);
  if (last) last.dom = el.innerHTML;
}
export function setText(el, text) {
  if (el.textContent !== text) el.textContent = text;
}
export function setAttr(el, name, value) {
  if (el.getAttribute(name) !== value) el.setAttribute(name, value);
}

export const byId = (id) => document.getElementById(id);

// A drag captures its pointer on `el` so moves and the release still arrive
// when the pointer leaves the element. `move` sees that pointer's moves;
// `end` runs once, on release, cancel or a lost capture, whichever comes
// first (a capture is lost when the element leaves the page or another drag
// takes the pointer). Returns a function that ends the drag early.
export function capturePointer(el, down, move, end) {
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
