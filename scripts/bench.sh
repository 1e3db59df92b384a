#!/usr/bin/env bash
# Builds the benchmarks, runs them (the indexed knowledge store against the
# reference, 10^3 to 10^6 learned lines), measures the peak memory of the
# start-up load of 10^6 lines and the chat window's long reply, times the real
# terminal program over every shape of knowledge up to 10^7 lines beside its
# floors (a minimal responder on the same pipe, one write of the same bytes,
# one read of the file), measures a session of 10^8 lines, times the view,
# search, forget and restore of what Ilvea knows up to 10^7 lines, and writes
# the tables into README.md.
#   scripts/bench.sh [benchmark options]   e.g. --benchmark_filter='/1000$'
#   scripts/bench.sh --smoke               each benchmark once, smallest size, README untouched
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DILVEA_BUILD_BENCH=ON \
  -DILVEA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 >/dev/null

# The real terminal program, timed from outside by console_bench over a
# generated knowledge folder: start-up, the first line, and each kind of line.
console_folders=$(mktemp -d)
trap 'rm -rf "$console_folders"' EXIT
# Makes (once) the folder of `shape` with `lines` lines and prints its path;
# with kept=yes, a copy of it that holds the index a first run kept.
kept=no
knowledge_folder() {
  local folder=$console_folders/$1-$2
  if [[ ! -d $folder ]]; then
    mkdir "$folder"
    "$build/bin/make_knowledge" "$1" "$2" "$folder/replicante.txt"
  fi
  if [[ $kept == yes ]]; then
    if [[ ! -d $folder-kept ]]; then
      cp -r "$folder" "$folder-kept"
      # A run long enough for the index to be kept before it ends: the write
      # in the background is dropped at exit.
      local lines
      for lines in 300000 1000000 3000000 10000000; do
        "$build/bin/console_bench" "$build/bin/ilvea-console" "$folder-kept" "$lines" \
          "dimmi qualcosa sul mare" >/dev/null
        [[ -f $folder-kept/.ilvea_indice ]] && break
      done
      [[ -f $folder-kept/.ilvea_indice ]] || { echo "no index kept in $folder-kept" >&2; exit 1; }
    fi
    folder=$folder-kept
  fi
  echo "$folder"
}
# console_run SHAPE LINES COUNT LINE [COUNT LINE]...: one run on a fresh copy
# of the folder (learning grows it), of $program (ilvea-console unless set).
program=ilvea-console
console_run() {
  local source run
  source=$(knowledge_folder "$1" "$2")
  run=$console_folders/run
  rm -rf "$run" && cp -r "$source" "$run"
  # Written out now, or the first fsync of a learned line writes the whole copy.
  sync "$run/replicante.txt"
  "$build/bin/console_bench" "$build/bin/$program" "$run" "${@:3}"
}
# The medians, key by key, of the "key=value" lines of several runs.
medians() {
  tr '=' ' ' | sort -k1,1 -k2,2g |
    awk '{ v[$1, ++n[$1]] = $2; if (!($1 in seen)) { seen[$1] = 1; keys[++k] = $1 } }
      END { for (i = 1; i <= k; i++) print keys[i] "=" v[keys[i], int((n[keys[i]] + 1) / 2)] }'
}
# The medians of `runs` runs of console_run.
console_medians() {
  local runs=$1
  shift
  for ((i = 0; i < runs; i++)); do console_run "$@"; done | medians
}
# The kinds of line of a row, in the order of the table's columns.
console_lines=(
  2000 "dimmi qualcosa sul mare"  # answered
  2000 "xilofono zanzibar quokka" # missed
  2000 "mare"                     # one word
  2000 "dove vai xilofono?"       # a question nothing answers, retried
  2000 "conosci il mare?"         # the probe
  500 "parolasegreta1"            # a word that may be the access code, remembered
  200 "il cielo è grigio"         # learned: one append and fsync
  50 ">il lago è calmo"           # learned after another program appended a line
)

if [[ "${1:-}" == "--smoke" ]]; then
  out=$("$build/bin/knowledge_bench" --benchmark_filter='/1000$' --benchmark_min_time=0.001 2>&1)
  if grep -q 'ERROR OCCURRED' <<<"$out"; then
    grep 'ERROR OCCURRED' <<<"$out" >&2
    exit 1
  fi
  "$build/bin/load_memory" 1000 fast >/dev/null
  "$build/bin/forget_bench" 1000 >/dev/null
  "$build/bin/line_split_bench" --benchmark_filter='/1$' --benchmark_min_time=0.001 >/dev/null
  QT_QPA_PLATFORM=offscreen "$build/bin/window_bench" 1 >/dev/null
  console_run learned 1000 20 "dimmi qualcosa sul mare" 20 "conosci il mare?" 5 "il cielo è grigio" \
    >/dev/null
  program=floor_responder console_run learned 1000 20 "dimmi qualcosa sul mare" >/dev/null
  exit 0
