#!/usr/bin/env bash
# Publishes Debian packages as a signed apt repository in build/apt/: the
# packages, their index (Packages), Release signed (Release.gpg) and clear-signed
# (InRelease) with the repository's own key, and that key's public half
# (ilvea.gpg) for the users' signed-by.
#   scripts/publish-apt.sh [DEB...]    (default: build/package/*.deb, from scripts/package.sh)
# The repository keeps the packages published before, so apt finds the newest
# and `apt update && apt upgrade` takes it. The key is made on the first run and
# kept in build/apt-key/: keep that folder, for a new key makes every user
# fetch ilvea.gpg again.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
scripts/setup.sh package
repo=$PWD/build/apt
export GNUPGHOME=$PWD/build/apt-key
key_name="Ilvea apt repository <ilvea-dev@lists.example.org>"

debs=("$@")
if ((${#debs[@]} == 0)); then
  for deb in build/package/*.deb; do
    # Debug symbols belong in a repository of their own.
    [[ $deb == *-dbgsym_* ]] || debs+=("$deb")
  done
fi
((${#debs[@]} > 0)) || { echo "publish-apt.sh: no packages: run scripts/package.sh first" >&2; exit 1; }

if [[ ! -d $GNUPGHOME ]]; then
  echo "publish-apt.sh: making the repository's signing key in $GNUPGHOME"
  mkdir -p "$GNUPGHOME"
  chmod 700 "$GNUPGHOME"
  gpg --batch --quiet --passphrase '' --quick-gen-key "$key_name" ed25519 sign never
fi
fingerprint=$(gpg --batch --quiet --with-colons --list-secret-keys "$key_name" | awk -F: '/^fpr/ {print $10; exit}')

mkdir -p "$repo"
cp "${debs[@]}" "$repo"/
cd "$repo"
rm -f Packages Packages.gz Release Release.gpg InRelease
apt-ftparchive packages . >Packages
gzip -9 -n -k Packages
# (Release is written aside first: it must not list itself.)
apt-ftparchive \
  -o APT::FTPArchive::Release::Origin=Ilvea \
  -o APT::FTPArchive::Release::Label=Ilvea \
  -o APT::FTPArchive::Release::Description="Ilvea, a chat companion who talks Italian" \
  release . >"$GNUPGHOME/Release"
mv "$GNUPGHOME/Release" Release
gpg --batch --quiet --yes --local-user "$fingerprint" --clearsign -o InRelease Release
gpg --batch --quiet --yes --local-user "$fingerprint" --armor --detach-sign -o Release.gpg Release
gpg --batch --quiet --yes --export "$fingerprint" >ilvea.gpg
echo "publish-apt.sh: $repo: $(grep -c '^Package:' Packages) packages, signed by $fingerprint"
echo "publish-apt.sh: users add it with"
echo "  sudo install -D -m 644 $repo/ilvea.gpg /etc/apt/keyrings/ilvea.gpg"
echo "  echo 'deb [signed-by=/etc/apt/keyrings/ilvea.gpg] file:$repo ./' | sudo tee /etc/apt/sources.list.d/ilvea.list"
