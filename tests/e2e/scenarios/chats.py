"""Chats and messages with contacts that are second clients the scenario steers
(kestrum_e2e/peer.py): a chat opened from the contact list carries formatted text both ways
and shows the contact's typing notice; a message with extra recipients reaches all of them;
the event store keeps the conversation in order."""
import re
import secrets

import pyatspi

from kestrum_e2e import names, ui
from kestrum_e2e.kestrum import settle
from scenarios.events import (KEY_ESCAPE, Contact, _contacts, _demo_jid, _history, _open_with_double_click,
                              _program, _right_click)
from scenarios.kestrum import _row, _row_state, _server

KEY_DOWN = 0xff54


def _online(contacts, name):
    return ui.wait_for(lambda: _row_state(contacts, name).startswith("Online"), 30, f"{name} online")


def _bold_in(html, word):
    """Whether the XHTML-IM part shows word in bold: right inside <b>, <strong> or an element
    styled with a bold font weight."""
    word = re.escape(word)
    bold_tag = r"<(?:\w+:)?(?:b|strong)\b[^>]*>[^<]*" + word
    bold_style = r"<(?:\w+:)?\w+\b[^>]*font-weight\s*:\s*(?:bold|[6-9]00)[^>]*>[^<]*" + word
    return bool(re.search(bold_tag, html) or re.search(bold_style, html))


def _label_text(label):
    """What a label with an accessible name of its own shows: Qt gives it as the description."""
    return label.description or ""


def _select(node, start, end):
    text = node.queryText()
    if text.getNSelections():
        text.setSelection(0, start, end)
    else:
        text.addSelection(start, end)


def _chat_with_bold_word_sent(ctx, name):
    """Logs in with a contact name online, opens the chat with a double click on its row and sends
    a message with one word made bold. Returns (server, contact, peer, program, chat window,
    the message as sent, the bold word)."""
    server = _server(ctx)
    contact = Contact(ctx, server, name)
    peer = contact.peer(ctx)
    program, window = _program(ctx, server)
    contacts = _contacts(window)
    _online(contacts, contact.name)

    chat = _open_with_double_click(program, _row(contacts, contact.name), names.CHAT_WINDOW.format(name=contact.name))
    entry = ui.find(chat, name=names.MESSAGE_TEXT, role="text")
    word = "bold" + secrets.token_hex(2)
    sent = f"Plain words and {word} ones"
    ui.set_text(entry, sent)
    _select(entry, sent.index(word), sent.index(word) + len(word))
    ui.click(ui.find(chat, name=names.BOLD, role="check box"))
    ui.click(ui.find(chat, name=names.SEND, role="push button"))
    return server, contact, peer, program, chat, sent, word


