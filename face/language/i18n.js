// The face's texts in the user's language: gettext's lookups over the
// catalogue of the effective language, which the build compiles from
// po/<code>.po into i18n/<tag>.js (one module per language, loaded only when
// that language is used). English is the source language: without a
// catalogue, or for a message the catalogue lacks, the English text shows.
//
// Which language: the saved `language` setting ("system" or a tag), and for
// "system" the desktop's preference list (the host reads LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG) or, in a plain browser, the browser's languages.

import { englishPlural, parsePluralForms } from './plural-forms.js';

// The shipped languages, by BCP 47 tag, each named in its own language; the
// same as po/LINGUAS, whose codes the build turns into the tags the host accepts.
export const LANGUAGES = [
  ['de', 'Deutsch'],
  ['fr', 'Français'],
  ['es', 'Español'],
  ['pt-BR', 'Português (Brasil)'],
  ['ja', '日本語'],
  ['zh-CN', '简体中文'],
  ['ar', 'العربية'],
];
const SHIPPED = new Set(LANGUAGES.map((l) => l[0]));
const RTL = new Set(['ar']);

// gettext's separator between a context and its message in a catalogue key.
const CONTEXT_GLUE = '\u0004';

let current = 'en';
let messages = null; // Map of key -> translated forms, or null for English
let pluralOf = englishPlural;

export const locale = () => current;
export const direction = () => (RTL.has(current) ? 'rtl' : 'ltr');

function lookup(key, n) {
  const forms = messages && messages.get(key);
  if (!forms) return null;
  const form = forms[n === undefined ? 0 : pluralOf(n)];
  return typeof form === 'string' && form !== '' ? form : null;
}

export function _(msgid) {
  return lookup(msgid) ?? msgid;
}

export function pgettext(context, msgid) {
  return lookup(context + CONTEXT_GLUE + msgid) ?? msgid;
}

export function ngettext(singular, plural, n) {
  return lookup(singular, n) ?? (englishPlural(n) === 0 ? singular : plural);
}

export function npgettext(context, singular, plural, n) {
  return lookup(context + CONTEXT_GLUE + singular, n) ?? (englishPlural(n) === 0 ? singular : plural);
}

// Fills the {name} placeholders of a message; unknown names stay as written.
export function fill(text, values) {
  return String(text).replace(/\{([A-Za-z_][A-Za-z0-9_]*)\}/g, (whole, name) =>
    Object.prototype.hasOwnProperty.call(values, name) ? String(values[name]) : whole);
}

// Uses a compiled catalogue ({ language, pluralForms, messages: { key: [forms] } })
// for `tag`, or English with null. A catalogue whose plural formula cannot be
// read keeps its singular texts and English's plural rule.
export function useCatalogue(tag, table) {
  if (!table || typeof table !== 'object' || !table.messages) {
    current = 'en';
    messages = null;
    pluralOf = englishPlural;
    return;
  }
  current = tag;
  messages = new Map(Object.entries(table.messages).filter(([, v]) => Array.isArray(v)));
  try {
    pluralOf = parsePluralForms(table.pluralForms).plural;
  } catch (err) {
    pluralOf = englishPlural;
  }
}

// One entry of a preference list (a POSIX locale such as "de_AT.UTF-8@euro",
// or a BCP 47 tag such as "zh-Hans-CN") to a shipped tag, "en" for English
// and the C locale, or null for a language not shipped.
export function matchLanguage(entry) {
  if (typeof entry !== 'string') return null;
  const name = entry.trim().replace(/[.@].*$/, '');
  if (name === 'C' || name === 'POSIX') return 'en';
  const parts = name.split(/[-_]/).map((p) => p.toLowerCase());
  const lang = parts[0];
  if (!/^[a-z]{2,3}$/.test(lang)) return null;
  if (lang === 'en') return 'en';
  if (lang === 'pt') return 'pt-BR';
  if (lang === 'zh') {
    // Simplified Chinese only: the Hans script, or a region that writes it
    // (mainland China, Singapore) or none; Traditional (Hant, or Taiwan, Hong
    // Kong and Macau without a script) is not shipped.
    const rest = parts.slice(1);
    if (rest.includes('hans')) return 'zh-CN';
    if (rest.includes('hant') || rest.some((p) => p === 'tw' || p === 'hk' || p === 'mo')) return null;
    return 'zh-CN';
  }
  return SHIPPED.has(lang) ? lang : null;
}

// The effective language: the saved choice when it is a shipped one, else the
// first entry of the preference list that names a shipped language or English.
export function chooseLanguage(choice, preferences) {
  if (SHIPPED.has(choice)) return choice;
  for (const entry of Array.isArray(preferences) ? preferences : []) {
    const tag = matchLanguage(entry);
    if (tag) return tag;
  }
  return 'en';
}

// Loads the catalogue module of a shipped language (null for English or when
// it fails to load: the English texts stay).
export function loadCatalogue(tag) {
  if (!SHIPPED.has(tag)) return Promise.resolve(null);
  return import('../generated/i18n/' + tag + '.js').then((m) => m.default || null, () => null);
}
