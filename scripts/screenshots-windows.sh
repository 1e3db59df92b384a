#!/usr/bin/env bash
# Starts the Win32 chat window under Wine on Xvfb and saves screenshots of the
# chat window, of the open bot menu and of the options window into
# docs/screenshots/windows/ (or the folder given).
#   scripts/screenshots-windows.sh [FOLDER]   (after scripts/test-mingw.sh, which
#                                              builds ilvea.exe and win32_probe.exe)
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${INSIDE_XVFB:-}" ]]; then
  exec env INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
ilvea=build/mingw/bin/ilvea.exe
probe_exe=build/mingw/bin/win32_probe.exe
for program in "$ilvea" "$probe_exe"; do
  [[ -f $program ]] || { echo "$program is missing: run scripts/test-mingw.sh first" >&2; exit 1; }
done
out=${1:-docs/screenshots/windows}
mkdir -p "$out"
export WINEPREFIX=$PWD/build/mingw/wine-desktop
# shellcheck source=tests/win32/wine_desktop.sh
source tests/win32/wine_desktop.sh
work=$(mktemp -d)
pid=
start_wine_desktop
trap 'kill $pid 2>/dev/null || true; stop_wine_desktop; rm -rf "$work"' EXIT
printf 'il cielo di Livorno \xe8 blu . \r\n' >"$work/replicante.txt"

probe() { wine "$probe_exe" "$@" | tr -d '\r'; }
wine "$ilvea" --dir "Z:${work//\//\\}" --clock 10:30:00 >/dev/null 2>&1 &
pid=$!
probe wait 30 >/dev/null
sleep 2
read -r _ left top _ _ _ < <(probe rects | grep '^Form1')
read -r _ x y w h _ < <(probe rects | grep '^102 ')
say() {
  xdotool mousemove $((left + x + w / 2)) $((top + y + h / 2)) click 1
  xdotool type --delay 40 "$1"
  xdotool key Return
  sleep 1.5
}
# shot NAME FORM [EXTRA]: the window, frame and all, EXTRA pixels taller.
shot() {
  local fx fy fw fh
  read -r fx fy fw fh < <(probe frame "$2")
  import -window root -crop "${fw}x$((fh + ${3:-0}))+$fx+$fy" +repage -colors 96 "PNG8:$out/$1.png"
}
say "ciao sono Marco"
say "il cielo?"
say "52907418"
shot chat-window Form1
# The bot menu, reached from "File" with the arrow keys, and its submenu.
xdotool mousemove $((left + 12)) $((top - 10)) click 1
sleep 0.5
xdotool key Left Left Left Down Down Right
sleep 0.8
shot bot-menu Form1
xdotool key Escape Escape Escape Escape
sleep 0.5
# "Ilvea" → "opzioni": the options window on its help tab.
xdotool mousemove $((left + 12)) $((top - 10)) click 1
sleep 0.5
xdotool key Right Return
sleep 1.5
shot options-window Form2
echo "saved: $out/chat-window.png $out/bot-menu.png $out/options-window.png"
