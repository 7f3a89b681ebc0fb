"""What a scenario gets: its options, programs it starts (ended when it ends) and its
screenshot."""
import os
import signal
import subprocess
import time

from . import shot


class Context:
    def __init__(self, name, options, screenshots):
        self.name = name
        self.options = options
        self.screenshots = screenshots
        self.processes = []
        self.cleanups = []
        self.shots = []

    def start(self, argv, env=None, **kwargs):
        """Starts a program with the scenario's environment plus env; it is ended (politely
        first) when the scenario ends."""
        full_env = dict(os.environ)
        full_env.update(env or {})
        proc = subprocess.Popen(argv, env=full_env, **kwargs)
        self.processes.append(proc)
        return proc

    def on_exit(self, cleanup):
        self.cleanups.append(cleanup)

    def screenshot(self, suffix=""):
        """Saves the whole screen as <screenshots>/<scenario><suffix>.png."""
        path = shot.save(os.path.join(self.screenshots, f"{self.name}{suffix}.png"))
        self.shots.append(path)
        return path

    def close(self):
        for proc in reversed(self.processes):
            stop(proc)
        for cleanup in reversed(self.cleanups):
            try:
                cleanup()
            except Exception as error:
                print(f"cleanup failed: {error}")


def stop(proc, timeout=10):
    if proc.poll() is not None:
        return
    proc.send_signal(signal.SIGTERM)
    deadline = time.monotonic() + timeout
    while proc.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    if proc.poll() is None:
        proc.kill()
        proc.wait()
