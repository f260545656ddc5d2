// Compiles one translation catalogue (po/<code>.po) into the table the face
// imports and the host reads: a module `export default {…};` holding the
// language, the Plural-Forms header and every translated message by its key
// (gettext's: context, U+0004, msgid) with its forms.
//
//   node tools/gen-catalogue.mjs <in.po> <out.js> <tag>
//
// Untranslated and fuzzy messages are left out (the English text shows), as
// gettext itself does. A header whose plural formula the face cannot read
// fails the build, as does a message whose {placeholders} differ from its
// English text's (the text would show a raw "{name}" or lose a value); a
// plural form may leave out the count.

import fs from 'node:fs';
import path from 'node:path';
import gettextParser from 'gettext-parser';
import { parsePluralForms } from '../face/language/plural-forms.js';

const placeholders = (text) => [...String(text).matchAll(/\{([A-Za-z_][A-Za-z0-9_]*)\}/g)].map((m) => m[1]).sort().join(',');

export function compileCatalogue(poText, tag) {
  const po = gettextParser.po.parse(poText, 'utf-8');
  const pluralForms = po.headers['Plural-Forms'] || po.headers['plural-forms'] || 'nplurals=2; plural=(n != 1);';
  const { nplurals } = parsePluralForms(pluralForms);
  const messages = {};
  const problems = [];
  for (const [context, entries] of Object.entries(po.translations)) {
    for (const [msgid, entry] of Object.entries(entries)) {
      if (!msgid) continue; // the header
      const fuzzy = entry.comments && /\bfuzzy\b/.test(entry.comments.flag || '');
      const forms = entry.msgstr || [];
      if (fuzzy || !forms.some((f) => f)) continue;
      const want = entry.msgid_plural !== undefined ? nplurals : 1;
      if (forms.length !== want) problems.push(`"${msgid}": ${forms.length} forms, the header says ${want}`);
      // A plural form may leave the count out ("one clock", Arabic's dual);
      // no form may bring in a placeholder the English text lacks.
      const english = placeholders(msgid + ' ' + (entry.msgid_plural || ''));
      for (const f of forms) {
        const own = placeholders(f);
        const ok = entry.msgid_plural !== undefined ? own.split(',').every((p) => !p || english.split(',').includes(p)) : own === english;
        if (f && !ok) problems.push(`"${msgid}": placeholders {${own}} instead of {${english}}`);
      }
      messages[context ? context + '\u0004' + msgid : msgid] = forms;
    }
  }
  if (problems.length) throw new Error(problems.join('\n'));
  return { language: tag, pluralForms, messages };
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [input, output, tag] = process.argv.slice(2);
  if (!input || !output || !tag) {
    console.error('usage: gen-catalogue.mjs <in.po> <out.js> <tag>');
    process.exit(2);
  }
  try {
    const table = compileCatalogue(fs.readFileSync(input), tag);
    fs.mkdirSync(path.dirname(output), { recursive: true });
    fs.writeFileSync(output, 'export default ' + JSON.stringify(table) + ';\n');
  } catch (err) {
    console.error(`${input}: ${err.message}`);
    process.exit(1);
  }
}
