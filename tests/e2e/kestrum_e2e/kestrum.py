"""The program and its demo server as the scenarios use them."""
import os
import re
import subprocess
import tempfile
import time

from . import names, ui


class DemoServer:
    """The throwaway ejabberd on 127.0.0.1:5222 that tools/demo/demo-server.sh started in dir,
    with demo@localhost (password in demo.env) and the online contacts alice and bob."""

    def __init__(self, scripts, directory):
        self.scripts = scripts
        self.dir = directory
        self.env = {}
        with open(os.path.join(directory, "demo.env")) as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                self.env[key] = value
        self.user = self.env["DEMO_USER"]
        self.host = self.env["DEMO_SERVER"]
        self.password = self.env["DEMO_PASSWORD"]
        self.trusted = os.path.join(directory, "trusted.pem")

    def _ejabberd(self, *args, check=True):
        return subprocess.run([os.path.join(self.scripts, "servers", "ejabberd.sh"), args[0], self.dir] + list(args[1:]),
                              check=check, capture_output=True, text=True)

    def ctl(self, *args):
        return self._ejabberd("ctl", *args).stdout

    def register(self, user, password):
        self._ejabberd("register", user, password)

    def sessions(self):
        """The full JIDs logged in right now."""
        result = self._ejabberd("ctl", "connected_users", check=False)
        if result.returncode != 0:  # the server is down
            return []
        return [line.strip() for line in result.stdout.splitlines() if "@" in line]

    def session_of(self, user):
        return [s for s in self.sessions() if s.startswith(f"{user}@{self.host}/")]

    def user_exists(self, user):
        result = self._ejabberd("ctl", "check_account", user, self.host, check=False)
        return result.returncode == 0

    def stop(self):
        self._ejabberd("stop")

    def resume(self):
        self._ejabberd("resume")

    def log_text(self):
        try:
            with open(os.path.join(self.dir, "ejabberd", "logs", "ejabberd.log"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""


class Program:
    """kestrum with a throwaway home: its own XDG folders, trusting the demo server's
    certificate."""

    def __init__(self, ctx, binary, server=None):
        self.ctx = ctx
        self.binary = binary
        self.server = server
        self.home = tempfile.mkdtemp(prefix="kestrum-e2e-home-")
        ctx.on_exit(lambda: subprocess.run(["rm", "-rf", self.home]))
        self.env = {
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "KESTRUM_USER_HIVE": os.path.join(self.home, "config", "Kestrum", "registry.ini"),
        }
        if server:
            self.env["SSL_CERT_FILE"] = server.trusted
        self.proc = None
        self.app = None

    @property
    def data_dir(self):
        return os.path.join(self.env["XDG_DATA_HOME"], names.APP)

    def add_profile(self, user, host, password, auto_connect=True, settings=None):
        """Sets up the account as the program saves it, with the password saved; settings gives
        further values of Config.xml by element name ({"autoAwayTime": 1})."""
        tool = os.path.join(os.path.dirname(self.binary), "kestrum-demo-profile")
        args = [tool, f"{user}@{host}", user, host] + (["--auto-connect"] if auto_connect else [])
        for key, value in (settings or {}).items():
            text = ("true" if value else "false") if isinstance(value, bool) else str(value)
            args += ["--set", f"{key}={text}"]
        subprocess.run(args, check=True, capture_output=True,
                       env=dict(os.environ, **self.env, KESTRUM_DEMO_PASSWORD=password))

    def start(self, binary=None, extra_env=None):
        env = dict(self.env, **(extra_env or {}))
        log = open(os.path.join(self.home, f"stderr-{len(self.ctx.processes)}.log"), "w")
        proc = self.ctx.start([binary or self.binary], env=env, stdout=log, stderr=subprocess.STDOUT)
        if self.proc is None:
            self.proc = proc
            self.app = ui.application(proc.pid, timeout=30)
        return proc

    def main_window(self, title=names.MAIN_WINDOW, timeout=30):
        """The main window by its caption: the application's name, or once an account is in use
        the account's name."""
        return ui.window(self.app, title, timeout)

    def read_data_file(self, name):
        with open(os.path.join(self.data_dir, name), "rb") as f:
            return f.read()


def wait_session(server, user, timeout=30):
    return ui.wait_for(lambda: server.session_of(user), timeout, f"a session of {user} on the server")


def count(pattern, text):
    return len(re.findall(pattern, text))


def settle(seconds):
    """Real time passing, for what must not happen within it (a reconnect that must not come)."""
    time.sleep(seconds)
