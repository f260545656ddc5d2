// A mount namespace of the test's own: a small tmpfs or a read-only bind that the widgets started
// in it see, and nothing else on the machine does. A sleeping holder process keeps the namespace
// (and so a tmpfs's contents) alive across the widget's restarts; the test reaches the files
// through /proc/<holder>/root and ends the holder, by its pid, when it is done.
//
//   const space = await mountSpace(['mount -t tmpfs -o size=8m tmpfs "$1"'], [folder]);
//   const app = startHooked({ ...space.run(TEST_BINARY), dirs });
//   writeFileSync(space.path(join(folder, 'x')), '…');
//   space.sh('mount -o remount,bind,rw "$1"', folder);
//   space.close();

import { execFileSync, spawn } from 'node:child_process';

import { missingTools, poll } from './harness.mjs';

const isRoot = process.getuid?.() === 0;
// Why a mount namespace cannot be made here, or false.
export const mountSpaceSkip = !isRoot ? 'mount namespaces need root' : missingTools('unshare', 'nsenter');

// Runs the shell lines (with the given positional arguments) in a new mount namespace and keeps
// it; resolves once they have run.
export async function mountSpace(lines, args = []) {
  const script = `set -e; mount --make-rprivate /; ${lines.join('; ')}; echo ready; exec sleep 3600`;
  const holder = spawn('unshare', ['-m', 'sh', '-c', script, 'mount-space', ...args], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let said = '';
  holder.stdout.on('data', (chunk) => { said += chunk; });
  holder.stderr.on('data', (chunk) => { said += chunk; });
  let ended = false;
  holder.once('exit', () => { ended = true; });
  await poll(() => {
    if (ended) throw new Error(`the mount namespace could not be made: ${said}`);
    return said.includes('ready');
  }, { timeoutMs: 10000, what: 'the mount namespace' });
  const pid = holder.pid;
  return {
    pid,
    // A path as the widgets in the namespace see it.
    path: (p) => `/proc/${pid}/root${p}`,
    // startApp's binary and args that start `binary` (with its args) inside the namespace.
    run: (binary, binaryArgs = []) => ({ binary: '/usr/bin/nsenter', args: ['-t', String(pid), '-m', '--', binary, ...binaryArgs] }),
    // A shell line run inside the namespace (a remount, say).
    sh: (line, ...shArgs) => execFileSync('nsenter', ['-t', String(pid), '-m', '--', 'sh', '-c', line, 'mount-space', ...shArgs],
      { encoding: 'utf8', timeout: 10000 }),
    close() {
      if (!ended) holder.kill('SIGKILL');
    },
  };
}
