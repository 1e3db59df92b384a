#!/usr/bin/env bash
# Sets everything up, checks the style, builds Ilvea and runs every test: the
# build with every warning an error, run.sh and the Debian packages (installed
# and removed again: CI runs as root), then the tests again under the address
# and undefined-behaviour sanitizers, then the Windows build with its tests
# under Wine, its zip and its installer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
# Formatting and shell scripts first: a minute's fix, found before the long builds.
scripts/check-style.sh
jobs=$(nproc)

# The tests, every warning an error (build/ci).
cmake --preset ci
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs"

# scripts/run.sh (which builds build/default) picks the window or, where no
# display opens, the terminal.
tests/scripts/run_test.sh
# The Debian packages: built twice and compared, checked, published as a signed
# apt repository, installed from it, used, upgraded, purged, unpacked.
tests/packaging/package_test.sh

cmake --preset asan -DILVEA_BUILD_TESTS=ON
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# The benchmarks build and run once over the smallest knowledge.
scripts/bench.sh --smoke

# The Windows build, its tests under Wine.
scripts/test-mingw.sh "$jobs"
# The Windows zip, unpacked and started as a new user would; the installer,
# installed, started, upgraded and uninstalled.
scripts/package-windows.sh "$jobs"
tests/win32/package_test.sh build/package/ilvea-*-windows-x64.zip \
  build/mingw/bin/win32_probe.exe "$PWD/build/mingw/wine"
tests/win32/msi_test.sh build/package/ilvea-*-x64.msi build/package/ilvea-*-windows-x64.zip \
  build/mingw/bin/win32_probe.exe "$PWD/build/mingw/wine"
# The window's screenshots, as scripts/screenshots-windows.sh takes them for the README.
scripts/screenshots-windows.sh build/screenshots/windows

# Every fuzz target for a minute; scripts/fuzz.sh SECONDS runs them longer.
scripts/fuzz.sh 60
