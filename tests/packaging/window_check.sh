#!/usr/bin/env bash
# Inside an X server (xvfb-run): starts the window, checks that it carries an
# icon (_NET_WM_ICON) and the window class that the desktop entry names,
# switches the letter voice on with "parla", asks «cielo?» and waits until the
# letters of REPLY have been played from SOUNDS (ALSA device "cap", which
# appends to ~/cap.raw).
#   window_check.sh START DESKTOP_FILE SOUNDS REPLY
# START is the program, or the desktop entry itself, which is then launched as
# a desktop's menu does (gio launch).
set -euo pipefail
here=$(dirname "$0")
start=$1
desktop_file=$2
sounds=$3
reply=$4
out=$(mktemp -d)
pid=
trap '[[ -z $pid ]] || kill "$pid" 2>/dev/null || true; rm -rf "$out"' EXIT
fail() {
  echo "window check: $*" >&2
  exit 1
}

if [[ $start == *.desktop ]]; then
  gio launch "$start" 2>"$out/stderr" || fail "gio launch $start: $(cat "$out/stderr")"
else
  "$start" --clock 10:00:00 2>"$out/stderr" &
  pid=$!
fi
window=$(timeout 30 xdotool search --sync --onlyvisible --name "Simulazione AI" | head -n 1) ||
  fail "no window appeared: $(cat "$out/stderr")"
pid=$(xdotool getwindowpid "$window")

icon=$(xprop -id "$window" _NET_WM_ICON)
grep -q "Icon (64 x 64)" <<<"$icon" || fail "no 64x64 icon in _NET_WM_ICON: ${icon:0:200}"
wm_class=$(xprop -id "$window" WM_CLASS)
startup_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_file")
[[ -n $startup_class ]] || fail "$desktop_file has no StartupWMClass"
grep -q "\"$startup_class\"" <<<"$wm_class" ||
  fail "WM_CLASS ($wm_class) does not hold the desktop entry's $startup_class"

# The client area sits below the menu bar, at the bottom of the window; the
# places are those of the window's layout in pixels.
info=$(xwininfo -id "$window")
x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
height=$(awk '/Height:/ {print $2}' <<<"$info")
top=$((y + height - 407))
xdotool mousemove $((x + 48)) $((top + 308)) click 1   # "parla"
sleep 0.5
xdotool mousemove $((x + 340)) $((top + 372)) click 1  # the input line
xdotool type --delay 30 "cielo?"
xdotool key Return

# The reply is spelled letter by letter.
for _ in $(seq 60); do
  if python3 "$here/played_letters.py" "$HOME/cap.raw" "$sounds" "$reply" >/dev/null; then exit 0; fi
  sleep 0.5
done
python3 "$here/played_letters.py" "$HOME/cap.raw" "$sounds" "$reply" ||
  fail "the reply was not played: $(cat "$out/stderr")"
