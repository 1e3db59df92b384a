#!/usr/bin/env bash
# The Debian package as a user meets it: built by scripts/package.sh, checked
# by lintian, installed with apt-get (so that its dependencies resolve), used by
# an ordinary user with an empty home (the terminal front end learns and
# answers, the window opens with its icon and spells a reply with the installed
# letter sounds, and opens on a Wayland-only session too), removed without a
# trace in /usr; then the same tree unpacked into a temporary folder, which
# must run from there.
#
# It installs and removes the package ilvea on this machine: run it as root on
# a machine that may be changed (CI), or through sudo.
set -euo pipefail
cd "$(dirname "$0")/../.."
app_id=io.github.ilvea.Ilvea
scripts/setup.sh test

root=()
if ((EUID != 0)); then root=(sudo); fi
# One package test at a time on a machine: two would install and remove the
# same package under each other. (apt-get waits, too, for other users of dpkg.)
lock=/tmp/ilvea-package-test.lock
[[ -e $lock ]] || : >"$lock"
chmod a+r "$lock" 2>/dev/null || true
exec 9<"$lock"
flock -w 900 9 || { echo "package test: another one holds the machine" >&2; exit 1; }
if dpkg-query -W -f='${Status}' ilvea 2>/dev/null | grep -q "install ok installed" && [[ ${CI:-} != true ]]; then
  echo "package test: skipped: ilvea is installed here, and the test would remove it (CI=true runs it anyway)"
  exit 0
fi
work=$(mktemp -d)
chmod 755 "$work"
# The ordinary user may not be able to read this checkout (CI's may sit in
# root's home): the helpers it runs are copied where it can.
here=$work/tools
mkdir "$here"
cp tests/packaging/window_check.sh tests/packaging/wayland_check.sh tests/packaging/played_letters.py "$here"
cleanup() {
  if dpkg-query -W -f='${Status}' ilvea 2>/dev/null | grep -q "install ok installed"; then
    "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y -qq ilvea >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "package test: $*" >&2
  exit 1
}
step() { echo "== $*"; }

