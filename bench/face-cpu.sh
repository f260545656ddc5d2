#!/usr/bin/env bash
# Processor time of the idle widget, visible and hidden, 30 s each (see
# bench/face-cpu.mjs for the options). Prints figures; asserts nothing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exec timeout 1200 node bench/face-cpu.mjs "$@"
