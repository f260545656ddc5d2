// The fake Settings portal on a private session bus (startBus in bus.mjs), and the calls that
// change its values or count its reads.
//
//   const bus = await startBus();
//   const portal = await startFakePortal(bus, { 'org.freedesktop.appearance': { contrast: 1 } });
//   portalSet(bus, 'org.freedesktop.appearance', 'contrast', 0);
//   await portal.stop(); await bus.stop();

import { spawn, execFileSync } from 'node:child_process';
import { join } from 'node:path';

import { stopChild } from '../bus.mjs';
import { ROOT } from '../harness.mjs';

const FAKE_PORTAL = join(ROOT, 'tests', 'e2e', 'lib', 'fakes', 'settings_portal.py');

// Resolves with the first line the child prints, or rejects when it ends or takes too long.
function firstLine(child, what, timeoutMs = 10000) {
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`${what} did not start`)), timeoutMs);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const nl = text.indexOf('\n');
      if (nl >= 0) {
        clearTimeout(timer);
        resolve(text.slice(0, nl).trim());
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${what} ended with ${code}`));
    });
  });
}

// Starts the fake portal serving `table` ({ namespace: { key: value } }) on the bus.
export async function startFakePortal(bus, table) {
  const child = spawn('/usr/bin/python3', [FAKE_PORTAL, JSON.stringify(table)], {
    env: { ...process.env, ...bus.env },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const line = await firstLine(child, 'the fake portal');
  if (line !== 'ready') throw new Error(`fake portal said ${line}`);
  return { stop: () => stopChild(child) };
}

function portalCall(bus, method, args) {
  return execFileSync('dbus-send', [
    `--bus=${bus.address}`, '--print-reply', '--dest=org.freedesktop.portal.Desktop',
    '/org/freedesktop/portal/desktop', `org.zwc.FakePortal.${method}`, ...args,
  ], { encoding: 'utf8', timeout: 5000 });
}

// Changes one setting; the portal announces it with SettingChanged.
export function portalSet(bus, space, key, value) {
  portalCall(bus, 'Set', [`string:${space}`, `string:${key}`, `string:${JSON.stringify(value)}`]);
}

// How many reads the portal has answered.
export function portalReads(bus) {
  const m = portalCall(bus, 'Calls', []).match(/uint32 (\d+)/);
  return m ? Number(m[1]) : 0;
}
