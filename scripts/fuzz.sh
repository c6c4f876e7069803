#!/bin/sh
# Builds the libFuzzer targets with clang (ASan + UBSan + libFuzzer) and runs
# each for the given time, one after the other.
#   scripts/fuzz.sh [seconds-per-target] [build-dir] [target ...]
# Without targets every one in the table below runs. Each seed corpus is
# copied into the build dir, so inputs found during the run do not land in
# the source tree.
set -eu
SECONDS_TO_RUN=${1:-60}
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${2:-$SRC/../build-fuzz}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift

# target              seed corpus                            longest input
TARGETS="
fuzz_frames           tests/protocol/fuzz/corpus             4096
fuzz_textfile         tests/irconsole/fuzz/corpus/textfile   16384
fuzz_xmlpacket        tests/irconsole/fuzz/corpus/xmlpacket  16384
"
if [ $# -eq 0 ]; then
  set -- $(echo "$TARGETS" | awk 'NF { print $1 }')
fi

cmake -S "$SRC" -B "$BUILD" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DIRM_SANITIZE=ON -DIRM_BUILD_FUZZ=ON -DIRM_BUILD_BENCH=OFF
cmake --build "$BUILD" --target "$@" -j2

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
for target in "$@"; do
  line=$(echo "$TARGETS" | awk -v t="$target" '$1 == t')
  if [ -z "$line" ]; then
    echo "fuzz.sh: unknown target $target" >&2
    exit 2
  fi
  seeds=$(echo "$line" | awk '{ print $2 }')
  maxlen=$(echo "$line" | awk '{ print $3 }')
  corpus="$BUILD/fuzz-corpus/$target"
  mkdir -p "$corpus"
  cp "$SRC/$seeds"/* "$corpus"/
  fuzzer=$(find "$BUILD" -name "$target" -type f -perm -u+x | head -n 1)
  echo "=== $target ($SECONDS_TO_RUN s)"
  "$fuzzer" -max_total_time="$SECONDS_TO_RUN" -max_len="$maxlen" -print_final_stats=1 \
    "$corpus"
done
