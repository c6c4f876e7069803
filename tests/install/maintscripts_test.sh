#!/usr/bin/env bash
# The maintainer scripts of the packages never fail an installation or a
# removal: with a udevadm that fails, and with no udevadm at all (a
# container). Where udev runs (/run/udev exists) the program packages reload
# the rules and replay the hidraw events on configure, remove and purge;
# elsewhere they leave udevadm alone. The scripts are run from copies whose
# /run/udev points into a scratch folder, so both cases are tried on any
# machine.
#
# maintscripts_test.sh <packaging/debian folder>
set -euo pipefail
DEBIAN=$1

WORK=$(mktemp -d "${TMPDIR:-/tmp}/irm-maint.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A udevadm that records its arguments and fails, as it does without a
# running daemon.
mkdir -p "$WORK/bin" "$WORK/empty"
cat >"$WORK/bin/udevadm" <<STUB
#!/bin/sh
echo "\$*" >>"$WORK/calls"
echo "Failed to send reload request: No such file or directory" >&2
exit 1
STUB
chmod +x "$WORK/bin/udevadm"

mkdir -p "$WORK/scripts/lib"
for script in postinst postrm lib/postinst lib/postrm; do
  sed "s#/run/udev#$WORK/run-udev#g" "$DEBIAN/$script" >"$WORK/scripts/$script"
done

# Debian runs the scripts with /bin/sh, which is dash.
shells=(sh)
command -v dash >/dev/null && shells+=(dash)

cases=(
  "postinst configure" "postinst abort-upgrade" "postinst abort-remove"
  "postrm remove" "postrm purge" "postrm upgrade" "postrm abort-install"
  "lib/postinst configure" "lib/postrm remove"
)
runs=0
run_all() {
  for shell in "${shells[@]}"; do
    for path in "$WORK/bin:/usr/bin:/bin" "$WORK/empty"; do
      for c in "${cases[@]}"; do
        read -r script action <<<"$c"
        out=$(PATH=$path "$(command -v "$shell")" "$WORK/scripts/$script" "$action" 2>&1) ||
          fail "$script $action failed under $shell with PATH=$path: $out"
        [ -z "$out" ] || fail "$script $action printed under $shell: $out"
        runs=$((runs + 1))
      done
    done
  done
}

# No udev running: udevadm is left alone.
rm -f "$WORK/calls"
run_all
[ ! -e "$WORK/calls" ] || fail "udevadm called without a running udev: $(cat "$WORK/calls")"

# udev running: configure, remove and purge each reload the rules and
# trigger the hidraw nodes, once per shell; the failing udevadm fails nothing.
mkdir -p "$WORK/run-udev"
run_all
expected=$((3 * ${#shells[@]}))
reloads=$(grep -c '^control --reload-rules$' "$WORK/calls" || true)
triggers=$(grep -c '^trigger --subsystem-match=hidraw --action=change$' "$WORK/calls" || true)
total=$(wc -l <"$WORK/calls")
[ "$reloads" = "$expected" ] && [ "$triggers" = "$expected" ] && [ "$total" = $((2 * expected)) ] ||
  fail "expected $expected reloads and $expected triggers, got: $(cat "$WORK/calls")"
echo "maintainer scripts: $runs runs passed"
