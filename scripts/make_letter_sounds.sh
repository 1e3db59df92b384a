#!/usr/bin/env bash
# Remakes the letter sounds in data/Spkplz (or the folder given): each character
# spoken by its Italian name with espeak-ng's Italian voice, the silence around
# it trimmed by sox, stored as 16-bit mono WAV at 16 kHz in a file named by the
# upper-case character, with no extension.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-data/Spkplz}

names=(
  A a B bi C ci D di E e F effe G gi H acca I i J "i lunga" K cappa L elle M emme
  N enne O o P pi Q cu R erre S esse T ti U u V vu W "doppia vu" X ics Y ipsilon Z zeta
  0 zero 1 uno 2 due 3 tre 4 quattro 5 cinque 6 sei 7 sette 8 otto 9 nove
  À "a grave" È "e grave" É "e acuta" Ì "i grave" Í "i acuta"
  Ò "o grave" Ó "o acuta" Ù "u grave" Ú "u acuta"
)

for tool in espeak-ng sox; do
  command -v "$tool" >/dev/null || { echo "manca $tool: scripts/setup.sh test lo installa" >&2; exit 1; }
done
mkdir -p "$out"
spoken=$(mktemp --suffix=.wav)
trap 'rm -f "$spoken"' EXIT
for ((i = 0; i < ${#names[@]}; i += 2)); do
  espeak-ng -v it -w "$spoken" "${names[i + 1]}"
  # -D: no dither, so that the same text always gives the same file.
  sox -D "$spoken" -t wav -b 16 -c 1 "$out/${names[i]}" \
    silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse norm -1 rate 16k
done
echo "$((${#names[@]} / 2)) suoni in $out"
