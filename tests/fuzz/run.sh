#!/bin/sh
# Builds the fuzz targets with clang in build/fuzz and runs each for the
# given number of seconds (default 60). New inputs that raise coverage are
# kept in build/fuzz/corpus/<target>; a crash leaves its input in
# build/fuzz/artifacts/ and makes this script fail.
#   tests/fuzz/run.sh 30      # a short run, as the test script does
#   tests/fuzz/run.sh 3600    # a long run
set -eu
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/fuzz"

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DZWC_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

status=0
for target in fuzz_prefs fuzz_commands; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/artifacts"
  seeds="$root/tests/fuzz/seeds/$target"
  echo "== $target for ${seconds}s"
  if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
      -max_len=4096 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$corpus" "$seeds"; then
    status=1
  fi
done
exit "$status"
