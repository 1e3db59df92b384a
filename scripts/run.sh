#!/usr/bin/env bash
# Sets everything up, builds Ilvea and starts the chat: the window where a
# display exists, the terminal front end otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh run
cmake --preset default -DILVEA_BUILD_TESTS=OFF >/dev/null
cmake --build --preset default >/dev/null
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" && -x build/default/bin/ilvea ]]; then
  exec build/default/bin/ilvea "$@"
fi
exec build/default/bin/ilvea-console "$@"
