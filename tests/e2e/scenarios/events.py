"""What arrives from a contact and what the user does with the contact list, with a second
client (kestrum_e2e/peer.py) on an account of the scenario's own: messages queued, read and
recorded, subscription requests answered, contacts moved, the user's status following idle
time, against the demo ejabberd and against Prosody."""
import os
import secrets
import sqlite3
import subprocess

import pyatspi

from kestrum_e2e import names, ui
from kestrum_e2e.kestrum import Program, settle, wait_session
from kestrum_e2e.peer import connected
from scenarios.kestrum import _prosody_in_place_of, _row, _row_state, _server, _text_anywhere

PEER_GROUP = "Scenario contacts"


class Contact:
    """An account made for the scenario on the demo server, removed again when it ends; listed
    (both ways, subscription "both") in the demo user's roster as name in group unless listed
    is False."""

    def __init__(self, ctx, server, name, group=PEER_GROUP, listed=True):
        self.server = server
        self.user = name.lower() + secrets.token_hex(3)
        self.jid = f"{self.user}@{server.host}"
        self.password = "pw-" + secrets.token_hex(6)
        self.name = name
        self.group = group
        server.register(self.user, self.password)
        ctx.on_exit(self.remove)
        if listed:
            server.ctl("add_rosteritem", server.user, server.host, self.user, server.host, name, group, "both")
            server.ctl("add_rosteritem", self.user, server.host, server.user, server.host, "Demo user", "Friends",
                       "both")

    def peer(self, ctx, **kwargs):
        return connected(ctx, self.jid, self.password, os.path.join(self.server.dir, "ca", "ca.pem"), **kwargs)

    def roster_line(self):
        """The demo user's roster entry for this contact as columns (jid, name, subscription,
        ask, group), or None."""
        for line in self.server.ctl("get_roster", self.server.user, self.server.host).splitlines():
            columns = line.split("\t")
            if columns[0] == self.jid:
                return columns
        return None

    def remove(self):
        self.server.ctl("delete_rosteritem", self.server.user, self.server.host, self.user, self.server.host)
        self.server.ctl("unregister", self.user, self.server.host)


def _program(ctx, server, settings=None):
    program = Program(ctx, ctx.options["program"], server)
    program.add_profile(server.user, server.host, server.password, settings=settings)
    program.start()
    wait_session(server, server.user)
    return program, program.main_window(server.user)


def _contacts(window):
    return ui.find(window, name=names.CONTACT_LIST)


def _demo_jid(server):
    return f"{server.user}@{server.host}"


def _notice(program, kind, sender):
    text = names.NOTICE_FROM.format(kind=kind, sender=sender)
    return ui.wait_for(lambda: _text_anywhere(program.app, lambda t: t.startswith(text)), 30,
                       f"the notice entry {text!r}")


def _open_notice(program, notice, title):
    """Clicks the notice entry until the window titled title shows: the notice window slides
    in, and a click on a moving target can miss."""
    for _attempt in range(4):
        settle(1)
        ui.mouse_click(notice)
        try:
            return ui.window(program.app, title, timeout=5)
        except ui.NotFound:
            continue
    return ui.window(program.app, title, timeout=1)


def _double_click(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + extents.height // 2,
                                        pyatspi.MOUSE_B1D)


def _open_with_double_click(program, node, title):
    """Double-clicks node until the window titled title shows. On a loaded machine the display
    server may time the two clicks further apart than a double click allows; they then only
    select, and the user would click again."""
    for _attempt in range(2):
        _double_click(node)
        try:
            return ui.window(program.app, title, timeout=10)
        except ui.NotFound:
            pass
    _double_click(node)
    return ui.window(program.app, title, timeout=20)


def _right_click(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + extents.height // 2,
                                        pyatspi.MOUSE_B3C)


def _history(program, jid=None):
    """The event store's records (of jid, or all), oldest first: (type, direction, text)."""
    path = os.path.join(program.data_dir, "Events.DB")
    if not os.path.exists(path):
        return []
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5) as db:
        query = "SELECT TypeID, Direction, Text FROM HistoryEx" + (" WHERE JID=?" if jid else "") + " ORDER BY rowid"
        return db.execute(query, (jid,) if jid else ()).fetchall()


