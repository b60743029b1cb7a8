#!/bin/sh
# Sets up the machine, then builds and runs every test twice: a normal build,
# and one with AddressSanitizer and UndefinedBehaviorSanitizer; then the fuzzers.
set -eu
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Tests and benchmarks on, whatever scripts/run.sh left in the build tree.
scripts/build.sh build/release -DQUENNOW_TESTS=ON -DQUENNOW_BENCH=ON
ctest --test-dir build/release --output-on-failure -j"$jobs"
# The window through a run of several seconds under Xvfb, stopped with Esc.
scripts/test-long-run.sh build/release

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  sh -c 'scripts/build.sh build/sanitize -DQUENNOW_SANITIZE=ON -DQUENNOW_BENCH=OFF &&
         ctest --test-dir build/sanitize --output-on-failure -j'"$jobs"
# The fuzzers: the committed corpus replayed, then a short run of each.
scripts/fuzz.sh 20
# Windows: cross-built, run under Wine.
scripts/test-windows.sh
echo "All tests passed (normal and sanitizer builds, fuzzers, Windows under Wine)."
