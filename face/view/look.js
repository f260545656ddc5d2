// The card's look: theme, size and layout, the desktop's contrast and motion
// settings, and the live dot's pulse. Reads the state, writes the card.

import { desk } from '../app/bridge.js';
import { byId, viewportRect } from './dom.js';
import { state } from '../app/state.js';

const card = byId('card');
const liveState = byId('today-state');
let lookShown = false;

// The style sheet scales the whole card by its own factors; these only
// keep the list's height cap in step with the chosen size.
const LOOK_ZOOM = new Map([['s', 0.86], ['m', 1], ['l', 1.16]]);
const darkScheme = window.matchMedia ? window.matchMedia('(prefers-color-scheme: dark)') : null;
const calmMotion = window.matchMedia ? window.matchMedia('(prefers-reduced-motion: reduce)') : null;

// The desktop's reported scheme wins; without one the engine's media query decides.
export function desktopPrefersDark() {
  const scheme = state.desktop.scheme;
  if (scheme === 'dark') return true;
  if (scheme === 'light') return false;
  return !!(darkScheme && darkScheme.matches);
}

export function motionReduced() {
  return state.desktop.reduceMotion || !!(calmMotion && calmMotion.matches);
}

// "auto" never reaches the card: it resolves to the dark forest look or the
// light paper look, whichever the desktop currently prefers.
export function renderLook() {
  const settings = state.settings;
  if (!settings) return;
  // The page starts in the default look until the settings arrive. Their
  // first look is put at once: fading into it would show the wrong theme
  // for a moment as the window appears.
  const first = !lookShown;
  if (first) document.documentElement.classList.add('still');
  const theme = settings.theme === 'auto' ? (desktopPrefersDark() ? 'forest' : 'paper') : settings.theme;
  card.dataset.theme = theme;
  card.dataset.size = settings.size;
  card.dataset.density = settings.density;
  const zoom = LOOK_ZOOM.get(settings.size) || 1;
  card.style.setProperty('--list-max', Math.max(520, (screen.availHeight * 0.86) / zoom - 250) + 'px');
  if (first) {
    // Styles are worked out with transitions off, then the switch comes back
    // on for every later change of look.
    void card.offsetWidth;
    document.documentElement.classList.remove('still');
    lookShown = true;
  }
}

// The desktop's contrast and animation switches, as the style sheet reads them.
export function renderDesktop() {
  if (state.desktop.highContrast) card.dataset.contrast = 'high';
  else delete card.dataset.contrast;
  if (state.desktop.reduceMotion) document.documentElement.dataset.motion = 'reduce';
  else delete document.documentElement.dataset.motion;
}

// The live dot's pulse. A running style animation would keep the web engine
// drawing at the display's frame rate for as long as the widget is on the
// desktop, so the pulse is moved from here in three held frames per 2.4 s
// cycle: half grown and half faded, fully grown and faint, then gone until
// the next cycle; about one repaint a second. In the widget even that costs
// the engine a whole frame a step, so there the host draws the same frames
// over the page and is only told where the dot is and when to rest. The
// pulse rests while the page is hidden, while the header shows a previewed
// time (the dot turns gold and stands still), before the first refresh
// gives the dot a state, and always when the desktop asks for reduced motion.
const PULSE_FRAMES = [['1', 420], ['2', 420], ['', 1560]];
const hostPulse = typeof desk.setPulse === 'function';
let pulseTimer = 0;
let pulseFrame = 0;
let pulseAt = null; // the centre the host was last given

function pulseStep() {
  const [frame, hold] = PULSE_FRAMES[pulseFrame];
  if (frame) liveState.dataset.pulse = frame;
  else delete liveState.dataset.pulse;
  pulseFrame = (pulseFrame + 1) % PULSE_FRAMES.length;
  pulseTimer = setTimeout(pulseStep, hold);
}

// The pulse's centre: the dot is the state's first 6 px, centred on its
// line, and the engine paints it on whole device pixels.
function dotCentre() {
  const box = viewportRect(liveState);
  const ratio = window.devicePixelRatio || 1;
  const snap = (v) => Math.round(v * ratio) / ratio;
  const half = 3 * box.zoom;
  return { x: snap(box.left) + half, y: snap(box.top + box.height / 2 - half) + half };
}

export function syncPulse() {
  const wanted = document.visibilityState === 'visible' && !motionReduced() &&
    liveState.textContent !== '' && !liveState.classList.contains('planning');
  if (hostPulse) {
    const at = wanted ? dotCentre() : null;
    if (at ? !pulseAt || at.x !== pulseAt.x || at.y !== pulseAt.y : pulseAt) desk.setPulse(at);
    pulseAt = at;
  } else if (wanted && !pulseTimer) {
    pulseFrame = 0;
    pulseStep();
  } else if (!wanted && pulseTimer) {
    clearTimeout(pulseTimer);
    pulseTimer = 0;
    delete liveState.dataset.pulse;
  }
}

export const pulseRunning = () => (hostPulse ? pulseAt !== null : pulseTimer !== 0);

// The header's refresh rewrites the state's text and its planning class;
// watching them keeps the pulse in step with whatever changed the time.
new MutationObserver(syncPulse).observe(liveState, { attributeFilter: ['class'], childList: true });
// The host's pulse follows the dot wherever the header's layout moves it.
if (hostPulse && window.ResizeObserver) {
  const follow = new ResizeObserver(syncPulse);
  follow.observe(card);
  follow.observe(liveState);
}
document.addEventListener('visibilitychange', syncPulse);
if (calmMotion) calmMotion.addEventListener('change', syncPulse);