def message_from_contact_is_queued_recorded_and_read(ctx):
    """A message from a contact: a notice entry, the contact's row tells of the waiting event,
    the store records it, and a double click on the row opens it in the read window with its
    text shown as the contact wrote it (markup stays text)."""
    server = _server(ctx)
    contact = Contact(ctx, server, "Pat")
    peer = contact.peer(ctx)
    program, window = _program(ctx, server)
    contacts = _contacts(window)
    ui.wait_for(lambda: _row_state(contacts, contact.name) == "Online", 30, f"{contact.name} online")

    text = f"Lunch at one? <b>{secrets.token_hex(3)}</b>"
    peer.send_message(_demo_jid(server), text, mtype="normal")
    _notice(program, names.EVENT_MESSAGE, contact.name)
    ui.wait_for(lambda: names.ROW_EVENT_WAITING in (_row(contacts, contact.name).description or ""), 20,
                "the row telling of the waiting message")
    records = ui.wait_for(lambda: [r for r in _history(program, contact.jid) if text in r[2]], 20,
                          "the message in the event store")
    assert records[0][0] == "Kestrum.Message", records
    settle(1.5)  # the notice window slides in
    ctx.screenshot("-queued")

    reader = _open_with_double_click(program, _row(contacts, contact.name),
                                     names.READ_WINDOW.format(name=contact.name))
    shown = ui.find(reader, name=names.READ_TEXT, role="text")
    ui.wait_text(shown, lambda t: text in t, what="the message in the read window")
    # Read: the row no longer tells of a waiting event.
    ui.wait_for(lambda: names.ROW_EVENT_WAITING not in (_row(contacts, contact.name).description or ""), 20,
                "the row without the waiting event")
    ctx.screenshot()


def subscription_request_accepted_gives_both(ctx):
    """An account not in the list asks to subscribe; accepted in its window (adding it to the
    list), the program approves and asks back, the peer approves, and the server's roster holds
    the contact with subscription "both"."""
    server = _server(ctx)
    stranger = Contact(ctx, server, "Quinn", listed=False)
    program, window = _program(ctx, server)
    peer = stranger.peer(ctx)  # approves the program's request when it comes
    peer.subscribe(_demo_jid(server), status="Quinn from the e2e scenario")

    notice = _notice(program, names.EVENT_SUBSCRIPTION, stranger.jid)
    request = _open_notice(program, notice, names.SUBSCRIPTION_WINDOW.format(jid=stranger.jid))
    add = ui.find(request, name=names.SUBSCRIPTION_ADD, role="check box")
    if not add.getState().contains(pyatspi.STATE_CHECKED):
        ui.click(add)
    ctx.screenshot("-request")
    ui.click(ui.find(request, name=names.SUBSCRIPTION_ACCEPT, role="push button"))

    line = ui.wait_for(lambda: (lambda l: l if l and l[2] == "both" else None)(stranger.roster_line()), 30,
                       "subscription both in the server's roster")
    assert line[3] in ("none", "undefined", ""), f"a request still pending: {line}"
    # Online, with the contact's approval waiting as a message.
    ui.wait_for(lambda: _row_state(_contacts(window), stranger.jid).startswith("Online"), 30,
                "the new contact online")
    ctx.screenshot()


# Keys of the contact menu, which Qt keeps out of the accessibility tree.
KEY_UP = 0xff52
KEY_RIGHT = 0xff53
KEY_ESCAPE = 0xff1b


def contact_moved_to_new_group_reaches_server(ctx):
    """"Move to Group" > "New Group..." opens "Move Contact To Group"; the group typed there
    reaches the server's roster and the row moves under it."""
    server = _server(ctx)
    contact = Contact(ctx, server, "Robin")
    program, window = _program(ctx, server)
    contacts = _contacts(window)
    _row(contacts, contact.name)
    group = "Moved " + secrets.token_hex(2)

    # The contact menu ends: ... Rename, Move to Group >, Icon Set >, Ignore, Delete; the keyboard
    # walks up from the end to the submenu, whose last entry is "New Group...". Synthetic keys
    # get lost now and then on a busy machine, so the walk is tried again from the start.
    mover = None
    for attempt in range(4):
        ui.mouse_click(_row(contacts, contact.name))
        settle(0.5)
        _right_click(_row(contacts, contact.name))
        settle(1)
        ups = 3 if attempt % 2 == 0 else 4  # one more where the icon-set entry is enabled
        ui.press_keys(*[KEY_UP] * ups, KEY_RIGHT, KEY_UP, ui.KEY_RETURN, pause=0.2)
        try:
            mover = ui.window(program.app, names.MOVE_WINDOW, timeout=5)
            break
        except ui.NotFound:
            ui.press_keys(KEY_ESCAPE, KEY_ESCAPE, KEY_ESCAPE)
    assert mover is not None, "the contact menu did not lead to the move window"
    # On Linux Qt names an editable combo box by its text, not by its accessible name.
    field = ui.find(mover, role="combo box")
    ui.set_text(ui.find(field, role="text", timeout=5), group)
    ctx.screenshot("-window")
    ui.click(ui.find(mover, name=names.OK, role="push button"))

    line = ui.wait_for(lambda: (lambda l: l if l and l[4] == group else None)(contact.roster_line()), 20,
                       "the new group in the server's roster")
    assert line[1] == contact.name and line[2] == "both", line
    ui.find(contacts, name=group, timeout=20)
    _row(contacts, contact.name)
    ctx.screenshot()


