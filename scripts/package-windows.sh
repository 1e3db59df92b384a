#!/usr/bin/env bash
# Builds the portable Windows zip: both programs (static, no runtime DLLs), the
# letter sounds, an empty knowledge file (so the unpacked folder is the
# application folder: a portable copy), the licence and a short read-me.
#   scripts/package-windows.sh [JOBS]   → build/package/ilvea-VERSION-windows-x64.zip
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc)}
version=$(sed -n 's/^project(ilvea VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=ilvea-$version-windows-x64

cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs" --target ilvea ilvea-console

out=build/package
stage=$out/$name
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
for program in ilvea ilvea-console; do
  x86_64-w64-mingw32-strip -o "$stage/$program.exe" "build/mingw/bin/$program.exe"
done
cp -r data/Spkplz "$stage/Spkplz"
: >"$stage/replicante.txt"
# The licence and the read-me with Windows line ends, for Notepad of any age.
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"
sed 's/$/\r/' >"$stage/LEGGIMI.txt" <<TEXT
Ilvea $version per Windows (64 bit)

ITALIANO
Apri ilvea.exe con un doppio clic: si apre la finestra della chat. Scrivi una
frase nella casella in basso e premi Invio. Questa cartella e' la cartella
dell'applicazione: qui Ilvea tiene cio' che impara (replicante.txt), i nomi
(voc.ilvea.txt), il log (IlveaLOG.txt) e le impostazioni (ilvea.ini); spostala
dove vuoi, anche su una chiavetta. ilvea-console.exe e' la stessa chat in una
finestra del prompt dei comandi. Il menu mIRCBot si sblocca scrivendo il codice
di accesso come frase (predefinito 52907418); con mIRC aperto e il suo server
DDE acceso, Ilvea parla nel canale.

ENGLISH
Double-click ilvea.exe: the chat window opens. Type a line into the box at the
bottom and press Enter; Ilvea chats in Italian. This folder is the application
folder: what she learns (replicante.txt), the names (voc.ilvea.txt), the log
(IlveaLOG.txt) and the settings (ilvea.ini) stay here, so the folder can move
anywhere, a USB stick too. ilvea-console.exe is the same chat in a Command
Prompt window. The mIRCBot menu unlocks when the access code is typed as a line
(52907418 by default); with mIRC running and its DDE server on, Ilvea talks in
its channel.

Licence: MIT, see LICENSE.txt.
TEXT
# Fixed times and no extra attributes in the zip, whenever it is made.
find "$stage" -exec touch -h -d '2026-01-01 00:00:00 UTC' {} +
(cd "$out" && find "$name" -print | LC_ALL=C sort | zip -q -X -D "$name.zip" -@)
rm -rf "$stage"
echo "$out/$name.zip ($(stat -c %s "$out/$name.zip") bytes)"
