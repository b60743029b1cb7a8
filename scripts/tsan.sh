#!/bin/sh
# Runs the tests of runs on several threads under ThreadSanitizer: the
# engine's parallel run, whole runs (engine and command line) and the
# window's run on its own thread, in a build
# of their own. Not part of CI (a separate build of a few minutes).
#
#   scripts/tsan.sh [BUILD_DIR]      (default: build/tsan)
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build/tsan}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENNOW_TSAN=ON -DQUENNOW_BENCH=OFF \
  -DQUENNOW_WINDOW=OFF >/dev/null
cmake --build "$dir" -j"$(nproc)" --target quennow-engine-tests quennow-cli-tests quennow-ui-tests
export TSAN_OPTIONS="halt_on_error=1 abort_on_error=1 second_deadlock_stack=1"
"$dir/tests/engine/quennow-engine-tests" --gtest_filter='RunFilesInOrder*:ConvertPiecesInParallel*:ReplaceTableInPieces*:ConvertAll.*-*FiveGibibytes*'
"$dir/tests/cli/quennow-cli-tests"
"$dir/tests/ui/quennow-ui-tests" --gtest_filter='*ConversionRunTest*:*RealEngineRunTest*'
echo "ThreadSanitizer: no data race in the runs on several threads"
