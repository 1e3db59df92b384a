#!/usr/bin/env bash
# The window with no display it can open: no DISPLAY and no WAYLAND_DISPLAY, a
# DISPLAY that names no X server, a WAYLAND_DISPLAY that names no compositor,
# a platform Qt does not have. Each time it says so in Italian, names the
# terminal front end, and ends with status 1: no abort, no Qt text.
#   no_display_test.sh WINDOW
set -euo pipefail
window=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/replicante.txt"
free=99
while [[ -e /tmp/.X11-unix/X$free || -e /tmp/.X$free-lock ]]; do free=$((free + 1)); done

failed=0
while IFS='|' read -r name environment; do
  status=0
  # shellcheck disable=SC2086 # the environment is a list of NAME=VALUE words
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" $environment \
    timeout 60 "$window" --dir "$work" >"$work/out" 2>"$work/err" || status=$?
  error=$(cat "$work/err")
  if ((status != 1)) || ! grep -q "non trova un display da aprire" <<<"$error" ||
    ! grep -q "usa ilvea-console" <<<"$error" || grep -qi "qt\|plugin" <<<"$error"; then
    echo "FAIL: $name: status $status, standard error: $error"
    failed=1
  else
    echo "ok: $name"
  fi
done <<CASES
no display at all|
a DISPLAY without an X server|DISPLAY=:$free
a WAYLAND_DISPLAY without a compositor|WAYLAND_DISPLAY=wayland-$free
both, neither answering|DISPLAY=:$free WAYLAND_DISPLAY=wayland-$free
a platform that Qt lacks|QT_QPA_PLATFORM=nosuchplatform
CASES
exit "$failed"
