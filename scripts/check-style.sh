#!/usr/bin/env bash
# Checks the style of what git tracks: every C++ file as clang-format
# (.clang-format) would leave it, every shell script clean under shellcheck.
# Exits non-zero, naming the files and lines, on the first kind that fails.
#   scripts/check-style.sh
# To format a file in place: clang-format -i FILE.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -d '' -t cxx < <(git ls-files -z '*.cpp' '*.h')
clang-format --dry-run -Werror "${cxx[@]}"

# Shell scripts by name or by their first line.
shell=()
while IFS= read -r -d '' file; do
  if [[ $file == *.sh ]] || head -n 1 "$file" | grep -qE '^#!.*(/|env )(ba)?sh$'; then
    shell+=("$file")
  fi
done < <(git ls-files -z)
# -x: follow the files a script sources, named relative to the top folder.
shellcheck -x "${shell[@]}"
echo "check-style.sh: ${#cxx[@]} C++ files and ${#shell[@]} shell scripts are clean"
