#!/usr/bin/env bash
# The Win32 chat window under Wine on a virtual X display, driven as a user
# drives it: real key presses and clicks through xdotool, what the windows show
# read back by win32_probe.exe, the files checked byte for byte.
#   window_session_test.sh ILVEA_EXE PROBE_EXE DDE_TEST_SERVER_EXE PREFIX
# PREFIX is a Wine prefix of this test's own (Wine's X11 driver, one virtual
# desktop), made on first use. Run it under xvfb-run.
set -euo pipefail
ilvea=$1
probe_exe=$2
server_exe=$3
export WINEPREFIX=$4
work=$(mktemp -d)
ilvea_pid=
server_pid=

# shellcheck source=tests/win32/wine_desktop.sh
source "$(dirname "$0")/wine_desktop.sh"
start_wine_desktop

cleanup() {
  if [[ -n $ilvea_pid ]]; then kill "$ilvea_pid" 2>/dev/null || true; fi
  if [[ -n $server_pid ]]; then
    touch "$work/pokes.stop"
    wait "$server_pid" 2>/dev/null || true
  fi
  stop_wine_desktop
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- transcript" >&2
  probe text 101 | tail -c 1500 >&2 || true
  if import -window root /tmp/ilvea-win32-failure.png 2>/dev/null; then
    echo "the screen at the failure: /tmp/ilvea-win32-failure.png" >&2
  fi
  exit 1
}

