#!/usr/bin/env bash
# The Windows zip as a new user gets it: its names are read alike by every
# reader that follows the format; unpacked, it holds both programs,
# the letter sounds, an empty knowledge file, the licence and the read-me; the
# window started from the unpacked folder with no option makes that folder its
# application folder, and so does the terminal front end, which learns there.
#   package_test.sh ZIP PROBE_EXE WINEPREFIX
set -euo pipefail
zip=$1
probe_exe=$2
export WINEPREFIX=$3 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
work=$(mktemp -d)
pid=
cleanup() {
  if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# shellcheck source=tests/win32/started_programs.sh
. "$(dirname "$0")/started_programs.sh"

# Read as the format says, every letter sound is there under its own name.
python3 "$(dirname "$0")/zip_sounds.py" "$zip" "$(dirname "$0")/../../data/Spkplz" ||
  fail "the zip's letter sounds"
unzip -q "$zip" -d "$work"
folder=$(echo "$work"/ilvea-*-windows-x64)
for file in ilvea.exe ilvea-console.exe replicante.txt LICENSE.txt LEGGIMI.txt Spkplz/A Spkplz/È; do
  [[ -e $folder/$file ]] || fail "the zip lacks $file"
done
[[ ! -s $folder/replicante.txt ]] || fail "the knowledge file is not empty"
for program in ilvea ilvea-console; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$folder/$program.exe" | awk '/DLL Name/ {print tolower($3)}')
  for dll in $dlls; do
    case $dll in
      advapi32.dll | bcrypt.dll | comctl32.dll | gdi32.dll | kernel32.dll | msvcrt.dll | \
        shell32.dll | user32.dll | uxtheme.dll | winmm.dll | ole32.dll) ;;
      *) fail "$program.exe needs $dll, which Windows does not have" ;;
    esac
  done
done

# The window, from the unpacked folder as a double click starts it.
(cd "$folder" && exec wine ./ilvea.exe >"$work/window.out" 2>&1) &
pid=$!
wine "$probe_exe" wait 30 || fail "the window did not appear"
wait_for_start_up "$probe_exe"
wine "$probe_exe" quit
wait "$pid" || fail "the window did not end cleanly"
pid=

# The terminal front end learns into the unpacked folder's knowledge file.
console_learns "$folder" ./ilvea-console.exe "$folder/replicante.txt"
echo "ok: the unpacked zip runs as a portable copy"
