#!/usr/bin/env bash
# Draws the Win32 window's pictures from the SVGs of src/gui/images into
# src/win32/res: each toolbar picture as an icon at the sizes the toolbar uses
# from 96 to 192 DPI, the program's icon from the small portrait, and the
# portrait itself as a 24-bit bitmap of 278 x 414 pixels. Run it after changing
# an SVG, and commit what it makes.
#   scripts/render-windows-images.sh
# Needs rsvg-convert (librsvg2-bin) and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
images=src/gui/images
out=src/win32/res
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

# An icon from an SVG with one picture for each size given.
icon() {
  local svg=$1 ico=$2
  shift 2
  local pngs=()
  for size in "$@"; do
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$work/$size.png"
    pngs+=("$work/$size.png")
  done
  convert "${pngs[@]}" "$ico"
  rm -f "${pngs[@]}"
}

for name in eye tick floppy wrench smile noentry miniportrait; do
  icon "$images/$name.svg" "$out/$name.ico" 20 25 30 40
done
icon "$images/miniportrait.svg" "$out/ilvea.ico" 16 24 32 48 64 256
rsvg-convert -w 278 -h 414 "$images/portrait.svg" -o "$work/portrait.png"
convert "$work/portrait.png" -background white -flatten -type TrueColor BMP3:"$out/portrait.bmp"
