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

    def __init__(self, folder, *arguments, clock="10:30:00", term="xterm", locale="C.UTF-8"):
        self.master, self.slave = os.openpty()
        self.initial_settings = termios.tcgetattr(self.slave)
        command = CONSOLE + ["--dir", folder] + (["--clock", clock] if clock else [])
        env = dict(os.environ, TERM=term, LC_ALL=locale, LANG=locale, HOME=folder)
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
            ended = self.process.poll() is not None
            self.pump(0.05)
            # An ended program shows nothing more once its last output is read.
            if ended and self.screen.count(text) < count and not self.pending():
                raise Failure("the program ended with status %d before the screen showed %r;"
                              " it shows:\n%r" % (self.process.returncode, text, self.screen))

    def pending(self):
        ready, _, _ = select.select([self.master], [], [], 0)
        return bool(ready)

    def pump(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                self.screen += os.read(self.master, 65536)
            except OSError:
                pass

    def alive(self):
        return self.process.poll() is None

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
    expect(">/boh\r\nilvea-console: comando sconosciuto: /boh" in screen, "the message is not apart", t)
    log = open(os.path.join(folder, "IlveaLOG.txt"), "rb").read()
    expect(b">il cielo \xe8 blu\r\n>s\xec...ho capito\r\n>cielo?\r\n>il cielo \xe8 blu  \r\n>"
           in log, "the log does not hold the user's lines: %r" % log)
    expect(open(os.path.join(folder, "replicante.txt"), "rb").read() == b"il cielo \xe8 blu  . \r\n",
           "the knowledge file is wrong")


def history():
    """The up arrow recalls earlier lines, of this run and of the last one, from
    the application folder's .ilvea_history, which never holds the access code.
    A link in its place is replaced, never followed."""
    folder = folder_with()
    outside = os.path.join(folder, "outside")
    with open(outside, "wb") as f:
        f.write(b"mine\n")
    os.chmod(outside, 0o644)
    os.symlink(outside, os.path.join(folder, ".ilvea_history"))
    t = greeted(folder)
    t.say("ciao sono Marco\r", "piacere di conoscerti Marco")
    t.say("52907418\r", "PASSWORD RICONOSCIUTA")
    t.type("/esci\r")
    expect(t.wait() == 0, "the exit status is not 0", t)
    saved = open(os.path.join(folder, ".ilvea_history"), "rb").read()
    expect(b"Marco" in saved and b"52907418" not in saved, "the history file holds %r" % saved)
    expect(not os.path.islink(os.path.join(folder, ".ilvea_history")), "the link is still there")
    expect(open(outside, "rb").read() == b"mine\n" and os.stat(outside).st_mode & 0o777 == 0o644,
           "the file the link named was changed")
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


def forgotten_changed_outside():
    """Another program appends to the knowledge file while Ilvea runs: a line of
    its own is listed by /sai; text that runs on into the line chosen from that
    list leaves it not forgotten, says so, and lists it again as it is now."""
    folder = folder_with(b"il cane dorme . \r\n")
    knowledge = os.path.join(folder, "replicante.txt")

    def outside(text):
        with open(knowledge, "ab") as f:
            f.write(text)

    t = greeted(folder)
    t.say("il gatto \u00e8 verde\r", "ho capito\r\n")
    outside(b"xyz")
    t.say("/sai\r", "3. il cane dorme . ")
    expect("1. xyz\r\n2. il gatto \u00e8 verde  . \r\n" in t.screen.decode(),
           "/sai missed the line from outside", t)
    outside(b"xyz")
    t.say("/dimentica 1\r", "1. xyzxyz\r\n")
    expect("Non ho dimenticato niente: la frase scelta \u00e8 cambiata o non c'\u00e8 pi\u00f9. "
           "Guarda di nuovo cosa so.\r\nLe frasi che so, la pi\u00f9 recente per prima:\r\n"
           "1. xyzxyz\r\n" in t.screen.decode(), "the stale choice was not told", t)
    expect(b"Frasi dimenticate" not in t.screen, "a stale choice was reported forgotten", t)
    t.say("/dimentica 1\r", "Frasi dimenticate: 1")
    t.say("/dimenticati\r", "1. xyzxyz")
    t.type("/esci\r")
    expect(t.wait() == 0, "the exit status is not 0", t)
    expect(open(knowledge, "rb").read().endswith(b"verde  . \r\nxyzxyz"),
           "the knowledge file was rewritten")


def code_prompt():
    """--set-access-code asks twice and shows nothing of the code, also when both
    are typed (or pasted) at once, before the second question."""
    folder = folder_with()
    t = Terminal(folder, "--set-access-code", clock=None)
    t.read_until("nuovo codice di accesso: ")
    t.type("segreto-2026\rsegreto-2026\r")
    expect(t.wait() == 0, "the exit status is not 0", t)
    expect(b"segreto" not in t.screen, "the code shows on the screen", t)
    expect(b"codice di accesso cambiato" in t.screen, "no confirmation", t)
    # Enter ends each hidden line on the screen too.
    expect(re.search(rb"nuovo codice di accesso: \r?\nripeti il codice: \r?\ncodice di accesso",
                     t.screen), "no line break after a hidden code", t)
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
    """Ctrl-C, and the terminal's quit key Ctrl-\\, end a chat like /esci, with
    status 0, at the prompt and while a line is half typed; the terminal is
    given back as it was."""
    folder = folder_with()
    runs = ((b"", b"\x03"), (b"mezza riga", b"\x03"), (b"mezza riga", b"\x1c"))
    for keys, interrupt_key in runs:
        t = greeted(folder)
        t.say("io sono Anna\r", "piacere di conoscerti Anna")
        t.type(keys)
        if keys:
            t.read_until(keys)
        t.type(interrupt_key)
        expect(t.wait() == 0, "the exit status is not 0", t)
        expect(t.settings() == t.initial_settings, "the terminal is not given back as it was", t)
        expect(t.screen.endswith(b"\r\n"), "the shell would go on behind the prompt", t)
    expect(open(os.path.join(folder, "voc.ilvea.txt"), "rb").read() == b"Anna . \r\n" * len(runs),
           "the names are not on disk")


def stop_and_go():
    """Ctrl-Z in a shell stops the program and the shell takes the terminal
    back in its own mode; once the program goes on (fg), the line being typed
    is drawn again, its keys edit it again, and the chat goes on. (Here the
    program leads its own session, where the kernel drops Ctrl-Z's SIGTSTP: it
    is stopped with SIGSTOP instead.)"""
    t = greeted(folder_with())
    t.say("che", "che")
    t.process.send_signal(signal.SIGSTOP)
    end = time.monotonic() + DEADLINE
    while open("/proc/%d/stat" % t.process.pid).read().split(") ")[1][0] != "T":
        expect(time.monotonic() < end, "Ctrl-Z did not stop the program", t)
        time.sleep(0.05)
    termios.tcsetattr(t.slave, termios.TCSANOW, t.initial_settings)  # as the shell does
    t.process.send_signal(signal.SIGCONT)
    t.read_until(">che", 2)  # drawn again
    t.say(b" fai" + LEFT * 4 + RIGHT * 4 + b"?\r", ANSWER)
    expect(not t.settings()[3] & termios.ICANON, "the terminal is not in the editor's mode", t)
    t.type("/esci\r")
    expect(t.wait() == 0, "the exit status is not 0", t)


def endings():
    """The farewell, and a reply cut short by Ctrl-C: the last line said is on
    the screen and ended, with status 0 and the terminal as it was."""
    reply = b"il cielo \xe8 " + b"molto " * 1000000 + b"blu"
    rows = [
        # (name, knowledge, clock, keys, shown before Ctrl-C, how the screen ends)
        ("farewell", b"", "03:00:00", "io sono Anna\r/tick 400\r", None,
         rb">mi prendi per il culo\? allora tanti saluti\r\n$"),
        ("Ctrl-C while Ilvea types", reply + b"  . \r\n", "10:30:00", "cielo?\r", "molto molto",
         rb"molto [ a-z]*\r\n$"),
    ]
    for name, knowledge, clock, keys, first, end in rows:
        t = Terminal(folder_with(knowledge), clock=clock)
        t.read_until(">", 4)  # the first prompt, after the start-up's three lines
        t.type(keys)
        if first:
            t.read_until(first)
            t.type(b"\x03")
        try:
            expect(t.wait() == 0, "the exit status is not 0")
            expect(re.search(end, t.screen), "the screen does not end as it should")
            expect(t.settings() == t.initial_settings, "the terminal is not given back as it was")
        except Failure as failure:
            raise Failure("%s: %s; the screen ends %r" % (name, failure, t.screen[-300:]))
        expect(b"blu" not in t.screen, "the reply was not cut short", t)


def handles(pid, sent):
    """Waits until the process catches the signal `sent` (its SigCgt mask)."""
    end = time.time() + DEADLINE
    while time.time() < end:
        try:
            with open("/proc/%d/status" % pid) as status:
                caught = next(int(line.split()[1], 16) for line in status
                              if line.startswith("SigCgt:"))
        except (OSError, StopIteration):
            return False
        if caught & (1 << (sent - 1)):
            return True
        time.sleep(0.001)
    return False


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
        # Before main the dynamic loader runs, and nothing can handle a signal
        # yet (long under the sanitizers): the delay counts from the handler.
        expect(handles(process.pid, sent), "%s is never handled" % sent.name)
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


QUESTION = "che fai?"
ANSWER = "parlo con te"
LEFT, RIGHT, DOWN = b"\x1b[D", b"\x1b[C", b"\x1b[B"
BACKSPACE, ALT_BACKSPACE, DELETE = b"\x7f", b"\x1b\x7f", b"\x1b[3~"
HOME_END = {"xterm": (b"\x1b[H", b"\x1b[F"), "tmux-256color": (b"\x1b[1~", b"\x1b[4~")}


def ctrl(letter):
    return bytes([ord(letter) & 0x1f])


def editing_rows(term):
    """(name, keys): each leaves the question, and only it, on the line."""
    home, end = HOME_END[term]
    q = QUESTION.encode()
    empty_line = [("Backspace", BACKSPACE), ("Ctrl-H", ctrl("H")), ("Left", LEFT),
                  ("Right", RIGHT), ("Home", home), ("End", end), ("Delete", DELETE),
                  ("Alt-Backspace", ALT_BACKSPACE), ("Up then Down", UP + DOWN)]
    empty_line += [("Ctrl-" + c, ctrl(c)) for c in "ABEFKTUWL"]
    typed_line = [("Backspace", BACKSPACE * 3), ("Ctrl-U", ctrl("U")), ("Ctrl-W", ctrl("W")),
                  ("Ctrl-A Ctrl-K", ctrl("A") + ctrl("K")), ("Alt-Backspace", ALT_BACKSPACE),
                  ("Home Ctrl-K", home + ctrl("K")), ("Left Left Left Ctrl-K", LEFT * 3 + ctrl("K")),
                  ("Ctrl-A Ctrl-D Ctrl-D Ctrl-D", ctrl("A") + ctrl("D") * 3)]
    rows = [(name + " on an empty line", keys + q) for name, keys in empty_line]
    rows += [(name + " on a typed line", b"abc" + keys + q) for name, keys in typed_line]
    # Ctrl-D on a line that holds text deletes, or does nothing at its end.
    rows += [("Ctrl-D at the start of a typed line", b"x" + q + ctrl("A") + ctrl("D")),
             ("Ctrl-D at the end of a typed line", q + ctrl("D"))]
    return rows


def editing_keys():
    """Every editing key of the Emacs map, on an empty line and on a typed
    one, under both terminal types: none ends the chat, each leaves the line as
    it should (the question then typed is answered), and Ctrl-D ends the chat
    only on an empty line, without showing ^D."""
    for term in HOME_END:
        folder = folder_with()
        t = Terminal(folder, term=term)
        t.read_until(">Buongiorno...\r\n>")
        rows = editing_rows(term)
        for number, (name, keys) in enumerate(rows, 1):
            t.type(keys)
            t.pump(0.2)
            expect(t.alive(), "%s (TERM=%s) ended the chat" % (name, term), t)
            t.type("\r")
            try:
                t.read_until(ANSWER, number)
            except Failure as failure:
                raise Failure("%s (TERM=%s): %s" % (name, term, failure))
        t.say("/salva\r", "file log salvato")
        t.type(ctrl("D"))
        expect(t.wait() == 0, "the exit status is not 0", t)
        expect(b"^D" not in t.screen, "Ctrl-D shows on the screen", t)
        expect(t.screen.endswith(b"\r\n"), "the shell would go on behind the prompt", t)
        expect(t.settings() == t.initial_settings, "the terminal is not given back as it was", t)
        log = open(os.path.join(folder, "IlveaLOG.txt"), "rb").read()
        said = b">%s\r\n>%s\r\n" % (QUESTION.encode(), ANSWER.encode())
        expect(b">Buongiorno...\r\n" + said * len(rows) + b">" in log,
               "TERM=%s: a line did not hold the question alone: %r" % (term, log))


def locales():
    """The terminal reads and shows the characters of its locale, the C locale
    as UTF-8; the files stay in Windows-1252 whatever the locale."""
    known = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    for locale, charset in (("it_IT.UTF-8", "utf-8"), ("C", "utf-8"),
                            ("it_IT.ISO-8859-1", "latin-1")):
        listed = locale.replace("UTF-8", "utf8").replace("ISO-8859-1", "iso88591")
        expect(listed in known, "the locale %s is missing (scripts/setup.sh test makes it)" % locale)
        folder = folder_with()
        t = Terminal(folder, locale=locale)
        t.read_until(">Buongiorno...\r\n>")
        question = ("citt\u00e0?", "la citt\u00e0 \u00e8 bella  ")
        for typed, answer in (("la citt\u00e0 \u00e8 bella", "s\u00ec...ho capito"), question,
                              ("ciao sono Nicol\u00f2", "piacere di conoscerti Nicol\u00f2"),
                              (UP + UP, question[1])):  # the question recalled
            t.type(typed.encode(charset) if isinstance(typed, str) else typed)
            t.type("\r")
            try:
                t.read_until(("\r\n>%s\r\n" % answer).encode(charset), 2 if typed == UP + UP else 1)
            except Failure as failure:
                raise Failure("LC_ALL=%s: %s" % (locale, failure))
        t.type("/esci\r")
        expect(t.wait() == 0, "the exit status is not 0", t)
        expect(charset == "utf-8" or b"\xc3" not in t.screen,
               "LC_ALL=%s: UTF-8 on a Latin-1 terminal" % locale, t)
        stored = (open(os.path.join(folder, "replicante.txt"), "rb").read(),
                  open(os.path.join(folder, "voc.ilvea.txt"), "rb").read())
        expect(stored == (b"la citt\xe0 \xe8 bella  . \r\n", b"Nicol\xf2 . \r\n"),
               "LC_ALL=%s: the files hold %r" % (locale, stored))


class Tmux:
    """The program in a tmux window: a terminal that wraps its rows anew to a
    new width, as most terminals do. The screen is read as tmux shows it."""

    def __init__(self, folder, columns):
        self.socket = os.path.join(folder, "tmux.socket")
        command = CONSOLE + ["--dir", folder, "--clock", "10:30:00"]
        self.tmux("new-session", "-d", "-x", str(columns), "-y", "20", "env", "LC_ALL=C.UTF-8",
                  "TERM=tmux-256color", "HOME=" + folder, *command)

    def tmux(self, *arguments):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null"] + list(arguments),
                              check=True, capture_output=True, text=True).stdout

    def rows(self):
        """The rows that show something, on the screen and above it (a narrower
        window pushes rows above the cursor's up into the history)."""
        rows = self.tmux("capture-pane", "-p", "-S", "-").split("\n")
        return [row for row in rows if row.strip()]

    def read_until(self, text):
        end = time.monotonic() + DEADLINE
        while text not in "".join(self.rows()):
            expect(time.monotonic() < end, "tmux never showed %r: %r" % (text, self.rows()))
            time.sleep(0.05)

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def close(self):
        self.tmux("kill-server")


