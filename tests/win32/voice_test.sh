#!/usr/bin/env bash
# The Windows letter voice under Wine, from application folders whose names
# the ANSI code page cannot hold: each letter of the reply is played from the
# folder's own Spkplz (captured through Wine's ALSA driver and ALSA's file
# plugin), in order.
#   voice_test.sh ILVEA_CONSOLE_EXE SPKPLZ PLAYED_LETTERS_PY
set -euo pipefail
console=$1
sounds=$2
played_letters=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL ($name): $*" >&2
  exit 1
}
# Every play goes to a file of its own: cap.raw, cap.raw.0001, ...
printf 'pcm.!default { type file; slave.pcm "null"; file "%s/cap.raw"; format "raw"; truncate false }\n' \
  "$work" >"$work/asoundrc"
for name in "Voce Ł" "Ilvea è" "Łódź ő"; do
  folder=$work/$name
  mkdir "$folder"
  : >"$folder/replicante.txt"
  cp -r "$sounds" "$folder/Spkplz"
  rm -f "$work"/cap.raw*
  printf '/parla\nche fai?\n' |
    ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$work/asoundrc" timeout 120 \
      wine "$console" --dir "$folder" --clock 15:04:05 >"$work/out" 2>"$work/err" ||
    fail "exit status $?: $(cat "$work/err")"
  grep -q "parlo con te" "$work/out" || fail "no reply"
  cat "$work"/cap.raw* >"$work/played" 2>/dev/null || true
  python3 "$played_letters" "$work/played" "$folder/Spkplz" "parlo con te" || fail "letters not played"
  echo "$name: $(stat -c %s "$work/played") bytes of letters played"
done
echo "PASSED"
