#!/bin/sh
# Rebuilds the artwork from scripts/drawicons.cpp: irmeter's tool-bar
# pictures and app2.ico (irmeter/resources/images) and the desktop icons of
# irmeter and irconsole (<program>/resources/icons/hicolor).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root="$here/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
c++ -std=c++17 -fPIC -O1 -o "$tmp/drawicons" "$here/drawicons.cpp" \
    $(pkg-config --cflags --libs Qt5Gui Qt5Svg)
QT_QPA_PLATFORM=offscreen "$tmp/drawicons" "$root"
echo "artwork written under $root"
