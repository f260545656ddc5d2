// A private session bus for one test, with desktop services faked on it (fakes/bus_fake.py):
// nothing here talks to the machine's own buses, and the bus starts no service by activation.
//
//   const bus = await startBus();
//   const fake = await startFake(bus, ['watcher']);
//   const app = startApp({ env: { DBUS_SESSION_BUS_ADDRESS: bus.address } });
//   await fake.request({ op: 'get', dest, path, iface, prop: 'Title' });
//   await fake.stop(); await bus.stop();

import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { poll, sleep } from './harness.mjs';

const FAKE = join(dirname(fileURLToPath(import.meta.url)), 'fakes', 'bus_fake.py');
// Debian's D-Bus bindings belong to the system's Python, whatever python3 is first on PATH.
const PYTHON = '/usr/bin/python3';

export const busMissing = ['/usr/bin/dbus-daemon', PYTHON].every(existsSync)
  ? false
  : 'dbus-daemon or the system Python is not installed';

// Reads JSON lines from a stream into records handed to onRecord.
function lines(stream, onRecord) {
  let rest = '';
  stream.setEncoding('utf8');
  stream.on('data', (chunk) => {
    rest += chunk;
    let at;
    while ((at = rest.indexOf('\n')) >= 0) {
      const line = rest.slice(0, at);
      rest = rest.slice(at + 1);
      if (line.trim()) onRecord(line);
    }
  });
}

// Ends a child: TERM, then KILL when it outstays the grace.
export async function stopChild(child, graceMs = 3000) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((r) => child.once('exit', r));
  child.kill('SIGTERM');
  if (!(await Promise.race([gone.then(() => true), sleep(graceMs)]))) child.kill('SIGKILL');
}

// The configuration of a private bus of the given type listening at `listen` (a D-Bus address):
// anyone may own any name, send anything and watch everything, as the tests need.
export function busConfig({ type = 'session', listen, maxMessageSize } = {}) {
  return `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>${type}</type>
  <listen>${listen}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>${maxMessageSize ? `\n  <limit name="max_message_size">${maxMessageSize}</limit>` : ''}
</busconfig>
`;
}

// Starts dbus-daemon on a socket in a fresh folder; resolves with { address, env, stop }.
// maxMessageSize lowers the bus's limit on one message (bytes): a client that sends a larger one
// loses its connection, as with the real limit.
export async function startBus({ maxMessageSize } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'zwc-bus-'));
  const config = join(dir, 'bus.conf');
  writeFileSync(config, busConfig({ listen: `unix:dir=${dir}`, maxMessageSize }));
  const child = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let address = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => { address += chunk; });
  await poll(() => address.includes('\n') || child.exitCode !== null, { timeoutMs: 10000, what: 'the bus address' });
  if (!address.trim()) throw new Error('dbus-daemon did not start');
  return {
    address: address.trim(),
    env: { DBUS_SESSION_BUS_ADDRESS: address.trim() },
    async stop() {
      await stopChild(child);
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Starts the fake services of the given roles on the bus; resolves once they own their names.
export async function startFake(bus, roles, { flags = [] } = {}) {
  const child = spawn(PYTHON, [FAKE, ...roles, ...flags], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus.address },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  const events = [];
  const answers = new Map();
  let stderr = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (chunk) => { stderr += chunk; });
  lines(child.stdout, (line) => {
    const record = JSON.parse(line);
    if (record.event) events.push(record);
    else answers.set(record.id, record);
  });
  let nextId = 1;
  const fake = {
    events,
    stderr: () => stderr,
    // Waits for an event matching the predicate; resolves with it.
    waitFor: (predicate, { timeoutMs = 15000, what = 'a bus event' } = {}) =>
      poll(() => events.find(predicate), { timeoutMs, what }),
    // Sends one request; resolves with its value or rejects with the service's error.
    async request(request, { timeoutMs = 15000 } = {}) {
      const id = nextId++;
      child.stdin.write(`${JSON.stringify({ ...request, id })}\n`);
      const answer = await poll(() => answers.get(id), { timeoutMs, what: `answer to ${request.op} ${request.method || request.prop || ''}` });
      if (!answer.ok) throw new Error(answer.error);
      return answer.value;
    },
    async stop() {
      child.stdin.end();
      await stopChild(child);
    },
  };
  try {
    await fake.waitFor((e) => e.event === 'ready', { what: 'the fake services' });
  } catch (err) {
    await fake.stop();
    throw new Error(`${err.message}\n${stderr}`);
  }
  return fake;
}
