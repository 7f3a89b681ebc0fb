"""The program as a user meets it, against the demo server (tools/demo/demo-server.sh) on
127.0.0.1:5222. The names the scenarios look for are in kestrum_e2e/names.py."""
import base64
import ctypes
import os
import secrets
import stat
import subprocess
import tempfile

from kestrum_e2e import names, ui
from kestrum_e2e.kestrum import DemoServer, Program, count, settle, wait_session


def _server(ctx):
    return DemoServer(ctx.options["scripts"], ctx.options["server_dir"])


def _logged_in_program(ctx):
    server = _server(ctx)
    program = Program(ctx, ctx.options["program"], server)
    program.add_profile(server.user, server.host, server.password)
    program.start()
    wait_session(server, server.user)
    program.main_window(server.user)
    return server, program


def _editable(node):
    """The editable text of a field: the field itself, or the line edit of an editable combo box."""
    try:
        node.queryEditableText()
        return node
    except NotImplementedError:
        return ui.find(node, role="text", timeout=2)


_FIELD_ROLES = ("text", "password text", "combo box")


def _fill(root, name, text):
    """Types into the field named name; its label carries the same name and is passed over."""
    field = ui.wait_for(
        lambda: next((n for n in ui.find_all(root, name=name) if n.getRoleName() in _FIELD_ROLES), None),
        ui.DEFAULT_TIMEOUT, f"a field named {name!r}")
    ui.set_text(_editable(field), text)


def _text_anywhere(app, predicate):
    """A showing control of any window of app whose name or text satisfies predicate."""
    for node in ui.find_all(app):
        try:
            if predicate(node.name or "") or (node.getRoleName() in ("text", "label") and predicate(ui.text_of(node))):
                return node
        except Exception:
            continue
    return None


def first_start_shows_wizard(ctx):
    """No settings at all: the wizard greets the user, and the program keeps its files in the
    user's real folders (only HOME is set here, no XDG variable)."""
    program = Program(ctx, ctx.options["program"])
    for key in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "KESTRUM_USER_HIVE"):
        program.env.pop(key)
    program.start(extra_env={"XDG_CONFIG_HOME": "", "XDG_DATA_HOME": "", "XDG_CACHE_HOME": ""})
    wizard = ui.window(program.app, names.WIZARD, timeout=30)
    ui.find(wizard, name=names.WIZARD_NEW_ACCOUNT, role="radio button")
    ui.find(wizard, name=lambda n: n.startswith(names.WIZARD_EXISTING_ACCOUNT_PREFIX), role="radio button")
    ui.find(wizard, name=names.WIZARD_NEXT, role="push button")
    assert os.path.isdir(os.path.join(program.home, ".local", "share", names.APP)), \
        "the per-user folder is not under ~/.local/share"
    ctx.screenshot()


def existing_account_logs_in(ctx):
    """A saved account with automatic connecting logs in at start-up; the server lists the
    session."""
    server, program = _logged_in_program(ctx)
    sessions = server.session_of(server.user)
    assert len(sessions) == 1, sessions
    ctx.screenshot()


def new_account_registered_in_band(ctx):
    """The wizard creates an account on the server by in-band registration and logs in with it."""
    server = _server(ctx)
    program = Program(ctx, ctx.options["program"], server)
    program.start()
    user = "newbie" + secrets.token_hex(3)
    password = "pw-" + secrets.token_hex(6)

    wizard = ui.window(program.app, names.WIZARD, timeout=30)
    ui.click(ui.find(wizard, name=names.WIZARD_NEW_ACCOUNT, role="radio button"))
    ui.click(ui.find(wizard, name=names.WIZARD_NEXT, role="push button"))
    _fill(wizard, names.WIZARD_SERVER, server.host)
    ui.click(ui.find(wizard, name=names.WIZARD_NEXT, role="push button"))
    _fill(wizard, names.WIZARD_NICKNAME, "New Bie")
    _fill(wizard, names.WIZARD_USERNAME, user)
    _fill(wizard, names.WIZARD_PASSWORD, password)
    _fill(wizard, names.WIZARD_CONFIRM, password)
    _fill(wizard, names.WIZARD_EMAIL, "newbie@example.org")
    ui.click(ui.find(wizard, name=names.WIZARD_NEXT, role="push button"))

    ui.wait_for(lambda: server.user_exists(user), 30, f"the account {user} on the server")
    wait_session(server, user)
    ctx.screenshot()


def wrong_password_shows_notice_and_stays_off(ctx):
    """A refused password is told to the user and not tried again by itself."""
    server = _server(ctx)
    program = Program(ctx, ctx.options["program"], server)
    program.add_profile(server.user, server.host, "not-" + server.password)
    failures = lambda: count(r"(?i)fail\w*[^\n]*auth[^\n]*" + server.user + "@", server.log_text())
    before = failures()
    program.start()
    ui.wait_for(lambda: _text_anywhere(program.app, lambda t: names.NOTICE_BAD_PASSWORD in t), 30,
                "the wrong-password notice")
    ui.wait_for(lambda: failures() > before, 10, "the refused login in the server log")
    refused = failures()
    ctx.screenshot()
    # The program retries a lost connection every 10 s; a refused password must not be retried.
    settle(12)
    assert failures() == refused, f"the program tried again: {failures() - before} refused logins"
    assert not server.session_of(server.user)


