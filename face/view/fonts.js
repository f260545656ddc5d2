// The web fonts: all of them loaded before the first layout.

// Every font of the style sheet, asked for at the start. A font that the text
// has not needed yet still stands in the engine's font lists, as a system font
// of its size and weight, and finding that stand-in costs a few lookups in the
// system's font configuration per size and weight at the first layout: some
// 40 ms of the start. Loaded, it needs none. A font that fails, or is slow,
// holds the boot up no longer than `patienceMs`.
export function loadFonts(patienceMs = 1000) {
  if (!document.fonts) return Promise.resolve();
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, patienceMs);
    Promise.allSettled(Array.from(document.fonts, (font) => font.load())).then(() => {
      clearTimeout(timer);
      resolve();
    });
  });
}
