#!/usr/bin/env bash
# Faults end to end through the terminal front end:
#   console_faults.sh CONSOLE CASE
# CASE is full_disk, read_only_folder, knowledge_removed, knowledge_device,
# settings_device, settings_damaged, two_writers, file_size_limit,
# stamp_rewrite, fsync_before_confirmation (with the fsync marker to preload),
# no_lock (with the lock refuser to preload), torn_tails or forget_killed.
# Each case checks that every failure is told on standard error, that nothing
# that was not stored is confirmed, that the files hold what they held, that
# the session goes on and how the program ends. Exit status 77: the case cannot
# be provoked on this machine.
set -euo pipefail
console=$1
case_name=$2
work=$(mktemp -d)
dir=$work/app
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$dir"
knowledge=$'il mare \xe8 blu . \r\n'
printf '%s' "$knowledge" >"$dir/replicante.txt"
run=("$console" --dir "$dir" --clock 15:04:05)

fail() {
  echo "FAIL ($case_name): $*" >&2
  echo "--- standard output" >&2 && cat "$work/out" >&2
  echo "--- standard error" >&2 && cat "$work/err" >&2
  exit 1
}
# The session reads a pipe, so that the folder can change between two lines.
start() {
  mkfifo "$work/in"
  "$@" <"$work/in" >"$work/out" 2>"$work/err" &
  pid=$!
  exec 3>"$work/in"
}
send() { printf '%s\n' "$1" >&3; }
# Waits until standard output holds TEXT COUNT times (default once).
wait_for() {
  for ((i = 0; i < 400; i++)); do
    local ended=0
    kill -0 "${pid:-}" 2>/dev/null || ended=1  # no pid: the program ran to its end
    (($(grep -cF -- "$1" "$work/out") >= ${2:-1})) && return 0
    # An ended program writes nothing more.
    ((ended == 0)) || fail "the program ended before standard output showed \"$1\""
    sleep 0.05
  done
  fail "standard output never showed \"$1\""
}
finish() {
  exec 3>&-
  local status=0
  wait "$pid" || status=$?
  ((status == 0)) || fail "exit status $status"
}
count() { grep -cF -- "$1" "$work/$2" || true; }
expect_count() { (($(count "$1" "$2") == $3)) || fail "\"$1\" is not $3 times on $2"; }
expect_file() { [[ "$(cat "$1" 2>/dev/null; echo .)" == "$2." ]] || fail "$1 changed"; }

