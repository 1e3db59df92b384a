#!/usr/bin/env bash
# The Debian packages as a user meets them. Built by scripts/package.sh from
# two clones of the last commit, in different folders and one after the other:
# the packages must be byte for byte the same, and lintian finds nothing.
# Published by scripts/publish-apt.sh as a signed repository, then installed
# from it with apt-get as a user would: ilvea-console alone first (no Qt comes
# with it), used by an ordinary user with an empty home; then ilvea, the window
# started from its desktop entry under Xvfb and on a Wayland-only session, and
# without any display. A newer version published then comes with apt-get
# upgrade, the user's data kept; purging leaves nothing in /usr. Last, the
# packages unpacked into a temporary folder must run from there.
#
# It installs and removes packages and an apt source on this machine: run it
# as root on a machine that may be changed (CI), or through sudo. It builds the
# last commit: commit first.
set -euo pipefail
cd "$(dirname "$0")/../.."
app_id=io.github.ilvea.Ilvea
packages=(ilvea ilvea-console ilvea-data)
scripts/setup.sh test

root=()
if ((EUID != 0)); then root=(sudo); fi
apt_get() { "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 "$@"; }
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
# Where a user puts the repository's key and source (README).
keyring=/etc/apt/keyrings/ilvea.gpg
source_list=/etc/apt/sources.list.d/ilvea.list

# One package test at a time on a machine: two would install and remove the
# same packages under each other. (apt-get waits, too, for other users of dpkg.)
lock=/tmp/ilvea-package-test.lock
[[ -e $lock ]] || : >"$lock"
chmod a+r "$lock" 2>/dev/null || true
exec 9<"$lock"
flock -w 900 9 || { echo "package test: another one holds the machine" >&2; exit 1; }
if [[ ${CI:-} != true ]]; then
  for package in "${packages[@]}"; do
    if installed "$package"; then
      echo "package test: skipped: $package is installed here, and the test would remove it (CI=true runs it anyway)"
      exit 0
    fi
  done
  if [[ -e $source_list || -e $keyring ]]; then
    echo "package test: skipped: $source_list or $keyring is here, and the test would replace it (CI=true runs it anyway)"
    exit 0
  fi
fi
work=$(mktemp -d)
chmod 755 "$work"
# The ordinary user may not be able to read this checkout (CI's may sit in
# root's home): the helpers it runs are copied where it can.
here=$work/tools
mkdir "$here"
cp tests/packaging/window_check.sh tests/packaging/wayland_check.sh tests/packaging/played_letters.py "$here"
# apt keeps the lists of a source in files named by its address.
lists_of_source() { echo "/var/lib/apt/lists/${work//\//_}"; }
cleanup() {
  local present=()
  for package in "${packages[@]}"; do
    if installed "$package"; then present+=("$package"); fi
  done
  if ((${#present[@]})); then apt_get purge -y -qq "${present[@]}" >/dev/null || true; fi
  "${root[@]}" rm -f "$source_list" "$keyring" "$(lists_of_source)"_*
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
# Teaches the terminal front end a sentence and asks about it: the answer must
# come from what it learned (into DATA, the user's data folder).
console_answers() {
  local home_dir=$1 data=$2
  printf 'il cielo \xc3\xa8 blu\ncielo?\n/esci\n' |
    as_user "$home_dir" /usr/bin/ilvea-console --clock 10:00:00 >"$work/console.out"
  [[ -d $data ]] || fail "no data folder $data"
  [[ $(stat -c %a "$data") == 700 ]] || fail "$data is not private: $(stat -c %a "$data")"
  LC_ALL=C grep -q $'^il cielo \xe8 blu' "$data/replicante.txt" ||
    fail "the statement was not learned into $data/replicante.txt: $(od -c "$data/replicante.txt")"
  local transcript
  transcript=$(tr -d '\r' <"$work/console.out")
  grep -qx '>cielo?' <<<"$transcript" || fail "no echo of the question: $transcript"
  grep -A1 -x '>cielo?' <<<"$transcript" | grep -q $'^>il cielo \xc3\xa8 blu' ||
    fail "the question was not answered: $transcript"
}
# What apt-get would install for PACKAGE on a system that has nothing yet.
fresh_install_of() {
  : >"$work/empty-status"
  apt-get install -s -qq -o Dir::State::status="$work/empty-status" "$1" | awk '/^Inst / {print $2}'
}
# apt-get update for this repository alone: the machine's other sources stay
# as they are, and nothing is fetched from the network.
update_from_repository() {
  apt_get update -o Dir::Etc::SourceList="$source_list" -o Dir::Etc::SourceParts=- \
    -o APT::Get::List-Cleanup=0 >"$work/update.out" 2>&1 || fail "apt-get update: $(cat "$work/update.out")"
  ! grep -q "^[WE]:" "$work/update.out" || fail "apt-get update complained: $(cat "$work/update.out")"
}
version_of() { dpkg-query -W -f='${Version}' "$1"; }

step "the PNG icons are the SVG icon's"
for size in 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" "packaging/icons/$app_id.svg" |
    cmp -s - "packaging/icons/${size}x${size}/$app_id.png" ||
    fail "packaging/icons/${size}x${size}/$app_id.png is not the SVG icon's: run scripts/make_icons.sh"
done

step "build the packages from two clones in different folders, one after the other"
first=$work/first/ilvea
second=$work/second/elsewhere/another-name
git clone -q --no-hardlinks . "$first"
git clone -q --no-hardlinks . "$second"
(cd "$first" && scripts/package.sh)
sleep 1
(cd "$second" && scripts/package.sh) >/dev/null
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
upstream=${version%-*}
for package in "${packages[@]}" ilvea-dbgsym ilvea-console-dbgsym; do
  debs=("$first/build/package/${package}_${version}"_*.deb)
  [[ -f ${debs[0]} ]] || fail "no package $package $version in $first/build/package"
  cmp "${debs[0]}" "$second/build/package/$(basename "${debs[0]}")" ||
    fail "the two builds of $(basename "${debs[0]}") differ (diffoscope shows where)"
done

step "lintian"
lintian --fail-on error,warning "$first/build/package/ilvea_${version}_amd64.changes"

step "the dependencies: the terminal front end needs no Qt, the window all that Qt loads"
deb_field() { dpkg-deb -f "$first/build/package/$1_${version}_$2.deb" "$3"; }
depends=$(deb_field ilvea amd64 Depends)
for package in ilvea-console qt6-qpa-plugins qt6-wayland libqt6svg6; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "ilvea's Depends lacks $package: $depends"
done
recommends=$(deb_field ilvea amd64 Recommends)
for package in fonts-urw-base35 fonts-dancingscript qt6-translations-l10n; do
  grep -Eq "(^|, )$package( |,|$)" <<<"$recommends" || fail "ilvea's Recommends lacks $package: $recommends"
done
! grep -qi "qt" <<<"$(deb_field ilvea-console amd64 Depends)" ||
  fail "ilvea-console depends on Qt: $(deb_field ilvea-console amd64 Depends)"
[[ $(deb_field ilvea-data all Architecture) == all ]] || fail "ilvea-data is not Architecture: all"

step "the manual pages in the packages carry version $upstream, in English and in Italian"
for page in usr/share/man/man1/ilvea.1.gz usr/share/man/it/man1/ilvea.1.gz \
  usr/share/man/man1/ilvea-console.1.gz usr/share/man/it/man1/ilvea-console.1.gz; do
  package=ilvea
  [[ $page != *ilvea-console* ]] || package=ilvea-console
  dpkg-deb --fsys-tarfile "$first/build/package/${package}_${version}_amd64.deb" |
    tar -xO "./$page" | zcat | grep -q "^\.TH .* \"Ilvea $upstream\"" || fail "$page does not say Ilvea $upstream"
done

step "a newer version, with the version changed in CMakeLists.txt, the changelog and the metainfo"
newer=$upstream.1
third=$work/third/ilvea
git clone -q --no-hardlinks . "$third"
(
  cd "$third"
  sed -i "s/^project(ilvea VERSION [0-9.]*/project(ilvea VERSION $newer/" CMakeLists.txt
  sed -i "s|<releases>|&\n    <release version=\"$newer\" date=\"$(date -u +%F)\"/>|" packaging/$app_id.metainfo.xml
  {
    printf 'ilvea (%s-1) unstable; urgency=medium\n\n  * A newer version, for the upgrade test.\n\n' "$newer"
    printf ' -- The Ilvea developers <ilvea-dev@lists.example.org>  %s\n\n' "$(date -uR)"
    cat debian/changelog
  } >changelog.new
  mv changelog.new debian/changelog
  git -c user.name=test -c user.email=test@example.org commit -qam "Version $newer"
  scripts/package.sh >/dev/null
)
[[ -f $third/build/package/ilvea_${newer}-1_amd64.deb ]] || fail "no package of version $newer"

step "publish the packages as a signed apt repository"
(cd "$first" && scripts/publish-apt.sh)
repo=$first/build/apt
for file in Packages Release Release.gpg InRelease ilvea.gpg "ilvea-console_${version}_amd64.deb"; do
  [[ -s $repo/$file ]] || fail "the repository lacks $file"
done
gpgv --keyring "$repo/ilvea.gpg" "$repo/InRelease" 2>/dev/null || fail "InRelease: no good signature"
gpgv --keyring "$repo/ilvea.gpg" "$repo/Release.gpg" "$repo/Release" 2>/dev/null ||
  fail "Release.gpg: no good signature"
sed 's/^Label: Ilvea/Label: Somebody else/' "$repo/InRelease" >"$work/InRelease.changed"
! gpgv --keyring "$repo/ilvea.gpg" "$work/InRelease.changed" 2>/dev/null ||
  fail "a changed InRelease still passes"

step "add the repository as a user does, and install ilvea-console alone"
"${root[@]}" install -D -m 644 "$repo/ilvea.gpg" "$keyring"
echo "deb [signed-by=$keyring] file:$repo ./" | "${root[@]}" tee "$source_list" >/dev/null
update_from_repository
apt_get install -y -qq ilvea-console >/dev/null
{ installed ilvea-console && installed ilvea-data; } || fail "ilvea-console and ilvea-data are not installed"
! installed ilvea || fail "installing ilvea-console installed ilvea too"
fresh_install_of ilvea-console >"$work/console-closure"
! grep -Ei "qt|wayland|libx11|libgl" "$work/console-closure" ||
  fail "ilvea-console would bring graphical packages to a new system: $(tr '\n' ' ' <"$work/console-closure")"
fresh_install_of ilvea >"$work/window-closure"
for package in libqt6widgets6 qt6-qpa-plugins fonts-urw-base35 fonts-dancingscript; do
  grep -qx "$package" "$work/window-closure" || fail "ilvea would not bring $package to a new system"
done
echo "on a new system ilvea-console brings $(wc -l <"$work/console-closure") packages, ilvea $(wc -l <"$work/window-closure")"

step "the terminal front end learns into the user's data folder and answers"
home=$(new_home console)
data=$home/.local/share/ilvea
console_answers "$home" "$data"
[[ $(man -w ilvea-console) == /usr/share/man/man1/ilvea-console.1.gz ]] || fail "man ilvea-console: $(man -w ilvea-console)"
[[ $(man -L it -w ilvea-console) == /usr/share/man/it/man1/ilvea-console.1.gz ]] ||
  fail "the Italian man ilvea-console: $(man -L it -w ilvea-console)"

step "install ilvea, the window"
apt_get install -y -qq ilvea >/dev/null
desktop-file-validate "/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "/usr/share/metainfo/$app_id.metainfo.xml"
for package in "${packages[@]}"; do
  copyright=/usr/share/doc/$package/copyright
  diff <(sed -n '/^ Permission/,$p' "$copyright" | sed 's/^ //; s/^\.$//') <(sed -n '/^Permission/,$p' LICENSE) ||
    fail "the licence in $copyright is not LICENSE"
done
installed_files=$(dpkg-query -L "${packages[@]}")

step "the window, started from its desktop entry, shows its icon and spells a reply with the installed letter sounds"
printf '[voice]\ndevice = cap\n' >"$data/ilvea.ini"
[[ $EUID != 0 ]] || chown nobody:nogroup "$data/ilvea.ini"
as_user "$home" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" \
  bash "$here/window_check.sh" "/usr/share/applications/$app_id.desktop" \
  "/usr/share/applications/$app_id.desktop" \
  /usr/share/ilvea/Spkplz $'il cielo \xc3\xa8 blu'

step "the window opens on a Wayland-only session"
as_user "$home" timeout 120 bash "$here/wayland_check.sh" /usr/bin/ilvea "$app_id"

step "the window without a display says so in Italian, names ilvea-console, and ends with status 1"
status=0
as_user "$home" timeout 60 /usr/bin/ilvea 2>"$work/no-display.err" || status=$?
{ ((status == 1)) && grep -q "usa ilvea-console" "$work/no-display.err"; } ||
  fail "status $status: $(cat "$work/no-display.err")"

step "publish version $newer: apt-get upgrade takes it, and the user's data stays"
cp "$data/replicante.txt" "$work/learned-before"
(cd "$first" && scripts/publish-apt.sh "$third"/build/package/ilvea{,-console,-data}_"$newer"-1_*.deb >/dev/null)
update_from_repository
apt_get upgrade -y -qq >/dev/null
for package in "${packages[@]}"; do
  [[ $(version_of "$package") == "$newer-1" ]] || fail "$package is at $(version_of "$package") after the upgrade"
done
[[ $(/usr/bin/ilvea-console --version) == "ilvea-console $newer" ]] || fail "ilvea-console --version: $(/usr/bin/ilvea-console --version)"
cmp -s "$work/learned-before" "$data/replicante.txt" || fail "the upgrade changed $data/replicante.txt"
printf 'cielo?\n/esci\n' | as_user "$home" /usr/bin/ilvea-console --clock 10:00:00 >"$work/upgraded.out"
grep -q $'^>il cielo \xc3\xa8 blu' <(tr -d '\r' <"$work/upgraded.out") ||
  fail "after the upgrade she forgot: $(cat "$work/upgraded.out")"

step "purge the packages: nothing of them is left in /usr"
installed_files+=$'\n'$(dpkg-query -L "${packages[@]}")
apt_get purge -y -qq "${packages[@]}" >/dev/null
left=()
while IFS= read -r path; do
  [[ $path == /usr/* && -e $path ]] || continue
  # A folder that other packages share (/usr/share/man/man1) stays with them.
  if [[ -d $path ]] && dpkg-query -S "$path" >/dev/null 2>&1; then continue; fi
  left+=("$path")
done <<<"$installed_files"
((${#left[@]} == 0)) || fail "left after removal: ${left[*]}"
[[ ! -e /usr/bin/ilvea && ! -e /usr/bin/ilvea-console && ! -e /usr/share/ilvea ]] ||
  fail "a program or /usr/share/ilvea is left"

step "the packages unpacked into a temporary folder run from there and find their letter sounds"
unpacked=$work/unpacked
for package in "${packages[@]}"; do
  dpkg -x "$(echo "$first/build/package/${package}_${version}"_*.deb)" "$unpacked"
done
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
