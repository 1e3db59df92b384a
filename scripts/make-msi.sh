#!/usr/bin/env bash
# Makes the Windows installer (packaging/windows/ilvea.wxs) with wixl from a
# folder that holds ilvea.exe, ilvea-console.exe, LICENSE.txt and Spkplz/, as
# scripts/package-windows.sh stages them.
#   scripts/make-msi.sh FOLDER VERSION OUT.msi
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
folder=$(cd "$1" && pwd)
version=$2
out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# One component per letter sound, under INSTALLDIR\Spkplz; sorted, so that
# every build lists them alike.
(cd "$folder" && find Spkplz -type f | LC_ALL=C sort |
  wixl-heat --component-group Sounds --var var.SourceDir --directory-ref INSTALLDIR -p "") \
  >"$work/sounds.wxs"
# wixl takes the sources' paths relative to the folder it runs in.
cp "$here/src/win32/res/ilvea.ico" "$work/"
out=$(realpath -m "$out")
(cd "$work" && wixl --arch x64 -D Version="$version" -D SourceDir="$(realpath --relative-to="$work" "$folder")" \
  -D IconFile=ilvea.ico -o "$out" "$here/packaging/windows/ilvea.wxs" sounds.wxs)