probe() { wine "$probe_exe" "$@"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# Waits up to $2 seconds until the transcript holds the fixed text $1.
wait_for_text() {
  local deadline=$((SECONDS + ${2:-20}))
  while ((SECONDS < deadline)); do
    probe text 101 | grep -qF -- "$1" && return 0
    sleep 0.2
  done
  return 1
}
# Waits until the transcript stops growing, so that an output has ended.
wait_quiet() {
  local before after
  before=$(probe text 101)
  for _ in $(seq 100); do
    sleep 0.3
    after=$(probe text 101)
    [[ $after == "$before" ]] && return 0
    before=$after
  done
  return 1
}

# The place of a window's client area and of its controls, on the screen.
declare -A left top width height
read_places() {
  local form=
  while read -r id x y w h _; do
    if [[ $id == Form* ]]; then
      form=$id
      left[$id]=$x top[$id]=$y width[$id]=$w height[$id]=$h
    else
      left[$id]=$((left[$form] + x)) top[$id]=$((top[$form] + y)) width[$id]=$w height[$id]=$h
    fi
  done < <(probe rects | tr -d '\r')
}
click_at() {
  xdotool mousemove "$1" "$2" click 1
  sleep 0.3
}
click() { click_at $((left[$1] + width[$1] / 2)) $((top[$1] + height[$1] / 2)); }
# Opens the menu bar's "File" with a click; the other menus are reached from it
# with the arrow keys (the menu bar has no access keys): Right for "Ilvea",
# Left past the window's own menu for "?", and once more for "mIRCBot".
open_menu() {
  click_at $((left[Form1] + 12)) $((top[Form1] - 10))
  [[ $(probe popup) == open* ]] || fail "the File menu did not open"
}
# Chooses entry $2 (counting from 1, separators skipped) of the menu reached
# with the keys $1 from "File"; a menu reached with the keys opens with its
# first entry selected.
choose() {
  local downs=$2
  open_menu
  if [[ -n $1 ]]; then
    # shellcheck disable=SC2086 # one word a key
    xdotool key $1
    downs=$((downs - 1))
  fi
  for _ in $(seq "$downs"); do xdotool key Down; done
  xdotool key Return
  sleep 0.4
}
# Types a line into the input line and presses Enter. xdotool now and then
# loses a key on its way through the X server; a line that did not arrive
# whole is wiped and typed again before Enter.
say() {
  click 102
  type_on "$1"
}
# The same without a click first: the keys go wherever the focus is, and the
# line must reach the input line whole.
type_on() {
  for attempt in 1 2 3; do
    xdotool type --delay 20 -- "$1"
    [[ $(probe text 102) == "$1" ]] && break
    echo "typed again: '$1' arrived as '$(probe text 102)'" >&2
    xdotool key --repeat 80 BackSpace
    ((attempt < 3)) || fail "'$1' could not be typed"
  done
  xdotool key Return
}
start() {
  local clock=$1
  shift
  wine "$ilvea" --dir "$(windows_path "$work/app")" --clock "$clock" "$@" \
    >"$work/ilvea.out" 2>&1 &
  ilvea_pid=$!
  probe wait 30 || fail "the chat window did not appear at $clock"
  # The window shows first, then the start-up types its lines into it.
  wait_for_text ">Ilvea connected" || fail "the start-up did not run at $clock"
  wait_quiet
  read_places
}
# Waits for ilvea.exe to end after $1, which started at $2 (date +%s%N);
# says how long after that it ended.
ended_after() {
  for _ in $(seq 1000); do
    kill -0 "$ilvea_pid" 2>/dev/null || break
    sleep 0.01
  done
  local ended
  ended=$(date +%s%N)
  kill -0 "$ilvea_pid" 2>/dev/null && fail "$1 did not end the program"
  wait "$ilvea_pid" || fail "ilvea.exe did not end cleanly after $1"
  ilvea_pid=
  # Wine takes a dead process's windows away on its own time: a few seconds.
  probe gone 5 || fail "a window outlived the program after $1"
  echo "measured: $1 -> process ended: $(((ended - $2) / 1000000)) ms"
}
# Ends the program with the main window's close box; it must go at once.
close_main() {
  local box since
  probe front Form1 || fail "the chat window did not come to the front"
  box=$(probe close Form1 | tr -d '\r')
  # shellcheck disable=SC2086 # "x y"
  xdotool mousemove $box
  since=$(date +%s%N)
  xdotool click 1
  ended_after "the close box${1:+ $1}" "$since"
}

mkdir "$work/app"
: >"$work/app/replicante.txt"

# The start-up transcript by the hour; the close box ends the program each
# time, also with the options window open.
crlf=$'\r\n'
while IFS='|' read -r clock options greeting; do
  start "$clock"
  expected=">caricamento database...$crlf>Ilvea connected$crlf${greeting:+>$greeting$crlf}>"
  [[ $(probe text 101) == "$expected" ]] || fail "start-up transcript at $clock"
  if [[ $options == open ]]; then
    choose Right 1
    [[ $(probe options) == shown* ]] || fail "opzioni did not show the options window"
    close_main "(options window open)"
  else
    close_main
  fi
done <<TABLE
03:00:00||che vuoi a quest'ora??? stavo dormendo!
10:30:00|open|Buongiorno...
21:15:00||Buonasera...
15:00:00|open|
TABLE
# The same, timed inside Windows: from the close to the process's end.
start 15:00:00
echo "measured: close -> process ended, inside Wine: $(probe exit | tr -d '\r') ms"
wait "$ilvea_pid" || fail "ilvea.exe did not end cleanly after its close"
ilvea_pid=
echo "ok: start-up by the hour, close box"

# A long learned sentence for the output during which the user keeps typing,
# then the session itself.
{
  printf 'lunghissimo'
  for i in $(seq 3000); do printf ' parola%04d e ancora' "$i"; done
  printf ' . \r\n'
} >"$work/app/replicante.txt"
start 10:30:00

# Typed before any click: the focus is in the locked transcript, and the keys
# go on to the input line, Backspace too; Enter sends the line.
for attempt in 1 2 3; do
  xdotool type --delay 20 "ciaoo"
  xdotool key BackSpace
  [[ $(probe text 102) == ciao ]] && break
  echo "typed again: 'ciao' arrived as '$(probe text 102)'" >&2
  xdotool key --repeat 80 BackSpace
  ((attempt < 3)) || fail "typing into the transcript did not reach the input line"
done
xdotool key Return
wait_for_text ">ciao$crlf" || fail "Enter in the transcript did not send the line"
wait_quiet
[[ -z $(probe text 102) ]] || fail "the input line kept the line sent"
echo "ok: typed into the transcript at start"

# A statement with accented letters is learned and asked back.
say "il caffè è buono"
wait_for_text "sì...ho capito" || fail "the statement was not learned"
grep -q $'il caff\xe8 \xe8 buono' "$work/app/replicante.txt" ||
  fail "the knowledge file does not hold the statement in Windows-1252"
wait_quiet
say "caffè"
wait_quiet || fail "the answer did not end"
[[ $(probe text 101) == *">caffè$crlf> il caffè è buono  $crlf>" ]] || fail "the statement was not asked back"
echo "ok: learned and asked back"

# The log: the transcript as it stands, 43 dashes, CR LF.
before=$(probe text 101)
choose "" 2
wait_for_text "file log salvato" || fail "no confirmation of the log"
{
  printf '%s' "$before" | iconv -f UTF-8 -t CP1252
  printf -- '-------------------------------------------\r\n'
} >"$work/expected-log"
cmp "$work/expected-log" "$work/app/IlveaLOG.txt" || fail "the log file differs"
echo "ok: log saved ($(stat -c %s "$work/app/IlveaLOG.txt") bytes)"

# Every toolbar button and "Nuova chattata" start a new chat: the transcript
# and the input line become empty.
for button in 13 40 75 102 129 menu; do
  say "ciao"
  wait_quiet
  click 102
  xdotool type "resta"
  if [[ $button == menu ]]; then
    choose "" 1
  else
    click_at $((left[105] + button)) $((top[105] + 14))
  fi
  [[ -z $(probe text 101) && -z $(probe text 102) ]] || fail "no new chat from $button"
done
# After a toolbar button the keyboard is still in the input line.
[[ $(probe focus) == 102* ]] || fail "a toolbar button took the focus"
type_on "il prato era verde"
wait_for_text "sì...ho capito" || fail "the line typed after a toolbar button was not learned"
wait_quiet
echo "ok: toolbar and new chat"

# The options window: Istruzioni first, the tab kept while hidden, a fresh
# window after its close box.
choose Right 1
[[ $(probe options) == shown* ]] || fail "opzioni did not show the options window"
[[ $(probe tab) == 2* ]] || fail "the options window did not open on Istruzioni"
read_places
# Ctrl+End goes to the end of the help text.
click 419
xdotool key ctrl+End
sleep 0.3
(($(probe first 419 | tr -d '\r') > 0)) || fail "Ctrl+End did not go to the end of the help text"
click_at $((left[401] + width[401] * 7 / 8)) $((top[401] + 15))
[[ $(probe tab) == 3* ]] || fail "the Voce tab was not selected"
click 425
[[ $(probe options) == hidden* ]] || fail "GO ON! did not hide the options window"
choose "Left Left" 1
[[ $(probe options) == shown* && $(probe tab) == 3* ]] || fail "Istruzioni lost the tab"
probe front Form2 || fail "the options window did not come to the front"
# shellcheck disable=SC2046 # "x y"
click_at $(probe close Form2 | tr -d '\r')
[[ $(probe options) != shown* ]] || fail "the close box did not close the options window"
choose Right 1
[[ $(probe tab) == 2* && $(probe checked 410) == 1* ]] || fail "a closed options window came back"
say "ancora qui"
wait_quiet
echo "ok: options window"

# The version message: a plain box, dismissed with Enter.
choose "Left Left" 2
sleep 0.5
probe message | grep -q "Ilvea mIRCBOT by Ostrevi Versione 0.3 beta" || fail "no version message"
xdotool key Return
sleep 0.5
! probe message >/dev/null || fail "the version message stayed open"
# The keys go back to where the user was typing.
[[ $(probe focus) == 102* ]] || fail "the focus did not come back after the version message"
type_on "ancora qui dopo la versione?"
wait_quiet
echo "ok: version message"

# The bot menu is locked until the access code; then it opens.
open_menu
xdotool key Left Left Left
[[ $(probe popup) == closed* ]] || fail "the bot menu opened before the access code"
xdotool key Escape Escape Escape
say "52907418"
wait_for_text "PASSWORD RICONOSCIUTA" || fail "the access code was not recognised"
wait_quiet
open_menu
xdotool key Left Left Left
sleep 0.3
[[ $(probe popup) == open* ]] || fail "the bot menu stayed locked"
xdotool key Escape Escape Escape
echo "ok: access code"

# Bot mode relays every line said to the DDE server; the options window shows it.
rm -f "$work/ready"
wine "$server_exe" "$work/pokes" "$work/ready" 120 >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 300); do [[ -f $work/ready ]] && break; sleep 0.1; done
[[ -f $work/ready ]] || fail "the DDE test server did not start"
choose "Left Left Left" 2
wait_for_text "Ilvea mIRC Bot Attivato" || fail "bot mode did not start"
say "caffè"
wait_quiet
choose "Left Left Left" 4
wait_for_text "Ilvea mIRC Bot Disattivato" || fail "bot mode did not stop"
wait_quiet
expected=$(printf '1||Ilvea mIRC Bot Attivato\n1|| il caff\xe8 \xe8 buono  ')
[[ $(cat "$work/pokes") == "$expected" ]] || fail "the pokes differ: $(cat -A "$work/pokes")"
[[ $(probe text 416) == " il caffè è buono  " ]] || fail "Text4 does not show the relayed line"
touch "$work/pokes.stop"
wait "$server_pid" || true
server_pid=
echo "ok: bot mode"

