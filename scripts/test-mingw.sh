#!/usr/bin/env bash
# Builds Ilvea for Windows with mingw-w64 and runs its tests under Wine, in a
# Wine prefix of its own under build/mingw (made once, about a minute).
#   scripts/test-mingw.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}

cmake --preset mingw -DILVEA_BUILD_TESTS=ON
cmake --build --preset mingw -j "$jobs"

# The same environment as the mingw test preset.
export WINEPREFIX="$PWD/build/mingw/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
  LANG=C.UTF-8
if [[ ! -f $WINEPREFIX/ilvea-ready ]]; then
  wineboot -i >/dev/null 2>&1
  # DDE needs a graphics driver; the null one needs no display.
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/ilvea-ready"
fi

# One wineserver for the whole run (otherwise every test waits for it to end),
# and Wine's own services started now, apart from ctest's output pipes, which
# they would otherwise hold open.
wineserver -f -p >/dev/null 2>&1 &
server=$!
stop_wine() {
  wineserver -k 2>/dev/null || true
  wait "$server" 2>/dev/null || true
}
trap stop_wine EXIT
wine cmd /c exit >/dev/null 2>&1
ctest --preset mingw -j "$jobs"
