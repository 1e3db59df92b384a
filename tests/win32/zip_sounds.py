#!/usr/bin/env python3
"""Reads the Windows zip as readers that follow the format do (Python's
zipfile: a name without general-purpose flag bit 11 is CP437) and checks that
it holds every letter sound of SOUNDS, byte for byte, under its own name, and
that every name outside ASCII is marked UTF-8.

    zip_sounds.py ZIP SOUNDS"""
import pathlib
import sys
import zipfile

UTF8_FLAG = 0x800


def main():
    archive, sounds = zipfile.ZipFile(sys.argv[1]), pathlib.Path(sys.argv[2])
    entries = {entry.filename: entry for entry in archive.infolist()}
    tops = {name.split("/", 1)[0] for name in entries}
    if len(tops) != 1:
        print(f"the zip has more than one top folder: {sorted(tops)}")
        return 1
    top = tops.pop()
    faults = []
    for entry in entries.values():
        if not entry.filename.isascii() and not entry.flag_bits & UTF8_FLAG:
            faults.append(f"{entry.filename!r} is not marked UTF-8")
    checked = 0
    for sound in sorted(sounds.iterdir()):
        name = f"{top}/Spkplz/{sound.name}"
        if name not in entries:
            faults.append(f"no {name!r}")
        elif archive.read(name) != sound.read_bytes():
            faults.append(f"{name!r} is not {sound}")
        checked += 1
    for fault in faults:
        print(fault)
    if not faults:
        print(f"all {checked} letter sounds found under their names")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