def _presences_from(peer, jid, mark=0):
    return [p for p in peer.stanzas_since(mark, kind="presence", sender=jid) if p.type in ("", "available")]


def idle_time_sends_away_then_extended_away_and_input_brings_back(ctx):
    """With away after 1 minute and extended away after 2 minutes without input, a contact sees
    away, then extended away; a move of the mouse brings back the status from before. Nothing
    touches the keyboard or mouse before: the display counts idle time from its start."""
    server = _server(ctx)
    contact = Contact(ctx, server, "Sam")
    peer = contact.peer(ctx)
    demo = _demo_jid(server)
    program, window = _program(
        ctx, server, settings={"autoAway": True, "autoXA": True, "autoAwayTime": 1, "autoXATime": 2})
    first = peer.wait_stanza(lambda p: p.type in ("", "available"), "the program's presence", kind="presence",
                             sender=demo, timeout=30)
    assert not first.show, first

    away = peer.wait_stanza(lambda p: p.show == "away", "away", kind="presence", sender=demo, timeout=100)
    assert not [p for p in _presences_from(peer, demo) if p.show == "xa"], "extended away came first"
    xa = peer.wait_stanza(lambda p: p.show == "xa", "extended away", kind="presence", sender=demo, timeout=100)
    assert away.status and xa.status, (away, xa)
    ctx.screenshot("-xa")

    mark = peer.mark()
    extents = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + 20, extents.y + 20, pyatspi.MOUSE_ABS)
    pyatspi.Registry.generateMouseEvent(extents.x + 40, extents.y + 40, pyatspi.MOUSE_ABS)
    back = ui.wait_for(lambda: _presences_from(peer, demo, mark), 15, "the presence after the input")
    assert not back[0].show, back
    print("presences of the program at the contact:", away, xa, back[0], sep="\n  ")
    assert all(p.priority is None for p in _presences_from(peer, demo)), "no priority is set"
    ctx.screenshot()


def contact_roster_and_presence_on_prosody(ctx):
    """Against Prosody: the contact shows in its group, online, moves to offline when its
    session ends and back when it returns. The roster is made by two slixmpp clients before the
    program logs in (Prosody has no roster command). Prints what the contact received of the
    program's presences."""
    server = _server(ctx)
    prosody = _prosody_in_place_of(ctx, server)
    user, password = "dana" + secrets.token_hex(2), "pw-" + secrets.token_hex(4)
    friend, friend_password = "tay" + secrets.token_hex(2), "pw-" + secrets.token_hex(4)
    for account, secret in ((user, password), (friend, friend_password)):
        subprocess.run([prosody, "register", server.dir, account, secret], check=True, capture_output=True)
    me, them = f"{user}@localhost", f"{friend}@localhost"
    ca = os.path.join(server.dir, "ca", "ca.pem")
    group = "Prosody friends"

    peer = connected(ctx, them, friend_password, ca)
    setup = connected(ctx, me, password, ca)
    setup.set_roster_item(them, "Tay", [group], subscribe=True)
    ui.wait_for(lambda: setup.client.client_roster[them]["subscription"] == "both", 30,
                "the contact's subscription both ways")
    setup.disconnect()

    mark = peer.mark()
    program = Program(ctx, ctx.options["program"], server)
    program.add_profile(user, "localhost", password)
    program.start()
    window = program.main_window(user)
    contacts = _contacts(window)
    ui.find(contacts, name=group, timeout=30)
    ui.wait_for(lambda: _row_state(contacts, "Tay") == "Online", 30, "the contact online")
    presences = ui.wait_for(lambda: _presences_from(peer, me, mark), 20, "the program's presence at the contact")
    print("presences of the program at the contact:", *peer.stanzas_since(mark, kind="presence", sender=me),
          sep="\n  ")
    assert not presences[0].show and presences[0].priority is None, presences[0]
    ctx.screenshot("-online")

    peer.disconnect()
    ui.wait_for(lambda: _row_state(contacts, "Tay") == "Offline", 20, "the contact offline")
    connected(ctx, them, friend_password, ca)
    ui.wait_for(lambda: _row_state(contacts, "Tay") == "Online", 30, "the contact back online")
    ctx.screenshot()
