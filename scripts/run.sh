#!/usr/bin/env bash
# Sets everything up, builds Ilvea and starts the chat: the window where a
# display can be opened, the terminal front end otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
# A first build leaves the tests out; a build tree that has them keeps them, so
# that its tests are never left behind, stale, by a build of the programs alone.
if [[ -f build/default/CMakeCache.txt ]]; then
  cmake --preset default >/dev/null
else
  cmake --preset default -DILVEA_BUILD_TESTS=OFF >/dev/null
fi
cmake --build --preset default >/dev/null
window=build/default/bin/ilvea
console=build/default/bin/ilvea-console

if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  echo "run.sh: nessun display (DISPLAY e WAYLAND_DISPLAY sono vuote): parte $console" >&2
elif [[ -x "$window" ]]; then
  # Qt ends a window that cannot open its display (a stale DISPLAY, no X and no
  # Wayland server) with this line on standard error and an abort; then, and
  # only then, the terminal takes over. Everything else the window says on
  # standard error still shows as it comes.
  errors=$(mktemp)
  trap 'rm -f "$errors"' EXIT
  ulimit -c 0
  # (The subshell's own standard error, where bash would report the abort, is
  # dropped; the window's reaches the terminal through tee.)
  status=0
  ("$window" "$@" 2>&1 1>&3 | tee "$errors" >&4; exit "${PIPESTATUS[0]}") 3>&1 4>&2 2>/dev/null ||
    status=$?
  if ((status == 0)) || ! grep -q "no Qt platform plugin could be initialized" "$errors"; then
    exit "$status"
  fi
  echo "run.sh: la finestra non può aprire il display (DISPLAY=${DISPLAY:-}, WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-}): parte $console" >&2
fi
exec "$console" "$@"
