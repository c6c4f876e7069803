#!/usr/bin/env bash
# Installs the built tree the way a package does (DESTDIR staging, prefix
# /usr) and checks what a user and another project get from it:
#  - the files: programs, desktop entries with their icons at every standard
#    size, AppStream metainfo, man pages, udev rules, translation, library;
#  - the programs answer --help and --version, reject an unknown option, and
#    find the Chinese translation from the installed location;
#  - a program of another project builds and runs against the installed
#    libcmdsched through its CMake package and through pkg-config.
#
# install_test.sh <cmake> <build dir> <consumer source dir> <c++ compiler>
#                 <sanitize ON|OFF> [<compiler launcher>]
set -euo pipefail

CMAKE=$1
BUILD=$2
CONSUMER_SRC=$3
CXX=$4
SANITIZE=$5
LAUNCHER=${6:-}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/irm-install.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
STAGE=$WORK/stage
USR=$STAGE/usr
checks=0

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
ok() {
  checks=$((checks + 1))
}
# Every program run is bounded, so a program that opens its window instead
# of answering fails the test instead of hanging it.
run() {
  QT_QPA_PLATFORM=offscreen timeout 60 "$@"
}

echo "--- cmake --install with DESTDIR=$STAGE"
DESTDIR=$STAGE "$CMAKE" --install "$BUILD" --prefix /usr >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log"; fail "cmake --install into the staging folder"; }

