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
  // Footer part of update: plan bar, previewing class, timeline dots, slider values.
  // Called by update with the snapshot and the home entry of the same pass.
  function updateFooter(snap, homeEntry) {}

  // ==== add-city search and panel ====
  function openPanel(name) {}

  // ==== settings panel and keyboard shortcuts ====
  function renderSettings() {}

  // ==== boot ====
})();