def resize():
    """The window narrows while a long line is edited, and the cursor then
    moves on it: libedit's idea of where the line stands must follow the rows
    the terminal wrapped anew, or its next redraw leaves stale rows."""
    folder = folder_with()
    t = Tmux(folder, 60)
    try:
        t.read_until(">Buongiorno...")
        line = "il cielo \u00e8 " + "molto " * 14 + "blu"  # two rows of 60, three of 40
        t.keys("-l", line)
        t.read_until("molto blu")
        t.tmux("resize-window", "-x", "40")
        time.sleep(0.3)
        t.keys("Left", "Left", "Left")
        t.keys("-l", "x")
        t.read_until("xblu")
        t.keys("BSpace", "Enter")
        t.read_until("ho capito")
        time.sleep(0.3)
        shown = t.rows()
        expect(shown[:3] == [">caricamento database...", ">Ilvea connected", ">Buongiorno..."] and
               "".join(row.ljust(40) for row in shown[3:-2]).rstrip() == ">" + line and
               shown[-2:] == [">s\u00ec...ho capito", ">"],
               "the line is not shown once, whole, after the chat and before the reply: %r" % shown)
    finally:
        t.close()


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


CASES = {f.__name__: f for f in (chat, history, forgotten, forgotten_changed_outside, code_prompt, interrupt, interrupt_pipe,
                                 editing_keys, locales, resize, endings, stop_and_go,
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
