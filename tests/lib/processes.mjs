// Which processes there are and whose they are, read from /proc: a process's tree, the processes
// that carry a value in their environment (how the processes of one start or one session are found
// after they have left its tree), their names and states. Shared by the session helpers and the
// benchmarks; nothing here ends a process.

import { readFileSync, readdirSync } from 'node:fs';

const pids = () => readdirSync('/proc').filter((name) => /^\d+$/.test(name)).map(Number);

// The fields of /proc/<pid>/stat after the command name (which may itself hold spaces and
// parentheses), so that index 0 is the state, 1 the parent, 11 utime and 12 stime; null when the
// process is gone.
export function procStat(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  } catch {
    return null;
  }
}

// Whether the process is there and not a zombie.
export function isRunning(pid) {
  const fields = procStat(pid);
  return fields !== null && fields[0] !== 'Z';
}

// PIDs of the processes (one or a list) and all their descendants, from the parent links in /proc.
export function processTree(roots) {
  const children = new Map();
  for (const pid of pids()) {
    const fields = procStat(pid);
    if (!fields) continue; // the process ended while we looked
    const ppid = Number(fields[1]);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(pid);
  }
  const tree = [];
  const seen = new Set();
  const queue = [roots].flat();
  while (queue.length) {
    const pid = queue.shift();
    if (seen.has(pid)) continue;
    seen.add(pid);
    tree.push(pid);
    queue.push(...(children.get(pid) || []));
  }
  return tree;
}

// The first descendant of root (root included) whose command name is comm, or null.
export function findInTree(root, comm) {
  return processTree(root).find((pid) => commOf(pid) === comm) ?? null;
}

// The command name of a process ("?" when it is gone).
export function commOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return '?';
  }
}

// The name of the program a process runs, whole (comm is cut at 15 characters): the last part of
// its first argument; "?" when it is gone or has none.
export function programOf(pid) {
  try {
    const argv0 = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0];
    return argv0.split('/').pop() || '?';
  } catch {
    return '?';
  }
}

// PIDs of the live processes whose environment holds name=value exactly. A program started with
// a home folder of its own passes that HOME to everything it starts, and so does a bus daemon to
// the services it activates, even after they have left the process tree (a D-Bus-activated
// service is re-parented to init). Zombies have no environment and are not listed.
export function processesWithEnv(name, value) {
  const wanted = Buffer.from(`${name}=${value}\0`);
  return pids().filter((pid) => {
    let env;
    try {
      env = readFileSync(`/proc/${pid}/environ`);
    } catch {
      return false; // gone, or not ours to read
    }
    const at = env.indexOf(wanted);
    return at === 0 || (at > 0 && env[at - 1] === 0);
  });
}
