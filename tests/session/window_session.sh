#!/usr/bin/env bash
# The chat window as a new user meets it: on an X display (Xvfb) with a small
# window manager, driven by real key presses, wheel turns and clicks
# (xdotool). What is typed at once after the start reaches Ilvea and is
# answered; a view scrolled up stays put while she answers and follows her
# again once back at the end; after a click of a button the keyboard is still
# in the input line; the close box with the options window open, and "Esci",
# end the program at once, with what she learned in her file; the farewell
# stays on screen before the program ends. The times from the close to the end
# of the process are measured and printed, not judged (a hang fails).
# With ILVEA_SESSION_SHOTS=FOLDER, the screen with the farewell is kept there.
#   window_session.sh ILVEA CLOSE_BOX
set -euo pipefail
if [[ -z "${INSIDE_XVFB:-}" ]]; then
  exec env INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
program=$1
close_box=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  import -window root "$work/failure.png" 2>/dev/null && echo "screen: $work/failure.png" >&2
  [[ -f $work/err ]] && cat "$work/err" >&2
  trap - EXIT
  exit 1
}

mkdir "$work/app"
sentence=$(printf 'parola %.0s' $(seq 600))
printf 'il cielo \xe8 blu . \r\n%slunga . \r\n' "$sentence" >"$work/app/replicante.txt"
# The voice plays into nothing: the display has no sound card.
printf '[voice]\ndevice = null\n' >"$work/app/ilvea.ini"
printf 'NoGrabServer\nRandomPlacement\nUsePPosition "on"\nBorderWidth 1\n' >"$work/twmrc"
twm -f "$work/twmrc" >/dev/null 2>&1 &
pids+=($!)