def server_stopped_then_back_reconnects(ctx):
    """The server goes away: the program keeps trying and is back in once the server is."""
    server, program = _logged_in_program(ctx)
    server.stop()
    ctx.on_exit(lambda: server.sessions() or server.resume())
    settle(3)  # the program notices the lost connection and starts its retries
    assert program.proc.poll() is None, "the program ended when the server went away"
    server.resume()
    # Retries come every 10 s; the server needs a while to start.
    wait_session(server, server.user, timeout=60)
    ctx.screenshot()


def second_instance_refused(ctx):
    """A second start with the same user says the program is running and leaves the first one
    alone."""
    server, program = _logged_in_program(ctx)
    second = program.start()
    second_app = ui.application(second.pid, timeout=30)
    message = ui.find(second_app, name=lambda n: names.ALREADY_RUNNING in n, timeout=30)
    ctx.screenshot()
    dialog = message
    while dialog.getRoleName() not in ("dialog", "alert", "frame", "filler", "window") and dialog.parent is not None:
        dialog = dialog.parent
    ui.click(ui.find(dialog, role="push button"))
    ui.wait_for(lambda: second.poll() is not None, 15, "the second instance to end")
    assert program.proc.poll() is None, "the first instance ended"
    assert len(server.session_of(server.user)) == 1, server.sessions()


def xml_console_shows_traffic(ctx):
    """The XML console shows what passes; xml.log records it, owner-only, with no password."""
    server, program = _logged_in_program(ctx)
    # Qt leaves pop-up menus out of the accessibility tree: the button opens the menu on a
    # click of the mouse, and the keyboard walks up from its end to the console's entry.
    window = program.main_window(server.user)
    ui.mouse_click(ui.find(window, name=names.MAIN_MENU_BUTTON, role="push button"))
    settle(1)
    ui.press_keys(*[ui.KEY_UP] * names.MAIN_MENU_XML_CONSOLE_FROM_END, ui.KEY_RETURN)
    console = ui.window(program.app, names.XML_CONSOLE)
    marker = "console-" + secrets.token_hex(4)
    server.ctl("send_message", "chat", f"alice@{server.host}", f"{server.user}@{server.host}", "", marker)
    ui.wait_for(lambda: any(marker in ui.text_of(n) for n in ui.find_all(console, role="text")), 20,
                "the incoming message in the XML console")
    ctx.screenshot()

    path = os.path.join(program.data_dir, "xml.log")
    log = program.read_data_file("xml.log")
    assert marker.encode() in log, "xml.log lacks the incoming message"
    assert stat.S_IMODE(os.stat(path).st_mode) == 0o600, oct(os.stat(path).st_mode)
    secret = server.password.encode()
    plain_sasl = base64.b64encode(b"\0" + server.user.encode() + b"\0" + secret)
    for form in (secret, plain_sasl):
        assert form not in log, "xml.log holds the password"


def _sent_presences(program):
    """The presences the program sent, as xml.log records them."""
    lines = program.read_data_file("xml.log").decode("utf-8", "replace").splitlines()
    return [line[len("SENT: "):] for line in lines if line.startswith("SENT: <presence")]


class _ScreenSaver:
    """The X server's screen saver, switched as `xset s activate` and `xset s reset` would."""

    def __init__(self):
        self._x11 = ctypes.CDLL("libX11.so.6")
        self._x11.XOpenDisplay.restype = ctypes.c_void_p
        self._x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x11.XForceScreenSaver.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self._x11.XFlush.argtypes = [ctypes.c_void_p]
        self._x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = self._x11.XOpenDisplay(None)
        assert self._display, "no X display"

    def force(self, on):
        self._x11.XForceScreenSaver(self._display, 1 if on else 0)
        self._x11.XFlush(self._display)

    def close(self):
        self._x11.XCloseDisplay(self._display)


def screen_saver_sends_extended_away_and_input_brings_back(ctx):
    """The screen saver starts: the program announces extended away; when it ends, the status
    from before comes back (the shipped settings turn extended away with the saver on)."""
    server, program = _logged_in_program(ctx)
    ui.wait_for(lambda: _sent_presences(program), 20, "the presence of the completed login")
    before = len(_sent_presences(program))
    saver = _ScreenSaver()
    ctx.on_exit(saver.close)
    saver.force(True)
    away = ui.wait_for(lambda: [p for p in _sent_presences(program)[before:] if "<show>xa</show>" in p], 10,
                       "an extended-away presence")
    assert "<status>Extended Away (Idle)</status>" in away[0], away
    ctx.screenshot("-away")
    saver.force(False)
    back = ui.wait_for(lambda: _sent_presences(program)[before + 1:], 10, "the presence after the saver")
    # Available again: no show, and not the unavailable type (a modern stream writes no type).
    assert "<show>" not in back[0] and "unavailable" not in back[0], back
    assert "<priority>" not in "".join(_sent_presences(program)), "no priority is set"
    ctx.screenshot()


