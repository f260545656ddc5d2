// Markup shared by the DOM parts: escaping, the icons and the status colours.
// Pure: text in, text out.

// Markup is built as text, so anything the user typed or the catalogue
// supplied is escaped before it goes in.
export function esc(text) {
  return String(text == null ? '' : text).replace(/[&<>"']/g, (ch) => ({
    '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;',
  })[ch]);
}

// Day status colours, shared by the day ring and the timeline dots.
export const STATUS_COLOR = { work: '#7fcf9f', edge: '#d9b56f', sleep: '#8ea3c4', weekend: '#a7bfae', holiday: '#e39a8c' };

const svg = (w, h, box, body, paint) =>
  '<svg width="' + w + '" height="' + h + '" viewBox="' + box + '" ' + paint + ' aria-hidden="true" focusable="false">' + body + '</svg>';

export const ICON = {
  phone: svg(11, 11, '0 0 24 24', '<path d="M6.6 10.8a15.2 15.2 0 0 0 6.6 6.6l2.2-2.2c.3-.3.7-.4 1-.2 1.1.4 2.3.6 3.6.6.6 0 1 .4 1 1V20c0 .6-.4 1-1 1A17 17 0 0 1 3 4c0-.6.4-1 1-1h3.5c.6 0 1 .4 1 1 0 1.3.2 2.5.6 3.6.1.3 0 .7-.2 1z"/>', 'fill="currentColor"'),
  clock: svg(11, 11, '0 0 24 24', '<circle cx="12" cy="12" r="8.5"/><path d="M12 12V7.5M12 12l3 2"/>', 'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"'),
  moon: svg(11, 11, '0 0 24 24', '<path d="M20.5 14.6A8.6 8.6 0 0 1 9.4 3.5a8.6 8.6 0 1 0 11.1 11.1z"/>', 'fill="currentColor"'),
  leaf: svg(11, 11, '0 0 24 24', '<path d="M20.5 3.5C10.8 3.6 4.2 8.3 4.2 15c0 1.6.4 3 1.1 4.1 1.7-4.2 4.9-7.3 9.2-9.3-3.6 2.5-6.4 5.8-7.6 9.8 1 .5 2.2.7 3.4.7 6.6 0 10.2-6 10.2-16.8z"/>', 'fill="currentColor"'),
  star: svg(14, 14, '0 0 24 24', '<path d="M12 2.6l2.9 6 6.6.8-4.9 4.5 1.3 6.5L12 17.2l-5.9 3.2 1.3-6.5-4.9-4.5 6.6-.8z"/>', 'fill="currentColor"'),
  pen: svg(13, 13, '0 0 24 24', '<path d="M4 20h4L19 9a2.1 2.1 0 0 0-3-3L5 17v3zM14 7l3 3"/>', 'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"'),
  hours: svg(13, 13, '0 0 24 24', '<circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12h4"/>', 'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"'),
  x: svg(13, 13, '0 0 24 24', '<path d="M6 6l12 12M18 6L6 18"/>', 'fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round"'),
  flag: svg(11, 11, '0 0 24 24', '<path d="M4.2 3.2a.95.95 0 0 1 1.9 0V21a.95.95 0 0 1-1.9 0zM7.6 4.2h12.2l-3.3 4.7 3.3 4.7H7.6z"/>', 'fill="currentColor"'),
  grip: svg(6, 16, '0 0 6 16', '<circle cx="1.5" cy="3" r="1.2"/><circle cx="4.5" cy="3" r="1.2"/><circle cx="1.5" cy="8" r="1.2"/><circle cx="4.5" cy="8" r="1.2"/><circle cx="1.5" cy="13" r="1.2"/><circle cx="4.5" cy="13" r="1.2"/>', 'fill="currentColor"'),
};

// Text that reads left to right whatever the page's direction (an offset
// such as "UTC +5:30"), isolated in a right-to-left page; left as it is in a
// left-to-right one.
// A translated text whose only markup is <em> … </em>: escaped, with its
// emphasis kept.
export const emphasised = (text) => esc(text).replace(/&lt;(\/?)em&gt;/g, '<$1em>');

export const keepLtr = (html, rtl) => (rtl ? '<bdi dir="ltr">' + html + '</bdi>' : html);

// The options of an hour list, from..to, with `current` selected.
export function hourOptions(from, to, current, hour12, timeText) {
  let html = '';
  for (let h = from; h <= to; h++) {
    html += '<option value="' + h + '"' + (h === Number(current) ? ' selected' : '') + '>' + timeText(h, 0, hour12) + '</option>';
  }
  return html;
}
