# shellcheck shell=bash disable=SC2154 # work comes from the sourcing test
# What the package tests check of a started copy of Ilvea under Wine, sourced
# by them (they define fail and work).

# wait_for_start_up PROBE_EXE: the chat window has typed its start-up lines.
wait_for_start_up() {
  local probe_exe=$1
  for _ in $(seq 100); do
    wine "$probe_exe" text 101 | grep -q "Ilvea connected" && break
    sleep 0.1
  done
  wine "$probe_exe" text 101 | grep -q "caricamento database" || fail "the window did not start up"
}

# console_learns FOLDER PROGRAM KNOWLEDGE: PROGRAM, started in FOLDER, learns a
# sentence into the knowledge file KNOWLEDGE.
console_learns() {
  local folder=$1 program=$2 knowledge=$3
  printf 'il cielo \xc3\xa8 blu\n' | (cd "$folder" && wine "$program" >"$work/console.out" 2>&1) ||
    fail "$program failed: $(cat "$work/console.out")"
  printf 'il cielo \xe8 blu  . \r\n' >"$work/learned"
  cmp -s "$work/learned" "$knowledge" || fail "$program did not learn into $knowledge: $(od -c "$knowledge")"
}
