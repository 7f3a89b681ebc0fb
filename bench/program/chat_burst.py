#!/usr/bin/python3
"""The driver of chat-burst.sh: inside the display and session bus that script made, against its
ejabberd on 127.0.0.1:5222, a slixmpp peer (bob) sends 10,000 chat messages in one burst, in
turn to kestrum (alice, the chat with the peer open) and to kestrum-cli (alice as well), RUNS
times each, and the figures are printed.

usage: chat_burst.py --bin DIR --work DIR --scripts DIR [--runs N] [--messages N]

The window program's log is read through the accessibility tree: its last characters while the
burst comes in, the whole of it at the end to check that every message is there once, in order.
"""
import argparse
import asyncio
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))

import pyatspi  # noqa: E402

from kestrum_e2e import desktop, names, ui  # noqa: E402
from kestrum_e2e.peer import Peer  # noqa: E402

HOST = "localhost"
USER, PASSWORD = "alice", "alice-pass"
PEER_USER, PEER_PASSWORD = "bob", "bob-pass"
PEER_NAME = "Burst Peer"  # the peer's name in alice's roster (chat-burst.sh puts it there)
CLK_TCK = os.sysconf("SC_CLK_TCK")
# A receiver whose log has not grown for this long has stalled.
STALL_SECONDS = 60
LIMIT_SECONDS = 900
BODY = re.compile(r"Burst message (\d{5})")


class Fault(Exception):
    """The receiver lost, reordered or duplicated messages, or stalled."""


def body(i):
    return f"Burst message {i:05d}"


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # utime and stime, fields 14 and 15 (counted after the command name: 12 and 13 here).
    return (int(fields[11]) + int(fields[12])) / CLK_TCK


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def stop(proc, timeout=20):
    if proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def check_order(seen, count, who):
    """seen: the message numbers in the order the receiver shows them."""
    expected = list(range(1, count + 1))
    if seen == expected:
        return
    missing = sorted(set(expected) - set(seen))
    duplicated = len(seen) - len(set(seen))
    first_off = next((i for i, (a, b) in enumerate(zip(seen, expected)) if a != b), min(len(seen), count))
    raise Fault(f"{who}: {len(seen)} messages shown, {len(missing)} missing (first {missing[:5]}), "
                f"{duplicated} duplicated, first out of place at position {first_off + 1}: "
                f"{seen[max(0, first_off - 2):first_off + 3]}")


class Burst:
    """The peer and its burst. send() starts it on the peer's loop and returns at once; the
    result gives (start, done), monotonic seconds: the first message handed to the socket, and
    the answer to a query sent behind the last one (the server has taken in every message)."""

    def __init__(self, ca_file, count):
        self.peer = Peer(f"{PEER_USER}@{HOST}", PEER_PASSWORD, ca_file=ca_file).connect(timeout=60)
        self.stanzas = [f"<message to='{{to}}' type='chat'><body>{body(i)}</body></message>"
                        for i in range(1, count + 1)]

    def send(self, to):
        stanzas = [s.replace("{to}", to) for s in self.stanzas]
        client = self.peer.client

        async def burst():
            start = time.monotonic()
            for stanza in stanzas:
                client.send_raw(stanza)
            iq = client.make_iq_get(queryxmlns="http://jabber.org/protocol/disco#info", ito=HOST)
            await iq.send(timeout=LIMIT_SECONDS)
            return start, time.monotonic()

        return asyncio.run_coroutine_threadsafe(burst(), self.peer.loop)

    def close(self):
        self.peer.disconnect()


def sessions(scripts, work):
    out = subprocess.run([os.path.join(scripts, "servers", "ejabberd.sh"), "ctl", work, "connected_users"],
                         capture_output=True, text=True).stdout
    return [line.strip() for line in out.splitlines() if line.startswith(f"{USER}@{HOST}/")]


def wait_single_session(scripts, work, before=()):
    """The full JID of alice's one session, a new one (not in before)."""
    def find():
        now = sessions(scripts, work)
        return now[0] if len(now) == 1 and now[0] not in before else None
    return ui.wait_for(find, 60, f"one new session of {USER}", interval=0.2)


