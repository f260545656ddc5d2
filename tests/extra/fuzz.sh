#!/bin/sh
# A short libFuzzer pass over the preferences decoder and the command argument decoding.
# The long run is `tests/fuzz/run.sh 3600` (see README).
set -eu
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ not found; fuzz pass skipped"
  exit 0
fi
exec "$(dirname "$0")/../fuzz/run.sh" "${ZWC_FUZZ_SECONDS:-20}"
