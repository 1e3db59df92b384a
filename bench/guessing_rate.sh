#!/usr/bin/env bash
# How fast a guesser tests access codes through the real terminal program:
# PROCESSES loops side by side, each starting ilvea-console again and again
# with a few new candidates on standard input, for SECONDS, against a folder
# with a stored code. A candidate that is told to wait was not checked; the
# rest were. Prints the candidates typed, those checked, and the checked ones
# a second.
#   bench/guessing_rate.sh CONSOLE [PROCESSES] [SECONDS] [CANDIDATES_A_RUN]
set -euo pipefail
console=$1
processes=${2:-15}
seconds=${3:-60}
per_run=${4:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/replicante.txt"
printf 'codice-di-prova1\n' | "$console" --dir "$work" --set-access-code >/dev/null

guesser() {
  local id=$1 run=0 typed=0 waited=0 input
  local end=$((SECONDS + seconds))
  while ((SECONDS < end)); do
    input=""
    for ((i = 0; i < per_run; i++)); do input+="prova${id}x${run}x${i}"$'\n'; done
    waited=$((waited + $("$console" --dir "$work" <<<"$input" 2>&1 >/dev/null |
      grep -c 'troppi tentativi' || true)))
    typed=$((typed + per_run))
    run=$((run + 1))
  done
  echo "$typed $waited"
}

start=$(date +%s.%N)
for ((p = 0; p < processes; p++)); do guesser "$p" >"$work/guesser$p" & done
wait
took=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { print e - s }')
cat "$work"/guesser* | awk -v took="$took" -v p="$processes" '
  { typed += $1; waited += $2 }
  END {
    checked = typed - waited
    printf "processes=%d seconds=%.1f typed=%d checked=%d checked_per_second=%.4f\n",
      p, took, typed, checked, checked / took
  }'