# Runs a command as an ordinary user whose home is HOME_DIR and whose
# environment holds nothing else: as nobody when this runs as root, else as
# the caller.
as_user() {
  local home_dir=$1
  shift
  local user=()
  if ((EUID == 0)); then user=(setpriv --reuid=nobody --regid=nogroup --clear-groups); fi
  (cd "$home_dir" && "${user[@]}" env -i HOME="$home_dir" PATH=/usr/bin:/bin LANG=C.UTF-8 \
    ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$home_dir/asoundrc" "$@")
}
# A new empty home for the ordinary user, with an ALSA device "cap" that
# appends everything played to cap.raw there.
new_home() {
  local home_dir=$work/$1
  mkdir "$home_dir"
  printf 'pcm.cap { type file; slave.pcm "null"; file "%s/cap.raw"; format "raw"; truncate false }\n' \
    "$home_dir" >"$home_dir/asoundrc"
  if ((EUID == 0)); then chown -R nobody:nogroup "$home_dir"; fi
  echo "$home_dir"
}

step "the PNG icons are the SVG icon's"
for size in 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" "packaging/icons/$app_id.svg" |
    cmp -s - "packaging/icons/${size}x${size}/$app_id.png" ||
    fail "packaging/icons/${size}x${size}/$app_id.png is not the SVG icon's: run scripts/make_icons.sh"
done

step "build the package"
scripts/package.sh
debs=(build/package/ilvea_*_amd64.deb)
((${#debs[@]} == 1)) || fail "expected one package in build/package, found: ${debs[*]}"
deb=$PWD/${debs[0]}

step "lintian"
# The one warning that stays: a package made outside Debian closes no ITP bug.
lintian --fail-on error,warning --suppress-tags initial-upload-closes-no-bugs "$deb"

step "the changelog, the AppStream release and the manual pages name the package's version"
version=$(dpkg-deb -f "$deb" Version)
upstream=${version%-*}
head -n 1 packaging/changelog | grep -q "^ilvea ($version) " ||
  fail "packaging/changelog does not begin with version $version"
grep -q "<release version=\"$upstream\"" "packaging/$app_id.metainfo.xml" ||
  fail "packaging/$app_id.metainfo.xml has no release $upstream"
for page in packaging/ilvea.1 packaging/ilvea-console.1; do
  grep -q "^\.TH .* \"Ilvea $upstream\"" "$page" || fail "$page does not say Ilvea $upstream"
done

step "the dependencies name what Qt loads at run time"
# This machine has them all; a fresh one gets only what Depends names.
depends=$(dpkg-deb -f "$deb" Depends)
for package in qt6-qpa-plugins qt6-wayland libqt6svg6; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
grep -q qt6-translations-l10n <<<"$(dpkg-deb -f "$deb" Recommends)" ||
  fail "Recommends lacks qt6-translations-l10n"

step "install with apt-get"
"${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 install -y -qq "$deb" >/dev/null
installed=$(dpkg-query -L ilvea)
desktop-file-validate "/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
grep -q "Permission is hereby granted" /usr/share/doc/ilvea/copyright || fail "no licence in the copyright file"
diff <(sed -n '/^ Permission/,$p' /usr/share/doc/ilvea/copyright | sed 's/^ //; s/^\.$//') \
  <(sed -n '/^Permission/,$p' LICENSE) || fail "the copyright file's licence is not LICENSE"

step "the terminal front end learns into the user's data folder and answers"
home=$(new_home console)
printf 'il cielo \xc3\xa8 blu\ncielo?\n/esci\n' |
  as_user "$home" /usr/bin/ilvea-console --clock 10:00:00 >"$work/console.out"
data=$home/.local/share/ilvea
[[ -d $data ]] || fail "no data folder $data"
[[ $(stat -c %a "$data") == 700 ]] || fail "$data is not private: $(stat -c %a "$data")"
LC_ALL=C grep -q $'^il cielo \xe8 blu' "$data/replicante.txt" ||
  fail "the statement was not learned into $data/replicante.txt: $(od -c "$data/replicante.txt")"
transcript=$(tr -d '\r' <"$work/console.out")
grep -qx '>cielo?' <<<"$transcript" || fail "no echo of the question: $transcript"
grep -A1 -x '>cielo?' <<<"$transcript" | grep -q $'^>il cielo \xc3\xa8 blu' ||
  fail "the question was not answered: $transcript"

step "the window, started from its desktop entry, shows its icon and spells a reply with the installed letter sounds"
printf '[voice]\ndevice = cap\n' >"$data/ilvea.ini"
[[ $EUID != 0 ]] || chown nobody:nogroup "$data/ilvea.ini"
as_user "$home" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" \
  bash "$here/window_check.sh" "/usr/share/applications/$app_id.desktop" \
  "/usr/share/applications/$app_id.desktop" \
  /usr/share/ilvea/Spkplz $'il cielo \xc3\xa8 blu'

step "the window opens on a Wayland-only session"
as_user "$home" timeout 120 bash "$here/wayland_check.sh" /usr/bin/ilvea "$app_id"

step "remove the package: nothing of it is left in /usr"
"${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 purge -y -qq ilvea >/dev/null
left=()
while IFS= read -r path; do
  [[ $path == /usr/* && -e $path ]] || continue
  # A folder that other packages share (/usr/share/man/man1) stays with them.
  if [[ -d $path ]] && dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
  left+=("$path")
done <<<"$installed"
((${#left[@]} == 0)) || fail "left after removal: ${left[*]}"
[[ ! -e /usr/bin/ilvea && ! -e /usr/share/ilvea ]] || fail "/usr/bin/ilvea or /usr/share/ilvea is left"

step "the package unpacked into a temporary folder runs from there and finds its letter sounds"
unpacked=$work/unpacked
dpkg -x "$deb" "$unpacked"
home=$(new_home unpacked-home)
data=$home/.local/share/ilvea
mkdir -p "$data"
chmod 700 "$data"
printf 'il cielo \xe8 blu . \r\n' >"$data/replicante.txt"
printf '[voice]\ndevice = cap\n' >"$data/ilvea.ini"
[[ $EUID != 0 ]] || chown -R nobody:nogroup "$home"
printf '/parla\ncielo?\n/esci\n' |
  as_user "$home" "$unpacked/usr/bin/ilvea-console" --clock 10:00:00 >"$work/unpacked.out"
python3 "$here/played_letters.py" "$home/cap.raw" "$unpacked/usr/share/ilvea/Spkplz" \
  $'il cielo \xc3\xa8 blu' || fail "the unpacked terminal front end: $(cat "$work/unpacked.out")"
rm "$home/cap.raw"
as_user "$home" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" \
  bash "$here/window_check.sh" "$unpacked/usr/bin/ilvea" \
  "$unpacked/usr/share/applications/$app_id.desktop" "$unpacked/usr/share/ilvea/Spkplz" \
  $'il cielo \xc3\xa8 blu'

echo "package test: all passed"
