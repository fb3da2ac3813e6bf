"""A D-Bus session of the test's own for the program's secret store, with
the screen reader's view of the program on it (accessibility_bus.py):

    bus = KeyringBus(keyring=True).start()   # a GNOME Keyring daemon, unlocked
    bus.program_env                          # for the program
    bus.lookup(origin, user) -> the saved password or None (secret-tool)
    bus.store(origin, user, password)        # as if saved before
    bus.lock_all()                           # the keyring locked, no prompt to open it

The bus activates nothing: without keyring=True no secret store runs on it,
as on a desktop that has none. The keyring keeps its files in a folder of
its own (not the program's HOME), so they outlive a restart of the program.
"""

import contextlib
import os
import shutil
import subprocess
import tempfile
import time

import processes
from accessibility_bus import LAUNCHER, SESSION_CONFIG, ScreenReader
from settings import scaled

KEYRING_PASSWORD = "keyring-test-Qv7m"   # unlocks the test's keyring
SCHEMA = "cn.velmaro.Client.PortalPassword"

class KeyringBus:
    def __init__(self, keyring=True):
        self.keyring = keyring
        self.address = None
        self.folder = None
        self._procs = []

    @property
    def program_env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "NO_AT_BRIDGE": "0"}

    @property
    def _env(self):
        return dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address, HOME=self.folder,
                    XDG_DATA_HOME=os.path.join(self.folder, "data"),
                    XDG_RUNTIME_DIR=os.path.join(self.folder, "run"))

    def _start(self, argv, **options):
        proc = subprocess.Popen(processes.dies_with_us(argv), start_new_session=True, **options)
        self._procs.append(proc)
        return proc

    def start(self, timeout=10.0):
        processes.exit_on_sigterm()
        processes.track(self)
        self.folder = tempfile.mkdtemp(prefix="velmaro-keyring-")
        os.makedirs(os.path.join(self.folder, "run"), mode=0o700)
        config = os.path.join(self.folder, "bus.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write(SESSION_CONFIG.format(dir=self.folder))
        daemon = self._start([processes.require("dbus-daemon"), "--config-file=" + config,
                              "--nofork", "--print-address=1"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
        self.address = daemon.stdout.readline().decode().strip()
        if not self.address:
            self.stop()
            raise RuntimeError("the private D-Bus session did not start")
        # No display: the launcher would name its bus on that display's root
        # window, where the accessibility tests run beside this one look first.
        launcher_env = {k: v for k, v in self._env.items() if k != "DISPLAY"}
        self._start([LAUNCHER, "--launch-immediately"], env=launcher_env,
                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._wait_for_name("org.a11y.Bus", timeout)
        if self.keyring:
            keyring = self._start([processes.require("gnome-keyring-daemon"), "--foreground",
                                   "--unlock", "--components=secrets"], env=self._env,
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
            keyring.stdin.write(KEYRING_PASSWORD.encode())
            keyring.stdin.close()
            self._wait_for_name("org.freedesktop.secrets", timeout)
        return self

    def _wait_for_name(self, name, timeout):
        deadline = time.monotonic() + scaled(timeout)
        while not self._owned(name):
            if time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"{name} did not come up on the test's bus")
            time.sleep(0.05)

    def _owned(self, name):
        out = subprocess.run(
            [shutil.which("dbus-send") or "dbus-send", "--session", "--print-reply",
             "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
            env=self._env, capture_output=True, text=True, check=False)
        return "boolean true" in out.stdout

    def lookup(self, origin, user):
        out = subprocess.run([processes.require("secret-tool"), "lookup", "xdg:schema", SCHEMA,
                              "origin", origin, "user", user],
                             env=self._env, capture_output=True, text=True, check=False)
        return out.stdout if out.returncode == 0 else None

    def store(self, origin, user, password):
        subprocess.run([processes.require("secret-tool"), "store", "--label=test",
                        "xdg:schema", SCHEMA, "origin", origin, "user", user],
                       env=self._env, input=password, text=True, check=True)

    def lock_all(self):
        """Locks the keyring, as the desktop does after a while or at a
        screen lock; no prompt can open it again on this bus."""
        subprocess.run([shutil.which("dbus-send") or "dbus-send", "--session", "--print-reply",
                        "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
                        "org.freedesktop.Secret.Service.Lock",
                        "array:objpath:/org/freedesktop/secrets/collection/login"],
                       env=self._env, capture_output=True, check=True)

    def reader(self):
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        return ScreenReader()

    def stop(self):
        for proc in reversed(self._procs):
            with contextlib.suppress(Exception):
                processes.end_process(proc, group=True)
        self._procs = []
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None
        processes.untrack(self)
