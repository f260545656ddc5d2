// A meeting as an iCalendar file (RFC 5545) that desktop calendars import:
// one event, its start and end in UTC, a summary and a description. Pure:
// everything comes in as arguments.

// The lengths a meeting can have, in minutes, and the one chosen at first.
export const MEETING_LENGTHS = [15, 30, 45, 60, 90];
export const DEFAULT_LENGTH = 30;
const SUMMARY_MAX = 200;
const LINE_OCTETS = 75; // a content line's octets before it is folded (section 3.1)

// 20250306T150000Z: a UTC date-time (section 3.3.5, form 2).
export function icsTime(ms) {
  return new Date(ms).toISOString().replace(/[-:]/g, '').replace(/\.\d{3}Z$/, 'Z');
}

// TEXT values escape the backslash, the semicolon, the comma and line ends
// (section 3.3.11).
export function icsText(text) {
  return String(text).replace(/\\/g, '\\\\').replace(/;/g, '\\;').replace(/,/g, '\\,').replace(/\r\n|\r|\n/g, '\\n');
}

// A content line folded after at most 75 octets of UTF-8, never inside a
// character; each continuation starts with a space (section 3.1).
export function foldLine(line) {
  const out = [];
  let current = '';
  let octets = 0;
  for (const ch of line) {
    const size = new TextEncoder().encode(ch).length;
    const limit = out.length ? LINE_OCTETS - 1 : LINE_OCTETS;
    if (octets + size > limit) {
      out.push(current);
      current = '';
      octets = 0;
    }
    current += ch;
    octets += size;
  }
  out.push(current);
  return out.join('\r\n ');
}

// The summary as it goes into the file: trimmed, one line, not too long;
// the default when nothing is left.
export function meetingSummary(text, fallback) {
  const one = String(text == null ? '' : text).replace(/\s+/g, ' ').trim();
  return Array.from(one || fallback).slice(0, SUMMARY_MAX).join('');
}

// The whole file: { start (ms), minutes, summary, description, uid, stamp (ms) }.
export function meetingFile({ start, minutes, summary, description, uid, stamp }) {
  const lines = [
    'BEGIN:VCALENDAR',
    'VERSION:2.0',
    'PRODID:-//Zephalo//World Clock//EN',
    'CALSCALE:GREGORIAN',
    'METHOD:PUBLISH',
    'BEGIN:VEVENT',
    'UID:' + uid,
    'DTSTAMP:' + icsTime(stamp),
    'DTSTART:' + icsTime(start),
    'DTEND:' + icsTime(start + minutes * 60000),
    'SUMMARY:' + icsText(summary),
    'DESCRIPTION:' + icsText(description),
    'END:VEVENT',
    'END:VCALENDAR',
  ];
  return lines.map(foldLine).join('\r\n') + '\r\n';
}
