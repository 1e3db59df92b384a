#!/usr/bin/env bash
# Starts the chat window under Xvfb (with the small window manager twm, so
# that the title bars show) and saves screenshots of the chat window, of the
# open bot menu, of the options window and of "Cosa so..." into
# docs/screenshots/.
#   scripts/screenshots.sh        (after a build: build/default/bin/ilvea)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${INSIDE_XVFB:-}" ]]; then
  exec env INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

program=build/default/bin/ilvea
if [[ ! -x "$program" ]]; then
  echo "$program is missing: build it first (cmake --preset default && cmake --build --preset default)" >&2
  exit 1
fi
out=docs/screenshots
mkdir -p "$out"
work=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT
printf 'il cielo di Livorno \xe8 blu . \r\nil cielo stasera era rosso . \r\nil mare \xe8 calmo . \r\n' \
  >"$work/replicante.txt"
printf 'NoGrabServer\nRandomPlacement\nUsePPosition "on"\nBorderWidth 1\n' >"$work/twmrc"

twm -f "$work/twmrc" >/dev/null 2>&1 &
pids+=($!)
LANG=it_IT.UTF-8 "$program" --dir "$work" --clock 10:30:00 &
pids+=($!)
sleep 3

key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
click() { xdotool mousemove "$1" "$2" click 1; sleep 0.6; }
# geometry TITLE: sets X, Y (the client area's top-left corner), W and H.
geometry() {
  local info
  info=$(xwininfo -id "$(xdotool search --name "$1" | head -n 1)")
  X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  W=$(awk '/Width:/ {print $2}' <<<"$info")
  H=$(awk '/Height:/ {print $2}' <<<"$info")
}
# shot NAME X Y W H: that part of the screen, in few colours to keep it small.
shot() { import -window root -crop "$4x$5+$2+$3" +repage -colors 96 "PNG8:$out/$1.png"; }
# snap TITLE NAME: the window with that title, with its frame and title bar.
snap() {
  geometry "$1"
  shot "$2" $((X - 2)) $((Y - 26)) $((W + 4)) $((H + 28))
}
geometry "Simulazione AI"
left=$X top=$Y

key Tab                             # from Text1 to Text2
xdotool type --delay 40 "ciao sono Marco"
key Return
xdotool type --delay 40 "il cielo?"
key Return
xdotool type --delay 40 "52907418"  # the access code unlocks the bot menu
key Return
sleep 1
snap "Simulazione AI" chat-window

click $((left + 113)) $((top + 9))  # "mIRCBot"
key Down Down Down Right            # "comandi Bot" and its entries
sleep 0.5
shot bot-menu $((left - 2)) $((top - 26)) 400 200
key Escape Escape
click $((left + 59)) $((top + 9))   # "Ilvea"
key Down Down Return                # "Cosa so..."
sleep 1
xdotool type --delay 40 "cielo"
sleep 0.5
snap "Cosa so" knowledge-window
xdotool search --name "Cosa so" windowunmap
sleep 0.5
click $((left + 157)) $((top + 9))  # "?"
key Down Return                     # "Istruzioni"
sleep 1
snap "Opzioni" options-window
