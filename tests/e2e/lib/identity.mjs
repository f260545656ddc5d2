// The product's identity as the build has it: the values cmake/identity.cmake sets (its one
// source), for tests that check what the widget shows, writes or opens.
//
//   import { SITE_BASE_URL } from '../lib/identity.mjs';   // "https://www.zephalo.app"

import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { ROOT } from './harness.mjs';

// Every `set(ZWC_NAME "value" ...)` of the file, by name.
function identity() {
  const text = readFileSync(join(ROOT, 'cmake', 'identity.cmake'), 'utf8');
  return Object.fromEntries([...text.matchAll(/^set\((ZWC_\w+)\s+"([^"]*)"/gm)].map(([, name, value]) => [name, value]));
}

const IDENTITY = identity();
const value = (name) => {
  if (IDENTITY[name] === undefined) throw new Error(`cmake/identity.cmake sets no ${name}`);
  return IDENTITY[name];
};

// The companion website: scheme and host, no trailing slash.
export const SITE_BASE_URL = value('ZWC_SITE_BASE_URL');
export const SITE_HOST = new URL(SITE_BASE_URL).host;
