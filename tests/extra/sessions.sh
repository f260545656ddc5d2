#!/usr/bin/env bash
# time-limit: 1500
# The widget in real desktop sessions (tests/sessions/): KDE Plasma and GNOME Shell, each on
# Wayland and on X11, started headless one after the other with their own buses and folders.
# The sessions' packages come from the install step (ZWC_SESSION_PACKAGES in scripts/lib.sh).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$ROOT"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
mapfile -t files < <(find tests/sessions -maxdepth 1 -name '*.test.mjs' | LC_ALL=C sort)
# One session at a time: each is a whole desktop on a 2-core machine.
exec node --test --test-concurrency=1 --test-timeout=600000 "${files[@]}"
