#!/usr/bin/python3
"""Runs one end-to-end scenario on its own virtual display with a window manager, a session
bus and the accessibility bus, and saves a screenshot of the screen when it fails or took none
of its own.

usage: run_scenario.py --screenshots DIR MODULE.FUNCTION [--option value ...]

MODULE is a file in scenarios/, FUNCTION takes the Context; the options after the scenario
become ctx.options (--program X gives ctx.options["program"] == "X")."""
import importlib
import os
import sys
import traceback

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)

from kestrum_e2e import desktop  # noqa: E402


def parse(argv):
    if len(argv) < 3 or argv[0] != "--screenshots":
        sys.exit(__doc__)
    screenshots, scenario, rest = argv[1], argv[2], argv[3:]
    options = {}
    while rest:
        key = rest.pop(0)
        if not key.startswith("--") or not rest:
            sys.exit(f"bad option {key!r}\n{__doc__}")
        options[key[2:].replace("-", "_")] = rest.pop(0)
    return screenshots, scenario, options


def _print_trees(ctx):
    """What the scenario's programs showed when it failed, so a renamed control is easy to spot."""
    from kestrum_e2e import ui

    pids = {proc.pid for proc in ctx.processes}
    try:
        for app in ui.applications():
            if app.get_process_id() in pids:
                print("\n".join(ui.dump(app)))
    except Exception as error:
        print(f"no accessibility tree: {error}")


def main():
    screenshots, scenario, options = parse(sys.argv[1:])
    if os.environ.get(desktop.SESSION_MARK) != "1":
        return desktop.run_in_session([sys.executable, os.path.abspath(__file__)] + sys.argv[1:])

    from kestrum_e2e.context import Context, stop

    module_name, function_name = scenario.rsplit(".", 1)
    function = getattr(importlib.import_module("scenarios." + module_name), function_name)
    launcher = desktop.start_accessibility_bus()
    ctx = Context(scenario.replace(".", "-"), options, screenshots)
    failed = False
    try:
        function(ctx)
    except Exception:
        failed = True
        traceback.print_exc()
        _print_trees(ctx)
    finally:
        # The scenario's own picture shows the moment that matters; the end is taken only
        # when it failed or took none.
        try:
            if failed or not ctx.shots:
                ctx.screenshot("-failed" if failed else "")
            print("screenshots:", " ".join(ctx.shots))
        except Exception as error:
            print(f"no screenshot: {error}")
        ctx.close()
        stop(launcher)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
