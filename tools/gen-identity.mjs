// Writes the face's identity module: the companion website's address, whose one source is
// cmake/identity.cmake. The build passes the configured value (a cache setting may change it);
// the face tests serve the module made from the file's own default.
//
//   node tools/gen-identity.mjs OUTPUT.js SITE_BASE_URL

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { writeAtomically } from './gen-holidays.mjs';

export const IDENTITY_CMAKE = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'cmake', 'identity.cmake');

// The companion website's base address as cmake/identity.cmake sets it.
export function siteBaseUrl(text = fs.readFileSync(IDENTITY_CMAKE, 'utf8')) {
  const found = /set\(ZWC_SITE_BASE_URL "([^"]+)"/.exec(text);
  if (!found) throw new Error('ZWC_SITE_BASE_URL not found in cmake/identity.cmake');
  return found[1];
}

export function identityModule(baseUrl) {
  if (!/^https:\/\/[A-Za-z0-9.-]+$/.test(baseUrl)) throw new Error(`not a site base address: ${baseUrl}`);
  return [
    '// Made by tools/gen-identity.mjs from cmake/identity.cmake; not to be edited.',
    `export const SITE_BASE_URL = ${JSON.stringify(baseUrl)};`,
    '',
  ].join('\n');
}

function main(argv) {
  const [output, baseUrl] = argv.slice(2);
  if (!output || !baseUrl) {
    process.stderr.write('usage: gen-identity OUTPUT.js SITE_BASE_URL\n');
    return 2;
  }
  writeAtomically(output, identityModule(baseUrl));
  return 0;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  process.exitCode = main(process.argv);
}
