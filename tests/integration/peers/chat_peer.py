"""An independent Jabber client for the tests: logs in with slixmpp, says "ready", sends one
chat message to a given address, and answers every chat message with "echo: " and its body.
Each message it receives is written as a line "got FROM BODY".

usage: chat_peer.py JID PASSWORD HOST PORT CA_FILE TO TEXT
"""
import asyncio
import sys

import slixmpp


class Peer(slixmpp.ClientXMPP):
    def __init__(self, jid, password, to, text):
        super().__init__(jid, password)
        self.to, self.text = to, text
        self.add_event_handler("session_start", self.start)
        self.add_event_handler("message", self.message)

    async def start(self, _event):
        self.send_presence()
        await self.get_roster()
        print("ready", flush=True)
        self.send_message(mto=self.to, mbody=self.text, mtype="chat")

    def message(self, msg):
        if msg["type"] not in ("chat", "normal"):
            return
        body = msg["body"]
        print(f"got {msg['from'].bare} {body}", flush=True)
        msg.reply("echo: " + body).send()


def main():
    jid, password, host, port, ca_file, to, text = sys.argv[1:8]
    peer = Peer(jid, password, to, text)
    peer.ca_certs = ca_file
    peer.connect((host, int(port)))
    asyncio.get_event_loop().run_until_complete(peer.disconnected)


if __name__ == "__main__":
    main()
