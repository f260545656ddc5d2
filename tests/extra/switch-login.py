#!/usr/bin/python3
"""Switches on "Launch at login" in a running widget as a keyboard and screen
reader user would: the accessibility tree (AT-SPI) moves the focus to the
Settings button, Space presses it, then the same for the switch. The widget
must run with its accessibility on (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1,
--force-renderer-accessibility) on the session bus this script is given; the
key goes to its window through xdotool.

Usage: switch-login.py <pid> <window id>. Exits 0 once the switch reads checked.
"""
import subprocess
import sys
import time

import pyatspi

TIMEOUT_S = 90


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def find(node, name, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if node.name == name and node.queryAction().nActions > 0:
            return node
    except Exception:
        pass
    try:
        children = list(node)
    except Exception:
        return None
    for child in children:
        hit = find(child, name, depth + 1)
        if hit is not None:
            return hit
    return None


def checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


def step(args):
    """One look at the tree, in a process of its own: the library keeps what
    it has read of a tree, so a panel opened since would not show in a second
    look from the same process. Exits 0 when done, 2 when not (yet)."""
    what, pid, name = args[0], int(args[1]), args[2]
    node = find(application(pid), name)
    if node is None:
        return 2
    if what == '--focus':
        # The web view's controls offer the one action SetFocus.
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if 'SetFocus' not in names:
            return 2
        action.doAction(names.index('SetFocus'))
        return 0
    return 0 if checked(node) else 2


def until(*args, seconds=TIMEOUT_S):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if subprocess.run([sys.executable, __file__, *args], check=False).returncode == 0:
            return True
        time.sleep(0.5)
    return False


def main():
    if sys.argv[1].startswith('--'):
        return step(sys.argv[1:])
    pid, window = sys.argv[1], sys.argv[2]
    for name in ('Settings', 'Launch at login'):
        if not until('--focus', pid, name):
            raise SystemExit(f'no control named {name!r} in the widget within {TIMEOUT_S} s')
        time.sleep(0.3)
        subprocess.run(['xdotool', 'windowfocus', '--sync', window], check=True, timeout=10)
        subprocess.run(['xdotool', 'key', 'space'], check=True, timeout=10)
    if not until('--checked', pid, 'Launch at login', seconds=10):
        raise SystemExit('the switch does not read checked after the action')
    print('Launch at login switched on')
    return 0


if __name__ == '__main__':
    sys.exit(main())