# start [HH:MM:SS]: the program (at 10:30 unless told), until its window is
# there; sets PID, WINDOW, LEFT and TOP (the window's client area on the screen).
start() {
  LANG=C.UTF-8 "$program" --dir "$work/app" --clock "${1:-10:30:00}" 2>"$work/err" &
  PID=$!
  pids+=("$PID")
  WINDOW=
  for _ in $(seq 200); do
    WINDOW=$(xdotool search --onlyvisible --name "Simulazione AI" 2>/dev/null | head -n 1) || true
    [[ -n $WINDOW ]] && break
    sleep 0.05
  done
  [[ -n $WINDOW ]] || fail "the chat window did not open"
  local info
  info=$(xwininfo -id "$WINDOW")
  LEFT=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  TOP=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
}
# Places in the client area: a menu on the menu bar, the transcript, a click
# at X, Y (the buttons: "parla" at 48 327, "modalità assimila" at 48 375; the
# toolbar's at 16, 44, 80, 108 and 136 along 36).
menu() { xdotool mousemove $((LEFT + $1)) $((TOP + 9)) click 1; sleep 0.5; }
click_at() { xdotool mousemove $((LEFT + $1)) $((TOP + $2)) click 1; sleep 0.5; }
over_transcript() { xdotool mousemove $((LEFT + 350)) $((TOP + 200)); }
# The transcript as the screen shows it.
shoot_transcript() {
  import -window root -crop "460x300+$((LEFT + 100))+$((TOP + 50))" +repage "$work/$1.png"
}
# differing A B: the number of pixels that differ between two shots.
differing() { compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true; }
# wait_for FILE TEXT: until the file holds the text (10 s at most).
wait_for() {
  for _ in $(seq 100); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# ended_after WHAT: waits for the program to end and sets ENDED_MS to how
# long after START_NS it did; fails when it is still there after 10 s, or
# ended with a failure status.
ended_after() {
  for _ in $(seq 1000); do
    kill -0 "$PID" 2>/dev/null || break
    sleep 0.01
  done
  local now status=0
  now=$(date +%s%N)
  kill -0 "$PID" 2>/dev/null && fail "the program did not end after $1"
  wait "$PID" || status=$?
  ((status == 0)) || fail "the program ended with status $status after $1"
  ENDED_MS=$(((now - START_NS) / 1000000))
}

# 1. Typed at once, while the start lines are still coming: the focus is in
# the transcript, the keys go on to the input line, and Ilvea answers.
start
over_transcript
xdotool type --delay 20 "ciao sono Marco"
xdotool key Return
wait_for "$work/app/voc.ilvea.txt" "Marco . " || fail "the first line typed was lost"

# 2. A long reply; then the user turns the wheel up and Ilvea answers again:
# the view stays where the user left it. Back at the end, it follows again.
xdotool type --delay 20 "lunga?"
xdotool key Return
sleep 1
over_transcript
xdotool click --repeat 5 --delay 50 4
sleep 0.5
shoot_transcript scrolled
xdotool type --delay 20 "cielo?"
xdotool key Return
sleep 1
shoot_transcript answered
[[ $(differing scrolled answered) -lt 100 ]] || fail "the view moved while scrolled up"
xdotool click --repeat 40 --delay 20 5
sleep 0.5
shoot_transcript bottom
xdotool type --delay 20 "cielo?"
xdotool key Return
sleep 1
shoot_transcript followed
[[ $(differing bottom followed) -gt 100 ]] || fail "the view did not follow the end"

# 3. The log holds what was typed and answered ("File", "Salva in nuovo file LOG").
menu 15
xdotool key Down Down Return
wait_for "$work/app/IlveaLOG.txt" "-------------------------------------------" ||
  fail "the log was not saved"
for line in ">ciao sono Marco" ">lunga?" ">cielo?" ">il cielo "; do
  grep -qF -- "$line" "$work/app/IlveaLOG.txt" || fail "the log lacks \"$line\""
done

# 4. After a click of "parla", of "modalità assimila" and of a toolbar button
# the keyboard is still in the input line: each statement typed next, blanks
# and all, reaches Ilvea whole and is learned, and no blank presses the button.
click_at 48 327
xdotool type --delay 20 "il sole era giallo"
xdotool key Return
wait_for "$work/app/replicante.txt" "il sole era giallo" || fail "the line typed after parla was lost"
click_at 48 327
click_at 48 375
sleep 2
xdotool type --delay 20 "il vento soffia forte"
xdotool key Return
wait_for "$work/app/replicante.txt" "il vento soffia forte . " ||
  fail "the line typed after modalità assimila was not assimilated"
click_at 48 375
sleep 1
click_at 108 36
xdotool type --delay 20 "il prato era verde"
xdotool key Return
wait_for "$work/app/replicante.txt" "il prato era verde" ||
  fail "the line typed after a toolbar button was lost"

# 5. A statement learned, then the options window opened ("?", "Istruzioni")
# and the close box of the chat window used: the program ends, and what Ilvea
# learned is in her file.
xdotool type --delay 20 "il mare era grande"  # (xdotool types plain letters surely)
xdotool key Return
menu 157
xdotool key Down Return
for _ in $(seq 50); do
  xdotool search --name "^Opzioni$" >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool search --name "^Opzioni$" >/dev/null 2>&1 || fail "the options window did not open"
START_NS=$(date +%s%N)
"$close_box" "$WINDOW"
ended_after "the close box"
close_ms=$ENDED_MS
grep -qF "il mare era grande" "$work/app/replicante.txt" ||
  fail "the statement learned is not in the knowledge file"

# 6. "Esci" in the "File" menu.
start
sleep 1
menu 15
xdotool key Up
sleep 0.3
START_NS=$(date +%s%N)
xdotool key Return
ended_after "Esci"
esci_ms=$ENDED_MS

# 7. The farewell: at 03:00 the mood starts at 25; six rebukes of empty lines
# bring it below 20, and after a silent minute Ilvea says goodbye. Her line is
# on the screen (the transcript changes) well before the program ends.
start 03:00:00
sleep 1
over_transcript
for _ in $(seq 24); do
  xdotool key Return
  sleep 0.1
done
sleep 56
shoot_transcript before_farewell
said_ns=
while kill -0 "$PID" 2>/dev/null; do
  shoot_transcript farewell_now 2>/dev/null || break
  if [[ -z $said_ns && $(differing before_farewell farewell_now) -gt 100 ]]; then
    said_ns=$(date +%s%N)
    cp "$work/farewell_now.png" "$work/farewell.png"
  fi
  sleep 0.2
done
[[ -n $said_ns ]] || fail "the farewell never showed"
START_NS=$said_ns
ended_after "the farewell"
farewell_ms=$ENDED_MS
((farewell_ms >= 1500)) || fail "the farewell was on screen only ${farewell_ms} ms"
if [[ -n ${ILVEA_SESSION_SHOTS:-} ]]; then cp "$work/farewell.png" "$ILVEA_SESSION_SHOTS/"; fi

echo "measured: close box, options window open -> process ended: ${close_ms} ms"
echo "measured: Esci -> process ended: ${esci_ms} ms"
echo "measured: the farewell on screen -> process ended: ${farewell_ms} ms"
echo "ok: typed at once, scrolled, saved, typed after clicks, closed, farewell seen"
