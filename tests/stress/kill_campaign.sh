#!/usr/bin/env bash
# Kills the terminal front end with SIGKILL at random points while it learns
# statements, and checks after each kill that the knowledge file holds only
# whole records, in order, and every statement confirmed before the kill; then
# LONG_KILLS kills for each of two sizes while records of 1 MB and 16 MB are
# written (kill_long_records.py).
#   kill_campaign.sh CONSOLE [POINTS [LONG_KILLS]]
set -euo pipefail
console=$1
points=${2:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dir=$work/app
mkdir -p "$dir"
: >"$dir/replicante.txt"
export LC_ALL=C
RANDOM=${KILL_SEED:-16}

fail() {
  echo "FAIL at point $point: $*" >&2
  exit 1
}

stored=0
for ((point = 0; point < points; point++)); do
  for ((i = 0; i < 3000; i++)); do echo "il punto $point $i era fermo"; done >"$work/in"
  "$console" --dir "$dir" --clock 15:04:05 <"$work/in" >"$work/out" 2>"$work/err" &
  pid=$!
  # Up to 0.4 s: past the start-up and into the statements.
  sleep "0.$((RANDOM % 4))$((RANDOM % 10))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  file=$dir/replicante.txt
  [[ ! -s $file || "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" == '\n' ]] || fail "the last line has no line end"
  lines=$(wc -l <"$file")
  whole=$(grep -c $'^il punto [0-9]* [0-9]* era fermo  \\. \r$' "$file" || true)
  ((whole == lines)) || fail "$((lines - whole)) lines are no whole record"
  records=$(grep -c "^il punto $point " "$file" || true)
  # This point's records are 0, 1, 2, ... with none missing.
  if ((records > 0)); then
    grep -o "^il punto $point [0-9]*" "$file" | awk '$4 != NR - 1 { exit 1 }' ||
      fail "records out of order or missing"
  fi
  confirmed=$(grep -c "ho capito" "$work/out" || true)
  ((confirmed <= records)) || fail "$confirmed confirmed, $records stored"
  stored=$((stored + records))
done
echo "PASSED: $points kills, $stored records stored, all whole"
# Then kills while records of 1 MB and 16 MB are written, many halfway.
python3 "$(dirname "$0")/kill_long_records.py" "$console" "${3:-8}"
