#!/usr/bin/env python3
"""ilvea-console in a real pseudo-terminal, as a user at a keyboard meets it.

    terminal_session.py CASE COMMAND...

CASE is one of the functions named in CASES below; COMMAND starts the program
(the Windows build: "wine ilvea-console.exe"). Each case starts it on a
pseudo-terminal (or a pipe where it says so), types keys, and reads the screen
until what it waits for appears (the generous deadline only ends a hung run).
"""
import fcntl
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time

CASE = sys.argv[1]
CONSOLE = sys.argv[2:]
DEADLINE = 30.0
UP = b"\x1b[A"


class Failure(Exception):
    pass


def controlling_terminal():
    """Makes the pseudo-terminal the program's own, as a login's terminal is:
    Ctrl-C there sends it SIGINT."""
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


class Terminal:
    """The program on a pseudo-terminal: keys in, screen bytes out."""

    def __init__(self, folder, *arguments, clock="10:30:00"):
        self.master, self.slave = os.openpty()
        self.initial_settings = termios.tcgetattr(self.slave)
        command = CONSOLE + ["--dir", folder] + (["--clock", clock] if clock else [])
        env = dict(os.environ, TERM="xterm", LC_ALL="C.UTF-8", HOME=folder)
        self.process = subprocess.Popen(
            command + list(arguments), stdin=self.slave, stdout=self.slave,
            stderr=self.slave, env=env, preexec_fn=controlling_terminal)
        self.screen = b""

    def read_until(self, text, count=1):
        """Reads the screen until `text` (str or bytes) is on it `count` times."""
        if isinstance(text, str):
            text = text.encode()
        end = time.monotonic() + DEADLINE
        while self.screen.count(text) < count:
            if time.monotonic() > end:
                raise Failure("the screen never showed %r; it shows:\n%r" % (text, self.screen))
            self.pump(0.05)

    def pump(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                self.screen += os.read(self.master, 65536)
            except OSError:
                pass

    def type(self, keys):
        os.write(self.master, keys.encode() if isinstance(keys, str) else keys)

    def say(self, keys, answer):
        """Types keys and reads the screen until the answer is on it."""
        self.type(keys)
        self.read_until(answer)

    def settings(self):
        return termios.tcgetattr(self.slave)

    def wait(self):
        """Waits for the end of the program and returns its exit status."""
        end = time.monotonic() + DEADLINE
        while self.process.poll() is None:
            if time.monotonic() > end:
                self.process.kill()
                raise Failure("the program did not end; the screen shows:\n%r" % self.screen)
            self.pump(0.05)
        self.pump(0.1)
        return self.process.returncode


def expect(condition, message, terminal=None):
    if not condition:
        raise Failure(message + ("" if terminal is None else "\nscreen:\n%r" % terminal.screen))


FOLDERS = []


def greeted(folder):
    """The program at its first prompt, the greeting of 10:30 on the screen."""
    t = Terminal(folder)
    t.read_until(">Buongiorno...\r\n>")
    return t


def folder_with(knowledge=b""):
    folder = tempfile.mkdtemp(prefix="ilvea-terminal-")
    FOLDERS.append(folder)
    with open(os.path.join(folder, "replicante.txt"), "wb") as f:
        f.write(knowledge)
    return folder


def chat():
    """One echo per line behind a ">" prompt, messages on their own line, and
    the transcript, the log and the knowledge as in a pipe."""
    folder = folder_with()
    t = greeted(folder)
    t.say("il cielo \u00e8 blu\r", "ho capito\r\n")
    t.say("cielo?\r", "cielo?\r\n>il cielo \u00e8 blu  \r\n")
    t.say("/boh\r", "comando sconosciuto")
    t.type("/salva\r/esci\r")
    expect(t.wait() == 0, "the exit status is not 0", t)
    screen = t.screen.decode()
    for line in ("il cielo \u00e8 blu", "cielo?"):
        expect(screen.count(line + "\r\n") == 1, "%r is not on the screen once" % line, t)
    expect(">il cielo \u00e8 blu\r\n>s\u00ec...ho capito\r\n>cielo?\r\n>il cielo" in screen,
           "the chat does not read one line per thing said", t)
    # The message has a line of its own: it starts after the line the user ended.
    expect(">/boh\r\nilvea: comando sconosciuto: /boh" in screen, "the message is not apart", t)
    log = open(os.path.join(folder, "IlveaLOG.txt"), "rb").read()
    expect(b">il cielo \xe8 blu\r\n>s\xec...ho capito\r\n>cielo?\r\n>il cielo \xe8 blu  \r\n>"
           in log, "the log does not hold the user's lines: %r" % log)
    expect(open(os.path.join(folder, "replicante.txt"), "rb").read() == b"il cielo \xe8 blu  . \r\n",
           "the knowledge file is wrong")


def history():
    """The up arrow recalls earlier lines, of this run and of the last one, from
    the application folder's .ilvea_history, which never holds the access code."""
    folder = folder_with()
    t = greeted(folder)
    t.say("ciao sono Marco\r", "piacere di conoscerti Marco")
    t.say("52907418\r", "PASSWORD RICONOSCIUTA")
    t.type("/esci\r")
    expect(t.wait() == 0, "the exit status is not 0", t)
    saved = open(os.path.join(folder, ".ilvea_history"), "rb").read()
    expect(b"Marco" in saved and b"52907418" not in saved, "the history file holds %r" % saved)
    expect(os.stat(os.path.join(folder, ".ilvea_history")).st_mode & 0o077 == 0,
           "others may read the history file")

    t = greeted(folder)
    t.say("che fai?\r", "parlo con te\r\n")
    # Up once: this run's line; twice more: the last run's lines, past the code.
    t.type(UP)
    t.read_until("che fai?", 2)
    t.say(UP, "/esci")
    t.say(UP, "ciao sono Marco")
    t.say("\r", "piacere di conoscerti Marco")
    # Up to the oldest line: this run's two, the last run's two, and no code.
    t.type(UP * 5)
    t.read_until("ciao sono Marco", 3)
    t.pump(0.5)
    expect(b"52907418" not in t.screen, "the access code was recalled", t)
    t.type(b"\x03")
    expect(t.wait() == 0, "the exit status is not 0", t)


def forgotten():
    """A sentence taught wrong is listed by /sai, forgotten, no longer said, and
    the line that taught it leaves the history file, in this run and the next."""
    folder = folder_with(b"il cane dorme . \r\n")
    t = greeted(folder)
    t.say("il gatto \u00e8 verde\r", "ho capito\r\n")
    t.say("/sai gatto\r", "Ilvea direbbe: \u00ab il gatto \u00e8 verde  \u00bb")
    expect("1. il gatto \u00e8 verde  . \r\n" in t.screen.decode(), "/sai numbers no sentence", t)
    t.say("/dimentica 1\r", "Frasi dimenticate: 1")
    t.say("gatto?\r", "gatto?\r\n>non lo so...")
    t.type("/esci\r")
    expect(t.wait() == 0, "the exit status is not 0", t)
    saved = open(os.path.join(folder, ".ilvea_history"), "rb").read()
    expect(b"verde" not in saved and b"gatto?" in saved, "the history file holds %r" % saved)

    t = greeted(folder)
    t.say("/dimenticati\r", "1. il gatto \u00e8 verde  . ")
    t.say("/ripristina 1\r", "Frasi ripristinate: 1")
    t.say("gatto?\r", "gatto?\r\n> il gatto \u00e8 verde  \r\n")
    # Up past this run's lines and the last run's: the forgotten line is not among them.
    t.type(UP * 8)
    t.pump(0.5)
    t.type(b"\x03")
    expect(t.wait() == 0, "the exit status is not 0", t)
    expect(t.screen.count("il gatto \u00e8 verde\r\n".encode()) == 0,
           "the history recalled the forgotten line", t)


def code_prompt():
    """--set-access-code asks twice and shows nothing of the code."""
    folder = folder_with()
    t = Terminal(folder, "--set-access-code", clock=None)
    t.read_until("nuovo codice di accesso: ")
    t.say("segreto-2026\r", "ripeti il codice: ")
    t.type("segreto-2026\r")
    expect(t.wait() == 0, "the exit status is not 0", t)
    expect(b"segreto" not in t.screen, "the code shows on the screen", t)
    expect(b"codice di accesso cambiato" in t.screen, "no confirmation", t)
    settings = open(os.path.join(folder, "ilvea.ini"), "rb").read()
    expect(b"access_code = $argon2id$" in settings, "no hash in ilvea.ini: %r" % settings)

    # Two codes that differ change nothing, and the terminal echoes again.
    t = Terminal(folder, "--set-access-code", clock=None)
    t.read_until("nuovo codice di accesso: ")
    t.say("uno\r", "ripeti il codice: ")
    t.type("due\r")
    expect(t.wait() == 1, "the exit status is not 1", t)
    expect(b"diversi" in t.screen and b"uno" not in t.screen, "mismatch not told", t)
    expect(open(os.path.join(folder, "ilvea.ini"), "rb").read() == settings, "ilvea.ini changed")
    expect(t.settings()[3] & termios.ECHO, "the terminal does not echo any more")


def interrupt():
    """Ctrl-C ends a chat like /esci, with status 0, at the prompt and while a
    line is half typed; the terminal is given back as it was."""
    folder = folder_with()
    for keys in (b"", b"mezza riga"):
        t = greeted(folder)
        t.say("io sono Anna\r", "piacere di conoscerti Anna")
        t.type(keys)
        if keys:
            t.read_until(keys)
        t.type(b"\x03")
        expect(t.wait() == 0, "the exit status is not 0", t)
        expect(t.settings() == t.initial_settings, "the terminal is not given back as it was", t)
        expect(t.screen.endswith(b"\r\n"), "the shell would go on behind the prompt", t)
    expect(open(os.path.join(folder, "voc.ilvea.txt"), "rb").read() == b"Anna . \r\nAnna . \r\n",
           "the names are not on disk")


def interrupt_pipe():
    """SIGINT ends a session that reads a pipe, with status 0, also during the start."""
    folder = folder_with()
    process = subprocess.Popen(CONSOLE + ["--dir", folder, "--clock", "10:30:00"],
                               stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    process.stdin.write("io sono Anna\n".encode())
    process.stdin.flush()
    out = b""
    while b"piacere di conoscerti Anna\n>" not in out:
        chunk = process.stdout.read1(65536)
        expect(chunk, "the program ended early: %r" % out)
        out += chunk
    process.send_signal(signal.SIGINT)
    try:
        status = process.wait(DEADLINE)
    except subprocess.TimeoutExpired:
        process.kill()
        raise Failure("SIGINT did not end the program")
    expect(status == 0, "the exit status is %d" % status)
    expect(process.stderr.read() == b"", "something went to standard error")

    # During the start too, while a large knowledge file loads (about 0.1 s):
    # the program ends the same way, never by the signal.
    folder = folder_with(b"il mare \xe8 blu . \r\n" * 6000000)
    for delay, sent in ((0.02, signal.SIGINT), (0.05, signal.SIGTERM)):
        process = subprocess.Popen(CONSOLE + ["--dir", folder, "--clock", "10:30:00"],
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE)
        time.sleep(delay)
        process.send_signal(sent)
        try:
            status = process.wait(DEADLINE)
        except subprocess.TimeoutExpired:
            process.kill()
            raise Failure("%s during the start did not end the program" % sent.name)
        process.stdin.close()
        expect(status == 0, "%s during the start: the exit status is %d" % (sent.name, status))
        expect(process.stderr.read() == b"", "something went to standard error")


def plain(screen):
    """The text of a screen that a Windows console (Wine's) drew with cursor
    moves: a move to the right is blanks, other control sequences are dropped."""
    screen = re.sub(rb"\x1b\[(\d*)C", lambda m: b" " * int(m.group(1) or 1), screen)
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", screen).replace(b"\r\r\n", b"\r\n")


def wine_console():
    """The Windows build in a console: an accented letter is one character
    (UTF-8 on the terminal, never one box per byte), the user's line shows once,
    after the prompt."""
    folder = folder_with()
    t = Terminal(folder)
    end = time.monotonic() + DEADLINE
    # Wine's console takes the terminal over (no echo of its own) once it reads.
    while b">Buongiorno...\r\n>" not in plain(t.screen) or t.settings()[3] & termios.ECHO:
        expect(time.monotonic() < end, "no greeting, or the console never reads", t)
        t.pump(0.05)
    t.type("il cielo \u00e8 blu\r")
    while b"ho capito\r\n>" not in plain(t.screen):
        expect(time.monotonic() < end, "no answer", t)
        t.pump(0.05)
    t.type("/esci\r")
    expect(t.wait() == 0, "the exit status is not 0", t)
    screen = plain(t.screen)
    expect(b">il cielo \xc3\xa8 blu\r\n>s\xc3\xac...ho capito\r\n>" in screen,
           "the chat does not read one line per thing said, in UTF-8", t)
    expect(screen.count("il cielo \u00e8 blu".encode()) == 1, "the line shows twice", t)
    expect(b"\xef\xbf\xbd" not in screen and b"?" not in screen, "a character was lost", t)


CASES = {f.__name__: f for f in (chat, history, forgotten, code_prompt, interrupt, interrupt_pipe,
                                 wine_console)}

if __name__ == "__main__":
    try:
        CASES[CASE]()
    except Failure as failure:
        print("FAIL (%s): %s" % (CASE, failure), file=sys.stderr)
        sys.exit(1)
    finally:
        for folder in FOLDERS:
            shutil.rmtree(folder, ignore_errors=True)
