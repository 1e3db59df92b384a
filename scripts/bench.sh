#!/usr/bin/env bash
# Builds the benchmarks, runs them (the indexed knowledge store against the
# reference, 10^3 to 10^6 learned lines), measures the peak memory of the
# start-up load of 10^6 lines and the chat window's long reply, and writes the
# table into README.md.
#   scripts/bench.sh [benchmark options]   e.g. --benchmark_filter='/1000$'
#   scripts/bench.sh --smoke               each benchmark once, smallest size, README untouched
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
build=build/bench
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DILVEA_BUILD_BENCH=ON \
  -DILVEA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 4 >/dev/null

if [[ "${1:-}" == "--smoke" ]]; then
  out=$("$build/bin/knowledge_bench" --benchmark_filter='/1000$' --benchmark_min_time=0.001 2>&1)
  if grep -q 'ERROR OCCURRED' <<<"$out"; then
    grep 'ERROR OCCURRED' <<<"$out" >&2
    exit 1
  fi
  "$build/bin/load_memory" 1000 fast >/dev/null
  QT_QPA_PLATFORM=offscreen "$build/bin/window_bench" 1 >/dev/null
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

table=$(mktemp)
trap 'rm -f "$table"' EXIT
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

awk -v table="$table" '
  /<!-- knowledge-bench:end -->/ { skip = 0 }
  !skip { print }
  /<!-- knowledge-bench:begin -->/ { while ((getline line < table) > 0) print line; skip = 1 }
' README.md >README.md.new
mv README.md.new README.md
echo "README.md: table written"
