#!/usr/bin/env bash
# Builds the Windows packages of both programs (static, no runtime DLLs):
#   scripts/package-windows.sh [JOBS]
# build/package/ilvea-VERSION-windows-x64.zip, the portable copy: the programs,
# the letter sounds, an empty knowledge file (so the unpacked folder is the
# application folder), the licence and a short read-me;
# build/package/ilvea-VERSION-x64.msi, the installer (scripts/make-msi.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
jobs=${1:-$(nproc)}
cmake --preset mingw >/dev/null
cmake --build --preset mingw -j "$jobs" --target ilvea ilvea-console
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/mingw/CMakeCache.txt)
name=ilvea-$version-windows-x64

out=build/package
stage=$out/$name
msi=$out/ilvea-$version-x64.msi
rm -rf "$stage" "$out/$name.zip" "$msi"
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
DDE acceso, Ilvea parla nel canale. Ilvea -> Cosa so... mostra le frasi che ha
imparato e le fa dimenticare o ricordare di nuovo (in dimenticate.txt).

ENGLISH
Double-click ilvea.exe: the chat window opens. Type a line into the box at the
bottom and press Enter; Ilvea chats in Italian. This folder is the application
folder: what she learns (replicante.txt), the names (voc.ilvea.txt), the log
(IlveaLOG.txt) and the settings (ilvea.ini) stay here, so the folder can move
anywhere, a USB stick too. ilvea-console.exe is the same chat in a Command
Prompt window. The mIRCBot menu unlocks when the access code is typed as a line
(52907418 by default); with mIRC running and its DDE server on, Ilvea talks in
its channel. Ilvea -> Cosa so... shows the sentences she has learned and makes
her forget them or remember them again (recorded in dimenticate.txt).

Licence: MIT, see LICENSE.txt.
TEXT
# The zip: names in UTF-8 with the flag that says so (Info-ZIP's zip sets none,
# and readers then take «È» as CP437), in a fixed order with fixed times,
# whenever it is made.
python3 - "$out" "$name" <<'PYTHON'
import pathlib
import sys
import zipfile

out, name = pathlib.Path(sys.argv[1]), sys.argv[2]
files = sorted(path for path in (out / name).rglob("*") if path.is_file())
with zipfile.ZipFile(out / f"{name}.zip", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for path in files:
        entry = zipfile.ZipInfo(path.relative_to(out).as_posix(), date_time=(2026, 1, 1, 0, 0, 0))
        entry.external_attr = 0o644 << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        archive.writestr(entry, path.read_bytes())
PYTHON
scripts/make-msi.sh "$stage" "$version" "$msi"
rm -rf "$stage"
echo "$out/$name.zip ($(stat -c %s "$out/$name.zip") bytes)"
echo "$msi ($(stat -c %s "$msi") bytes)"
