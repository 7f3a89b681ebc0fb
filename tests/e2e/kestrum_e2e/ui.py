"""Finding and driving controls through the accessibility tree (pyatspi), with time-outs.

Controls are found by accessible name and role name as AT-SPI reports them ("push button",
"text", "label", "frame", "dialog", "page tab", "check box", "menu item" ...)."""
import time

import pyatspi

DEFAULT_TIMEOUT = 20.0


class NotFound(AssertionError):
    pass


def wait_for(predicate, timeout=DEFAULT_TIMEOUT, what="a condition", interval=0.1):
    """Polls predicate until it returns something true and returns that; raises NotFound with
    `what` when the time is up."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            result = predicate()
            if result:
                return result
        except Exception as error:  # the tree changes under us while windows come and go
            last_error = error
        if time.monotonic() >= deadline:
            detail = f" (last error: {last_error})" if last_error else ""
            raise NotFound(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    return [app for app in desktop if app is not None]


def application(pid, timeout=DEFAULT_TIMEOUT):
    """The accessible application of the process pid, once it has registered."""
    def find():
        for app in applications():
            try:
                if app.get_process_id() == pid:
                    return app
            except Exception:
                continue
        return None
    return wait_for(find, timeout, f"the accessible application of process {pid}")


def window(app, title, timeout=DEFAULT_TIMEOUT):
    """A top-level window of app by its title, whatever role it has (a plain widget is a
    "filler", a main window a "frame", a dialog a "dialog")."""
    def find():
        for child in app:
            if child is not None and child.name == title and child.getState().contains(pyatspi.STATE_SHOWING):
                return child
        return None
    return wait_for(find, timeout, f"a window titled {title!r}")


def windows(app):
    """The titles of the showing top-level windows of app."""
    titles = []
    for child in app:
        if child is not None and child.getState().contains(pyatspi.STATE_SHOWING):
            titles.append(child.name)
    return titles


def _matches(node, name, role, description, showing):
    if node is None:
        return False
    if role is not None and node.getRoleName() != role:
        return False
    if name is not None:
        actual = node.name or ""
        if callable(name):
            if not name(actual):
                return False
        elif actual != name:
            return False
    if description is not None and (node.description or "") != description:
        return False
    if showing and not node.getState().contains(pyatspi.STATE_SHOWING):
        return False
    return True


def find_all(root, name=None, role=None, description=None, showing=True):
    return [n for n in pyatspi.findAllDescendants(root, lambda n: _matches(n, name, role, description, showing))]


def find(root, name=None, role=None, description=None, showing=True, timeout=DEFAULT_TIMEOUT):
    """The first showing control under root with that accessible name (a text, or a test on
    it), role and description, waiting for it to appear."""
    what = ", ".join(f"{k}={v!r}" for k, v in
                     (("name", name), ("role", role), ("description", description)) if v is not None)
    return wait_for(lambda: pyatspi.findDescendant(
        root, lambda n: _matches(n, name, role, description, showing), breadth_first=True),
        timeout, f"a control with {what}")


def absent(root, name=None, role=None, description=None, timeout=DEFAULT_TIMEOUT):
    """Waits until no showing control matches."""
    wait_for(lambda: not find_all(root, name, role, description), timeout,
             f"no control named {name!r} ({role}) to be showing")


def click(node):
    """Does the control's default action (press, toggle, click)."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in ("Press", "press", "Toggle", "toggle", "click", "SetFocus"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    if not names:
        raise AssertionError(f"{node.name!r} ({node.getRoleName()}) has no action")
    action.doAction(0)


def mouse_click(node):
    """Clicks the middle of the control with the mouse, as a user does: for controls whose
    accessible action does not do what a click does (a button that pops up its menu)."""
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = extents.x + extents.width // 2, extents.y + extents.height // 2
    pyatspi.Registry.generateMouseEvent(x, y, pyatspi.MOUSE_B1C)


KEY_UP = 0xff52
KEY_RETURN = 0xff0d


def press_keys(*keysyms, pause=0.1):
    """Types keys (X keysyms) into whatever has the keyboard, as a user does."""
    for keysym in keysyms:
        pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
        time.sleep(pause)


def set_text(node, text):
    """Replaces the text of an editable control."""
    editable = node.queryEditableText()
    editable.setTextContents(text)


def text_of(node):
    """What a control shows: its text contents where it has any, else its accessible name."""
    try:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    except NotImplementedError:
        return node.name or ""


def wait_text(node, predicate, timeout=DEFAULT_TIMEOUT, what="the text"):
    return wait_for(lambda: predicate(text_of(node)) and text_of(node), timeout, what)


def dump(root, depth=0, limit=6):
    """The tree under root as indented lines, for failure messages."""
    lines = []
    try:
        lines.append("  " * depth + f"[{root.getRoleName()}] {root.name!r}")
        if depth < limit:
            for child in root:
                lines.extend(dump(child, depth + 1, limit))
    except Exception as error:
        lines.append("  " * depth + f"<gone: {error}>")
    return lines
