#!/usr/bin/env bash
# The Windows ilvea-console.exe in bot mode, under Wine, against a stand-in
# mIRC DDE server: every relayed text is one poke of CF_TEXT with an empty item
# name, exactly as relayed; with no server, or once the server has quit, the
# failure is reported, bot mode goes off and the program goes on.
#   dde_link_test.sh ILVEA_CONSOLE_EXE DDE_TEST_SERVER_EXE
set -euo pipefail
console=$1
server=$2
work=$(mktemp -d)
server_pid=
console_pid=
# Stops the server through its stop file, waiting for it to end.
stop_server() {
  touch "$work/$1.stop"
  for _ in $(seq 100); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
}
cleanup() {
  exec 4>&- 2>/dev/null || true
  if [[ -n $console_pid ]]; then kill "$console_pid" 2>/dev/null || true; fi
  if [[ -n $server_pid ]]; then stop_server pokes; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$work"/*.out "$work"/*.err "$work"/pokes; do
    [[ -f $f ]] && { echo "--- $f" >&2; cat "$f" >&2; }
  done
  exit 1
}

# The application folder: a learned sentence that begins with "/", so that
# Ilvea says a line that mIRC must not run.
mkdir "$work/app"
printf '/part questa citt\xe0 . \r\n' >"$work/app/replicante.txt"
# Wine's output goes to files: a process Wine starts on the way must not hold
# the test's own output open.
run_console() {
  timeout 60 wine "$console" --dir "$work/app" --clock 10:00:00 \
    >"$work/$1.out" 2>"$work/$1.err" <<'INPUT'
52907418
/bot attiva
questa
/bot saluta
/bot disattiva
questa
INPUT
}

# No server: the confirmation is shown, then the failure; nothing more is relayed.
run_console alone || fail "ilvea-console.exe failed without a server"
grep -q "Ilvea mIRC Bot Attivato" "$work/alone.out" || fail "no confirmation line"
grep -q "Il client IRC non .* raggiungibile: mIRC (DDE) non risponde per il servizio \"mIRC\"" \
  "$work/alone.err" || fail "no failure message without a server"
grep -q "La modalit.* mIRC Bot .* stata disattivata" "$work/alone.err" || fail "bot mode not off"
[[ $(grep -c "raggiungibile" "$work/alone.err") == 1 ]] || fail "more than one relay tried"
grep -q "Modalit.* mIRC Bot non attivata" "$work/alone.out" || fail "saluta went on relaying"

# Starts the server, recording into $work/$1, in the mode $2 if given.
start_server() {
  rm -f "$work/ready"
  wine "$server" "$work/$1" "$work/ready" 120 ${2:+"$2"} >"$work/$1-server.out" \
    2>"$work/$1-server.err" &
  server_pid=$!
  for _ in $(seq 300); do [[ -f $work/ready ]] && break; sleep 0.1; done
  [[ -f $work/ready ]] || fail "the DDE test server did not start"
}

start_server pokes
run_console bot || fail "ilvea-console.exe failed with a server"
[[ ! -s $work/bot.err ]] || fail "a relay failed with the server running"
expected=$(printf '1||Ilvea mIRC Bot Attivato\n1||/say /part questa citt\xe0 \n1||/me ti dice CIAO!!!')
[[ $(cat "$work/pokes") == "$expected" ]] || fail "pokes differ from the relayed texts"
echo "ok: $(wc -l <"$work/pokes") pokes"
stop_server pokes

# The server quits while the conversation is open: the next relay fails plainly.
start_server quitting
mkfifo "$work/input"
timeout 60 wine "$console" --dir "$work/app" --clock 10:00:00 \
  <"$work/input" >"$work/quit.out" 2>"$work/quit.err" &
console_pid=$!
exec 4>"$work/input"
printf '52907418\n/bot attiva\n' >&4
for _ in $(seq 300); do [[ -s $work/quitting ]] && break; sleep 0.1; done
[[ $(cat "$work/quitting") == "1||Ilvea mIRC Bot Attivato" ]] || fail "no first poke"
stop_server quitting
printf '/bot saluta\n/bot saluta\n' >&4
exec 4>&-
wait "$console_pid" || fail "ilvea-console.exe failed after the server quit"
console_pid=
grep -q "Il client IRC non .* raggiungibile" "$work/quit.err" || fail "no failure after the quit"
grep -q "Modalit.* mIRC Bot non attivata" "$work/quit.out" || fail "bot mode stayed on"
echo "ok: a server that quits gives a plain failure"

# A busy server is asked again: twice busy, then the text is taken; busy
# beyond the retries, the relay fails plainly. A server whose window vanishes
# during a poke is given up at once, not after the acknowledgement's time limit.
unlock() {
  timeout 60 wine "$console" --dir "$work/app" --clock 10:00:00 \
    >"$work/$1.out" 2>"$work/$1.err" <<'INPUT'
52907418
/bot attiva
INPUT
}
while IFS=';' read -r mode pokes message; do
  name=${mode/:/-}
  start_server "$name" "$mode"
  unlock "$name" || fail "ilvea-console.exe failed with a $mode server"
  [[ $(tr '\n' ' ' <"$work/$name") == "$pokes" ]] || fail "$mode: the server saw $(cat "$work/$name")"
  if [[ -n $message ]]; then
    grep -q "$message" "$work/$name.err" || fail "$mode: no message \"$message\""
  else
    [[ ! -s $work/$name.err ]] || fail "$mode: the relay failed"
  fi
  ! grep -q "entro 5 secondi" "$work/$name.err" || fail "$mode: the relay waited for its time limit"
  if [[ $mode == vanish ]]; then wait "$server_pid" 2>/dev/null || true; server_pid=; else stop_server "$name"; fi
done <<'TABLE'
busy:2;busy busy 1||Ilvea mIRC Bot Attivato ;
busy:9;busy busy busy busy ;mIRC .* occupato
vanish;;mIRC ha chiuso la conversazione DDE
TABLE
echo "ok: a busy server is asked again, a vanished one given up at once"
