#!/bin/sh
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each in turn.
#   scripts/fuzz.sh [seconds per target] [build-dir]
# The seed corpora are copied into the build dir, so inputs found during the
# run do not land in the source tree.
set -eu
SECONDS_TO_RUN=${1:-60}
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${2:-$SRC/../build-fuzz}

cmake -S "$SRC" -B "$BUILD" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DIRM_SANITIZE=ON -DIRM_BUILD_FUZZ=ON -DIRM_BUILD_BENCH=OFF
cmake --build "$BUILD" --target fuzz_frames -j2

CORPUS="$BUILD/fuzz-corpus"
mkdir -p "$CORPUS"
cp "$SRC"/tests/protocol/fuzz/corpus/* "$CORPUS"/

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
FUZZER=$(find "$BUILD" -name fuzz_frames -type f -perm -u+x | head -n 1)
"$FUZZER" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -print_final_stats=1 \
  "$CORPUS"

# Console input reports through frame assembly and decoding into readings.
cmake --build "$BUILD" --target fuzz_consolereports -j2
CORPUS_REPORTS="$BUILD/fuzz-corpus-consolereports"
mkdir -p "$CORPUS_REPORTS"
cp "$SRC"/tests/irconsole/fuzz/corpus_reports/* "$CORPUS_REPORTS"/
# The form's fonts and the offscreen platform keep allocations for the
# process's lifetime; the suppressions name them.
LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$SRC/tests/irconsole/lsan_qpa.supp:print_suppressions=0} \
  "$(find "$BUILD" -name fuzz_consolereports -type f -perm -u+x | head -n 1)" \
  -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -print_final_stats=1 "$CORPUS_REPORTS"
