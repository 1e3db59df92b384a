#!/usr/bin/env bash
# The Win32 chat window under Wine on a virtual X display, driven as a user
# drives it: real key presses and clicks through xdotool, what the windows show
# read back by win32_probe.exe, the files checked byte for byte.
#   window_session_test.sh ILVEA_EXE PROBE_EXE DDE_TEST_SERVER_EXE PREFIX
# PREFIX is a Wine prefix of this test's own (Wine's X11 driver, one virtual
# desktop), made on first use. Run it under xvfb-run.
# Every check waits for what it looks at (a text in a box, a file's content, a
# window) up to a generous limit, and a failure says in which step it stopped
# and what it saw last.
set -eEuo pipefail
shopt -s extglob
ilvea=$1
probe_exe=$2
server_exe=$3
export WINEPREFIX=$4
work=$(mktemp -d)
ilvea_pid=
server_pid=
step="the set-up"

# shellcheck source=tests/win32/wine_desktop.sh
source "$(dirname "$0")/wine_desktop.sh"
start_wine_desktop

cleanup() {
  local status=$?
  trap - ERR
  if ((status != 0)) && [[ -z ${failed:-} ]]; then
    echo "FAIL in step '$step': the test stopped with exit status $status" >&2
  fi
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
  failed=1
  trap - ERR
  echo "FAIL in step '$step': $*" >&2
  echo "--- the transcript's end" >&2
  probe text 101 | tail -c 1500 >&2 || true
  echo "--- the input line: '$(probe text 102 || true)'" >&2
  if import -window root "/tmp/ilvea-win32-failure-$$.png" 2>/dev/null; then
    echo "the screen at the failure: /tmp/ilvea-win32-failure-$$.png" >&2
  fi
  exit 1
}
# Any other command that fails ends the test the same way (a command
# substitution's subshell leaves that to the command around it).
on_error() {
  [[ $BASHPID == "$$" ]] || return 0
  local where="line $1" i
  for ((i = 1; i < ${#FUNCNAME[@]} - 1; i++)); do
    where+=" in ${FUNCNAME[i]}, called at line ${BASH_LINENO[i]}"
  done
  fail "$where: '$2' failed (exit status $3)"
}
trap 'on_error "$LINENO" "$BASH_COMMAND" "$?"' ERR

probe() { wine "$probe_exe" "$@"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
# Runs the command $2... until it succeeds, for up to $1 seconds.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}
# Whether the probe's answer to the words $1 matches the pattern $2. These
# checks keep what they saw last in $seen, for a failure to tell.
seen=
shows() {
  # shellcheck disable=SC2086 # the probe's words
  seen=$(probe $1 | tr -d '\r') || seen="(no answer)"
  # shellcheck disable=SC2053 # a pattern
  [[ $seen == $2 ]]
}
# Whether the control $1 holds exactly the text $2.
holds() {
  seen=$(probe text "$1") || seen="(no control $1)"
  [[ $seen == "$2" ]]
}
# Whether the transcript ends with the text $1.
ends_with() {
  seen=$(probe text 101 | tail -c 300) || seen="(no transcript)"
  [[ $seen == *"$1" ]]
}
# Whether the first line the box $1 shows is before (lt) or after (gt) line $3.
first_line() {
  seen=$(probe first "$1" | tr -d '\r') || seen="(no box $1)"
  [[ $seen =~ ^[0-9]+$ ]] || return 1
  if [[ $2 == lt ]]; then ((seen < $3)); else ((seen > $3)); fi
}
no_message() { ! probe message >/dev/null; }
# How many lines of the transcript are a bare prompt (an empty line's echo).
prompts() { probe text 101 | tr -d '\r' | grep -c '^>$' || true; }
more_prompts() {
  seen=$(prompts)
  ((seen > $1))
}
# Waits up to $2 seconds (default 30) until the transcript holds the fixed text $1.
wait_for_text() {
  within "${2:-30}" transcript_has "$1"
}
transcript_has() { probe text 101 | grep -qF -- "$1"; }
# Waits until an output has ended: the transcript ends with the prompt (or is
# empty) and stays the same through three looks, about a second; up to a
# minute.
wait_quiet() {
  local deadline=$((SECONDS + 60)) before after same=0
  before=$(probe text 101)
  while ((SECONDS < deadline)); do
    sleep 0.25
    after=$(probe text 101)
    if [[ $after == "$before" && (-z $after || $after == *">") ]]; then
      same=$((same + 1))
      ((same < 3)) || return 0
    else
      same=0
    fi
    before=$after
  done
  echo "the transcript was still changing after 60 s; its end: ${after: -200}" >&2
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
  [[ -n ${left[Form1]:-} ]] || fail "the probe gave no places"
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
  within 10 shows popup "open*" || fail "the File menu did not open (the probe: '$seen')"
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
  within 10 shows popup "closed*" || fail "the menu stayed open after its entry was chosen"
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
  type_line "$1"
  enter
}
type_line() {
  for attempt in 1 2 3; do
    xdotool type --delay 20 -- "$1"
    within 5 holds 102 "$1" && return 0
    echo "typed again: '$1' arrived as '$seen'" >&2
    ((attempt < 3)) || fail "'$1' could not be typed: it arrived as '$seen'"
    xdotool key --repeat 80 BackSpace
    within 10 holds 102 "" || fail "the input line was not emptied: it holds '$seen'"
  done
}
# Presses Enter and waits until the line has left the input line; a key lost
# on its way is pressed again.
enter() {
  for _ in 1 2 3; do
    xdotool key Return
    within 10 holds 102 "" && return 0
    echo "Enter pressed again: the input line still holds '$seen'" >&2
  done
  fail "Enter did not send the line '$seen'"
}
# Presses Enter on the empty input line and waits for the echo of the empty
# line; a key lost on its way is pressed again.
enter_empty() {
  local before
  before=$(prompts)
  for _ in 1 2 3; do
    xdotool key Return
    within 10 more_prompts "$before" && return 0
    echo "Enter pressed again: the empty line was not echoed" >&2
  done
  fail "the empty line was not echoed after three Enters"
}
start() {
  local clock=$1
  shift
  wine "$ilvea" --dir "$(windows_path "$work/app")" --clock "$clock" "$@" \
    >"$work/ilvea.out" 2>&1 &
  ilvea_pid=$!
  probe wait 60 || fail "the chat window did not appear at $clock"
  # The window shows first, then the start-up types its lines into it.
  wait_for_text ">Ilvea connected" 60 || fail "the start-up did not run at $clock"
  wait_quiet
  read_places
}
# Waits for ilvea.exe to end after $1, which started at $2 (date +%s%N);
# says how long after that it ended.
ended_after() {
  local deadline=$((SECONDS + 20)) ended
  while kill -0 "$ilvea_pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.01; done
  ended=$(date +%s%N)
  if kill -0 "$ilvea_pid" 2>/dev/null; then fail "$1 did not end the program in 20 s"; fi
  wait "$ilvea_pid" || fail "ilvea.exe did not end cleanly after $1"
  ilvea_pid=
  # Wine takes a dead process's windows away on its own time: a few seconds.
  probe gone 30 || fail "a window outlived the program after $1 by 30 s"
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
step="start-up by the hour, close box"
crlf=$'\r\n'
while IFS='|' read -r clock options greeting; do
  start "$clock"
  expected=">caricamento database...$crlf>Ilvea connected$crlf${greeting:+>$greeting$crlf}>"
  within 20 holds 101 "$expected" || fail "start-up transcript at $clock: '$seen'"
  if [[ $options == open ]]; then
    choose Right 1
    within 20 shows options "shown*" ||
      fail "opzioni did not show the options window at $clock (the probe: '$seen')"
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
step="typed into the transcript at start"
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
  within 5 holds 102 ciao && break
  echo "typed again: 'ciao' arrived as '$seen'" >&2
  ((attempt < 3)) || fail "typing into the transcript did not reach the input line: '$seen'"
  xdotool key --repeat 80 BackSpace
  within 10 holds 102 "" || fail "the input line was not emptied: it holds '$seen'"
done
enter
wait_for_text ">ciao$crlf" || fail "Enter in the transcript did not send the line"
wait_quiet
echo "ok: typed into the transcript at start"

# A statement with accented letters is learned and asked back.
step="learned and asked back"
say "il caffè è buono"
wait_for_text "sì...ho capito" || fail "the statement was not learned"
within 10 grep -q $'il caff\xe8 \xe8 buono' "$work/app/replicante.txt" ||
  fail "the knowledge file does not hold the statement in Windows-1252"
wait_quiet
say "caffè"
within 30 ends_with ">caffè$crlf> il caffè è buono  $crlf>" ||
  fail "the statement was not asked back: the transcript ends '$seen'"
wait_quiet
echo "ok: learned and asked back"

# The log: the transcript as it stands, 43 dashes, CR LF.
step="log"
before=$(probe text 101)
choose "" 2
wait_for_text "file log salvato" || fail "no confirmation of the log"
{
  printf '%s' "$before" | iconv -f UTF-8 -t CP1252
  printf -- '-------------------------------------------\r\n'
} >"$work/expected-log"
cmp "$work/expected-log" "$work/app/IlveaLOG.txt" || fail "the log file differs"
wait_quiet
echo "ok: log saved ($(stat -c %s "$work/app/IlveaLOG.txt") bytes)"

# Every toolbar button and "Nuova chattata" start a new chat: the transcript
# and the input line become empty.
step="toolbar and new chat"
both_empty() { holds 101 "" && holds 102 ""; }
for button in 13 40 75 102 129 menu; do
  say "ciao"
  wait_quiet
  click 102
  type_line "resta"
  if [[ $button == menu ]]; then
    choose "" 1
  else
    click_at $((left[105] + button)) $((top[105] + 14))
  fi
  within 10 both_empty || fail "no new chat from $button: '$seen' is left"
done
# After a toolbar button the keyboard is still in the input line.
within 5 shows focus "102*" || fail "a toolbar button took the focus (the probe: '$seen')"
type_on "il prato era verde"
wait_for_text "sì...ho capito" || fail "the line typed after a toolbar button was not learned"
wait_quiet
echo "ok: toolbar and new chat"

# The options window: Istruzioni first, the tab kept while hidden, a fresh
# window after its close box.
step="options window"
choose Right 1
within 20 shows options "shown*" || fail "opzioni did not show the options window ('$seen')"
within 5 shows tab "2*" || fail "the options window did not open on Istruzioni but on tab '$seen'"
read_places
# Ctrl+End goes to the end of the help text.
click 419
xdotool key ctrl+End
within 10 first_line 419 gt 0 || fail "Ctrl+End did not go to the end of the help text ('$seen')"
click_at $((left[401] + width[401] * 7 / 8)) $((top[401] + 15))
within 10 shows tab "3*" || fail "the Voce tab was not selected but tab '$seen'"
click 425
within 10 shows options "hidden*" || fail "GO ON! did not hide the options window ('$seen')"
choose "Left Left" 1
within 20 shows options "shown*" || fail "Istruzioni did not show the options window ('$seen')"
within 5 shows tab "3*" || fail "Istruzioni lost the tab: it shows tab '$seen'"
probe front Form2 || fail "the options window did not come to the front"
# shellcheck disable=SC2046 # "x y"
click_at $(probe close Form2 | tr -d '\r')
within 10 shows options "@(hidden|none)*" || fail "the close box did not close the options window"
choose Right 1
within 20 shows options "shown*" || fail "opzioni did not show the options window again ('$seen')"
within 5 shows tab "2*" || fail "a closed options window came back on tab '$seen'"
within 5 shows "checked 410" "1*" || fail "a closed options window came back with bot mode on"
say "ancora qui"
wait_quiet
echo "ok: options window"

# The version message: a plain box, dismissed with Enter.
step="version message"
choose "Left Left" 2
within 20 shows message "*Ilvea mIRCBOT by Ostrevi Versione 0.3 beta*" ||
  fail "no version message ('$seen')"
xdotool key Return
within 10 no_message || fail "the version message stayed open"
# The keys go back to where the user was typing.
within 5 shows focus "102*" ||
  fail "the focus did not come back after the version message (the probe: '$seen')"
type_on "ancora qui dopo la versione?"
wait_quiet
echo "ok: version message"

# The bot menu is locked until the access code; then it opens.
step="access code"
open_menu
xdotool key Left Left Left
# Nothing can be waited for here: the keys are given time to arrive.
sleep 1
[[ $(probe popup) == closed* ]] || fail "the bot menu opened before the access code"
xdotool key Escape Escape Escape
within 10 shows popup "closed*" || fail "Escape did not close the menus"
say "52907418"
wait_for_text "PASSWORD RICONOSCIUTA" || fail "the access code was not recognised"
wait_quiet
open_menu
xdotool key Left Left Left
sleep 1
within 10 shows popup "open*" || fail "the bot menu stayed locked"
xdotool key Escape Escape Escape
within 10 shows popup "closed*" || fail "Escape did not close the menus"
echo "ok: access code"

# Bot mode relays every line said to the DDE server; the options window shows it.
step="bot mode"
rm -f "$work/ready"
wine "$server_exe" "$work/pokes" "$work/ready" 120 >/dev/null 2>&1 &
server_pid=$!
within 60 test -f "$work/ready" || fail "the DDE test server did not start"
choose "Left Left Left" 2
wait_for_text "Ilvea mIRC Bot Attivato" || fail "bot mode did not start"
say "caffè"
wait_quiet
choose "Left Left Left" 4
wait_for_text "Ilvea mIRC Bot Disattivato" || fail "bot mode did not stop"
wait_quiet
expected=$(printf '1||Ilvea mIRC Bot Attivato\n1|| il caff\xe8 \xe8 buono  ')
pokes_are() { [[ $(cat "$work/pokes" 2>/dev/null) == "$expected" ]]; }
within 10 pokes_are || fail "the pokes differ: $(cat -A "$work/pokes")"
within 5 holds 416 " il caffè è buono  " || fail "Text4 does not show the relayed line: '$seen'"
touch "$work/pokes.stop"
wait "$server_pid" || true
server_pid=
echo "ok: bot mode"

# Twenty lines sent while a long answer is being typed: each line waits for
# the output under way and is answered in turn. The answer is long enough
# that at least the first two are sent during it; that is checked.
step="twenty Enters during a long output"
choose "" 1
say "lunghissimo"
wait_for_text "parola0001" || fail "the long answer did not start"
answer_started=$(date +%s%N)
for i in $(seq -w 1 20); do
  type_on "riga$i?"
  if [[ $i == 02 ]] && transcript_has "parola3000"; then
    fail "the long answer ended before the second line was sent: make it longer"
  fi
done
lines_sent=$(($(date +%s%N) - answer_started))
wait_for_text "parola3000" 120 || fail "the long answer did not end in 120 s"
echo "measured: the long answer (60 kB) from its first word to its end:" \
  "$((($(date +%s%N) - answer_started) / 1000000)) ms; twenty lines sent in $((lines_sent / 1000000)) ms"
wait_for_text "riga20" 120 || fail "the twentieth line was not echoed"
wait_quiet
shown=$(probe text 101 | tr -d '\r' | sed 's/ *$//')
# The long answer whole, then each question echoed and answered in turn.
expected=$(for i in $(seq -w 1 20); do printf '>riga%s?\n>non lo so...\n' "$i"; done)
[[ $shown == *"parola3000 e ancora"$'\n'"$expected"$'\n>' ]] ||
  fail "the twenty lines were not answered whole and in order: the transcript ends '${shown: -600}'"
echo "ok: twenty Enters during a long output"

# Scrolled up with the wheel, the view stays where the user left it while
# Ilvea answers a line typed into the transcript; back at the end (Ctrl+End),
# it follows again.
step="scrolled up, the view stays"
click 101
bottom=$(probe first 101 | tr -d '\r')
xdotool click --repeat 10 --delay 50 4
within 10 first_line 101 lt "$bottom" ||
  fail "the wheel did not scroll the transcript up ($bottom, then $seen)"
up=$seen
type_on "riga21?"
within 30 ends_with ">riga21?$crlf>non lo so...$crlf>" ||
  fail "the line typed into the scrolled transcript was not answered: the end is '$seen'"
wait_quiet
[[ $(probe first 101 | tr -d '\r') == "$up" ]] || fail "the view moved while scrolled up"
xdotool key ctrl+End
type_on "riga22?"
within 30 ends_with ">riga22?$crlf>non lo so...$crlf>" ||
  fail "the line typed at the end was not answered: the end is '$seen'"
wait_quiet
within 10 first_line 101 gt "$bottom" ||
  fail "the view did not follow the end again ($bottom, then $seen)"
echo "ok: scrolled up, the view stays"

# The two buttons: "parla" says nothing; "modalità assimila" learns every line
# as typed until it is clicked again.
# A click of either leaves the keyboard where the user types: the line typed
# next reaches the input line whole, and no blank of it presses the button.
step="parla and modalità assimila"
before=$(probe text 101)
click 104
within 5 shows focus "101*" || fail "parla took the focus (the probe: '$seen')"
type_line "il sole era giallo"
click 104
[[ $(probe text 101) == "$before" ]] || fail "parla said something"
within 5 holds 102 "il sole era giallo" || fail "the line typed after parla arrived as '$seen'"
enter
wait_for_text "sì...ho capito" || fail "the line typed after parla was not learned"
wait_quiet
click 103
wait_for_text "verrà automaticamente assimilato" || fail "assimilation mode did not start"
wait_quiet
within 5 shows focus "101*" || fail "modalità assimila took the focus (the probe: '$seen')"
type_on "Livorno ha il porto"
wait_for_text "sì...ho capito" || fail "the line was not learned in assimilation mode"
wait_quiet
click 103
wait_for_text "modalità assimilazione disattivata" || fail "assimilation mode did not stop"
within 10 grep -q "^Livorno ha il porto" "$work/app/replicante.txt" ||
  fail "the assimilated line is not in the file"
echo "ok: parla and modalità assimila"

# "Esci" ends the program at once, in the middle of a long answer.
step="Esci during an output"
wait_quiet
say "lunghissimo"
wait_for_text "parola0001" || fail "the long answer did not start"
open_menu
for _ in 1 2 3; do xdotool key Down; done
since=$(date +%s%N)
xdotool key Return
ended_after "Esci" "$since"
echo "ok: Esci during an output"

# The farewell: at 03:00 the mood starts at 25; six rebukes of empty lines
# bring it below 20, and after a silent minute Ilvea says goodbye and ends.
step="the farewell"
: >"$work/app/replicante.txt"
start 03:00:00
click 102
for _ in $(seq 24); do enter_empty; done
rebukes() {
  seen=$(probe text 101 | grep -c "sei monosillabico" || true)
  ((seen == 6))
}
within 30 rebukes || fail "not six rebukes but $seen"
wait_quiet
rebukes || fail "not six rebukes but $seen"
silent=$SECONDS
# Her line is on the screen, whole, well before the program ends.
wait_for_text "mi prendi per il culo? allora tanti saluti" 120 || fail "the farewell was not shown"
said=$(date +%s%N)
import -window root "$work/farewell.png" 2>/dev/null || true
if [[ -n ${ILVEA_SESSION_SHOTS:-} ]]; then cp "$work/farewell.png" "$ILVEA_SESSION_SHOTS/"; fi
# The idle timer's 31 ticks of 2 s: not before a silent minute.
((SECONDS - silent >= 55)) || fail "the farewell came after $((SECONDS - silent)) s of silence"
probe gone 30 || fail "the program did not end within 30 s of the farewell"
shown_ms=$((($(date +%s%N) - said) / 1000000))
wait "$ilvea_pid" || fail "ilvea.exe did not end cleanly after the farewell"
ilvea_pid=
((shown_ms >= 1500)) || fail "the farewell was on screen only $shown_ms ms"
echo "measured: the farewell on screen -> windows gone: $shown_ms ms"
echo "ok: the farewell ends the program after $((SECONDS - silent)) s of silence"
