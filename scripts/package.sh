#!/usr/bin/env bash
# Builds the Debian packages: a Release tree installed to /usr with Debian's
# hardening flags, cpack -G DEB, then lintian on every package. The packages
# land in build/package/debs (or $IRM_BUILD_ROOT/package/debs). Fails when the
# build fails or lintian reports an error.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${IRM_BUILD_ROOT:-$ROOT/build}/package"
OUT="$BUILD/debs"
JOBS="$(nproc)"

bash "$ROOT/scripts/setup.sh"

# The compiler and linker flags of a Debian build (all hardening options,
# reproducible paths), given explicitly so that they also reach a tree that
# was configured before.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

echo "=== configure $BUILD"
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DIRM_BUILD_TESTS=OFF -DIRM_BUILD_BENCH=OFF -DIRM_SANITIZE=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS"
echo "=== build $BUILD"
cmake --build "$BUILD" -j"$JOBS"

echo "=== cpack"
rm -rf "$OUT"
(cd "$BUILD" && cpack -G DEB -B "$OUT")
debs=("$OUT"/*.deb)
for deb in "${debs[@]}"; do
  echo "--- $(basename "$deb")"
  dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
done

echo "=== lintian"
# Errors fail the build; warnings and notes are shown.
lintian --fail-on error --display-info "${debs[@]}"
echo "=== packages in $OUT"
ls -1 "$OUT"/*.deb