fi

csv="$build/knowledge_bench.csv"
"$build/bin/knowledge_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_out="$csv" --benchmark_out_format=csv "$@"
memory_fast=$("$build/bin/load_memory" 1000000 fast)
memory_reference=$("$build/bin/load_memory" 1000000 reference)
# The chat window's long reply on a real X display (Xvfb).
window=$(xvfb-run -a -s "-screen 0 1024x768x24" "$build/bin/window_bench" 9 2>/dev/null)

# One row per case and size: the medians side by side.
rows=$(awk -F, '
  function show(t) {
    if (t < 1e3) return sprintf("%.3g ns", t)
    if (t < 1e6) return sprintf("%.3g µs", t / 1e3)
    if (t < 1e9) return sprintf("%.3g ms", t / 1e6)
    return sprintf("%.3g s", t / 1e9)
  }
  /_median"/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    n = split(name, part, "/")
    if (n < 3) next  # the access code hash alone, told in the README
    scale = $5 == "ns" ? 1 : $5 == "us" ? 1e3 : $5 == "ms" ? 1e6 : 1e9
    key = part[1] "/" part[3]
    if (!(key in seen)) { seen[key] = 1; order[++count] = key; label[key] = part[1]; size[key] = part[3] }
    took[key, part[2]] = $3 * scale
  }
  END {
    for (i = 1; i <= count; i++) {
      k = order[i]; f = took[k, "fast"]; r = took[k, "reference"]
      ratio = (f > 0 && r > 0) ? sprintf(r / f < 10 ? "%.2g×" : "%.0f×", r / f) : "–"
      printf "| %s | %s | %s | %s | %s |\n", label[k], size[k], (f > 0 ? show(f) : "–"),
             (r > 0 ? show(r) : "–"), ratio
    }
  }' "$csv")

value() { sed -n "s/^$1=//p" <<<"$2"; }
file_bytes=$(value file_bytes "$memory_fast")
memory_row() {
  local added=$(($(value peak_after_kib "$1") - $(value peak_before_kib "$1")))
  awk -v k="$added" -v f="$file_bytes" 'BEGIN { printf "%.1f MiB (%.2f × the file)", k / 1024, k * 1024 / f }'
}

