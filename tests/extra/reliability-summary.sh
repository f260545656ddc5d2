#!/usr/bin/env bash
# Reliability summary of this test run: adds up what the fault and bad-input tests recorded in
# build/reliability/*.jsonl (one JSON line per scenario: cases tried, survived, data lost) and
# prints one line per scenario and the totals. Fails only when a scenario lost data.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
DIR="${ZWC_RELIABILITY_DIR:-$ROOT/build/reliability}"

exec node --input-type=module - "$DIR" <<'JS'
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

const dir = process.argv[2];
const files = existsSync(dir) ? readdirSync(dir).filter((f) => f.endsWith('.jsonl')).sort() : [];
const rows = [];
for (const file of files) {
  for (const line of readFileSync(join(dir, file), 'utf8').split('\n')) {
    if (!line.trim()) continue;
    try {
      rows.push(JSON.parse(line));
    } catch {
      rows.push({ suite: file, scenario: '(unreadable line)', tried: 0, survived: 0, lost: 0 });
    }
  }
}
console.log('==================== reliability summary ====================');
if (!rows.length) {
  console.log(`no figures in ${dir} (the fault tests did not run)`);
  process.exit(0);
}
const pad = (s, n) => String(s).padEnd(n);
const num = (s, n) => String(s).padStart(n);
console.log(`${pad('SUITE', 14)} ${pad('SCENARIO', 46)} ${num('TRIED', 7)} ${num('SURVIVED', 9)} ${num('LOST', 5)}`);
const total = { tried: 0, survived: 0, lost: 0 };
for (const r of rows) {
  const tried = Number(r.tried) || 0;
  const survived = Number(r.survived) || 0;
  const lost = Number(r.lost) || 0;
  total.tried += tried;
  total.survived += survived;
  total.lost += lost;
  const mark = survived < tried || lost ? '  <-- ' : '';
  console.log(`${pad(r.suite, 14)} ${pad(String(r.scenario).slice(0, 46), 46)} ${num(tried, 7)} ${num(survived, 9)} ${num(lost, 5)}${mark}`);
}
console.log('--------------------------------------------------------------');
console.log(`cases tried ${total.tried}, survived ${total.survived}, data lost ${total.lost}`);
process.exit(total.lost > 0 ? 1 : 0);
JS