def program_run(args, burst):
    """kestrum with a fresh home, logged in, the chat with the peer open; the burst; the log
    read back. Returns the figures of the run."""
    home = tempfile.mkdtemp(prefix="home-", dir=args.work)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               KESTRUM_USER_HIVE=os.path.join(home, "config", "Kestrum", "registry.ini"))
    subprocess.run([os.path.join(args.bin, "kestrum-demo-profile"), "Bench", USER, HOST, "--auto-connect"],
                   check=True, capture_output=True, env=dict(env, KESTRUM_DEMO_PASSWORD=PASSWORD))
    before = sessions(args.scripts, args.work)
    log_file = open(os.path.join(home, "stderr.log"), "w")
    proc = subprocess.Popen([os.path.join(args.bin, "kestrum")], env=env, stdout=log_file,
                            stderr=subprocess.STDOUT)
    try:
        app = ui.application(proc.pid, timeout=60)
        to = wait_single_session(args.scripts, args.work, before)
        contacts = ui.find(app, name=names.CONTACT_LIST, timeout=60)
        ui.wait_for(lambda: (ui.find(contacts, name=PEER_NAME, timeout=5).description or "").startswith("Online"),
                    60, f"{PEER_NAME} online")
        title = names.CHAT_WINDOW.format(name=PEER_NAME)
        chat = None
        # A double click on the row opens the chat; a synthetic click now and then gets lost.
        for _attempt in range(4):
            row = ui.find(contacts, name=PEER_NAME)
            extents = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + extents.height // 2,
                                                pyatspi.MOUSE_B1D)
            try:
                chat = ui.window(app, title, timeout=10)
                break
            except ui.NotFound:
                continue
        if chat is None:
            chat = ui.window(app, title, timeout=1)
        text = ui.find(chat, name=names.CONVERSATION, role="text").queryText()
        time.sleep(2)  # whatever the opening set going settles
        cpu0, rss0 = cpu_seconds(proc.pid), rss_kib(proc.pid)

        last = body(args.messages)
        future = burst.send(to)
        grown_at, length, done = time.monotonic(), -1, None
        # When the log first showed a message at or past the 1,000th and the 9,000th: whether
        # the last messages take longer than the first (to the resolution of the polling).
        marks = {}
        while done is None:
            now = time.monotonic()
            try:
                count = text.characterCount
                tail = text.getText(max(0, count - 200), count)
            except Exception:  # a call that timed out while the program was busy
                count, tail = length, ""
            if last in tail:
                done = time.monotonic()
                break
            shown = [int(n) for n in BODY.findall(tail)]
            for mark in (1000, args.messages - 1000):
                if shown and shown[-1] >= mark:
                    marks.setdefault(mark, now)
            if count != length:
                length, grown_at = count, now
            if proc.poll() is not None:
                raise Fault(f"kestrum ended during the burst (status {proc.returncode})")
            if now - grown_at > STALL_SECONDS:
                seen = [int(n) for n in BODY.findall(text.getText(0, text.characterCount))]
                raise Fault(f"kestrum stalled: its log has not grown for {STALL_SECONDS} s, "
                            f"{len(seen)} messages shown, the last {seen[-3:]}")
            time.sleep(0.1)
        cpu1, rss1 = cpu_seconds(proc.pid), rss_kib(proc.pid)
        start, sent = future.result(LIMIT_SECONDS)
        whole = text.getText(0, text.characterCount)
        check_order([int(n) for n in BODY.findall(whole)], args.messages, "kestrum")
        return {"seconds": done - start, "sent": sent - start, "cpu": cpu1 - cpu0, "rss_before": rss0 / 1024,
                "rss_after": rss1 / 1024,
                # None when the window did not answer in that stretch.
                "first_1000": marks[1000] - start if 1000 in marks else None,
                "last_1000": done - marks[args.messages - 1000] if args.messages - 1000 in marks else None}
    finally:
        stop(proc)
        log_file.close()
        shutil.rmtree(home, ignore_errors=True)


class LineReader:
    """The lines a process writes to a file, read as they come."""

    def __init__(self, path):
        self.file = open(path, "rb")
        self.partial = b""

    def new_lines(self):
        data = self.partial + self.file.read()
        lines = data.split(b"\n")
        self.partial = lines.pop()
        return [line.decode("utf-8", "replace") for line in lines]

    def close(self):
        self.file.close()


