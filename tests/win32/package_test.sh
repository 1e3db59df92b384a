#!/usr/bin/env bash
# The Windows zip as a new user gets it: unpacked, it holds both programs,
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

unzip -q "$zip" -d "$work"
folder=$(echo "$work"/ilvea-*-windows-x64)
for file in ilvea.exe ilvea-console.exe replicante.txt LICENSE.txt LEGGIMI.txt Spkplz/A; do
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
for _ in $(seq 100); do
  wine "$probe_exe" text 101 | grep -q "Ilvea connected" && break
  sleep 0.1
done
wine "$probe_exe" text 101 | grep -q "caricamento database" || fail "the window did not start up"
wine "$probe_exe" quit
wait "$pid" || fail "the window did not end cleanly"
pid=

# The terminal front end learns into the unpacked folder's knowledge file.
printf 'il cielo \xc3\xa8 blu\n' | (cd "$folder" && wine ./ilvea-console.exe >"$work/console.out" 2>&1) ||
  fail "ilvea-console.exe failed: $(cat "$work/console.out")"
printf 'il cielo \xe8 blu  . \r\n' >"$work/learned"
cmp -s "$work/learned" "$folder/replicante.txt" ||
  fail "the portable folder did not learn: $(od -c "$folder/replicante.txt")"
echo "ok: the unpacked zip runs as a portable copy"
