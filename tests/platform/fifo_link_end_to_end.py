#!/usr/bin/env python3
"""Bot mode end to end with real peers, all on loopback.

An ngircd server, WeeChat (headless) joined to a channel with its fifo plugin,
and a raw observer connection in the same channel. ilvea-console, with irc.fifo
pointing at WeeChat's pipe, types the access code, switches bot mode on, chats
and greets: the observer must see Ilvea's lines as WeeChat's messages ("saluta"
as a CTCP ACTION, accented letters intact, a line that begins with "/" said and
not run) and none of the user's own lines. Then WeeChat is killed, leaving its
pipe behind, and bot mode must fail plainly and switch off.

    fifo_link_end_to_end.py ILVEA_CONSOLE
"""

import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
from pathlib import Path

CHANNEL = "#ilvea"
BOT_NICK = "ilveabot"
WATCHER_NICK = "watcher"
PROBE = "pronto"  # what the test itself has WeeChat say before Ilvea starts
STEP_TIMEOUT = 30  # seconds for any one thing to happen


def fail(message):
    raise AssertionError(message)


# The servers the test runs, by name: a wait fails at once when one has ended.
running = {}


def check_running(what):
    for name, process in running.items():
        if process.poll() is not None:
            fail(f"{name} ended with status {process.returncode} while waiting for {what}")


