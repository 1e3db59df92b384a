#!/usr/bin/env bash
# The Win32 windows at 96 DPI: the client areas and the controls' places, in
# pixels: the windows' places in twips, 15 twips to the pixel.
#   layout_test.sh ILVEA_EXE PROBE_EXE
set -euo pipefail
ilvea=$1
probe_exe=$2
work=$(mktemp -d)
pid=
# shellcheck disable=SC2317 # called by the trap
cleanup() {
  if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/app"
: >"$work/app/replicante.txt"
wine "$ilvea" --dir "Z:${work//\//\\}\\app" --clock 15:00:00 >"$work/out" 2>&1 &
pid=$!
wine "$probe_exe" wait 30 || { echo "FAIL: the chat window did not appear" >&2; exit 1; }
# The options window is made, hidden, when the first line is said.
for _ in $(seq 100); do [[ $(wine "$probe_exe" options) != none* ]] && break; sleep 0.1; done
wine "$probe_exe" rects | tr -d '\r' | cut -d' ' -f1-5 >"$work/rects"
# The drawing order where controls of the options window touch: the upper one
# is drawn whole. Label5 touches Text4's top border, Label2 Text1's left one,
# Label7 lies inside the oval; a label stays above the frame around it.
order=0
while read -r upper upper_id lower lower_id; do
  wine "$probe_exe" above "$upper_id" "$lower_id" && continue
  echo "FAIL: $upper is not drawn above $lower" >&2
  order=1
done <<'TABLE'
Text4 416 Label5 415
Text1 413 Label2 412
Shape1 423 Label7 424
Label5 415 Frame5 414
Label2 412 Frame1 411
Label7 424 Frame4 420
Option3 421 Frame4 420
TABLE
wine "$probe_exe" quit
wait "$pid" || { echo "FAIL: ilvea.exe did not end cleanly" >&2; exit 1; }
pid=

status=$order
# name, identifier (or the window), left, top, width, height: the client areas
# first, then the controls within them (a control on a tab of the options
# window within the window's client area, on whichever tab it is).
while read -r name id expected; do
  actual=$(awk -v id="$id" '$1 == id { $1 = ""; print substr($0, 2) }' "$work/rects")
  if [[ $id == Form* ]]; then actual=$(cut -d' ' -f3,4 <<<"$actual"); fi
  if [[ $actual != "$expected" ]]; then
    echo "FAIL: $name is at '$actual', not '$expected'" >&2
    status=1
  fi
done <<'TABLE'
Form1 Form1 588 407
Toolbar1 105 0 0 588 31
Image1 106 0 32 97 241
Text1 101 96 32 489 321
Command2 104 8 288 81 41
Command1 103 8 336 81 41
Text2 102 96 360 489 25
StatusBar1 107 0 387 588 20
Form2 Form2 536 397
SSTab1 401 8 8 521 385
Label1 402 16 64 137 41
Frame2 408 16 64 145 89
Option1 409 24 88 113 25
Option2 410 24 112 129 25
Text4 416 24 208 473 25
Text3 419 16 64 497 321
Frame4 420 16 64 489 249
Shape1 423 160 128 169 89
Label7 424 168 160 145 33
GoOn 425 424 344 89 41
TABLE
((status == 0)) && echo "ok: $(wc -l <"$work/rects") places as laid out in twips, drawn in order"
exit "$status"
