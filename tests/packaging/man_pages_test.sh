#!/usr/bin/env bash
# Every manual page, English and Italian, renders as man(1) shows it with all
# of groff's warnings on and none given; the Italian ones keep their accented
# letters.
#   man_pages_test.sh PAGE...
set -euo pipefail
status=0
for page in "$@"; do
  if ! warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -E UTF-8 -l "$page" 2>&1 >/dev/null) ||
    [[ -n $warnings ]]; then
    echo "FAIL: $page: ${warnings:-man failed}"
    status=1
  fi
  if [[ $page == */it/* ]] && ! LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q "è"; then
    echo "FAIL: $page: no «è» in the rendered Italian page"
    status=1
  fi
done
((status != 0)) || echo "ok: $# pages render without warnings"
exit "$status"