def _prosody_in_place_of(ctx, server):
    """Prosody takes the port while the demo ejabberd rests, until the scenario ends; gives its
    control script."""
    prosody = os.path.join(ctx.options["scripts"], "servers", "prosody.sh")
    server.stop()
    ctx.on_exit(server.resume)
    env = dict(os.environ, KESTRUM_C2S_PORT="5222")
    subprocess.run([prosody, "start", server.dir], check=True, env=env, capture_output=True)
    ctx.on_exit(lambda: subprocess.run([prosody, "stop", server.dir], capture_output=True))
    return prosody


def existing_account_logs_in_prosody(ctx):
    """The same login against Prosody, which takes the port while the demo ejabberd rests."""
    server = _server(ctx)
    prosody = _prosody_in_place_of(ctx, server)
    # An account of its own: the demo contacts log in to whatever serves the port.
    user, password = "carol", "carol-" + secrets.token_hex(4)
    subprocess.run([prosody, "register", server.dir, user, password], check=True, capture_output=True)
    log = os.path.join(server.dir, "prosody", "prosody.log")
    authenticated = lambda: f"Authenticated as {user}@localhost" in open(log, errors="replace").read()
    assert not authenticated()

    program = Program(ctx, ctx.options["program"], server)
    program.add_profile(user, "localhost", password)
    program.start()
    ui.wait_for(authenticated, 30, f"{user}'s login in the Prosody log")
    program.main_window(user)
    ctx.screenshot()


def installed_program_finds_its_data(ctx):
    """The program installed into a prefix starts from there with the data installed beside it
    (its texts, its components) and greets a new user with the wizard."""
    prefix = tempfile.mkdtemp(prefix="kestrum-e2e-prefix-")
    ctx.on_exit(lambda: subprocess.run(["rm", "-rf", prefix]))
    subprocess.run(["cmake", "--install", ctx.options["build"], "--prefix", prefix], check=True, capture_output=True)
    for variable in ("KESTRUM_DATA_DIR", "KESTRUM_MACHINE_HIVE"):
        os.environ.pop(variable, None)
    program = Program(ctx, os.path.join(prefix, "bin", "kestrum"))
    program.start()
    wizard = ui.window(program.app, names.WIZARD, timeout=30)
    ui.find(wizard, name=names.WIZARD_NEW_ACCOUNT, role="radio button")
    ctx.screenshot()


KEY_F2 = 0xffbf


def _row(contacts, name):
    return ui.find(contacts, name=name, timeout=30)


def _row_state(contacts, name):
    """"Online" or "Offline", as the row's description begins."""
    row = _row(contacts, name)
    return (row.description or "").split(":")[0]


def contacts_follow_roster_and_presence(ctx):
    """The demo contacts show in their roster group, online; a contact whose session ends moves
    to offline and back when it returns; a contact renamed in place is renamed in the server's
    roster."""
    server, program = _logged_in_program(ctx)
    window = program.main_window(server.user)
    contacts = ui.find(window, name=names.CONTACT_LIST)
    ui.find(contacts, name=names.DEMO_GROUP, timeout=30)
    ui.wait_for(lambda: _row_state(contacts, names.DEMO_CONTACT) == "Online", 30, "Alice online")
    ctx.screenshot("-online")

    sessions = server.session_of("alice")
    assert sessions, server.sessions()
    resource = sessions[0].split("/", 1)[1]
    server.ctl("kick_session", "alice", server.host, resource, "e2e")
    ui.wait_for(lambda: _row_state(contacts, names.DEMO_CONTACT) == "Offline", 20, "Alice offline")
    # The demo peer logs in again by itself.
    ui.wait_for(lambda: _row_state(contacts, names.DEMO_CONTACT) == "Online", 40, "Alice back online")

    new_name = "renamed" + secrets.token_hex(2)
    try:
        # The row's editor is not in the accessibility tree; it opens with the name selected and
        # keeps the keyboard, so typing replaces the name. Synthetic keys get lost now and then
        # on a busy machine: the edit is tried again from the start.
        def renamed_on_server():
            return new_name in server.ctl("get_roster", server.user, server.host)

        for _attempt in range(3):
            ui.mouse_click(_row(contacts, names.DEMO_CONTACT))
            settle(0.5)
            ui.press_keys(KEY_F2)
            settle(1)
            ui.press_keys(*[ord(c) for c in new_name], ui.KEY_RETURN, pause=0.2)
            try:
                ui.wait_for(renamed_on_server, 10, "the new name in the server's roster")
                break
            except ui.NotFound:
                ui.press_keys(0xff1b)  # Escape, should the editor still be open
        assert renamed_on_server(), server.ctl("get_roster", server.user, server.host)
        _row(contacts, new_name)
        ctx.screenshot()
    finally:
        # The demo roster as the other scenarios know it.
        server.ctl("add_rosteritem", server.user, server.host, "alice", server.host, names.DEMO_CONTACT,
                   names.DEMO_GROUP, "both")
