// The translation catalogues: the template holds every text the sources mark
// (so a new text cannot ship unmarked and untranslated), and every shipped
// language's catalogue compiles clean with nothing missing or fuzzy.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import gettextParser from 'gettext-parser';
import { compileCatalogue } from '../../tools/gen-catalogue.mjs';
import { linguas } from '../../tools/linguas.mjs';
import { LANGUAGES } from '../../face/language/i18n.js';
import { LANGUAGE_CHOICES } from '../../face/model/settings-model.js';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const PO = path.join(ROOT, 'po');
const POT = path.join(PO, 'zephalo-world-clock.pot');
const T = { timeout: 60000 };

const LINGUAS = linguas();

// Every message of a .po/.pot as "context\u0004msgid\u0000plural".
function keys(text) {
  const po = gettextParser.po.parse(text, 'utf-8');
  const out = [];
  for (const [ctx, entries] of Object.entries(po.translations)) {
    for (const [id, e] of Object.entries(entries)) if (id) out.push(`${ctx}\u0004${id}\u0000${e.msgid_plural || ''}`);
  }
  return out.sort();
}

test('the committed template is what the sources mark today', T, () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zwc-pot-'));
  try {
    const fresh = path.join(dir, 'fresh.pot');
    execFileSync(path.join(ROOT, 'scripts', 'translations'), ['--pot', fresh], { stdio: 'pipe', timeout: 50000 });
    const want = keys(fs.readFileSync(fresh));
    const have = keys(fs.readFileSync(POT));
    const show = (list) => list.map((k) => k.replace('\u0004', ' | ').replace('\u0000', ' | '));
    assert.deepEqual(show(have.filter((k) => !want.includes(k))), [], 'in the template, no longer in the sources: run scripts/translations');
    assert.deepEqual(show(want.filter((k) => !have.includes(k))), [], 'in the sources, not in the template: run scripts/translations');
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test('LINGUAS names the seven shipped languages, and the Language row offers each of them', T, () => {
  assert.deepEqual(LINGUAS, ['de', 'fr', 'es', 'pt_BR', 'ja', 'zh_CN', 'ar']);
  const tags = LINGUAS.map((code) => code.replace('_', '-'));
  assert.deepEqual(LANGUAGES.map(([tag]) => tag), tags, 'face/language/i18n.js LANGUAGES must follow po/LINGUAS');
  assert.deepEqual(LANGUAGE_CHOICES, ['system', ...tags]);
});

for (const code of LINGUAS) {
  test(`${code}.po compiles clean and translates every message of the template`, T, () => {
    const file = path.join(PO, `${code}.po`);
    assert.ok(fs.existsSync(file), `po/${code}.po is missing`);
    execFileSync('msgfmt', ['--check', '-o', '/dev/null', file], { stdio: 'pipe', timeout: 30000 });
    const untranslated = execFileSync('msgattrib', ['--untranslated', '--no-obsolete', file], { encoding: 'utf8' });
    const fuzzy = execFileSync('msgattrib', ['--only-fuzzy', '--no-obsolete', file], { encoding: 'utf8' });
    assert.equal(untranslated, '', `untranslated in ${code}.po`);
    assert.equal(fuzzy, '', `fuzzy in ${code}.po`);
    const po = keys(fs.readFileSync(file));
    const missing = keys(fs.readFileSync(POT)).filter((k) => !po.includes(k));
    assert.deepEqual(missing, [], `in the template, not in ${code}.po: run scripts/translations`);
    // The build's own compile: plural formula readable, placeholders kept.
    const table = compileCatalogue(fs.readFileSync(file), code.replace('_', '-'));
    assert.ok(Object.keys(table.messages).length >= missing.length);
  });
}