# Twenty Enters while a long answer is being typed: each line waits for the
# output under way and is answered in turn.
choose "" 1
say "lunghissimo"
wait_for_text "parola0001" 10 || fail "the long answer did not start"
for i in $(seq -w 1 20); do
  xdotool type "riga$i?"
  xdotool key Return
done
probe text 101 | grep -q "parola3000" && fail "the long answer ended before the Enters: make it longer"
wait_for_text "riga20" 60 || fail "the twentieth line was not echoed"
wait_quiet
shown=$(probe text 101 | tr -d '\r' | sed 's/ *$//')
# The long answer whole, then each question echoed and answered in turn.
expected=$(for i in $(seq -w 1 20); do printf '>riga%s?\n>non lo so...\n' "$i"; done)
[[ $shown == *"parola3000 e ancora"$'\n'"$expected"$'\n>' ]] ||
  fail "the twenty lines were not answered whole and in order"
echo "ok: twenty Enters during a long output"

# Scrolled up with the wheel, the view stays where the user left it while
# Ilvea answers a line typed into the transcript; back at the end (Ctrl+End),
# it follows again.
click 101
bottom=$(probe first 101 | tr -d '\r')
xdotool click --repeat 10 --delay 50 4
sleep 0.3
up=$(probe first 101 | tr -d '\r')
((up < bottom)) || fail "the wheel did not scroll the transcript up ($bottom, then $up)"
before=$(probe text 101)
xdotool type --delay 20 "riga21?"
xdotool key Return
for _ in $(seq 50); do [[ $(probe text 101) != "$before" ]] && break; sleep 0.2; done
wait_quiet
[[ $(probe text 101) == *">non lo so...$crlf>" && $(probe text 101) != "$before" ]] ||
  fail "the line typed into the scrolled transcript was not answered"
