// Runs inside the page before its scripts (pass it as openPage's initScript):
// marks the moment the first clock row (or, before rows exist, the boot's save)
// appears, in the page's own time since navigation start, as window.__firstRows
// and window.__savedAt.
export function markFirstRows() {
  window.__firstRows = null;
  const realSet = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    if (key === 'zq-world-clock' && window.__savedAt == null) window.__savedAt = performance.now();
    return realSet.call(this, key, value);
  };
  new MutationObserver((records, obs) => {
    const list = document.getElementById('list');
    if (list && list.firstElementChild) {
      window.__firstRows = performance.now();
      obs.disconnect();
    }
  }).observe(document, { childList: true, subtree: true });
}
