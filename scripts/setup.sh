#!/usr/bin/env bash
# Installs the Debian packages that Ilvea needs, skipping those already there.
#   scripts/setup.sh run      what building and running the program needs
#   scripts/setup.sh package  that, and what making the Debian packages, the apt
#                             repository and the Windows installer needs
#   scripts/setup.sh test     all that, and everything the tests use
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config libssl-dev libsodium-dev
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins qt6-translations-l10n
  libsndfile1-dev libasound2-dev libedit-dev
  fonts-urw-base35 fonts-dancingscript fonts-dejavu-core
)
package_packages=(dpkg-dev debhelper file apt-utils gpg wixl)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev qt6-base-private-dev
  xvfb xauth x11-xkb-utils imagemagick espeak-ng sox xdotool x11-utils twm libx11-dev
  ngircd weechat-headless weechat-plugins python3 locales tmux
  g++-mingw-w64-x86-64-posix wine wine64 zip unzip
  clang libclang-rt-14-dev clang-format shellcheck
  lintian desktop-file-utils appstream librsvg2-bin weston libglib2.0-bin man-db groff-base
  libc-l10n
)

packages=("${run_packages[@]}")
case "${1:-run}" in
  package) packages+=("${package_packages[@]}") ;;
  test) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

sudo=()
if ((EUID != 0)); then sudo=(sudo); fi
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  # With the recommended packages (Qt's platform plugins, WeeChat's and Wine's
  # helpers), as an ordinary install gets them.
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# The terminal tests run the program under Italian locales in UTF-8 and in
# Latin-1. They are listed in /etc/locale.gen, so that any later locale-gen
# makes them again (locale -a names them it_IT.utf8 and it_IT.iso88591).
if [[ "${1:-run}" == test ]]; then
  for entry in "it_IT.UTF-8 UTF-8" "it_IT.ISO-8859-1 ISO-8859-1"; do
    grep -qx "$entry" /etc/locale.gen || echo "$entry" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  done
  if (($(locale -a | grep -cxE 'it_IT\.(utf8|iso88591)') < 2)); then
    "${sudo[@]}" locale-gen --keep-existing
  fi
fi