# The terminal program: a row per knowledge and size.
console_value() { sed -n "s/^$1=//p" <<<"$2"; }
show_us() { awk -v t="$1" 'BEGIN { printf(t < 1000 ? "%.3g µs" : "%.3g ms", t < 1000 ? t : t / 1000) }'; }
console_row() {  # SHAPE LINES LABEL
  local m f file_bytes lines=("${console_lines[@]}")
  # Without periods the first learned line makes the whole hand-written text
  # before it one fragment, which every later match says: one learned line.
  [[ $1 == learned ]] || lines[12]=1
  m=$(console_medians 3 "$1" "$2" "${lines[@]}")
  f=$(program=floor_responder console_medians 3 "$1" "$2" "${lines[@]}")
  file_bytes=$(stat -c %s "$(knowledge_folder "$1" "$2")/replicante.txt")
  awk -v label="$3" -v lines="$2" -v bytes="$file_bytes" -v kept="$kept" \
    -v startup="$(console_value startup_ms "$m")" \
    -v empty="$empty_startup" -v read="$(console_value read_ms "$m")" \
    -v first="$(console_value first_line_ms "$m")" -v peak="$(console_value peak_kib "$m")" \
    -v base="$empty_peak" -v fsync="$(console_value fsync_us "$m")" \
    -v ilvea="$(grep '^line' <<<"$m" | tr '\n' ' ')" -v floor="$(grep '^line' <<<"$f" | tr '\n' ' ')" '
    function us(t) { return t < 1000 ? sprintf("%.3g µs", t) : sprintf("%.3g ms", t / 1000) }
    function values(text, into,   n, i, part, kv) {
      n = split(text, part, " ")
      for (i = 1; i <= n; i++) { split(part[i], kv, "="); into[kv[1]] = kv[2] }
    }
    function cell(i) { return sprintf("%s (%.2g×)", us(a["line" i "_us"]), a["line" i "_us"] / b["line" i "_us"]) }
    BEGIN {
      values(ilvea, a); values(floor, b)
      load = startup - empty
      # A load within the noise of an empty start-up has no ratio to show.
      loaded = load > 0 ? sprintf("%.1f×", load / read) : "–"
      printf "| %s | %s | %.1f MiB | %s | %.0f ms | %s | %.3g ms | %.1f× | %s | %s | %s | %s | %s | %s | %s, %.2g fsyncs | %s | %.2f× |\n",
        label, lines, bytes / 1048576, kept, startup, loaded, first, (startup + first) / read,
        cell(1), cell(2), cell(3), cell(4), cell(5), cell(6), cell(7), a["line7_us"] / fsync,
        cell(8), (peak - base) * 1024 / bytes
    }'
}
empty_run=$(console_medians 3 learned 0 20 "dimmi qualcosa sul mare")
empty_startup=$(console_value startup_ms "$empty_run")
empty_peak=$(console_value peak_kib "$empty_run")
# The folders with a kept index are made here, where a failure ends the run.
for shape in learned prose no-period no-blank; do kept=yes knowledge_folder "$shape" 10000000 >/dev/null; done
console_rows=$(
  for lines in 1000 10000 100000 1000000 10000000; do console_row learned "$lines" learned; done
  for lines in 1000000 10000000; do
    console_row prose "$lines" "prose"
    console_row no-period "$lines" "no period or comma"
    console_row no-blank "$lines" "no blank"
  done
  # Again over the index that a run before kept.
  kept=yes console_row learned 10000000 learned
  kept=yes console_row prose 10000000 "prose"
  kept=yes console_row no-period 10000000 "no period or comma"
  kept=yes console_row no-blank 10000000 "no blank"
)
# The whole hand-written text as one reply: knowledge without a period, one
# learned line, then a word of it three times, against one write of the bytes.
giant_row() {  # LINES
  local m
  m=$(console_medians 5 no-period "$1" 1 "il cielo è grigio" 3 "mare")
  awk -v lines="$1" -v t="$(console_value line2_us "$m")" -v w="$(console_value write2_us "$m")" \
    -v bytes="$(console_value bytes2 "$m")" '
    BEGIN { printf "| %s | %.1f MiB | %.3g ms | %.3g ms | %.2f× |\n", lines, bytes / 1048576, t / 1000, w / 1000, t / w }'
}
giant_rows=$(for lines in 100000 1000000; do giant_row "$lines"; done)
# A session of 10^8 lines, saved at its end: memory and the log.
long_folder=$console_folders/long-session
mkdir "$long_folder" && : >"$long_folder/replicante.txt"
long_session=$( (seq 1 100000000; echo /salva) | "$build/bin/console_bench" --stream "$build/bin/ilvea-console" "$long_folder")
long_log=$(stat -c %s "$long_folder/IlveaLOG.txt")
rm -f "$long_folder/IlveaLOG.txt"
# Long lines over 10^6 learned lines: 10^5 words, and 10^5 words with 10^4 probes.
long=$console_folders/long.txt
probes=$console_folders/probes.txt
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "%s ", (i % 3 ? "mare" : "casa"); print "" }' >"$long"
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "%s ", (i % 10 ? "mare" : "conosci"); print "?" }' \
  >"$probes"
long_run=$(console_medians 3 learned 1000000 3 "@$long" 3 "@$probes")
# A word that may be the access code, first met, against a stored code of the
# user's own: one slow hash. (The default code is compared as it is.)
code_folder=$console_folders/code
cp -r "$(knowledge_folder learned 1000)" "$code_folder"
printf 'codice-di-prova1\n' | "$build/bin/ilvea-console" --dir "$code_folder" --set-access-code \
  >/dev/null
code_run=$(for i in 1 2 3; do
  "$build/bin/console_bench" "$build/bin/ilvea-console" "$code_folder" 1 "parolasegreta$i" 20 \
    "parolasegreta$i"
done | medians)

