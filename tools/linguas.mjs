// The shipped languages as po/LINGUAS lists them (one gettext code per line, # comments), and
// as the face tags them: BCP 47, pt_BR -> pt-BR.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const LINGUAS = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', 'po', 'LINGUAS');

export function linguas(file = LINGUAS) {
  return fs.readFileSync(file, 'utf8').split('\n').map((l) => l.replace(/#.*/, '').trim()).filter(Boolean);
}

export const shippedTags = (file = LINGUAS) => linguas(file).map((code) => code.replace('_', '-'));
