// The translation runtime without a page: plural formulas read without eval,
// the language chosen from the setting and the desktop's preferences, the
// lookups with their English fallback, and the repair of the saved choice.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parsePluralForms } from '../../face/language/plural-forms.js';
import {
  _, chooseLanguage, fill, locale, direction, matchLanguage, ngettext, npgettext, pgettext, useCatalogue,
} from '../../face/language/i18n.js';
import { settingsFrom } from '../../face/model/settings-model.js';

const T = { timeout: 10000 };

const ARABIC = 'nplurals=6; plural=n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5;';
const RUSSIAN = 'nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);';

test('plural formulas give each language its forms', T, () => {
  const cases = [
    [ARABIC, { 0: 0, 1: 1, 2: 2, 3: 3, 10: 3, 11: 4, 99: 4, 100: 5, 102: 5, 103: 3, 111: 4 }],
    ['nplurals=1; plural=0;', { 0: 0, 1: 0, 2: 0, 1000: 0 }],
    ['nplurals=2; plural=(n > 1);', { 0: 0, 1: 0, 2: 1 }],
    ['nplurals=2; plural=(n != 1);', { 0: 1, 1: 0, 2: 1 }],
    [RUSSIAN, { 1: 0, 21: 0, 11: 2, 2: 1, 4: 1, 12: 2, 5: 2, 22: 1 }],
    // Precedence: && binds tighter than ||, the conditional is right-associative.
    ['nplurals=3; plural=n==1 || n==2 && n==3 ? 0 : n<5 ? 1 : 2;', { 1: 0, 2: 1, 3: 1, 5: 2 }],
  ];
  for (const [header, expected] of cases) {
    const { plural } = parsePluralForms(header);
    for (const [n, form] of Object.entries(expected)) assert.equal(plural(Number(n)), form, `${header} n=${n}`);
  }
});

test('a plural formula that is not gettext arithmetic is refused, never run', T, () => {
  for (const header of [
    'nplurals=2; plural=alert(1);',
    'nplurals=2; plural=n ? constructor : 0;',
    'nplurals=2; plural=(n != 1;',
    'nplurals=2; plural=n != 1 n;',
    'nplurals=9; plural=n;',
    'plural=n != 1;',
  ]) {
    assert.throws(() => parsePluralForms(header), Error, header);
  }
  // Readable but out of range at run time: the first form, not an index past the list.
  const { plural } = parsePluralForms('nplurals=2; plural=n;');
  assert.equal(plural(7), 0);
  assert.equal(parsePluralForms('nplurals=2; plural=n/(n-1);').plural(1), 0);
});

test('the language: a saved choice, else the desktop list in gettext order, else English', T, () => {
  const cases = [
    ['de', ['ja'], 'de'],
    ['system', ['de_DE.UTF-8'], 'de'],
    ['system', ['de_AT.UTF-8@euro'], 'de'],
    ['system', ['ja', 'de_DE.UTF-8'], 'ja'],
    ['system', ['sv', 'fr_CA', 'de_DE'], 'fr'],
    ['system', ['pt_BR.UTF-8'], 'pt-BR'],
    ['system', ['pt-PT'], 'pt-BR'],
    ['system', ['zh_CN.UTF-8'], 'zh-CN'],
    ['system', ['zh_SG'], 'zh-CN'],
    ['system', ['zh-Hans-HK'], 'zh-CN'],
    ['system', ['zh_TW', 'ja'], 'ja'],
    ['system', ['zh-Hant'], 'en'],
    ['system', ['en_GB.UTF-8', 'de'], 'en'],
    ['system', ['C.UTF-8'], 'en'],
    ['system', ['ar_EG.UTF-8'], 'ar'],
    ['system', [], 'en'],
    ['klingon', ['es_MX'], 'es'],
    [undefined, undefined, 'en'],
  ];
  for (const [choice, prefs, want] of cases) {
    assert.equal(chooseLanguage(choice, prefs), want, `${choice} ${JSON.stringify(prefs)}`);
  }
  assert.equal(matchLanguage(42), null);
});

test('lookups use the catalogue and fall back to English message by message', T, () => {
  useCatalogue('ar', {
    pluralForms: ARABIC,
    messages: {
      Remove: ['إزالة'],
      'status pill\u0004Holiday': ['عطلة'],
      '{n} city. <em>No borders.</em>': ['a0', 'a1', 'a2', 'a3', 'a4', 'a5'],
      'Empty form': [''],
    },
  });
  try {
    assert.equal(locale(), 'ar');
    assert.equal(direction(), 'rtl');
    assert.equal(_('Remove'), 'إزالة');
    assert.equal(_('Undo'), 'Undo');
    assert.equal(_('Empty form'), 'Empty form');
    assert.equal(pgettext('status pill', 'Holiday'), 'عطلة');
    assert.equal(pgettext('setting', 'Holiday'), 'Holiday');
    const cities = (n) => ngettext('{n} city. <em>No borders.</em>', '{n} cities. <em>No borders.</em>', n);
    assert.deepEqual([0, 1, 2, 5, 11, 100].map(cities), ['a0', 'a1', 'a2', 'a3', 'a4', 'a5']);
    assert.equal(npgettext('x', 'one clock', '{n} clocks', 3), '{n} clocks');
  } finally {
    useCatalogue('en', null);
  }
  assert.equal(locale(), 'en');
  assert.equal(direction(), 'ltr');
  assert.equal(ngettext('{n} city', '{n} cities', 1), '{n} city');
  assert.equal(ngettext('{n} city', '{n} cities', 0), '{n} cities');
  assert.equal(fill('{city} moved to {position} of {count} {nope}', { city: 'Lima', position: 2, count: 4 }), 'Lima moved to 2 of 4 {nope}');
  assert.equal(fill('{a}', { a: '$&{a}' }), '$&{a}');
});

test('a saved language is kept when shipped, anything else becomes "system"', T, () => {
  const base = { cities: [{ id: 'London|Europe/London', name: 'London', country: 'United Kingdom', tz: 'Europe/London', code: 'LON' }] };
  const system = { zone: 'Europe/London', hour12: false };
  for (const [saved, want] of [['pt-BR', 'pt-BR'], ['zh-CN', 'zh-CN'], ['system', 'system'], ['pt_BR', 'system'], ['en', 'system'], [7, 'system'], [null, 'system']]) {
    assert.equal(settingsFrom({ ...base, language: saved }, system).language, want, String(saved));
  }
  assert.equal('language' in settingsFrom(base, system), false, 'a record without the field follows the desktop');
});
