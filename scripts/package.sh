#!/usr/bin/env bash
# Builds the Debian package: build/package/ilvea_<version>_amd64.deb.
# The programs are built for /usr with Debian's compiler and linker flags
# (hardening included) and stripped; CPack computes the library dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
out=build/package
tree=$out/build
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DILVEA_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$tree" -j "${1:-$(nproc)}"
rm -f "$out"/*.deb
(cd "$tree" && cpack -G DEB -B "$PWD/.." >/dev/null)
ls "$out"/*.deb
