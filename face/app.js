/* Zephalo World Clock: the face's application script. */
(function () {
  'use strict';

  // ==== settings model and persistence ====

  // ==== zone arithmetic and day status ====

  // ==== look, notices and window fit ====
  function applyLook() {}

  // ==== clock rows ====
  function build() {}
  function tick() {}

  // ==== time-travel scrubber, timeline and copy times ====
  let shift = 0; // minutes of time travel away from now

  // ==== add-city search and panel ====
  function openPanel(name) {}

  // ==== settings panel and keyboard shortcuts ====
  function renderSettings() {}

  // ==== boot ====
})();