echo "--- installed tree"
# Every program with desktop files (IRM_DESKTOP_PROGRAMS, from the build).
read -r -a programs <<<"${IRM_DESKTOP_PROGRAMS:-irmeter irconsole}"
for program in "${programs[@]}"; do
  [ -x "$USR/bin/$program" ] || fail "program $program not installed in /usr/bin"
  ok

  desktop=$USR/share/applications/com.brasko.$program.desktop
  [ -f "$desktop" ] || fail "desktop entry $desktop missing"
  exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  [ "$exec_name" = "$program" ] && [ -x "$USR/bin/$exec_name" ] ||
    fail "$desktop starts '$exec_name', which is not the installed $program"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -n "$icon" ] || fail "$desktop names no icon"
  for size in 16 22 24 32 48 64 128 256; do
    png=$USR/share/icons/hicolor/${size}x${size}/apps/$icon.png
    [ -f "$png" ] || fail "icon $png missing"
    # Width and height from the PNG header (big-endian, bytes 16..23).
    read -r w1 w2 w3 w4 h1 h2 h3 h4 < <(od -An -tu1 -j16 -N8 "$png")
    w=$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))
    h=$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))
    [ "$w" = "$size" ] && [ "$h" = "$size" ] ||
      fail "$png is ${w}x${h}, not ${size}x${size}"
    ok
  done
  [ -f "$USR/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "scalable icon of $program missing"

  metainfo=$USR/share/metainfo/com.brasko.$program.metainfo.xml
  grep -q "<launchable type=\"desktop-id\">com.brasko.$program.desktop</launchable>" "$metainfo" ||
    fail "$metainfo does not launch com.brasko.$program.desktop"
  ok

  page=$USR/share/man/man1/$program.1.gz
  gzip -t "$page" || fail "man page $page is not a valid gzip file"
  title=$(gzip -dc "$page" | sed -n 's/^\.TH \([^ ]*\) 1 .*/\1/p')
  [ "$title" = "$(echo "$program" | tr a-z A-Z)" ] || fail "$page is not the page of $program"
  ok
done

rules=$USR/lib/udev/rules.d
grep -Eq '^SUBSYSTEM=="hidraw", .*ATTRS\{idVendor\}=="1a86", ATTRS\{idProduct\}=="e429", TAG\+="uaccess"$' \
  "$rules/70-irmeter-cable.rules" || fail "70-irmeter-cable.rules does not give access to 1a86:e429"
grep -Eq '^SUBSYSTEM=="hidraw", .*ATTRS\{product\}=="USB to Serial", TAG\+="uaccess"$' \
  "$rules/70-irconsole-cable.rules" || fail "70-irconsole-cable.rules does not give access to the console cable"
ok

[ -f "$USR/share/irmeter/translations/zh_CN.qm" ] || fail "irmeter's translation not installed"
for header in cmdsched_global.h command.h commandctrl.h pump.h; do
  [ -f "$USR/include/cmdsched/$header" ] || fail "header cmdsched/$header not installed"
done
soname=$(find "$USR" -name 'libcmdsched.so.1' | head -n 1)
[ -n "$soname" ] || fail "libcmdsched.so.1 not installed"
LIBDIR=$(dirname "$soname")
[ -L "$LIBDIR/libcmdsched.so" ] || fail "development link libcmdsched.so missing"
grep -qx 'prefix=/usr' "$LIBDIR/pkgconfig/cmdsched.pc" ||
  fail "cmdsched.pc does not name the install prefix /usr"
ok

echo "--- programs: --help, --version, unknown option"
mkdir -p "$WORK/run"
cd "$WORK/run"
out=$(run "$USR/bin/irmeter" --version) || fail "irmeter --version failed"
[[ $out =~ ^irmeter\ 1\.00\ \((NORWEN2|NORWEN1)\)$ ]] || fail "irmeter --version printed '$out'"
out=$(run "$USR/bin/irmeter" --help) || fail "irmeter --help failed"
grep -q -- '--demo' <<<"$out" || fail "irmeter --help does not list --demo: $out"
grep -q 'Attach a virtual tester and open it at start.' <<<"$out" ||
  fail "irmeter --help is not in English without a language setting: $out"
out=$(run "$USR/bin/irconsole" --version) || fail "irconsole --version failed"
[ "$out" = "irconsole 2.00" ] || fail "irconsole --version printed '$out'"
out=$(run "$USR/bin/irconsole" --help) || fail "irconsole --help failed"
grep -q -- '--connect' <<<"$out" && grep -q -- '--demo' <<<"$out" ||
  fail "irconsole --help does not list its options: $out"
# irlog has no window and no desktop entry; it answers like any command-line tool.
[ -x "$USR/bin/irlog" ] || fail "irlog not installed in /usr/bin"
out=$(run "$USR/bin/irlog" --version) || fail "irlog --version failed"
[[ $out =~ ^irlog\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "irlog --version printed '$out'"
out=$(run "$USR/bin/irlog" doctor --help) || fail "irlog doctor --help failed"
grep -q -- '--seconds' <<<"$out" || fail "irlog doctor --help does not list --seconds: $out"
gzip -t "$USR/share/man/man1/irlog.1.gz" || fail "irlog's man page is not installed"
ok
for program in irmeter irconsole irlog; do
  if out=$(run "$USR/bin/$program" --no-such-option 2>&1); then
    fail "$program accepted an unknown option"
  fi
  grep -q "no-such-option" <<<"$out" || fail "$program did not name the unknown option: $out"
done
ok

echo "--- translation found from the installed location"
# Chinese is chosen by the settings file in the working directory, which has
# no catalogue of its own; nor has the folder of the program.
mkdir -p "$WORK/zh"
cd "$WORK/zh"
printf '[General]\nLanguage=zh_CN\n' >options.ini
out=$(run "$USR/bin/irmeter" --help) || fail "irmeter --help in Chinese failed"
grep -q '连接一台虚拟测试仪并在启动时打开。' <<<"$out" ||
  fail "irmeter did not load its installed Chinese translation: $out"
# Without the installed catalogue the same start stays in English, so the
# text above came from that file.
mv "$USR/share/irmeter/translations/zh_CN.qm" "$WORK/zh_CN.qm.aside"
out=$(run "$USR/bin/irmeter" --help) || fail "irmeter --help without catalogue failed"
mv "$WORK/zh_CN.qm.aside" "$USR/share/irmeter/translations/zh_CN.qm"
grep -q 'Attach a virtual tester and open it at start.' <<<"$out" ||
  fail "irmeter --help without the catalogue: $out"
ok
cd "$WORK"

flags=()
if [ "$SANITIZE" = "ON" ]; then
  flags=(-fsanitize=address,undefined -fno-omit-frame-pointer)
fi

echo "--- a program built against the installed library: CMake package"
cmake_args=(-S "$CONSUMER_SRC" -B "$WORK/consumer-cmake" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_PREFIX_PATH="$USR" -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_CXX_FLAGS="${flags[*]}")
if [ -n "$LAUNCHER" ]; then
  cmake_args+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$LAUNCHER")
fi
"$CMAKE" "${cmake_args[@]}" >"$WORK/consumer-cmake.log" 2>&1 ||
  { cat "$WORK/consumer-cmake.log"; fail "configuring the CMake consumer"; }
grep -q "^cmdsched_DIR:PATH=$USR/" "$WORK/consumer-cmake/CMakeCache.txt" ||
  fail "find_package(cmdsched) did not find the staged package: $(grep cmdsched_DIR "$WORK/consumer-cmake/CMakeCache.txt")"
"$CMAKE" --build "$WORK/consumer-cmake" >>"$WORK/consumer-cmake.log" 2>&1 ||
  { cat "$WORK/consumer-cmake.log"; fail "building the CMake consumer"; }
# (Output captured first: grep -q would end the pipe early under pipefail.)
libs=$(ldd "$WORK/consumer-cmake/consumer")
grep -q "libcmdsched.so.1 => $LIBDIR/" <<<"$libs" ||
  fail "the CMake consumer does not load the staged library: $libs"
out=$(timeout 60 "$WORK/consumer-cmake/consumer") || fail "the CMake consumer failed: $out"
[ "$out" = "delivered" ] || fail "the CMake consumer printed '$out'"
ok

echo "--- a program built against the installed library: pkg-config"
# The pkg-config module records its absolute prefix, so it is checked in a
# tree installed to its own prefix.
PREFIX=$WORK/prefix
for component in cmdsched cmdsched_dev; do
  "$CMAKE" --install "$BUILD" --prefix "$PREFIX" --component "$component" >>"$WORK/install.log" 2>&1 ||
    { cat "$WORK/install.log"; fail "cmake --install --component $component"; }
done
pc=$(find "$PREFIX" -name cmdsched.pc | head -n 1)
[ -n "$pc" ] || fail "cmdsched.pc not installed with the development files"
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pc")
version=$(pkg-config --modversion cmdsched) || fail "pkg-config does not find cmdsched"
[ "$version" = "1.0.0" ] || fail "pkg-config reports cmdsched $version"
read -r -a pc_flags < <(pkg-config --cflags --libs cmdsched)
if [ -n "$LAUNCHER" ]; then
  compile=("$LAUNCHER" "$CXX")
else
  compile=("$CXX")
fi
"${compile[@]}" -std=c++17 -fPIC "${flags[@]}" -o "$WORK/consumer-pc" "$CONSUMER_SRC/main.cpp" \
  "${pc_flags[@]}" >"$WORK/consumer-pc.log" 2>&1 ||
  { cat "$WORK/consumer-pc.log"; fail "building with pkg-config flags: ${pc_flags[*]}"; }
out=$(LD_LIBRARY_PATH=$(dirname "$(find "$PREFIX" -name libcmdsched.so.1 | head -n 1)") \
  timeout 60 "$WORK/consumer-pc") || fail "the pkg-config consumer failed: $out"
[ "$out" = "delivered" ] || fail "the pkg-config consumer printed '$out'"
ok

echo "install test: $checks checks passed"
