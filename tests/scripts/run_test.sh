#!/usr/bin/env bash
# scripts/run.sh picks the front end: the window where it can open a display;
# the terminal front end, saying so, where no display is set, where DISPLAY
# names no X server, and where WAYLAND_DISPLAY names no Wayland server.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/replicante.txt"
fail() {
  echo "run.sh test: $*" >&2
  exit 1
}

# A display number that no X server has.
free=99
while [[ -e /tmp/.X11-unix/X$free || -e /tmp/.X$free-lock ]]; do free=$((free + 1)); done

# case_console NAME NOTICE ENV...: run.sh in that environment gets "/esci" on standard
# input; the terminal front end must have run, after NOTICE on standard error.
case_console() {
  local name=$1 notice=$2
  shift 2
  local status=0
  echo /esci | env -u DISPLAY -u WAYLAND_DISPLAY "$@" XDG_RUNTIME_DIR="$work" \
    timeout 300 scripts/run.sh --dir "$work" --clock 10:00:00 >"$work/out" 2>"$work/err" ||
    status=$?
  ((status == 0)) || fail "$name: status $status: $(cat "$work/err")"
  grep -q "$notice" "$work/err" || fail "$name: no notice \"$notice\": $(cat "$work/err")"
  grep -q "Ilvea connected" "$work/out" || fail "$name: the terminal front end did not run: $(cat "$work/out")"
  echo "ok: $name"
}
case_console "no display" "nessun display"
case_console "stale DISPLAY" "la finestra non può aprire il display (DISPLAY=:$free," DISPLAY=":$free"
case_console "no Wayland server" "la finestra non può aprire il display (DISPLAY=, WAYLAND_DISPLAY=wayland-$free)" \
  WAYLAND_DISPLAY="wayland-$free"

# With a display the window opens, and run.sh ends with it.
cat >"$work/window.sh" <<'INNER'
set -euo pipefail
scripts/run.sh --dir "$1" --clock 10:00:00 </dev/null >"$1/out" 2>"$1/err" &
run=$!
window=$(timeout 120 xdotool search --sync --onlyvisible --name "Simulazione AI" | head -n 1)
kill "$(xdotool getwindowpid "$window")"
wait "$run" || true
INNER
timeout 300 xvfb-run -a bash "$work/window.sh" "$work" || fail "with a display: no window: $(cat "$work/err")"
! grep -q "nessun display\|non può aprire" "$work/err" || fail "with a display: $(cat "$work/err")"
! grep -q "Ilvea connected" "$work/out" || fail "with a display the terminal front end ran too"
echo "ok: with a display, the window"