def chat_from_contact_list_carries_text_typing_and_reply(ctx):
    """A double click on an online contact opens "Chat with <name>"; a message typed there
    arrives with its text; the contact's typing notice shows in the chat status and its reply,
    in the same window, clears it; the event store lists both messages in order."""
    server, contact, peer, program, chat, sent, _word = _chat_with_bold_word_sent(ctx, "Cory")
    entry = ui.find(chat, name=names.MESSAGE_TEXT, role="text")

    demo = _demo_jid(server)
    arrived = peer.wait_stanza(lambda m: m.body == sent, "the chat message at the contact", kind="message",
                               sender=demo)
    assert arrived.type == "chat", arrived
    ui.wait_for(lambda: ui.text_of(entry).strip() == "", what="the entry emptied once sent")
    log = ui.find(chat, name=names.CONVERSATION, role="text")
    ui.wait_text(log, lambda t: sent in t, what="the sent message in the conversation")

    # The contact types: a notice with no body, naming the message it answers.
    status = ui.find(chat, name=names.CHAT_STATUS, role="label")
    peer.send_raw(f"<message to='{arrived.sender}' type='chat'><x xmlns='jabber:x:event'><composing/>"
                  f"<id>{arrived.id}</id></x></message>")
    typing = names.COMPOSING.format(name=contact.name)
    ui.wait_for(lambda: _label_text(status) == typing, what="the typing notice")
    ctx.screenshot("-typing")

    reply = f"Got it, {secrets.token_hex(2)} <i>as text</i>"
    peer.send_message(arrived.sender, reply, mtype="chat")
    ui.wait_text(log, lambda t: reply in t, what="the reply in the same chat window")
    ui.wait_for(lambda: _label_text(status) == "", what="the typing notice cleared by the reply")
    assert ui.windows(program.app).count(names.CHAT_WINDOW.format(name=contact.name)) == 1, ui.windows(program.app)
    ctx.screenshot()

    def positions():
        texts = [text for _type, _direction, text in _history(program, contact.jid)]
        found = [next((i for i, t in enumerate(texts) if part in t), None) for part in (sent, reply)]
        return found if None not in found else None
    first, second = ui.wait_for(positions, 20, "both messages in the event store")
    records = _history(program, contact.jid)
    assert first < second, f"the store lists the reply before the message: {records}"
    assert records[first][1] != records[second][1], f"both recorded in one direction: {records}"

    # The "Event History" window of the main menu lists them too, the newest first. The chat
    # window closes first: it lies over the main window's menu button.
    ui.click(ui.find(chat, name="Close", role="push button"))
    ui.wait_for(lambda: names.CHAT_WINDOW.format(name=contact.name) not in ui.windows(program.app), 10,
                "the chat window closed")
    window = program.main_window(server.user)
    history = None
    for _attempt in range(3):
        ui.mouse_click(ui.find(window, name=names.MAIN_MENU_BUTTON, role="push button"))
        settle(1)
        ui.press_keys(*[ui.KEY_UP] * names.MAIN_MENU_EVENT_HISTORY_FROM_END, ui.KEY_RETURN)
        try:
            history = ui.window(program.app, names.EVENT_HISTORY, timeout=5)
            break
        except ui.NotFound:
            ui.press_keys(KEY_ESCAPE, KEY_ESCAPE)
    assert history is not None, ui.windows(program.app)

    def listed():
        cells = [node.name or "" for node in ui.find_all(history)]
        found = [next((i for i, t in enumerate(cells) if part in t), None) for part in (reply, sent)]
        return found if None not in found else None
    newer, older = ui.wait_for(listed, 20, "both messages in the Event History window")
    assert newer < older, "the Event History window lists the message before the newer reply"
    ctx.screenshot("-history")


def chat_message_formatting_reaches_contact(ctx):
    """A word made bold in the chat arrives bold in the XHTML-IM part as the contact's client
    reads it (slixmpp's xep_0071 reads only the standard form, with the XHTML namespace on the
    inner body), next to the plain body. An emoticon from the chat's emoticon menu is sent as
    its text."""
    server, _contact, peer, program, chat, sent, word = _chat_with_bold_word_sent(ctx, "Gale")
    arrived = peer.wait_stanza(lambda m: m.body == sent, "the chat message at the contact", kind="message",
                               sender=_demo_jid(server))
    log = ui.find(chat, name=names.CONVERSATION, role="text")
    ui.wait_text(log, lambda t: sent in t, what="the sent message in the conversation")
    assert _bold_in(arrived.html_body, word), f"{word!r} is not bold in {arrived.xml}"

    # An emoticon chosen from the chat's emoticon menu goes into the entry as its text.
    entry = ui.find(chat, name=names.MESSAGE_TEXT, role="text")
    button = ui.find(chat, name=names.EMOTICONS)
    ui.mouse_click(button)
    settle(1)
    # The pictures lie in a grid in a pop-up menu, which the accessibility tree does not list: the
    # first one (":-D") is clicked where it shows, at the top left of the menu below the button.
    below = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(below.x + 13, below.y + below.height + 15, pyatspi.MOUSE_B1C)
    ui.wait_text(entry, lambda t: ":-D" in t, what="the emoticon's text in the entry")
    ui.click(ui.find(chat, name=names.SEND, role="push button"))
    peer.wait_stanza(lambda m: ":-D" in (m.body or ""), "the emoticon at the contact", kind="message",
                     sender=_demo_jid(server))
    ctx.screenshot()