case "$case_name" in
  full_disk)
    # A disk with no room left: a small file system of the program's own, in a
    # mount namespace, over the folder, filled up after the knowledge file. The
    # knowledge file fills its last block, so an append to it needs a new one.
    if ((EUID != 0)) || ! unshare -m true 2>/dev/null; then
      echo "SKIPPED: cannot mount a file system here (unshare -m and mount need CAP_SYS_ADMIN)"
      exit 77
    fi
    knowledge+="$(printf 'z%.0s' $(seq 4072)) . "$'\r\n'
    printf '%s' "$knowledge" >"$work/seed"
    # shellcheck disable=SC2016 # expanded by the inner shell
    full='mount -t tmpfs -o size=64k tmpfs "$1" && cp "$2/seed" "$1/replicante.txt" &&
      { dd if=/dev/zero of="$1/filler" bs=4k 2>/dev/null; true; } && d=$1 w=$2 && shift 2 &&
      { "$@"; status=$?; cp "$d/replicante.txt" "$w/after"; ls "$d" >"$w/files"; exit $status; }'
    unshare -m sh -c "$full" sh "$dir" "$work" "${run[@]}" >"$work/out" 2>"$work/err" \
      <<<$'mare?\nil cielo è grigio\n/salva\nciao sono Marco\nche fai?' || fail "exit status $?"
    expect_count "il mare è blu" out 1
    expect_count "parlo con te" out 1
    expect_count "No space left on device" err 3
    expect_file "$work/after" "$knowledge"
    # The names and log files did not exist: their failed first appends leave nothing.
    [[ "$(cat "$work/files")" == $'filler\nreplicante.txt' ]] || fail "files left: $(cat "$work/files")"
    ;;
  read_only_folder)
    if ((EUID == 0)); then
      # Root writes through permission bits: mount the folder read-only in a
      # mount namespace of the program's own, which ends with it.
      # shellcheck disable=SC2016 # expanded by the inner shell
      remount='mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1"'
      # shellcheck disable=SC2016 # expanded by the inner shell
      if ! unshare -m sh -c "$remount"' && ! touch "$1/probe" 2>/dev/null' sh "$dir" 2>/dev/null; then
        echo "SKIPPED: cannot mount a read-only folder here (unshare -m and mount need CAP_SYS_ADMIN)"
        exit 77
      fi
      run=(unshare -m sh -c "$remount"' && shift && exec "$@"' sh "$dir" "${run[@]}")
    else
      chmod a-w "$dir" "$dir/replicante.txt"
    fi
    "${run[@]}" >"$work/out" 2>"$work/err" <<<$'mare?\nil cielo è grigio\n/salva\nciao sono Marco\nche fai?' ||
      fail "exit status $?"
    wait_for "parlo con te"
    expect_count "il mare è blu" out 1
    # The three appends, and the count of wrong access codes, which cannot be
    # kept: then no code unlocks.
    (($(count "Read-only file system" err) + $(count "Permission denied" err) == 4)) ||
      fail "not four failures told"
    expect_count "nessun codice sblocca il menu mIRCBot" err 1
    expect_file "$dir/replicante.txt" "$knowledge"
    [[ ! -e "$dir/IlveaLOG.txt" && ! -e "$dir/voc.ilvea.txt" ]] || fail "a file was created"
    ;;
  knowledge_removed)
    start "${run[@]}"
    send "mare?"
    wait_for "il mare è blu"
    rm "$dir/replicante.txt"
    # What is held still answers; learning creates the file anew.
    send "mare?"
    wait_for "il mare è blu" 2
    send "il cielo è grigio"
    wait_for "sì...ho capito"
    expect_file "$dir/replicante.txt" $'il cielo \xe8 grigio  . \r\n'
    # Now the folder itself goes.
    rm -rf "$dir"
    send "la neve è bianca"
    send "/salva"
    send "che fai?"
    wait_for "parlo con te"
    finish
    expect_count "No such file or directory" err 2
    expect_count "sì...ho capito" out 1
    ;;
  knowledge_device)
    # A knowledge file that never ends, and one that would block: they hold no
    # text, so Ilvea starts knowing nothing and the chat goes on.
    for make in 'ln -s /dev/full' 'mkfifo'; do
      rm -f "$dir/replicante.txt"
      $make "$dir/replicante.txt"
      timeout 20 "${run[@]}" <<<"che fai?" >"$work/out" 2>"$work/err" || fail "$make: exit status $?"
      expect_count "Ilvea connected" out 1
      expect_count "parlo con te" out 1
    done
    exit 0
    ;;
  settings_device)
    # Settings that never end, or would block: told, and the chat goes on.
    for make in 'ln -s /dev/zero' 'mkfifo'; do
      rm -f "$dir/ilvea.ini"
      $make "$dir/ilvea.ini"
      printf 'che fai?\n52907418\n' | timeout 20 "${run[@]}" >"$work/out" 2>"$work/err" ||
        fail "$make: exit status $?"
      expect_count "ilvea.ini\" non sono un file regolare" err 1
      expect_count "parlo con te" out 1
      # The settings may hold a code of the user's own: the default unlocks nothing.
      expect_count "PASSWORD RICONOSCIUTA" out 0
    done
    exit 0
    ;;
  settings_damaged)
    # Damaged settings may hold a code of the user's own: the default unlocks
    # nothing, and why is told once.
    for settings in $'\x13\x9a\x01garbage\x00\n' $'[Bot]\naccess_code = x\n' $'[bot]\naccess_code = 52907418\n'; do
      printf '%s' "$settings" >"$dir/ilvea.ini"
      printf '52907418\n52907418?\nche fai?\n' | timeout 20 "${run[@]}" >"$work/out" 2>"$work/err" ||
        fail "exit status $?"
      expect_count "nessun codice sblocca il menu mIRCBot" err 1
      expect_count "PASSWORD RICONOSCIUTA" out 0
      expect_count "parlo con te" out 1
    done
    exit 0
    ;;
  two_writers)
    # Two instances in one folder: one whose appends soon all fail (its file
    # size limit is 1 KiB), one that learns thousands of statements. Every
    # statement either confirmed is on disk, whole.
    : >"$dir/replicante.txt"
    for ((i = 0; i < 2000; i++)); do echo "la prova $i era fallita"; done >"$work/a"
    for ((i = 0; i < 2000; i++)); do echo "il numero $i era pari"; done >"$work/b"
    # Its output goes through a pipe, which the limit does not touch.
    { (ulimit -f 1 && exec "${run[@]}") <"$work/a" 2>&1 | cat >"$work/out_a"; } &
    writer=$!
    "${run[@]}" <"$work/b" >"$work/out" 2>"$work/err" || fail "exit status $?"
    wait "$writer" || fail "the limited writer: exit status $?"
    export LC_ALL=C
    records_a=$(grep -c $'^la prova [0-9]* era fallita  \. \r$' "$dir/replicante.txt" || true)
    records_b=$(grep -c $'^il numero [0-9]* era pari  \. \r$' "$dir/replicante.txt" || true)
    lines=$(wc -l <"$dir/replicante.txt")
    ((lines == records_a + records_b)) || fail "$((lines - records_a - records_b)) lines are no whole record"
    (($(count "ho capito" out) == 2000 && records_b == 2000)) || fail "$records_b of 2000 records stored"
    (($(count "ho capito" out_a) == records_a)) || fail "the limited writer: confirmed and stored differ"
    (($(count "File too large" out_a) > 0)) || fail "the limited writer never failed"
    exit 0
    ;;
  file_size_limit)
    # A statement larger than the file size limit: told, nothing of it stays,
    # and the program goes on (no SIGXFSZ).
    long=$(printf 'x%.0s' $(seq 3000))
    # The output goes through a pipe, which the limit does not touch.
    (ulimit -f 2 && exec "${run[@]}") <<<"il $long era lungo"$'\nche fai?' 2>"$work/err" |
      cat >"$work/out"
    ((PIPESTATUS[0] == 0)) || fail "exit status ${PIPESTATUS[0]}"
    expect_count "File too large" err 1
    expect_count "parlo con te" out 1
    expect_file "$dir/replicante.txt" "$knowledge"
    exit 0
    ;;
  stamp_rewrite)
    # Another program rewrites the knowledge file keeping its size and time,
    # in place (cp -p) and through a rename (rsync -t): after the next learned
    # line Ilvea answers from the new text.
    start "${run[@]}"
    send "mare?"
    wait_for "il mare è blu"
    n=1
    for color in ros ner; do
      printf 'il mare \xe8 %s . \r\n' "$color" >"$work/new"
      touch -r "$dir/replicante.txt" "$work/new"
      sleep 0.05  # the change time moves by the kernel's clock tick
      if [[ $color == ros ]]; then cp -p "$work/new" "$dir/replicante.txt"; else mv "$work/new" "$dir/replicante.txt"; fi
      send "il sole era giallo $color"
      wait_for "ho capito" $n
      send "mare?"
      wait_for "il mare è $color"
      ((n++))
    done
    finish
    exit 0
    ;;
  fsync_before_confirmation)
    # fsync is interposed to mark each call on the program's output: every
    # confirmation stands after the flush of its record, and the log's, whose
    # file the save creates, after the flush of the folder too.
    preload=$3
    for ((i = 0; i < 20; i++)); do echo "il numero $i era pari"; done >"$work/in"
    echo "/salva" >>"$work/in"
    LD_PRELOAD=$preload ASAN_OPTIONS=verify_asan_link_order=0 "${run[@]}" <"$work/in" >"$work/out" 2>&1 ||
      fail "exit status $?"
    awk '/\[fsync\]/ { synced++ } /\[fsync folder\]/ { folders++ }
         /ho capito/ { if (++confirmed > synced) bad = 1 }
         /file log salvato/ { saved = synced == 21 && folders == 1 }
         END { exit !(confirmed == 20 && !bad && saved) }' "$work/out" ||
      fail "a confirmation came before its flush"
    exit 0
    ;;
  no_lock)
    # No file locks (ENOLCK, as on some network file systems): every append is
    # refused and told, and none leaves behind a file it created.
    LD_PRELOAD=$4 ASAN_OPTIONS=verify_asan_link_order=0 "${run[@]}" >"$work/out" 2>"$work/err" \
      <<<$'il cielo è grigio\n/salva\nciao sono Marco\nche fai?' || fail "exit status $?"
    expect_count "No locks available" err 3
    expect_count "parlo con te" out 1
    expect_file "$dir/replicante.txt" "$knowledge"
    # The access code's count is kept without the lock: restarts still share it.
    [[ "$(ls -A "$dir")" == $'.ilvea_accesso\nreplicante.txt' ]] || fail "files left: $(ls -A "$dir")"
    ;;
  torn_tails)
    # Records torn by a crash, or last lines written by hand: the start tells
    # each file once, the next record of each starts a line of its own, and the
    # start after that has nothing to tell.
    printf 'il mare \xe8 blu . \r\nil sole \xe8 gia' >"$dir/replicante.txt"
    printf 'Mar' >"$dir/voc.ilvea.txt"
    printf '>ciao\r\n>' >"$dir/IlveaLOG.txt"
    "${run[@]}" <<<$'il cielo è grigio\nciao sono Marco\n/salva' >"$work/out" 2>"$work/err" ||
      fail "exit status $?"
    for file in replicante.txt voc.ilvea.txt IlveaLOG.txt; do
      expect_count "\"$file\" nella cartella \"$dir\" non finisce con un a capo" err 1
    done
    expect_file "$dir/replicante.txt" $'il mare \xe8 blu . \r\nil sole \xe8 gia\r\nil cielo \xe8 grigio  . \r\n'
    expect_file "$dir/voc.ilvea.txt" $'Mar\r\nMarco . \r\n'
    [[ "$(head -c 11 "$dir/IlveaLOG.txt")" == $'>ciao\r\n>\r\n>' ]] || fail "the log's tail was not ended"
    "${run[@]}" </dev/null >"$work/out" 2>"$work/err" || fail "exit status $?"
    expect_count "a capo" err 0
    exit 0
    ;;
  forget_killed)
    # SIGKILL at random points while sentences are learned, forgotten and
    # restored. After each kill both files hold only whole records, no sentence
    # is lost, every confirmed change is recorded, and the next run holds each
    # sentence either forgotten or not, as the records say.
    export LC_ALL=C
    RANDOM=${KILL_SEED:-24}
    for ((i = 0; i < 50; i++)); do printf 'il punto %d era fermo . \r\n' "$i"; done >"$dir/replicante.txt"
    for ((point = 0; point < 20; point++)); do
      for ((i = 0; i < 400; i++)); do
        echo "il nuovo $point $i era fermo"
        echo "/annulla"
        ((i % 3)) || printf '/sai punto
