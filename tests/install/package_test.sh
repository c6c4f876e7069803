#!/usr/bin/env bash
# Makes the Debian packages of this tree with CPack (as scripts/package.sh
# does for a Release tree) and checks them: the four packages, dependencies
# found by dpkg-shlibdeps, the library's shlibs and ldconfig trigger, the
# maintainer scripts of the program packages, and lintian without errors.
# (Warnings are shown: a tree configured for a prefix other than /usr has no
# multiarch library folder, which lintian warns about; scripts/package.sh
# configures for /usr.)
#
# package_test.sh <cpack> <build dir>
set -euo pipefail
CPACK=$1
BUILD=$2

for tool in lintian dpkg-shlibdeps dpkg-deb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/irm-package.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$CPACK" --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; fail "cpack -G DEB"; }
cd "$WORK"
names=$(for deb in *.deb; do dpkg-deb -f "$deb" Package; done | sort | tr '\n' ' ')
[ "$names" = "irconsole irmeter libcmdsched-dev libcmdsched1 " ] || fail "packages made: $names"

field() { dpkg-deb -f "$(ls "$1"_*.deb)" "$2"; }
version=$(field libcmdsched1 Version)
for program in irmeter irconsole; do
  depends=$(field "$program" Depends)
  grep -q 'libqt5widgets5' <<<"$depends" && grep -q 'libhidapi-hidraw0' <<<"$depends" ||
    fail "$program: dependencies not found by dpkg-shlibdeps: $depends"
  grep -q libcmdsched <<<"$depends" && fail "$program depends on the library it carries built in"
  mkdir -p "control-$program"
  dpkg-deb -e "$(ls "$program"_*.deb)" "control-$program"
  grep -q 'udevadm control --reload-rules' "control-$program/postinst" &&
    grep -q 'udevadm control --reload-rules' "control-$program/postrm" ||
    fail "$program: maintainer scripts do not reload the udev rules"
done
grep -q "libcmdsched1 (= $version)" <<<"$(field libcmdsched-dev Depends)" ||
  fail "libcmdsched-dev does not depend on its library's version: $(field libcmdsched-dev Depends)"
mkdir -p control-lib
dpkg-deb -e "$(ls libcmdsched1_*.deb)" control-lib
grep -qx "libcmdsched 1 libcmdsched1 (>= $version)" control-lib/shlibs ||
  fail "libcmdsched1 shlibs: $(cat control-lib/shlibs)"
grep -qx 'activate-noawait ldconfig' control-lib/triggers || fail "libcmdsched1 has no ldconfig trigger"
if grep -Eq '^[[:space:]]*ldconfig' control-lib/postinst control-lib/postrm; then
  fail "libcmdsched1 calls ldconfig from its maintainer scripts as well as through the trigger"
fi

echo "--- lintian"
lintian --fail-on error ./*.deb >lintian.log 2>&1 || { cat lintian.log; fail "lintian reported errors"; }
cat lintian.log
echo "packages: $names- lintian clean"
