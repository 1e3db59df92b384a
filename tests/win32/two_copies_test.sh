#!/usr/bin/env bash
# Two copies of the Windows ilvea-console.exe under Wine in one folder, at the
# same time: each learns 300 statements and saves its log, and every statement
# of both is confirmed and stored whole, as every save is; neither copy is
# refused a file by the other's reads, appends or stamps.
#   two_copies_test.sh ILVEA_CONSOLE_EXE
set -euo pipefail
console=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.err; do echo "--- $f" >&2 && head -c 2000 "$f" >&2; done
  exit 1
}
mkdir "$work/app"
: >"$work/app/replicante.txt"
for copy in a b; do
  for ((i = 0; i < 300; i++)); do echo "la copia $copy $i era qui"; done >"$work/$copy.in"
  echo "/salva" >>"$work/$copy.in"
done
# Wine's output goes to files: a process Wine starts on the way must not hold
# the test's own output open.
run() { timeout 300 wine "$console" --dir "$work/app" --clock 15:04:05 <"$work/$1.in" >"$work/$1.out" 2>"$work/$1.err"; }
run a &
first=$!
run b || fail "copy b: exit status $?"
wait "$first" || fail "copy a: exit status $?"

export LC_ALL=C
for copy in a b; do
  stored=$(grep -c "^la copia $copy [0-9]* era qui  \. "$'\r$' "$work/app/replicante.txt" || true)
  confirmed=$(grep -c "ho capito" "$work/$copy.out" || true)
  ((stored == 300 && confirmed == 300)) || fail "copy $copy: $stored stored, $confirmed confirmed"
  [[ ! -s "$work/$copy.err" ]] || fail "copy $copy reported a failure"
  grep -q "file log salvato" "$work/$copy.out" || fail "copy $copy did not save its log"
done
(($(wc -l <"$work/app/replicante.txt") == 600)) || fail "lines that are no whole record"
(($(grep -c -- '-\{43\}'$'\r$' "$work/app/IlveaLOG.txt") == 2)) || fail "the log does not hold both saves"
echo "PASSED: two copies, 600 statements and two saves, all stored"
