#!/usr/bin/env bash
# A Wayland-only session: starts a headless Weston, no X server, and checks
# that the window opens there as a top-level window whose app id is the
# desktop entry's (the compositor's scene graph names both).
#   wayland_check.sh PROGRAM APP_ID
set -euo pipefail
program=$1
app_id=$2
runtime=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$runtime"' EXIT
fail() {
  echo "wayland check: $*" >&2
  exit 1
}
export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=wayland-ilvea
unset DISPLAY

weston --backend=headless-backend.so --use-pixman --debug --idle-time=0 \
  --socket="$WAYLAND_DISPLAY" >"$runtime/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  [[ -S $runtime/$WAYLAND_DISPLAY ]] && break
  sleep 0.2
done
[[ -S $runtime/$WAYLAND_DISPLAY ]] || fail "Weston did not start: $(cat "$runtime/weston.log")"

"$program" --clock 10:00:00 2>"$runtime/stderr" &
pids+=($!)
for _ in $(seq 60); do
  if timeout 5 weston-debug scene-graph 2>/dev/null |
    grep -q "top-level window 'Ilvea - Simulazione AI.*' of $app_id,"; then
    exit 0
  fi
  sleep 0.5
done
fail "no top-level window of $app_id: $(cat "$runtime/stderr")"
