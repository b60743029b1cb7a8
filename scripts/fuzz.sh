#!/bin/sh
# Builds the libFuzzer targets with clang, replays the committed corpus, then
# fuzzes each target for a bounded time: scripts/fuzz.sh [SECONDS_EACH]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-20}
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUENNOW_FUZZ=ON -DQUENNOW_WINDOW=OFF -DQUENNOW_TESTS=OFF -DQUENNOW_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" >/dev/null
cmake --build build/fuzz -j"$(nproc)"
for pair in ReplaceAllFuzz:replace_all Utf8DecodeFuzz:utf8_decode RoundTripFuzz:round_trip StreamedRunFuzz:streamed_run TablePiecesFuzz:table_pieces; do
  target=${pair%%:*}
  corpus=fuzz/corpus/${pair#*:}
  work=build/fuzz/corpus-${pair#*:}
  rm -rf "$work" && mkdir -p "$work"
  echo "== $target: replaying $corpus, then fuzzing ${seconds}s"
  build/fuzz/fuzz/$target -artifact_prefix=build/fuzz/ -runs=0 "$corpus"
  # The log is kept whole, so that a failure's exit status is not lost in a pipe.
  if ! build/fuzz/fuzz/$target -artifact_prefix=build/fuzz/ -max_len=256 -max_total_time="$seconds" -print_final_stats=1 "$work" "$corpus" \
      > "$work.log" 2>&1; then
    tail -40 "$work.log"
    echo "$target found a mismatch or a crash" >&2
    exit 1
  fi
  tail -3 "$work.log"
done
echo "Fuzzing found no mismatch."
