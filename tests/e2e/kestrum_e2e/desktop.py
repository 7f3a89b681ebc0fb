"""The display and buses a scenario runs in: Xvfb on a display number of its own choosing,
a private session bus (dbus-run-session) and the accessibility bus on it."""
import os
import signal
import shutil
import subprocess
import tempfile
import time

SESSION_MARK = "KESTRUM_E2E_IN_SESSION"
AT_SPI_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


def start_xvfb(size="1280x800x24"):
    """Starts Xvfb and returns (process, display). -displayfd makes Xvfb pick a free display
    itself, so parallel runs never race for a number."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def start_window_manager(display):
    """Starts openbox on display, so windows get their frames and places as on a desktop and
    the screenshots show what a user sees. Returns the process, or None without openbox."""
    if not shutil.which("openbox"):
        return None
    env = dict(os.environ, DISPLAY=display)
    proc = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # It manages windows mapped before it is up as well; a moment keeps the first frames calm.
    time.sleep(0.5)
    return proc


def run_in_session(argv):
    """Runs argv (this driver again) on a fresh display with a window manager inside a private
    session bus; returns its exit status. Xvfb and the window manager end with it."""
    xvfb, display = start_xvfb()
    window_manager = start_window_manager(display)
    # A runtime folder of its own: lock files and sockets of one scenario never meet another's.
    runtime = tempfile.mkdtemp(prefix="kestrum-e2e-run-")
    try:
        env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=runtime, **{SESSION_MARK: "1"})
        env.pop("WAYLAND_DISPLAY", None)
        return subprocess.call(["dbus-run-session", "--"] + argv, env=env)
    finally:
        shutil.rmtree(runtime, ignore_errors=True)
        if window_manager:
            window_manager.terminate()
            try:
                window_manager.wait(5)
            except subprocess.TimeoutExpired:
                window_manager.kill()
        xvfb.send_signal(signal.SIGTERM)
        try:
            xvfb.wait(10)
        except subprocess.TimeoutExpired:
            xvfb.kill()


def start_accessibility_bus():
    """Starts the accessibility bus on the session bus and turns accessibility on for the Qt
    programs started after this. Returns the launcher process."""
    # On the virtual X display, whatever platform the caller's environment asked for.
    os.environ["QT_QPA_PLATFORM"] = "xcb"
    os.environ["QT_ACCESSIBILITY"] = "1"
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    os.environ["NO_AT_BRIDGE"] = "0"
    launcher = subprocess.Popen([AT_SPI_LAUNCHER, "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The launcher owns org.a11y.Bus once it is ready.
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        probe = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if probe.returncode == 0:
            return launcher
        time.sleep(0.1)
    launcher.kill()
    raise RuntimeError("the accessibility bus did not start")
