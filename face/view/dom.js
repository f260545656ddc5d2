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

// One visually hidden polite live region says what a screen reader would
// otherwise miss: a row moved from the keyboard and the previewed times.
export function announce(text) {
  const region = byId('announcer');
  // The same words twice in a row would not be read again; a trailing
  // no-break space makes the repeat a change.
  region.textContent = region.textContent === text ? text + '\u00a0' : text;
}

// The card's sizes S and L are CSS zoom. Chromium before 128 (the widget's
// engine is 102) reports a box in the zoomed element's own units, divided by
// the zoom it is drawn at; later versions report what is drawn. Pointer
// events and the window count what is drawn in both, so every box that is
// set against them is read through here. Found out once, with a probe.
let rectsIncludeZoom = null;
function zoomInRects() {
  if (rectsIncludeZoom === null) {
    const probe = document.createElement('div');
    probe.style.cssText = 'position:absolute;visibility:hidden;zoom:2;width:10px;height:1px';
    document.body.appendChild(probe);
    rectsIncludeZoom = probe.getBoundingClientRect().width > 15;
    probe.remove();
  }
  return rectsIncludeZoom;
}

// The zoom an element is drawn at: its own and its ancestors'. The root's is
// left out: Chromium 102 reports the screen's scale there (2 on a 2x screen),
// which is no zoom of the page's own.
export function zoomOf(el) {
  let zoom = 1;
  for (let node = el; node && node.nodeType === 1 && node !== document.documentElement; node = node.parentElement) {
    zoom *= parseFloat(getComputedStyle(node).zoom) || 1;
  }
  return zoom;
}

// An element's box in viewport pixels as drawn, in every engine, with the
// zoom it is drawn at.
export function viewportRect(el) {
  const r = el.getBoundingClientRect();
  const zoom = zoomOf(el);
  const k = zoomInRects() ? 1 : zoom;
  return { left: r.left * k, top: r.top * k, right: r.right * k, bottom: r.bottom * k, width: r.width * k, height: r.height * k, zoom };
}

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
