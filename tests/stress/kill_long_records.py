#!/usr/bin/env python3
"""SIGKILL while records of 1 MB and 16 MB are being written.

    kill_long_records.py CONSOLE [KILLS]

Each run learns statements of one size until it is killed: half the runs the
moment the knowledge file's tail is seen torn (a record half written), the
others at a random time. After every kill the next run starts on the same
file. Checked after each run: every line of the file is a whole record or a
torn one (a start of a record, never confirmed), nothing is glued to a torn
record, every confirmed record of the run is whole and in order, and a start
after a torn tail says so once.
"""
import os
import random
import re
import subprocess
import sys
import tempfile
import time

CONSOLE = sys.argv[1]
KILLS = int(sys.argv[2]) if len(sys.argv) > 2 else 8
SIZES = (1 << 20, 1 << 24)
# "il blocco SS RRR NNN era " + y * size + "  . ": size 1 or 16 MB, run, number.
HEADER = re.compile(rb"il blocco (\d\d) (\d\d\d) (\d\d\d) era ")
TEMPLATE = b"il blocco ## ### ### era "
NOTICE = "non finisce con un a capo"
random.seed(int(os.environ.get("KILL_SEED", "16")))


class Failure(Exception):
    pass


def record(mb, run, number):
    return b"il blocco %02d %03d %03d era " % (mb, run, number) + b"y" * (mb << 20) + b"  . "


def kind(line):
    """'whole', 'torn' or None (glued, or anything else) for one line of the file."""
    m = HEADER.match(line)
    if m is None:
        head = line[: len(TEMPLATE)]
        if all(t == c or (t == ord("#") and chr(c).isdigit()) for t, c in zip(TEMPLATE, head)):
            return "torn" if len(line) < len(TEMPLATE) else None
        return None
    whole = record(int(m.group(1)), int(m.group(2)), int(m.group(3)))
    if line == whole:
        return "whole"
    return "torn" if whole.startswith(line) else None


def check(path, run, confirmed):
    data = open(path, "rb").read()
    lines = data.split(b"\r\n")
    tail = lines.pop()  # after the last line end: empty, or a torn record
    whole = []
    for i, line in enumerate(lines + ([tail] if tail else [])):
        what = kind(line)
        if what is None:
            raise Failure("line %d is no record nor the start of one (%d bytes: %r...)"
                          % (i, len(line), line[:60]))
        if what == "whole" and int(HEADER.match(line).group(2)) == run:
            whole.append(int(HEADER.match(line).group(3)))
    if whole != list(range(len(whole))):
        raise Failure("run %d: records out of order or missing: %s" % (run, whole))
    if confirmed > len(whole):
        raise Failure("run %d: %d confirmed, %d stored whole" % (run, confirmed, len(whole)))
    return bool(tail), len(whole)


def main():
    work = tempfile.mkdtemp(prefix="ilvea-kill-")
    path = os.path.join(work, "replicante.txt")
    open(path, "wb").close()
    torn_tail = False
    torn_kills = stored = 0
    for run in range(KILLS * len(SIZES)):
        mb = SIZES[run % len(SIZES)] >> 20
        with open(os.path.join(work, "in"), "wb") as f:
            for number in range(4):
                f.write(record(mb, run, number)[: -len(b"  . ")] + b"\n")
        with open(os.path.join(work, "in"), "rb") as stdin, \
                open(os.path.join(work, "out"), "wb") as out, \
                open(os.path.join(work, "err"), "wb") as err:
            process = subprocess.Popen([CONSOLE, "--dir", work, "--clock", "15:04:05"],
                                       stdin=stdin, stdout=out, stderr=err)
            watch = run % 4 < 2
            deadline = time.monotonic() + (60 if watch else random.uniform(0.2, 2.5))
            start_size = os.path.getsize(path)
            while process.poll() is None and time.monotonic() < deadline:
                if watch:
                    size = os.path.getsize(path)
                    if size > start_size:
                        with open(path, "rb") as f:
                            f.seek(size - 1)
                            if f.read(1) != b"\n":
                                break  # a record is being written
                else:
                    time.sleep(0.005)
            process.kill()
            process.wait()
        said = open(os.path.join(work, "out"), "rb").read().decode("utf-8", "replace")
        errors = open(os.path.join(work, "err"), "rb").read().decode("utf-8", "replace")
        # The start tells a torn tail left by the kill before, once.
        if torn_tail and "Ilvea connected" in said and errors.count(NOTICE) != 1:
            raise Failure("run %d: the torn tail was told %d times" % (run, errors.count(NOTICE)))
        torn_tail, whole = check(path, run, said.count("ho capito"))
        torn_kills += torn_tail
        stored += whole
    print("PASSED: %d kills, %d left a torn record, %d records of 1 and 16 MB stored whole"
          % (KILLS * len(SIZES), torn_kills, stored))
    subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print("FAIL:", failure, file=sys.stderr)
        sys.exit(1)
