#!/bin/sh
# Builds a fuzzer with clang (ASan + UBSan + libFuzzer) and runs it.
#   scripts/fuzz.sh [seconds] [build-dir] [target]
# Targets: fuzz_frames (the default), fuzz_options (the settings file).
# The target's seed corpus is copied into the build dir, so inputs found
# during the run do not land in the source tree.
set -eu
SECONDS_TO_RUN=${1:-60}
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${2:-$SRC/../build-fuzz}
TARGET=${3:-fuzz_frames}
SEEDS=$SRC/tests/protocol/fuzz/corpus
MAX_LEN=4096
case "$TARGET" in
  fuzz_options) SEEDS=$SRC/tests/ui/fuzz/corpus; MAX_LEN=65536 ;;
esac

cmake -S "$SRC" -B "$BUILD" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DIRM_SANITIZE=ON -DIRM_BUILD_FUZZ=ON -DIRM_BUILD_BENCH=OFF
cmake --build "$BUILD" --target "$TARGET" -j2

CORPUS="$BUILD/fuzz-corpus-$TARGET"
mkdir -p "$CORPUS"
cp "$SEEDS"/* "$CORPUS"/

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$SRC/scripts/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
FUZZER=$(find "$BUILD" -name "$TARGET" -type f -perm -u+x | head -n 1)
exec "$FUZZER" -max_total_time="$SECONDS_TO_RUN" -max_len="$MAX_LEN" -print_final_stats=1 \
  "$CORPUS"
