#!/usr/bin/env python3
"""Checks that the raw samples captured from the letter voice hold, in order,
the recording of every character of TEXT that has a sound in SOUNDS.

    played_letters.py CAPTURE SOUNDS TEXT

CAPTURE is what ALSA's file plugin wrote (format "raw"); SOUNDS the Spkplz
folder the program should have used; TEXT the said line (UTF-8). A character
is looked up by its upper-case form, as the voice names its files."""
import pathlib
import sys
import wave


def main():
    capture, sounds, text = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
    played = capture.read_bytes() if capture.exists() else b""
    position = 0
    checked = 0
    for character in text.upper():
        sound = sounds / character
        if not sound.is_file():
            continue
        with wave.open(str(sound)) as recording:
            samples = recording.readframes(recording.getnframes())
        found = played.find(samples, position)
        if found < 0:
            print(f"the sound of {character!r} from {sound} was not played "
                  f"(after byte {position} of {len(played)} captured)")
            return 1
        position = found + len(samples)
        checked += 1
    if checked == 0:
        print(f"no character of {text!r} has a sound in {sounds}")
        return 1
    print(f"{checked} letter sounds from {sounds} played in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
