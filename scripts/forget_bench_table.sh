#!/usr/bin/env bash
# The table of what Ilvea knows, at scale: runs bench/forget_bench (built in
# BUILD) over 10^5 to 10^7 learned lines and writes the table between the
# forget-bench markers of README.md. Run by scripts/bench.sh.
#   scripts/forget_bench_table.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
table=$(mktemp)
trap 'rm -f "$table"' EXIT
value() { sed -n "s/^$1=//p" <<<"$2"; }
{
  echo "What Ilvea knows (\`bench/forget_bench.cpp\`), measured by \`scripts/bench.sh\` on"
  echo "$(date -u +%Y-%m-%d) over generated learned lines, in milliseconds. Forget and restore,"
  echo "medians of 5 from an idle program until confirmed: of the newest line (also until the next"
  echo "line is answered), of one in the middle, of the oldest, whose words occur nowhere else, and"
  echo "of the far one, whose words occur again only in the newest line, so that all the text after"
  echo "it is looked through."
  echo "A line is the median of 200, before and after a forget; one record appended and flushed"
  echo "costs the fsync shown."
  echo
  echo "| lines | open the view | slowest search page | whole search | forget | forget, next line | restore | restore, next line | forget, middle | restore, middle | forget, oldest | restore, oldest | forget, far | restore, far | line before | line after | fsync |"
  echo "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  for lines in 100000 1000000 10000000; do
    m=$("$build/bin/forget_bench" "$lines")
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$lines" \
      "$(value view_open_ms "$m")" "$(value rare_word_page_ms "$m")" "$(value rare_word_whole_ms "$m")" \
      "$(value forget_ms "$m")" "$(value forget_then_line_ms "$m")" "$(value restore_ms "$m")" \
      "$(value restore_then_line_ms "$m")" "$(value forget_middle_ms "$m")" \
      "$(value restore_middle_ms "$m")" "$(value forget_oldest_ms "$m")" \
      "$(value restore_oldest_ms "$m")" "$(value forget_far_ms "$m")" "$(value restore_far_ms "$m")" \
      "$(value answered_line_before_ms "$m")" \
      "$(value answered_line_after_ms "$m")" "$(value fsync_ms "$m")"
  done
} >"$table"
awk -v table="$table" '
  /<!-- forget-bench:end -->/ { skip = 0 }
  !skip { print }
  /<!-- forget-bench:begin -->/ { while ((getline line < table) > 0) print line; skip = 1 }
' README.md >README.md.new
mv README.md.new README.md
