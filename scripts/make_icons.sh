#!/usr/bin/env bash
# Remakes the PNG icons from the scalable one: packaging/icons/NxN/ for each size
# of the hicolor theme that the package installs. Run it after changing
# packaging/icons/io.github.ilvea.Ilvea.svg and commit what it writes.
set -euo pipefail
cd "$(dirname "$0")/.."
icons=packaging/icons
name=io.github.ilvea.Ilvea
command -v rsvg-convert >/dev/null || { echo "manca rsvg-convert: scripts/setup.sh test lo installa" >&2; exit 1; }
for size in 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}"
  rsvg-convert --width "$size" --height "$size" "$icons/$name.svg" -o "$icons/${size}x${size}/$name.png"
done
echo "icone in $icons"
