// The one recording stand-in for desktop commands (xdg-open, and the browser commands Qt may try
// when no desktop is named): put first on the PATH the widget is given, it writes each call's
// arguments and environment to a folder and does nothing else.
//
//   const rec = recordingCommand(dirs.base, 'xdg-open');        // or a list of command names
//   startApp({ env: { PATH: rec.path } });
//   const [call] = await rec.waitForCalls(1);   // { name, args: [...], env: { NAME: value } }

import { after, before } from 'node:test';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { poll } from '../harness.mjs';

// The commands a desktop-less Qt hands a URL to, in the order it tries them.
export const URL_OPENERS = ['xdg-open', 'x-www-browser', 'sensible-browser', 'firefox', 'chromium'];

export function recordingCommand(base, names) {
  const bin = join(base, 'recorder-bin');
  const calls = join(base, 'recorder-calls');
  mkdirSync(bin, { recursive: true });
  mkdirSync(calls, { recursive: true });
  for (const name of [names].flat()) {
    const script = join(bin, name);
    // The name, the arguments and the environment as NUL-separated entries; the call file appears
    // whole, by rename, and is named by its time so that the calls sort in the order they came.
    writeFileSync(script, `#!/bin/sh
out="${calls}/call-$(date +%s%N)-$$"
{ printf '%s\\0' "${name}" "$@"; printf '\\n'; env -0; } > "$out.tmp"
mv "$out.tmp" "$out"
`);
    chmodSync(script, 0o755);
  }

  const read = () => {
    if (!existsSync(calls)) return [];
    return readdirSync(calls).filter((f) => !f.endsWith('.tmp')).sort().map((f) => {
      const text = readFileSync(join(calls, f), 'utf8');
      const at = text.indexOf('\n');
      const [name, ...args] = text.slice(0, at).split('\0').filter((a, i, all) => i < all.length - 1);
      const env = {};
      for (const entry of text.slice(at + 1).split('\0').filter(Boolean)) {
        const eq = entry.indexOf('=');
        env[entry.slice(0, eq)] = entry.slice(eq + 1);
      }
      return { name, args, env };
    });
  };
  return {
    path: `${bin}:${process.env.PATH}`,
    calls: read,
    waitForCalls: (count, timeoutMs = 10000) =>
      poll(() => { const c = read(); return c.length >= count ? c : null; }, { timeoutMs, what: `${count} call(s) of ${[names].flat().join(' or ')}` }),
  };
}

// The stand-in URL openers for a whole test file: made before its tests, removed after them.
// env() is what a start needs for the widget to hand every URL and file to them: the recorder
// first on PATH and no desktop telling Qt another way. opened() lists each call's arguments.
export function useFakeOpener() {
  let scratch = null;
  let recorder = null;
  before(() => {
    scratch = mkdtempSync(join(tmpdir(), 'zwc-fake-open-'));
    recorder = recordingCommand(scratch, URL_OPENERS);
  });
  after(() => {
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });
  return {
    opened: () => recorder.calls().map((call) => call.args),
    env: (extra = {}) => ({
      PATH: recorder.path,
      BROWSER: undefined,
      DEFAULT_BROWSER: undefined,
      XDG_CURRENT_DESKTOP: undefined,
      DESKTOP_SESSION: undefined,
      KDE_FULL_SESSION: undefined,
      GNOME_DESKTOP_SESSION_ID: undefined,
      ...extra,
    }),
  };
}
