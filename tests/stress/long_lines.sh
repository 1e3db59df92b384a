#!/usr/bin/env bash
# Long lines on standard input through the terminal front end: each is learned
# at most 100 times (once per linking verb among its first 100 words), so the
# knowledge file grows by at most 100 records of the line, and the chat goes on.
#   long_lines.sh CONSOLE
set -euo pipefail
console=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=$work/app
mkdir -p "$dir"
export LC_ALL=C

fail() {
  echo "FAIL ($name): $*" >&2
  exit 1
}

# check NAME RECORDS PYTHON: the line that the Python expression PYTHON makes
# (Windows-1252 bytes), typed as UTF-8, must leave RECORDS whole records of it.
check() {
  name=$1
  local records=$2
  : >"$dir/replicante.txt"
  python3 - "$3" "$work/in" "$work/record" <<'PY'
import sys
line = eval(sys.argv[1])
open(sys.argv[2], "wb").write(line.decode("cp1252").encode("utf-8") + b"\nche fai?\n")
open(sys.argv[3], "wb").write(line + b"  . \r\n")
PY
  "$console" --dir "$dir" --clock 15:04:05 <"$work/in" >"$work/out" 2>"$work/err" ||
    fail "exit status $?"
  local size record
  size=$(stat -c %s "$dir/replicante.txt")
  record=$(stat -c %s "$work/record")
  # The rule: at most 100 records, each the line with its " . " and line end.
  ((size <= 100 * record)) || fail "$size bytes appended for a record of $record"
  ((size == records * record)) || fail "$size bytes appended, not $records records of $record"
  for ((i = 0; i < records; i++)); do
    cmp -s -i "$((i * record)):0" -n "$record" "$dir/replicante.txt" "$work/record" ||
      fail "record $i is not the line"
  done
  (($(grep -c "ho capito" "$work/out") == records)) || fail "not $records confirmations"
  grep -q "^>parlo con te$" "$work/out" || fail "the chat did not go on"
  echo "$name: a record of $record bytes, $size bytes appended"
}

# A megabyte of linking verbs: 100 records, no more.
check "1 MB of verbs" 100 'b"\xe8 " * (1 << 19)'
# A megabyte of statements, with thousands of «è»: one record per verb among
# the first 100 words.
check "1 MB of statements" 25 '(b"il mare \xe8 blu " * 80000)[: 1 << 20]'
# 100 MB with one verb at its start.
check "100 MB" 1 'b"il mare \xe8 " + b"abcdefghi " * 10**7'
echo "PASSED"
