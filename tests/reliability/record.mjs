// Reliability figures of the fault and bad-input tests. Each test appends one JSON line per
// scenario to build/reliability/<suite>.jsonl; tests/extra/reliability-summary.sh adds them up at
// the end of the test run (cases tried, survived, data lost).
//
//   record('prefs-crash', 'sigkill while saving', { tried: 120, survived: 120, lost: 0 });

import { appendFileSync, mkdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const RELIABILITY_DIR = process.env.ZWC_RELIABILITY_DIR || join(ROOT, 'build', 'reliability');

// tried: cases attempted; survived: cases after which the widget (or page) still worked as it
// should; lost: cases in which saved data was lost or damaged. extra: figures worth printing.
export function record(suite, scenario, { tried, survived, lost = 0, ...extra }) {
  mkdirSync(RELIABILITY_DIR, { recursive: true });
  const line = JSON.stringify({ suite, scenario, tried, survived, lost, ...extra, at: new Date().toISOString() });
  appendFileSync(join(RELIABILITY_DIR, `${suite}.jsonl`), `${line}\n`);
}

// Seeded pseudo-random numbers (mulberry32), so that a failing run can be repeated with its seed.
export function seededRandom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The seed of this run: ZWC_SEED when given, else one drawn now and printed by the caller.
export function runSeed() {
  const given = Number(process.env.ZWC_SEED);
  return Number.isInteger(given) && given > 0 ? given : 1 + Math.floor(Math.random() * 2 ** 31);
}
