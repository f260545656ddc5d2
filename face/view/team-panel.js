// The team panel: the card's team file to share (copied or saved), and the
// import of one, pasted into its box, opened or dropped onto the card, with
// the preview of what it changes before anything does. Reads the state,
// writes the panel; every change goes through the actions.

import { confirmTeam, openTeam, readTeam, readTeamFile, teamText, togglePanel } from '../app/actions.js';
import { byId, setHTML } from './dom.js';
import { esc } from '../drawing/markup.js';
import { cityName } from '../language/local-names.js';
import { TEAM_EXTENSION, TEAM_MIME, teamChanges } from '../model/team-file.js';
import { _, fill, pgettext } from '../language/i18n.js';
import { hour12, notify, state } from '../app/state.js';
import { timeText } from '../model/time.js';

const card = byId('card');
const panelEl = byId('panel-team');
// The panel's own parts, which it builds and rebuilds.
const part = (id) => panelEl.querySelector('#' + id);

const clockName = (c) => cityName(c, state.locale) + (c.label ? ' (' + c.label + ')' : '');
const names = (list) => list.map((c) => esc(clockName(c))).join(', ');
const hoursText = (from, to) => timeText(from, 0, hour12(), state.locale) + '–' + timeText(to, 0, hour12(), state.locale);

function previewMarkup(read) {
  const team = read.team;
  const c = teamChanges(state.settings, team);
  const line = (label, what) => (what ? '<li><b>' + esc(label) + '</b> ' + what + '</li>' : '');
  return (
    '<ul class="team-changes">' +
    // TRANSLATORS: the import's preview: the clocks the file adds to the card.
    line(pgettext('team import', 'Come in:'), names(c.come)) +
    // TRANSLATORS: the import's preview: the clocks on the card and in the file.
    line(pgettext('team import', 'Stay:'), names(c.stay)) +
    // TRANSLATORS: the import's preview: the clocks the import takes off the card.
    line(pgettext('team import', 'Go:'), names(c.go)) +
    line(_('Home base:'), c.home ? esc(clockName(c.home)) : '') +
    line(_('Work hours'), c.hoursChange ? esc(hoursText(team.workStart, team.workEnd)) : '') +
    '</ul>' +
    read.notes.map((n) => '<p class="team-note">' + esc(n) + '</p>').join('')
  );
}

function shareMarkup() {
  const text = teamText();
  return (
    '<h2>' + esc(_('Share the team')) + '</h2>' +
    '<p class="team-note">' + esc(_('Clocks, labels, hours and the home base, in one file a teammate imports.')) + '</p>' +
    '<textarea id="team-text" readonly spellcheck="false" aria-label="' + esc(_('Team file')) + '">' + esc(text) + '</textarea>' +
    '<div class="team-actions">' +
    '<button type="button" id="team-copy">' + esc(_('Copy')) + '</button>' +
    '<button type="button" id="team-save">' + esc(_('Save file…')) + '</button>' +
    '<button type="button" id="team-done" class="gold">' + esc(pgettext('close panel', 'Done')) + '</button>' +
    '</div>'
  );
}

// The import's result and what can be done with it.
function importResult() {
  const read = state.team.read;
  if (read && read.ok) {
    return [previewMarkup(read), '<button type="button" id="team-confirm" class="gold">' + esc(_('Import')) + '</button>'];
  }
  if (!read) return ['', ''];
  let result = '<p class="team-error" role="alert">' + esc(read.text) + '</p>';
  let action = '';
  if (read.first) {
    result += previewMarkup(read.first);
    action = '<button type="button" id="team-first" class="gold">' + esc(fill(_('Import the first {n}'), { n: read.first.team.clocks.length })) + '</button>';
  }
  return [result, action];
}

function importMarkup() {
  return (
    '<h2>' + esc(_('Import a team')) + '</h2>' +
    '<textarea id="team-text" spellcheck="false" aria-label="' + esc(_('Team file')) + '" placeholder="' +
    esc(_('Paste a team file here, or drop one on the card')) + '"></textarea>' +
    '<div id="team-result" class="team-result" aria-live="polite"></div>' +
    '<div class="team-actions">' +
    '<button type="button" id="team-open">' + esc(_('Open file…')) + '</button>' +
    '<input type="file" id="team-file" accept="' + TEAM_EXTENSION + ',' + TEAM_MIME + ',application/json,.json" hidden>' +
    '<button type="button" id="team-cancel">' + esc(_('Cancel')) + '</button>' +
    '<span id="team-go"></span>' +
    '</div>'
  );
}

// The panel is built once for its mode and language; the import's text and
// result are then written in place, so typing and pasting keep the caret.
let built = '';
export function renderTeam() {
  const open = state.panel === 'team' && !!state.settings;
  panelEl.hidden = !open;
  if (!open) {
    if (built) panelEl.innerHTML = '';
    built = '';
    return;
  }
  const mode = state.team.mode;
  const key = mode + '|' + state.locale + '|' + (mode === 'share' ? teamText() : '');
  if (key !== built) {
    built = key;
    panelEl.innerHTML = mode === 'share' ? shareMarkup() : importMarkup();
    requestAnimationFrame(() => {
      const first = panelEl.querySelector(mode === 'share' ? '#team-copy' : '#team-text');
      if (first && state.panel === 'team') first.focus();
    });
  }
  if (mode !== 'import') return;
  const box = part('team-text');
  if (box.value !== state.team.text) box.value = state.team.text;
  const [result, action] = importResult();
  setHTML(part('team-result'), result);
  setHTML(part('team-go'), action);
}

// The file as a download the host saves where the user chooses; in a plain
// browser the browser's own download.
function saveFile() {
  const url = URL.createObjectURL(new Blob([teamText()], { type: 'application/json' }));
  const a = document.createElement('a');
  a.href = url;
  // TRANSLATORS: the suggested name of a saved team file, without its extension.
  a.download = pgettext('file name', 'team') + TEAM_EXTENSION;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

panelEl.addEventListener('click', (e) => {
  const id = e.target.closest('button') && e.target.closest('button').id;
  if (id === 'team-copy') {
    const box = part('team-text');
    box.select();
    const done = () => notify(_('Team file copied'));
    (navigator.clipboard && navigator.clipboard.writeText ? navigator.clipboard.writeText(box.value) : Promise.reject())
      .catch(() => document.execCommand('copy'))
      .then(done, done);
  } else if (id === 'team-save') saveFile();
  else if (id === 'team-done' || id === 'team-cancel') togglePanel(null);
  else if (id === 'team-open') part('team-file').click();
  else if (id === 'team-confirm') confirmTeam(false);
  else if (id === 'team-first') confirmTeam(true);
});

// Pasted or typed text is read at once; the preview follows it.
panelEl.addEventListener('input', (e) => {
  if (e.target.id === 'team-text' && state.team.mode === 'import') readTeam(e.target.value);
});

panelEl.addEventListener('change', (e) => {
  if (e.target.id === 'team-file' && e.target.files && e.target.files[0]) readTeamFile(e.target.files[0]);
});

// A file dropped anywhere on the card opens the import with it.
const carriesFile = (e) => e.dataTransfer && Array.from(e.dataTransfer.types || []).includes('Files');
card.addEventListener('dragover', (e) => {
  if (!carriesFile(e)) return;
  e.preventDefault();
  e.dataTransfer.dropEffect = 'copy';
});
card.addEventListener('drop', (e) => {
  if (!carriesFile(e)) return;
  e.preventDefault();
  const file = e.dataTransfer.files && e.dataTransfer.files[0];
  if (file) readTeamFile(file);
  else openTeam('import');
});
