"""The harness on a window whose behaviour is known: what it types reaches the program, what
it presses happens, and what it reads back is what the window shows."""
from kestrum_e2e import ui


def greets_typed_name(ctx):
    proc = ctx.start([ctx.options["program"]])
    app = ui.application(proc.pid)
    window = ui.window(app, "Harness Window")
    greeting = ui.find(window, role="label", description="Greeting")
    assert ui.text_of(greeting) == "Nobody greeted yet", ui.text_of(greeting)

    ui.set_text(ui.find(window, name="Your name:", role="text"), "Ada <b>")
    ui.click(ui.find(window, name="Greet", role="push button"))

    # Plain text: the markup comes back as typed.
    ui.wait_text(greeting, lambda t: t == "Hello, Ada <b>!", what="the greeting")
    ctx.screenshot()
