#!/usr/bin/env bash
# Builds the Debian packages from a clean copy of the source tree, as
# dpkg-buildpackage builds them anywhere: ilvea-console, ilvea and ilvea-data
# (with their debug symbols) in build/package/.
#   scripts/package.sh [JOBS]
# The copy holds the tracked files as they stand (committed or not). The time
# stamps come from the last commit, so two builds of one commit give the same
# packages, wherever and whenever they are made.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
scripts/setup.sh package
jobs=${1:-$(nproc)}
out=build/package
src=$out/source
rm -rf "$src" "$out"/*.deb "$out"/*.ddeb "$out"/*.changes "$out"/*.buildinfo
mkdir -p "$src/ilvea"
echo "package.sh: copying the source tree to $src/ilvea"
# A commit of the working tree's tracked files, made without touching anything.
tree=$(git stash create)
git archive "${tree:-HEAD}" | tar -x -C "$src/ilvea"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
echo "package.sh: dpkg-buildpackage (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)"
(cd "$src/ilvea" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs" dpkg-buildpackage -us -uc -b >../build.log 2>&1) ||
  { tail -n 40 "$src/build.log" >&2; echo "package.sh: the build failed; the whole log: $src/build.log" >&2; exit 1; }
mv "$src"/*.deb "$src"/*.ddeb "$src"/*.changes "$src"/*.buildinfo "$out"/
ls "$out"/*.deb