[[ $(probe first 101 | tr -d '\r') == "$up" ]] || fail "the view moved while scrolled up"
xdotool key ctrl+End
xdotool type --delay 20 "riga22?"
xdotool key Return
sleep 1
wait_quiet
(($(probe first 101 | tr -d '\r') > bottom)) || fail "the view did not follow the end again"
echo "ok: scrolled up, the view stays"

# The two buttons: "parla" says nothing; "modalità assimila" learns every line
# as typed until it is clicked again.
# A click of either leaves the keyboard where the user types: the line typed
# next reaches the input line whole, and no blank of it presses the button.
before=$(probe text 101)
click 104
[[ $(probe focus) == 101* ]] || fail "parla took the focus"
xdotool type --delay 20 "il sole era giallo"
click 104
[[ $(probe text 101) == "$before" ]] || fail "parla said something"
[[ $(probe text 102) == "il sole era giallo" ]] || fail "the line typed after parla arrived as '$(probe text 102)'"
xdotool key Return
wait_for_text "sì...ho capito" || fail "the line typed after parla was not learned"
wait_quiet
click 103
wait_for_text "verrà automaticamente assimilato" || fail "assimilation mode did not start"
wait_quiet
[[ $(probe focus) == 101* ]] || fail "modalità assimila took the focus"
type_on "Livorno ha il porto"
wait_for_text "sì...ho capito" || fail "the line was not learned in assimilation mode"
wait_quiet
click 103
wait_for_text "modalità assimilazione disattivata" || fail "assimilation mode did not stop"
grep -q "^Livorno ha il porto" "$work/app/replicante.txt" || fail "the assimilated line is not in the file"
echo "ok: parla and modalità assimila"

# "Esci" ends the program at once, in the middle of a long answer.
wait_quiet
say "lunghissimo"
wait_for_text "parola0001" 10 || fail "the long answer did not start"
open_menu
for _ in 1 2 3; do xdotool key Down; done
since=$(date +%s%N)
xdotool key Return
ended_after "Esci" "$since"
echo "ok: Esci during an output"

# The farewell: at 03:00 the mood starts at 25; six rebukes of empty lines
# bring it below 20, and after a silent minute Ilvea says goodbye and ends.
: >"$work/app/replicante.txt"
start 03:00:00
click 102
for _ in $(seq 24); do xdotool key Return; done
wait_quiet
[[ $(probe text 101 | grep -c "sei monosillabico") == 6 ]] || fail "not six rebukes"
silent=$SECONDS
# Her line is on the screen, whole, well before the program ends.
wait_for_text "mi prendi per il culo? allora tanti saluti" 100 || fail "the farewell was not shown"
said=$(date +%s%N)
import -window root "$work/farewell.png" 2>/dev/null || true
if [[ -n ${ILVEA_SESSION_SHOTS:-} ]]; then cp "$work/farewell.png" "$ILVEA_SESSION_SHOTS/"; fi
# The idle timer's 31 ticks of 2 s: not before a silent minute.
((SECONDS - silent >= 55)) || fail "the farewell came after $((SECONDS - silent)) s of silence"
probe gone 10 || fail "the program did not end after the farewell"
shown_ms=$((($(date +%s%N) - said) / 1000000))
wait "$ilvea_pid" || fail "ilvea.exe did not end cleanly after the farewell"
ilvea_pid=
((shown_ms >= 1500)) || fail "the farewell was on screen only $shown_ms ms"
echo "measured: the farewell on screen -> windows gone: $shown_ms ms"
echo "ok: the farewell ends the program after $((SECONDS - silent)) s of silence"