/dimentica 2 3
'
        ((i % 5)) || printf '/dimenticati
/ripristina 1
'
      done >"$work/in"
      "${run[@]}" <"$work/in" >"$work/out" 2>"$work/err" &
      pid=$!
      sleep "0.$((RANDOM % 3))$((RANDOM % 10))"
      kill -KILL "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
      whole=$(grep -c $'^il \(punto [0-9]*\|nuovo [0-9]* [0-9]*\) era fermo  *\. \r$' "$dir/replicante.txt" || true)
      (($(wc -l <"$dir/replicante.txt") == whole)) || fail "point $point: a knowledge line is no whole record"
      (($(grep -c '^il punto ' "$dir/replicante.txt") == 50)) || fail "point $point: a sentence was lost"
      records=$dir/dimenticate.txt
      [[ -e $records ]] || continue
      (($(wc -l <"$records") == $(grep -c $'^\(dimenticata\|ripristinata\) [0-9]* [0-9]* [0-9a-f]\{16\}\r$' "$records"))) ||
        fail "point $point: a forgotten record is not whole"
      (($(count "Ho dimenticato" err) + $(count "Frasi dimenticate" err) <= $(grep -c '^dimenticata' "$records"))) ||
        fail "point $point: a confirmed forget is not recorded"
      (($(count "Frasi ripristinate" err) <= $(grep -c '^ripristinata' "$records"))) ||
        fail "point $point: a confirmed restore is not recorded"
      # What the records leave forgotten, key by key, later records winning.
      forgotten=$(awk '{ key = $2 " " $3 " " $4; gone[key] = ($1 == "dimenticata") }
        END { n = 0; for (k in gone) n += gone[k]; print n }' "$records")
      printf '/dimenticati\n/sai\n' | "${run[@]}" >"$work/after" 2>&1 || fail "point $point: the next run failed"
      listed=$(awk '/Le frasi dimenticate/ { on = 1; next } /Le frasi che so/ { on = 0 } on && /^[0-9]+\. / { n++ } END { print n + 0 }' "$work/after")
      ((listed == forgotten)) || fail "point $point: $listed listed as forgotten, the records leave $forgotten"
    done
    exit 0
    ;;
  *)
    echo "unknown case: $case_name" >&2
    exit 2
    ;;
esac
expect_count "file log salvato" out 0
[[ "$case_name" == knowledge_removed ]] || expect_count "sì...ho capito" out 0
echo "PASSED: $case_name"