def wait_until(what, condition, timeout=STEP_TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        check_running(what)
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Observer:
    """A bare IRC connection that joins the channel and keeps what it is told."""

    def __init__(self, port):
        self.sock = wait_until(
            "ngircd to listen", lambda: self._try_connect(port))
        self.sock.settimeout(0.2)
        self.buffer = b""
        self.lines = []
        self.send(f"NICK {WATCHER_NICK}")
        self.send(f"USER {WATCHER_NICK} 0 * :Ilvea test observer")
        self.wait_for("registration", lambda m: m[1] == "001")
        self.send(f"JOIN {CHANNEL}")
        self.wait_for("the observer's join", lambda m: m[1] == "366")

    @staticmethod
    def _try_connect(port):
        try:
            return socket.create_connection(("127.0.0.1", port), timeout=1)
        except OSError:
            return None

    def send(self, line):
        self.sock.sendall(line.encode() + b"\r\n")

    def poll(self):
        """Reads what has arrived; answers PING; returns the parsed messages."""
        try:
            data = self.sock.recv(65536)
        except socket.timeout:
            data = b""
        self.buffer += data
        messages = []
        while b"\r\n" in self.buffer:
            raw, self.buffer = self.buffer.split(b"\r\n", 1)
            message = parse(raw)
            if message[1] == "PING":
                self.send("PONG :" + message[2][-1])
            self.lines.append(message)
            messages.append(message)
        return messages

    def seen(self, matches, timeout):
        """The first message from now on that matches, or None after `timeout`."""
        start = len(self.lines)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.poll()
            for message in self.lines[start:]:
                if matches(message):
                    return message
            check_running("a message on IRC")
        return None

    def wait_for(self, what, matches, timeout=STEP_TIMEOUT):
        return self.seen(matches, timeout) or fail("the observer saw no " + what)


def parse(raw):
    """(source nick, command, params) of one IRC line; the text stays bytes-exact."""
    text = raw.decode("utf-8")
    source = ""
    if text.startswith(":"):
        source, text = text[1:].split(" ", 1)
        source = source.split("!", 1)[0]
    trailing = None
    if " :" in text:
        text, trailing = text.split(" :", 1)
    params = text.split(" ")
    command = params.pop(0)
    if trailing is not None:
        params.append(trailing)
    return source, command, params


def start(args, log, **options):
    return subprocess.Popen(args, stdout=log, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, start_new_session=True, **options)


def stop(process):
    if process is None or process.poll() is not None:
        return
    os.killpg(process.pid, signal.SIGTERM)
    try:
        process.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


def run_ilvea(console, app, lines):
    result = subprocess.run(
        [console, "--dir", str(app), "--clock", "10:00:00"],
        input="".join(line + "\n" for line in lines).encode(),
        capture_output=True, timeout=STEP_TIMEOUT)
    if result.returncode != 0:
        fail(f"ilvea-console ended with {result.returncode}: {result.stderr.decode()}")
    return result.stdout.decode(), result.stderr.decode()


def main(console):
    work = Path(tempfile.mkdtemp(prefix="ilvea-irc-"))
    port = free_port()
    ngircd = weechat = observer = None
    try:
        (work / "ngircd.conf").write_text(
            "[Global]\n"
            "Name = irc.ilvea.test\n"
            "Info = Ilvea test server\n"
            "Listen = 127.0.0.1\n"
            f"Ports = {port}\n"
            "[Options]\n"
            "DNS = no\n"
            "Ident = no\n"
            "PAM = no\n"
            "[Limits]\n"
            "MaxPenaltyTime = 0\n")
        # As root, ngircd switches to nobody after reading its configuration.
        ngircd = start(["ngircd", "-n", "-f", str(work / "ngircd.conf")],
                       open(work / "ngircd.log", "wb"))
        running["ngircd"] = ngircd
        observer = Observer(port)

        weechat_dir = work / "weechat"
        weechat_dir.mkdir()
        commands = ";".join([
            "/set irc.server_default.anti_flood_prio_high 0",
            "/set irc.server_default.anti_flood_prio_low 0",
            f"/server add t 127.0.0.1/{port}",
            f"/set irc.server.t.nicks {BOT_NICK}",
            f"/set irc.server.t.autojoin {CHANNEL}",
            "/connect t",
        ])
        weechat = start(["weechat-headless", "--stdout", "--dir", str(weechat_dir),
                         "-r", commands], open(work / "weechat.log", "wb"))
        running["WeeChat"] = weechat
        observer.wait_for("WeeChat's join",
                          lambda m: m[0] == BOT_NICK and m[1] == "JOIN")
        fifo = weechat_dir / f"weechat_fifo_{weechat.pid}"

        # WeeChat is ready once a line written to its pipe is said in the channel.
        def probe():
            try:
                pipe = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
            except OSError:
                return None
            os.write(pipe, f"*{PROBE}\n".encode())
            os.close(pipe)
            return observer.seen(lambda m: m[0] == BOT_NICK and m[2][-1] == PROBE, 0.5)

        wait_until("WeeChat to say a line from its pipe", probe)

        app = work / "app"
        app.mkdir()
        # A knowledge line with a NUL (which would end WeeChat's read of the
        # pipe there) and a CTCP marker (which would make the line an action):
        # both are said as blanks, and the lines after it arrive too.
        (app / "replicante.txt").write_bytes(
            "/part questa citt\xe0 . \r\nil gatto \x00nero \x01ACTION balla\x01 . \r\n"
            "il mare \xe8 blu . \r\n".encode("cp1252"))
        (app / "ilvea.ini").write_text(f"[irc]\nfifo = {fifo}\n")

        user_lines = ["gatto", "mare", "questa"]
        transcript, errors = run_ilvea(console, app, [
            "52907418", "/bot attiva", *user_lines, "/bot saluta"])
        if errors:
            fail("ilvea-console reported: " + errors)
        expected = [
            "Ilvea mIRC Bot Attivato",
            " il gatto  nero  ACTION balla",
            " il mare \u00e8 blu",
            "/part questa citt\u00e0",
            "\x01ACTION ti dice CIAO!!!\x01",
        ]
        said = []

        def collect():
            for source, command, params in observer.poll():
                if source == BOT_NICK and command in ("PRIVMSG", "PART", "QUIT") and \
                        params[-1] != PROBE:
                    said.append((command, params))
            return len(said) >= len(expected)

        wait_until("all of Ilvea's lines in the channel", collect)
        time.sleep(0.5)  # anything more that would arrive
        collect()
        texts = [params[-1].rstrip(" ") for command, params in said]
        if [command for command, _ in said] != ["PRIVMSG"] * len(said) or \
                any(params[0] != CHANNEL for _, params in said):
            fail(f"WeeChat did more than say lines in {CHANNEL}: {said}")
        if texts != expected:
            fail(f"the channel saw {texts!r}, expected {expected!r}")
        for line in user_lines:
            if line in texts:
                fail(f"the user's own line {line!r} reached the channel")
        if "Ilvea mIRC Bot Attivato" not in transcript:
            fail("the transcript lacks the confirmation line")

        # The client dies and leaves its pipe behind: nobody reads it any more.
        del running["WeeChat"]
        os.killpg(weechat.pid, signal.SIGKILL)
        weechat.wait()
        observer.wait_for("WeeChat's quit", lambda m: m[0] == BOT_NICK and m[1] == "QUIT")
        if not fifo.exists():
            fail("a killed WeeChat should leave its pipe behind")
        transcript, errors = run_ilvea(console, app, ["52907418", "/bot attiva", "/bot saluta"])
        if "Ilvea mIRC Bot Attivato" not in transcript:
            fail("the confirmation line must stay in the transcript")
        if f"nessun programma legge la pipe\n\"{fifo}\"\n" not in errors or \
                "stata disattivata" not in errors:
            fail("no plain failure with a stale pipe: " + errors)
        if "Modalit\u00e0 mIRC Bot non attivata" not in transcript:
            fail("bot mode should be off after the failure")
        print(f"ok: {len(texts)} lines in {CHANNEL}; a stale pipe fails plainly")
    except AssertionError as error:
        for log in ("ngircd.log", "weechat.log"):
            path = work / log
            if path.exists():
                sys.stderr.write(f"--- {log}\n{path.read_text(errors='replace')[-3000:]}\n")
        sys.stderr.write(f"FAIL: {error}\n")
        return 1
    finally:
        if observer is not None:
            observer.sock.close()
        stop(weechat)
        stop(ngircd)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