def _contact_menu_entry(program, contacts, name, downs, title):
    """Opens the contact menu of name's row and takes the entry downs places from its top;
    returns the window titled title that it opened. Tried again should a synthetic key get lost."""
    for _attempt in range(3):
        ui.mouse_click(_row(contacts, name))
        settle(0.5)
        _right_click(_row(contacts, name))
        settle(1)
        ui.press_keys(*[KEY_DOWN] * downs, ui.KEY_RETURN, pause=0.2)
        try:
            return ui.window(program.app, title, timeout=5)
        except ui.NotFound:
            ui.press_keys(KEY_ESCAPE, KEY_ESCAPE)
    return ui.window(program.app, title, timeout=1)


def message_with_two_extra_recipients_reaches_all_three(ctx):
    """"Message" from a contact's menu opens "Message to <name>"; "Add Recipients..." picks two
    more contacts in the contact picker, and the one message reaches all three."""
    server = _server(ctx)
    people = [Contact(ctx, server, name) for name in ("Dale", "Eden", "Finn")]
    peers = [person.peer(ctx) for person in people]
    program, window = _program(ctx, server)
    contacts = _contacts(window)
    for person in people:
        _online(contacts, person.name)

    first = people[0]
    compose = _contact_menu_entry(program, contacts, first.name, 1, names.COMPOSE_WINDOW.format(name=first.name))
    # The recipients' panel may start folded away; "Recipients" unfolds it.
    if not ui.find_all(compose, name=names.ADD_RECIPIENTS, role="push button"):
        ui.click(ui.find(compose, name=names.RECIPIENTS, role="check box"))
    ui.click(ui.find(compose, name=names.ADD_RECIPIENTS, role="push button"))
    picker = ui.window(program.app, names.CONTACT_PICKER, timeout=20)
    # The entries' accessible "Toggle" selects, it does not tick: the mouse ticks the box at the
    # left of each entry, as a user does.
    for person in people[1:]:
        entry = ui.find(picker, name=lambda n, p=person: n.startswith(f"{p.name} <"), role="list item")
        extents = entry.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        pyatspi.Registry.generateMouseEvent(extents.x + 10, extents.y + extents.height // 2, pyatspi.MOUSE_B1C)
        settle(0.5)
    ok = ui.find(picker, name=names.PICKER_OK, role="push button")
    ui.wait_for(lambda: ok.getState().contains(pyatspi.STATE_ENABLED), 10, "Ok enabled by the ticked entries")
    ui.click(ok)
    ui.absent(program.app, name=names.CONTACT_PICKER)
    recipients = ui.find(compose, name=names.RECIPIENTS, role="tree")
    for person in people[1:]:
        ui.find(recipients, name=person.name, timeout=10)

    text = "To the three of you " + secrets.token_hex(3)
    ui.set_text(ui.find(compose, name=names.MESSAGE_TEXT, role="text"), text)
    ctx.screenshot("-compose")
    ui.click(ui.find(compose, name=names.SEND, role="push button"))

    demo = _demo_jid(server)
    for person, peer in zip(people, peers):
        peer.wait_stanza(lambda m: m.body == text, f"the message at {person.name}", kind="message", sender=demo)
    ui.wait_for(lambda: names.COMPOSE_WINDOW.format(name=first.name) not in ui.windows(program.app), 20,
                "the compose window closed once sent")
    # Three messages, one record.
    settle(1)
    records = [r for r in _history(program) if text in r[2]]
    assert len(records) == 1, records
    ctx.screenshot()

