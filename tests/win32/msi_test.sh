#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine: installed without a
# window (msiexec /i /qn) for this user alone, it puts the programs and the
# letter sounds in %LOCALAPPDATA%\Programs\Ilvea, a shortcut in the Start menu
# and an entry among the installed programs with its version and uninstaller.
# Started from the shortcut, the window keeps its data in %APPDATA%\Ilvea, and
# so does the terminal front end. A newer installer (made from the same files
# by scripts/make-msi.sh) replaces it in place; uninstalling (msiexec /x /qn)
# removes everything but the user's data.
#   msi_test.sh MSI ZIP PROBE_EXE WINEPREFIX
set -euo pipefail
cd "$(dirname "$0")/../.."
msi=$(realpath "$1")
zip=$(realpath "$2")
probe_exe=$(realpath "$3")
export WINEPREFIX=$4 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=C.UTF-8
version=$(basename "$msi" | sed -n 's/^ilvea-\(.*\)-x64\.msi$/\1/p')
[[ -n $version ]] || { echo "FAIL: $msi is not named ilvea-VERSION-x64.msi" >&2; exit 1; }
work=$(mktemp -d)
pid=
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
# shellcheck source=tests/win32/started_programs.sh
. "tests/win32/started_programs.sh"
windows_folder() { winepath -u "$(wine cmd /c echo "%$1%" | tr -d '\r')"; }
appdata=$(windows_folder APPDATA)
installed=$(windows_folder LOCALAPPDATA)/Programs/Ilvea
shortcut=$appdata/Microsoft/Windows/Start\ Menu/Programs/Ilvea.lnk
data=$appdata/Ilvea
# The user's own Ilvea data in this prefix, if any, is put back afterwards.
[[ ! -e $data ]] || mv "$data" "$work/data-before"
cleanup() {
  if [[ -n $pid ]]; then
    # A window still running would keep its program from being uninstalled.
    wine "$probe_exe" quit >/dev/null 2>&1 || true
    wine "$probe_exe" gone 10 >/dev/null 2>&1 || true
    kill "$pid" 2>/dev/null || true
  fi
  wine msiexec /x "$msi" /qn >/dev/null 2>&1 || true
  [[ ! -e $work/newer.msi ]] || wine msiexec /x "$work/newer.msi" /qn >/dev/null 2>&1 || true
  rm -rf "$data"
  [[ ! -e $work/data-before ]] || mv "$work/data-before" "$data"
  rm -rf "$work"
}
trap cleanup EXIT
[[ ! -e $installed ]] || fail "$installed is there before the install"

# The product codes of the installed programs named Ilvea, one a line.
products() { wine uninstaller --list | tr -d '\r' | awk -F'\\|\\|\\|' '$2 == "Ilvea" {print $1}'; }
# An installed program's entry, from whichever hive Wine keeps it in.
entry_value() {
  local product=$1 name=$2 hive
  for hive in HKCU HKLM; do
    wine reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product" /v "$name" 2>/dev/null |
      tr -d '\r' | awk -v name="$name" '$1 == name {sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print; exit}' && return
  done
}
# Installed for this user: the files, the shortcut, one entry of VERSION.
check_installed() {
  local expected=$1
  for file in ilvea.exe ilvea-console.exe LICENSE.txt; do
    [[ -s $installed/$file ]] || fail "$installed lacks $file"
  done
  # No knowledge file beside the programs: that would make the folder a
  # portable copy, and the user's data would land among the programs.
  [[ ! -e $installed/replicante.txt ]] || fail "the installer put replicante.txt beside the programs"
  for sound in data/Spkplz/*; do
    cmp -s "$sound" "$installed/Spkplz/$(basename "$sound")" || fail "$installed/Spkplz lacks $(basename "$sound")"
  done
  [[ -f $shortcut ]] || fail "no Start-menu shortcut $shortcut"
  LC_ALL=C grep -aq "ilvea.exe" "$shortcut" || fail "the shortcut does not start ilvea.exe"
  mapfile -t codes < <(products)
  ((${#codes[@]} == 1)) || fail "expected one installed Ilvea, found ${#codes[@]}: ${codes[*]}"
  product=${codes[0]}
  [[ $(entry_value "$product" DisplayVersion) == "$expected" ]] ||
    fail "the entry of $product says version $(entry_value "$product" DisplayVersion), not $expected"
  [[ $(entry_value "$product" UninstallString) == "MsiExec.exe /X$product" ]] ||
    fail "the entry of $product has no uninstaller: $(entry_value "$product" UninstallString)"
}

wine msiexec /i "$msi" /qn || fail "msiexec /i $msi failed"
check_installed "$version"
echo "ok: installed for this user, with a shortcut and an entry of version $version"

# The window, started from the shortcut as the Start menu starts it.
wine start /wait "$(winepath -w "$shortcut")" >"$work/window.out" 2>&1 &
pid=$!
wine "$probe_exe" wait 30 || fail "the window did not appear"
# The first start makes the data folder and says where it is.
for _ in $(seq 100); do
  wine "$probe_exe" message >"$work/notice" && break
  sleep 0.1
done
grep -q 'AppData\\Roaming\\Ilvea' "$work/notice" || fail "no notice of the data folder: $(cat "$work/notice")"
wine "$probe_exe" ok
wait_for_start_up "$probe_exe"
wine "$probe_exe" quit
wait "$pid" || fail "the window did not end cleanly"
pid=
[[ -f $data/replicante.txt ]] || fail "the window made no data folder $data"
console_learns "$work" "$installed/ilvea-console.exe" "$data/replicante.txt"
echo "ok: the installed programs keep their data in %APPDATA%\\Ilvea"

newer=$version.1
unzip -q "$zip" -d "$work/unzipped"
scripts/make-msi.sh "$work"/unzipped/ilvea-*-windows-x64 "$newer" "$work/newer.msi"
wine msiexec /i "$work/newer.msi" /qn || fail "msiexec /i of version $newer failed"
check_installed "$newer"
cmp -s "$work/learned" "$data/replicante.txt" || fail "the upgrade changed $data/replicante.txt"
echo "ok: version $newer replaced $version in place, the data kept"

wine msiexec /x "$work/newer.msi" /qn || fail "msiexec /x failed"
[[ ! -e $installed ]] || fail "left after uninstalling: $(find "$installed")"
[[ ! -e $shortcut ]] || fail "the shortcut is left after uninstalling"
[[ -z $(products) ]] || fail "the entry is left after uninstalling: $(products)"
cmp -s "$work/learned" "$data/replicante.txt" || fail "uninstalling did not keep $data/replicante.txt"
echo "ok: uninstalled, all but the user's data removed"