def cli_run(args, run, burst):
    """kestrum-cli logged in as alice; the burst; its message lines counted and read."""
    resource = f"burst-cli{run}"
    out_path = os.path.join(args.work, f"cli-{run}.out")
    with open(out_path, "wb") as out, open(os.path.join(args.work, f"cli-{run}.err"), "wb") as err:
        proc = subprocess.Popen(
            [os.path.join(args.bin, "kestrum-cli"), "--jid", f"{USER}@{HOST}/{resource}", "--host", "127.0.0.1",
             "--port", "5222", "--ca-file", args.ca_file],
            stdin=subprocess.PIPE, stdout=out, stderr=err, env=dict(os.environ, KESTRUM_PASSWORD=PASSWORD))
    reader = LineReader(out_path)
    try:
        ui.wait_for(lambda: any(line.startswith("procedure-complete") for line in reader.new_lines())
                    or proc.poll() is not None, 60, "kestrum-cli logged in")
        if proc.poll() is not None:
            raise Fault(f"kestrum-cli ended at the login (status {proc.returncode})")
        to = f"{USER}@{HOST}/{resource}"
        ui.wait_for(lambda: sessions(args.scripts, args.work) == [to], 30, "kestrum-cli's session alone")
        time.sleep(2)
        cpu0 = cpu_seconds(proc.pid)
        future = burst.send(to)
        seen, grown_at, done = [], time.monotonic(), None
        while done is None:
            now = time.monotonic()
            lines = [line.split("\t") for line in reader.new_lines()]
            bodies = [fields[4] for fields in lines if fields[0] == "message" and len(fields) > 4]
            if bodies:
                grown_at = now
                seen += [int(m.group(1)) for m in map(BODY.fullmatch, bodies) if m]
            if len(seen) >= args.messages:
                done = now
                break
            if proc.poll() is not None:
                raise Fault(f"kestrum-cli ended during the burst (status {proc.returncode})")
            if now - grown_at > STALL_SECONDS:
                raise Fault(f"kestrum-cli stalled: {len(seen)} messages, the last {seen[-3:]}")
            time.sleep(0.02)
        cpu1 = cpu_seconds(proc.pid)
        start, sent = future.result(LIMIT_SECONDS)
        check_order(seen, args.messages, "kestrum-cli")
        return {"seconds": done - start, "sent": sent - start, "cpu": cpu1 - cpu0}
    finally:
        try:
            proc.stdin.write(b"quit\n")
            proc.stdin.close()
            proc.wait(20)
        except Exception:
            pass
        stop(proc)
        reader.close()


def summary(values, fmt):
    return f"{fmt.format(statistics.median(values))} ({fmt.format(min(values))}..{fmt.format(max(values))})"


def report(args, program, cli):
    n = args.messages
    print(f"chat burst: {n} messages from a slixmpp peer, {args.runs} runs each, alternating; "
          "median (min..max), ratio kestrum / kestrum-cli")
    print(f"{'':34} {'kestrum':>28} {'kestrum-cli':>28} {'ratio':>7}")

    def row(label, key, fmt, transform=lambda r, v: v):
        a = [transform(r, r[key]) for r in program if r[key] is not None]
        b = [transform(r, r[key]) for r in cli if r.get(key) is not None]
        ratio = f"{statistics.median(a) / statistics.median(b):7.2f}" if a and b and statistics.median(b) else ""
        shown = summary(a, fmt) + (f" [{len(a)} of {len(program)}]" if len(a) < len(program) else "") if a else "n/a"
        print(f"{label:34} {shown:>28} {summary(b, fmt) if b else '':>28} {ratio:>7}")

    row("first send to last shown, s", "seconds", "{:.2f}")
    row("messages per second", "seconds", "{:.0f}", lambda r, v: n / v)
    row("CPU seconds in the burst", "cpu", "{:.2f}")
    row("peer's last message taken in, s", "sent", "{:.2f}")
    row("first send to 1,000th shown, s", "first_1000", "{:.2f}")
    row("9,000th to last shown, s", "last_1000", "{:.2f}")
    row("VmRSS before the burst, MiB", "rss_before", "{:.1f}")
    row("VmRSS after the burst, MiB", "rss_after", "{:.1f}")
    for who, runs in (("kestrum", program), ("kestrum-cli", cli)):
        close = sum(1 for r in runs if r["sent"] > 0.5 * r["seconds"])
        if close:
            print(f"note: in {close} of {len(runs)} runs the server was still taking in the burst past half of "
                  f"{who}'s time: that time is the sender's and the server's as much as its own")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--scripts", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--messages", type=int, default=10000)
    args = parser.parse_args()
    args.ca_file = os.path.join(args.work, "ca", "ca.pem")

    launcher = desktop.start_accessibility_bus()
    burst = None
    program, cli = [], []
    try:
        burst = Burst(args.ca_file, args.messages)
        for run in range(1, args.runs + 1):
            program.append(program_run(args, burst))
            print(f"run {run} kestrum:     " + ", ".join(f"{k} {v:.2f}" for k, v in program[-1].items() if v is not None),
                  flush=True)
            cli.append(cli_run(args, run, burst))
            print(f"run {run} kestrum-cli: " + ", ".join(f"{k} {v:.2f}" for k, v in cli[-1].items()), flush=True)
    except Fault as fault:
        print(f"chat-burst: {fault}", file=sys.stderr)
        return 1
    finally:
        if burst:
            burst.close()
        stop(launcher)
    report(args, program, cli)
    return 0


if __name__ == "__main__":
    sys.exit(main())
