"""Demo contacts for the run command: logs in one slixmpp client per account, shows each as
online, accepts every subscription request (and subscribes back), and answers every chat or
normal message. Prints "online" once every account has logged in; runs until stopped.

usage: demo_peer.py HOST PORT CA_FILE < accounts
where accounts has one line "JID PASSWORD" per contact (not on the command line, where any
user of the machine could read the passwords).
"""
import asyncio
import signal
import sys

import slixmpp


class DemoContact(slixmpp.ClientXMPP):
    def __init__(self, jid, password, ready):
        super().__init__(jid, password)
        self.ready = ready
        # Subscription requests are accepted, and answered with one of our own.
        self.roster.auto_authorize = True
        self.roster.auto_subscribe = True
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("message", self.answer)
        # A server that went away and came back finds the contacts online again.
        self.address = None
        self.stopping = False
        self.add_event_handler("disconnected", self.come_back)
        self.add_event_handler("connection_failed", self.come_back)

    def go_online(self, address):
        self.address = address
        self.connect(address)

    def come_back(self, _event):
        if not self.stopping:
            self.loop.call_later(2, self.connect, self.address)

    async def start(self, _event):
        await self.get_roster()
        self.send_presence(pstatus="Demo contact: send me a message")
        if not self.ready.done():
            self.ready.set_result(True)

    def answer(self, msg):
        if msg["type"] not in ("chat", "normal") or not msg["body"]:
            return
        name = self.boundjid.user.capitalize()
        msg.reply(f"{name} here. You wrote: {msg['body']}").send()


async def run(host, port, ca_file, accounts):
    loop = asyncio.get_running_loop()
    contacts = []
    for jid, password in accounts:
        contact = DemoContact(jid, password, loop.create_future())
        contact.ca_certs = ca_file
        contact.go_online((host, port))
        contacts.append(contact)
    await asyncio.wait_for(asyncio.gather(*(c.ready for c in contacts)), 60)
    print("online", flush=True)
    stop = loop.create_future()
    for signum in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(signum, lambda: stop.done() or stop.set_result(True))
    await stop
    for contact in contacts:
        contact.stopping = True
        contact.disconnect()
    await asyncio.gather(*(c.disconnected for c in contacts))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    host, port, ca_file = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    accounts = [tuple(line.split(None, 1)) for line in sys.stdin.read().splitlines() if line.strip()]
    if not accounts or any(len(a) != 2 for a in accounts):
        sys.exit("demo_peer.py: give one line \"JID PASSWORD\" per contact on standard input")
    asyncio.run(run(host, port, ca_file, accounts))


if __name__ == "__main__":
    main()
