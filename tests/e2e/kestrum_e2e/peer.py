"""A second client the scenario steers: a slixmpp client on an event loop of its own thread.
It sends what the scenario asks (messages, presences, raw stanzas) and keeps what it receives,
so the scenario can wait for a message or presence from the program."""
import asyncio
import threading
import xml.etree.ElementTree as ET

import slixmpp
from slixmpp.xmlstream.handler import Callback
from slixmpp.xmlstream.matcher import MatchXPath

from . import ui

XHTML_IM = "http://jabber.org/protocol/xhtml-im"


class Received:
    """One stanza as the peer got it: its kind ("message"/"presence"), type, sender, the parts
    the scenarios look at and the whole stanza as text."""

    def __init__(self, stanza):
        self.kind = stanza.name
        self.type = stanza["type"]
        self.sender = stanza["from"].full
        self.bare = stanza["from"].bare
        self.id = stanza["id"]
        self.xml = str(stanza)
        if self.kind == "message":
            self.body = stanza["body"]
            html = stanza.xml.find(f"{{{XHTML_IM}}}html")
            self.html = ET.tostring(html, encoding="unicode") if html is not None else ""
            # What xep_0071 read from the formatted part, the way a client shows it.
            self.html_body = str(stanza["html"]["body"]) if self.html else ""
        else:
            self.show = stanza["show"]
            self.status = stanza["status"]
            self.priority = stanza.xml.find("{jabber:client}priority")

    def __repr__(self):
        return self.xml


class Peer:
    """jid logged in to host:port, trusting ca_file. Subscription requests are approved (and
    answered with one of its own) unless approve is False."""

    def __init__(self, jid, password, host="127.0.0.1", port=5222, ca_file=None, approve=True):
        self.jid = jid
        self.loop = asyncio.new_event_loop()
        self.thread = threading.Thread(target=self.loop.run_forever, name=f"peer {jid}", daemon=True)
        self.thread.start()
        self.received = []
        self._lock = threading.Lock()
        self._address = (host, port)
        self._ready = None

        async def make():
            client = slixmpp.ClientXMPP(jid, password)
            client.loop = self.loop
            if ca_file:
                client.ca_certs = ca_file
            client.register_plugin("xep_0071")
            client.roster.auto_authorize = approve
            client.roster.auto_subscribe = approve
            client.add_event_handler("session_start", self._started)
            # slixmpp's "message" event passes over messages without a body (notices).
            client.register_handler(Callback("every message", MatchXPath("{jabber:client}message"), self._keep))
            client.add_event_handler("presence", self._keep)
            self._ready = self.loop.create_future()
            return client

        self.client = self._run(make())

    def _run(self, coroutine, timeout=30):
        return asyncio.run_coroutine_threadsafe(coroutine, self.loop).result(timeout)

    def _call(self, function, *args, **kwargs):
        """Runs function on the peer's loop and returns its result."""
        async def call():
            return function(*args, **kwargs)
        return self._run(call())

    async def _started(self, _event):
        await self.client.get_roster()
        if not self._ready.done():
            self._ready.set_result(True)

    def _keep(self, stanza):
        with self._lock:
            self.received.append(Received(stanza))

    def connect(self, presence=True, status=None, timeout=30):
        """Logs in and waits for the session; sends presence (available, with status) unless
        presence is False."""
        self._call(self.client.connect, self._address)

        async def wait():
            await asyncio.wait_for(asyncio.shield(self._ready), timeout)
        self._run(wait(), timeout + 5)
        if presence:
            self.send_presence(status=status)
        return self

    def disconnect(self, timeout=10):
        if not self.thread.is_alive():
            return
        try:
            async def bye():
                self.client.disconnect()
                await asyncio.wait_for(self.client.disconnected, timeout)
                # The stream's own tasks end with the loop, quietly.
                for task in asyncio.all_tasks():
                    if task is not asyncio.current_task():
                        task.cancel()
            self._run(bye(), timeout + 5)
        except Exception as error:
            print(f"peer {self.jid}: disconnect: {error}")
        finally:
            self.loop.call_soon_threadsafe(self.loop.stop)
            self.thread.join(5)

    # What the peer sends.
    def send_presence(self, show=None, status=None, to=None, ptype=None):
        self._call(self.client.send_presence, pshow=show, pstatus=status, pto=to, ptype=ptype)

    def subscribe(self, jid, status=None):
        self._call(self.client.send_presence, pto=jid, ptype="subscribe", pstatus=status)

    def send_message(self, to, body, mtype="chat", subject=None):
        self._call(self.client.send_message, mto=to, mbody=body, mtype=mtype, msubject=subject)

    def send_raw(self, text):
        self._call(self.client.send_raw, text)

    def set_roster_item(self, jid, name, groups, subscribe=False):
        """Puts jid on the peer's own roster (and asks for its presence when subscribe)."""
        async def update():
            await self.client.update_roster(jid, name=name, groups=list(groups))
            if subscribe:
                self.client.send_presence(pto=jid, ptype="subscribe")
        self._run(update())

    # What the peer received.
    def stanzas(self, kind=None, sender=None):
        with self._lock:
            found = list(self.received)
        return [s for s in found if (kind is None or s.kind == kind) and (sender is None or s.bare == sender)]

    def wait_stanza(self, predicate, what, kind=None, sender=None, timeout=30):
        """The first received stanza (of kind, from sender's bare JID) that satisfies predicate."""
        return ui.wait_for(lambda: next((s for s in self.stanzas(kind, sender) if predicate(s)), None), timeout, what)

    def mark(self):
        """A position in what was received: stanzas_since(mark) gives what came after it."""
        with self._lock:
            return len(self.received)

    def stanzas_since(self, mark, kind=None, sender=None):
        return [s for s in self.stanzas()[mark:]
                if (kind is None or s.kind == kind) and (sender is None or s.bare == sender)]


def connected(ctx, jid, password, ca_file, **kwargs):
    """A peer logged in for the rest of the scenario."""
    peer = Peer(jid, password, ca_file=ca_file, **kwargs)
    ctx.on_exit(peer.disconnect)
    # slixmpp tries again by itself while the server refuses; a loaded machine needs the time.
    return peer.connect(timeout=60)