table=$(mktemp)
{
  echo "Medians of 5 repetitions, wall-clock time, measured by \`scripts/bench.sh\` on"
  echo "$(date -u +%Y-%m-%d), $(nproc) × $(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -1)."
  echo
  echo "| case | learned lines | fast | reference | reference ÷ fast |"
  echo "|---|---:|---:|---:|---:|"
  echo "$rows"
  echo
  awk -v f="$file_bytes" 'BEGIN { printf "Start-up load of 10^6 lines, a file of %.1f MiB: peak resident memory added\n", f / 1048576 }'
  echo "by the load: fast $(memory_row "$memory_fast"), reference $(memory_row "$memory_reference")."
  echo
  echo "The chat window under Xvfb shows a reply of $(value reply_characters "$window")"
  echo "characters, voice off, in $(value shown_ms_median "$window") ms (median of 9), and paints the"
  echo "transcript $(value paintings_median "$window")× meanwhile, while the engine yields after each character."
} >"$table"

console_table=$(mktemp)
trap 'rm -f "$table" "$console_table"; rm -rf "$console_folders"' EXIT
{
  echo "Through \`ilvea-console\` (\`bench/console_bench.cpp\`), medians of 3 runs, measured by"
  echo "\`scripts/bench.sh\` on $(date -u +%Y-%m-%d). Start-up is from launch to \"Ilvea connected\";"
  echo "\"÷ read\" compares the load (start-up less that of an empty knowledge, $(show_us "$(awk -v t="$empty_startup" 'BEGIN { print t * 1000 }')")) with one"
  echo "read of the file; the first line after start-up waits for the index, which is built meanwhile,"
  echo "or taken with the text from \`.ilvea_indice\` where an earlier run kept it (\"kept index\": yes, a"
  echo "copy of the folder after a first run, whose start holds the kept text where it lies once the"
  echo "file proves to hold it; no, a copy of the folder as made);"
  echo "\"first answer ÷ read\" is launch to the first answer against one read of the file."
  echo "A line's time includes its echo and replies on the pipe; beside it, Ilvea ÷ the floor: a"
  echo "minimal C++ responder with a hash map of words (\`bench/floor_responder.cpp\`) over the same"
  echo "folder and lines, in the same run. \"code-like\" is a word that meets the rules for an access"
  echo "code, met again; the last line column is a line learned right after another program appended"
  echo "one to the knowledge file; memory is the peak added to an empty run's. *prose* is hand-written text"
  echo "with commas and periods whose lines end without a blank, so that each line's last word runs"
  echo "on into the next one's first."
  echo
  echo "| knowledge | lines | file | kept index | start-up | ÷ read | first line | first answer ÷ read | answered | missed | one word | unanswered question | probe | code-like | learned | learned after an outside append | peak ÷ file |"
  echo "|---|---:|---:|:---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  echo "$console_rows"
  echo
  echo "One reply of the whole hand-written text (knowledge without a period after one learned line),"
  echo "medians of 5, against one write of the same bytes to a pipe read the same way:"
  echo
  echo "| lines | reply | Ilvea | one write | Ilvea ÷ write |"
  echo "|---:|---:|---:|---:|---:|"
  echo "$giant_rows"
  echo
  echo "\`seq 1 100000000\` and \"/salva\" through \`ilvea-console\`: peak resident memory"
  echo "$(awk -v k="$(console_value peak_kib "$long_session")" 'BEGIN { printf "%.1f MiB", k / 1024 }') in $(console_value seconds "$long_session") s; the log saved at the end holds"
  echo "$(awk -v b="$long_log" 'BEGIN { printf "%.0f MiB", b / 1048576 }'), the whole transcript, kept meanwhile in a spool file without a name."
  echo
  echo "Over 10^6 learned lines, a line of 10^5 words takes $(show_us "$(console_value line1_us "$long_run")"), and one of"
  echo "10^5 words with 10^4 «conosci» and a question mark $(show_us "$(console_value line2_us "$long_run")")."
  echo "Against a stored code of the user's own, a word that may be the code costs one slow hash"
  echo "the first time it is met: $(console_value first_line_ms "$code_run") ms for the line; met again,"
  echo "$(show_us "$(console_value line2_us "$code_run")") (the verdict is remembered). Every other word costs no hash."
} >"$console_table"
awk -v table="$console_table" '
  /<!-- console-bench:end -->/ { skip = 0 }
  !skip { print }
  /<!-- console-bench:begin -->/ { while ((getline line < table) > 0) print line; skip = 1 }
' README.md >README.md.new
mv README.md.new README.md

awk -v table="$table" '
  /<!-- knowledge-bench:end -->/ { skip = 0 }
  !skip { print }
  /<!-- knowledge-bench:begin -->/ { while ((getline line < table) > 0) print line; skip = 1 }
' README.md >README.md.new
mv README.md.new README.md
scripts/forget_bench_table.sh "$build"
echo "README.md: table written"
