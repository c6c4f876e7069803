#!/bin/sh
# Builds the libFuzzer targets with clang (ASan + UBSan + libFuzzer) and runs
# them, each for the given time.
#   scripts/fuzz.sh [seconds per target] [build-dir] [target]
# Without a target every target of the table below runs in turn. Each seed
# corpus is copied into the build dir, so inputs found during the run do not
# land in the source tree.
set -eu
SECONDS_TO_RUN=${1:-60}
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${2:-$SRC/../build-fuzz}
ONLY=${3:-}

# target | seed corpus (below the source root) | max input length | leak suppressions
TARGETS="
fuzz_frames|tests/protocol/fuzz/corpus|4096|scripts/lsan.supp
fuzz_options|tests/ui/fuzz/corpus|65536|scripts/lsan.supp
fuzz_consolereports|tests/irconsole/fuzz/corpus_reports|4096|tests/irconsole/lsan_qpa.supp
fuzz_textfile|tests/irconsole/fuzz/corpus/textfile|16384|scripts/lsan.supp
fuzz_xmlpacket|tests/irconsole/fuzz/corpus/xmlpacket|16384|scripts/lsan.supp
fuzz_capture|tests/capture/fuzz/corpus|16384|scripts/lsan.supp
"

cmake -S "$SRC" -B "$BUILD" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DIRM_SANITIZE=ON -DIRM_BUILD_FUZZ=ON -DIRM_BUILD_BENCH=OFF

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen

found=0
for row in $TARGETS; do
  target=${row%%|*}; rest=${row#*|}
  seeds=${rest%%|*}; rest=${rest#*|}
  max_len=${rest%%|*}; supp=${rest#*|}
  if [ -n "$ONLY" ] && [ "$ONLY" != "$target" ]; then continue; fi
  found=1
  echo "=== $target for $SECONDS_TO_RUN s"
  cmake --build "$BUILD" --target "$target" -j2
  corpus="$BUILD/fuzz-corpus-$target"
  mkdir -p "$corpus"
  cp "$SRC/$seeds"/* "$corpus"/
  fuzzer=$(find "$BUILD" -name "$target" -type f -perm -u+x | head -n 1)
  LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$SRC/$supp:print_suppressions=0} \
    "$fuzzer" -max_total_time="$SECONDS_TO_RUN" -max_len="$max_len" -print_final_stats=1 \
    "$corpus"
done
if [ "$found" -eq 0 ]; then
  echo "fuzz.sh: no target named '$ONLY'" >&2
  exit 2
fi
