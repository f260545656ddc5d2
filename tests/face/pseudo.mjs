// A pseudo-language for the face tests, made from the template: every message
// accented, bracketed and about 40 % longer ("Settings" -> "[Ŝéţţîñĝš~~~]"),
// with its {placeholders} and <em> markup kept. A text on the page that did
// not come from the catalogue then shows without the brackets and accents, and
// one whose box is too small for a longer language overflows.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import gettextParser from 'gettext-parser';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const POT = path.join(ROOT, 'po', 'zephalo-world-clock.pot');

const ACCENTED = {
  a: 'á', b: 'ƀ', c: 'ç', d: 'ð', e: 'é', f: 'ƒ', g: 'ĝ', h: 'ĥ', i: 'î', j: 'ĵ', k: 'ķ', l: 'ļ', m: 'ɱ',
  n: 'ñ', o: 'ö', p: 'þ', q: 'ǫ', r: 'ŕ', s: 'š', t: 'ţ', u: 'û', v: 'ṽ', w: 'ŵ', x: 'ẋ', y: 'ý', z: 'ž',
  A: 'Å', B: 'Ɓ', C: 'Ç', D: 'Ð', E: 'É', F: 'Ƒ', G: 'Ĝ', H: 'Ĥ', I: 'Î', J: 'Ĵ', K: 'Ķ', L: 'Ļ', M: 'Ṁ',
  N: 'Ñ', O: 'Ö', P: 'Þ', Q: 'Ǫ', R: 'Ŕ', S: 'Ŝ', T: 'Ţ', U: 'Û', V: 'Ṽ', W: 'Ŵ', X: 'Ẋ', Y: 'Ý', Z: 'Ž',
};

export function pseudo(text) {
  // Placeholders and markup stay as they are; only the words change.
  const parts = text.split(/(\{[A-Za-z_]+\}|<\/?em>)/);
  const body = parts.map((p, i) => (i % 2 ? p : p.replace(/[A-Za-z]/g, (c) => ACCENTED[c]))).join('');
  const words = parts.filter((p, i) => i % 2 === 0).join('');
  return '[' + body + '~'.repeat(Math.ceil(words.length * 0.4)) + ']';
}

// The catalogue table of the pseudo-language, as the build would compile it.
export function pseudoCatalogue(tag = 'de') {
  const pot = gettextParser.po.parse(fs.readFileSync(POT), 'utf-8');
  const messages = {};
  for (const [ctx, entries] of Object.entries(pot.translations)) {
    for (const [id, e] of Object.entries(entries)) {
      if (!id) continue;
      const forms = e.msgid_plural !== undefined ? [pseudo(id), pseudo(e.msgid_plural)] : [pseudo(id)];
      messages[ctx ? ctx + '\u0004' + id : id] = forms;
    }
  }
  return { language: tag, pluralForms: 'nplurals=2; plural=(n != 1);', messages };
}

export const pseudoModule = (tag) => 'export default ' + JSON.stringify(pseudoCatalogue(tag)) + ';\n';

// Serves the pseudo-language to a page in place of the catalogue of `tag`.
export async function routePseudo(page, tag = 'de') {
  const body = pseudoModule(tag);
  await page.route(`**/i18n/${tag}.js`, (route) => route.fulfill({ status: 200, contentType: 'text/javascript', body }));
}
