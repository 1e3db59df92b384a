#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour
# sanitizers) and runs each for a bounded time, starting from its seeds in
# tests/fuzz/corpus/<target>. Fails when a target finds a crash, a leak, a
# broken rule or runs out of memory; the input is left in build/fuzz/findings.
#   scripts/fuzz.sh [SECONDS [JOBS [TARGET...]]]
#     SECONDS  time per target (default 60)
#     JOBS     targets run side by side (default 1)
#     TARGET   analysis, session, knowledge_file, settings, search_differential
#              (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}
shift $(($# > 2 ? 2 : $#))

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(($(nproc) < 4 ? $(nproc) : 4))"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for program in build/fuzz/bin/fuzz_*; do targets+=("${program##*/fuzz_}"); done
fi

findings=build/fuzz/findings
mkdir -p "$findings"

# Runs one target; its output goes to build/fuzz/<target>.log.
run_target() {
  local target=$1 corpus=build/fuzz/corpus/$1
  mkdir -p "$corpus"
  if build/fuzz/bin/fuzz_"$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=30 \
      -print_final_stats=1 -artifact_prefix="$findings/$target-" \
      "$corpus" tests/fuzz/corpus/"$target" >build/fuzz/"$target".log 2>&1; then
    echo "fuzz_$target: $(grep -E '^stat::number_of_executed_units' build/fuzz/"$target".log |
      awk '{print $2}') runs in ${seconds} s, $(grep -oE 'cov: [0-9]+' build/fuzz/"$target".log |
      tail -1), no finding"
  else
    echo "fuzz_$target: FINDING, see build/fuzz/$target.log and $findings/" >&2
    tail -n 30 build/fuzz/"$target".log >&2
    return 1
  fi
}

status=0
running=0
for target in "${targets[@]}"; do
  run_target "$target" &
  if ((++running >= jobs)); then
    wait -n || status=1
    ((running--))
  fi
done
while ((running > 0)); do
  wait -n || status=1
  ((running--))
done
exit "$status"
