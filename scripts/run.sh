#!/usr/bin/env bash
# Sets everything up, builds Ilvea and starts the chat: the window where a
# display can be opened, the terminal front end otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "run.sh: $*" >&2; }
# Runs a build step quietly; when it fails, shows what it said.
quietly() {
  local log
  log=$(mktemp)
  if ! "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    say "non riuscito: $*"
    exit 1
  fi
  rm -f "$log"
}
say "controllo i pacchetti Debian che servono (scripts/setup.sh run)"
scripts/setup.sh run
# A first build leaves the tests out; a build tree that has them keeps them, so
# that its tests are never left behind, stale, by a build of the programs alone.
if [[ -f build/default/CMakeCache.txt ]]; then
  say "configuro la build in build/default"
  quietly cmake --preset default
else
  say "configuro la prima build in build/default (senza i test)"
  quietly cmake --preset default -DILVEA_BUILD_TESTS=OFF
fi
say "compilo Ilvea (la prima volta ci vuole qualche minuto)"
quietly cmake --build --preset default
window=build/default/bin/ilvea
console=build/default/bin/ilvea-console

if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  say "nessun display (DISPLAY e WAYLAND_DISPLAY sono vuote): parte $console"
elif [[ -x "$window" ]]; then
  # A window that cannot open its display (a stale DISPLAY, no X and no Wayland
  # server) says so on standard error and ends with status 1; then, and only
  # then, the terminal takes over. Everything else the window says on standard
  # error still shows as it comes.
  errors=$(mktemp)
  trap 'rm -f "$errors"' EXIT
  say "apro la finestra ($window)"
  status=0
  ("$window" "$@" 2>&1 1>&3 | tee "$errors" >&4; exit "${PIPESTATUS[0]}") 3>&1 4>&2 ||
    status=$?
  if ((status != 1)) || ! grep -q "la finestra non trova un display da aprire" "$errors"; then
    exit "$status"
  fi
  say "la finestra non può aprire il display (DISPLAY=${DISPLAY:-}, WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-}): parte $console"
fi
exec "$console" "$@"
