// The time-travel preview's own rules, apart from the page: its step and
// reach, the quarter hours it rests on, and how long it lasts untouched. The
// scrubber (view/scrubber.js) is its DOM part; the actions set it through
// these.

import { MINUTE_MS } from './time.js';

export const STEP = 15; // minutes per scrubber notch and per arrow key
export const HOUR_STEP = 60; // minutes per arrow key with Shift held
export const MAX_SHIFT = 3 * 1440; // a preview reaches three days either way
// A preview ends by itself this long after its last change, back to live.
export const IDLE_MS = 90000;
export const GRID_MS = STEP * MINUTE_MS; // local whole hours of every zone fall on this UTC grid

// Previews are quarter hours of the real time line (:00, :15, :30, :45 in
// UTC, which is a quarter hour in every zone in use), so a preview says
// 3:00 PM rather than 2:48 PM and stays there while the real clock runs on.
export const floorQuarter = (t) => Math.floor(t / GRID_MS) * GRID_MS;
export const ceilQuarter = (t) => Math.ceil(t / GRID_MS) * GRID_MS;
export const earliest = (now) => ceilQuarter(now - MAX_SHIFT * MINUTE_MS);
export const latest = (now) => floorQuarter(now + MAX_SHIFT * MINUTE_MS);

// The quarter hour nearest `t` (halves forward in time), kept within three
// days of `now`.
export function quarterNear(t, now) {
  return Math.min(latest(now), Math.max(earliest(now), Math.round(t / GRID_MS) * GRID_MS));
}

// Whether `t` lies within the preview's three days of `now`.
export const withinReach = (t, now) => t >= earliest(now) && t <= latest(now);

// The preview `minutes` away from now: null (live) when that is less than
// half a step, else the nearest quarter hour.
export function previewOfShift(minutes, now) {
  const v = Number(minutes);
  if (!Number.isFinite(v) || Math.round(v / STEP) === 0) return null;
  return quarterNear(now + v * MINUTE_MS, now);
}

// A key's step of `minutes` from the preview `at`; from live (null) it
// counts from the quarter hour nearest now.
export function stepPreview(at, minutes, now) {
  return quarterNear((at !== null ? at : now) + minutes * MINUTE_MS, now);
}
