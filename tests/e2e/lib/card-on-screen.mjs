// Whether the card stays whole on a screen of a given size: the widget started with a stored set
// of clocks on a private X server of that size, shown at every size and density in turn, and each
// part of the card (its bounds as the page reports them) checked against the screen and window.

import { usePrivateDisplay } from '../../lib/xserver.mjs';
import { dirsWithSettings, missingTools } from './harness.mjs';
import { pageEval, pageReady, pageSettled, settledCard, startHooked } from './hooks.mjs';

const APP = 'zephalo://app';

// Every size with every density.
export const LOOKS = ['s', 'm', 'l'].flatMap((size) => ['scenic', 'compact'].map((density) => ({ size, density })));

// A stored clock; label is the user's own name for it.
export const city = (name, country, tz, code, label) => ({ id: `${name}|${tz}`, name, country, code, tz, ...(label ? { label } : {}) });

// Runs the calling file's tests on a private X server of that { width, height }; returns the
// reason to skip them, or false.
export function usePrivateScreen(screen) {
  const skip = missingTools('Xvfb', 'xdotool', 'xwininfo');
  usePrivateDisplay(`${screen.width}x${screen.height}x24`, { skip });
  return skip;
}

// Starts the widget with these clocks (the first one home, size M, scenic), waits for its card to
// settle, runs fn(app, wid) and ends the widget however fn ends.
export async function withCard(cities, fn) {
  const app = startHooked({ dirs: dirsWithSettings({ cities, homeId: cities[0].id, size: 'm', density: 'scenic' }) });
  try {
    const wid = await app.findWindow({ visible: true, timeoutMs: 30000 });
    await pageReady(app);
    await pageSettled(app);
    return await fn(app, wid);
  } finally {
    await app.stop({ removeDirs: true });
  }
}

// Shows the card at every look and adds to fits.problems each look where one of `parts` leaves
// the screen or the window, or where check(parts) fails; fits.scrolled counts the looks whose list
// scrolls inside the card. label names the looks in the problems (e.g. the language).
export async function checkEveryLook(app, wid, screen, fits, { label = '', parts, check = () => true }) {
  for (const look of LOOKS) {
    await pageEval(app, `import('${APP}/app/actions.js').then((a) => { a.setChoice('size', '${look.size}'); a.setChoice('density', '${look.density}'); return true; })`);
    const { win, parts: p } = await settledCard(app, wid, `the card at ${label}${look.size}/${look.density}`);
    const onScreen = ([top, bottom]) => win.y + top >= 0 && win.y + bottom <= screen.height && bottom <= win.height;
    const what = `${label}${look.size}/${look.density}: window ${win.x},${win.y} ${win.width}x${win.height}, `
      + parts.map((part) => `${part} ${p[part]}`).join(', ');
    if (!check(p) || !parts.every((part) => onScreen(p[part]))) fits.problems.push(what);
    if (p.scrolls) fits.scrolled += 1;
  }
}
