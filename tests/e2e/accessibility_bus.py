"""An accessibility bus of the tests' own: a private D-Bus session with
at-spi's bus launcher, and a client (pyatspi, Debian's python3-pyatspi,
which runs under the system's /usr/bin/python3) that reads the program's
accessible objects the way a screen reader does.

    bus = AccessibilityBus().start()       # before the program starts
    env = bus.program_env                  # for the program (Session(program_env=...))
    reader = bus.reader()                  # pyatspi, on the same bus
    app = reader.application(pid)
    reader.find(app, role="push button", name="云盘资源")

    AccessibilityBus().start(display_env)  # the launcher also names its bus
                                           # on that X display's root window
    SessionBusWithoutAccessibility()       # a session bus that cannot start one
"""

import contextlib
import os
import shutil
import subprocess
import tempfile
import time
import unittest

import processes
from settings import scaled

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"


# A private session bus that starts no service on demand: only what a test
# starts itself answers on it.
SESSION_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={dir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class AccessibilityBus:
    def __init__(self):
        self.address = None
        self._daemon = self._launcher = None
        self._runtime = None

    @property
    def program_env(self):
        # The display's environment turns the bridge off for the other tests.
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "NO_AT_BRIDGE": "0"}

    def start(self, display_env=None, timeout=10.0):
        processes.exit_on_sigterm()
        processes.track(self)
        self._daemon = subprocess.Popen(
            processes.dies_with_us([processes.require("dbus-daemon"), "--session", "--nofork",
                                    "--print-address=1"]),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.address = self._daemon.stdout.readline().decode().strip()
        if not self.address:
            self.stop()
            raise RuntimeError("the private D-Bus session did not start")
        if not os.access(LAUNCHER, os.X_OK):
            self.stop()
            raise RuntimeError(f"the accessibility tests need {LAUNCHER} (at-spi2-core)")
        # The launcher's socket is named after the runtime folder and the
        # display, and it names its bus on that display's root window: a
        # folder of its own, and no display but one asked for, so that the
        # buses of modules run side by side never meet.
        self._runtime = tempfile.mkdtemp(prefix="velmaro-a11y-bus-")
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.update(display_env or {}, DBUS_SESSION_BUS_ADDRESS=self.address,
                   XDG_RUNTIME_DIR=self._runtime)
        self._launcher = subprocess.Popen(
            processes.dies_with_us([LAUNCHER, "--launch-immediately"]), env=env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        deadline = time.monotonic() + scaled(timeout)
        while not self._owned("org.a11y.Bus", env):
            if time.monotonic() > deadline:
                self.stop()
                raise RuntimeError("at-spi's bus launcher did not come up")
            time.sleep(0.05)
        return self

    @staticmethod
    def _owned(name, env):
        out = subprocess.run(
            [shutil.which("dbus-send") or "dbus-send", "--session", "--print-reply",
             "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
            env=env, capture_output=True, text=True, check=False)
        return "boolean true" in out.stdout

    def reader(self):
        # pyatspi finds the bus through the session bus it is started on.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        return ScreenReader()

    def stop(self):
        for proc in (self._launcher, self._daemon):
            if proc is not None:
                with contextlib.suppress(Exception):
                    processes.end_process(proc, group=True)
        self._launcher = self._daemon = None
        if self._runtime:
            shutil.rmtree(self._runtime, ignore_errors=True)
        self._runtime = None
        processes.untrack(self)


class SessionBusWithoutAccessibility:
    """A private D-Bus session that knows no services, so no accessibility
    bus: `address`; `stop()`."""

    def __init__(self):
        processes.exit_on_sigterm()
        processes.track(self)
        self._dir = tempfile.mkdtemp(prefix="velmaro-bare-bus-")
        config = os.path.join(self._dir, "session.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write(SESSION_CONFIG.format(dir=self._dir))
        self._daemon = subprocess.Popen(
            processes.dies_with_us([processes.require("dbus-daemon"), f"--config-file={config}",
                                    "--nofork", "--print-address=1"]),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.address = self._daemon.stdout.readline().decode().strip()
        if not self.address:
            self.stop()
            raise RuntimeError("the bare D-Bus session did not start")

    def stop(self):
        if self._daemon is not None:
            with contextlib.suppress(Exception):
                processes.end_process(self._daemon, group=True)
            self._daemon.stdout.close()
        self._daemon = None
        shutil.rmtree(self._dir, ignore_errors=True)
        processes.untrack(self)


def module_bus():
    """A bus and a reader for a whole test module, both gone when the
    module's tests are done: the reader stays connected to this one bus."""
    bus = AccessibilityBus().start()
    unittest.addModuleCleanup(bus.stop)
    reader = bus.reader()
    unittest.addModuleCleanup(reader.close)
    return bus, reader


class ScreenReader:
    """What a screen reader asks of the program, through pyatspi."""

    def __init__(self):
        import pyatspi  # noqa: PLC0415  (only on the bus set up above)
        from gi.repository import Atspi, GLib  # noqa: PLC0415
        self.pyatspi = pyatspi
        self._atspi = Atspi
        self._glib = GLib
        self._context = GLib.MainContext.default()
        self.events = []
        self._listening = set()

    def application(self, pid, timeout=20.0):
        deadline = time.monotonic() + scaled(timeout)
        while True:
            desktop = self.pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                with contextlib.suppress(Exception):
                    if app is not None and app.get_process_id() == pid and app.childCount:
                        return app
            if time.monotonic() > deadline:
                raise AssertionError(f"no accessible application of process {pid}")
            time.sleep(0.1)

    @staticmethod
    def fresh(obj):
        """The object with nothing cached: names and children as they are now."""
        with contextlib.suppress(Exception):
            obj.clear_cache()
        return obj

    def walk(self, obj, depth=0, stop_at=("document web",)):
        """(depth, object) for obj and its descendants, pages not entered.
        Objects that go away while they are read (a page's, whose engine
        process answers for it) are passed over."""
        obj = self.fresh(obj)
        try:
            role, count = obj.getRoleName(), obj.childCount
        except self._glib.Error:
            return
        yield depth, obj
        if role in stop_at:
            return
        for i in range(count):
            try:
                child = obj.getChildAtIndex(i)
            except self._glib.Error:
                continue
            if child is not None:
                yield from self.walk(child, depth + 1, stop_at)

    def settle(self):
        """Takes in the program's pending news, which keep the cached tree current."""
        while self._context.pending():
            self._context.iteration(False)

    def _role_and_name(self, obj):
        try:
            return obj.getRoleName(), obj.name
        except self._glib.Error:
            return None, None

    def find_all(self, root, role=None, name=None):
        self.settle()
        found = []
        for _, o in self.walk(root):
            r, n = self._role_and_name(o)
            if r is not None and (role is None or r == role) and (name is None or n == name):
                found.append(o)
        return found

    def find(self, root, role=None, name=None):
        found = self.find_all(root, role, name)
        if len(found) != 1:
            raise AssertionError(f"{len(found)} objects with role {role!r} and name {name!r}")
        return found[0]

    def extents(self, obj):
        e = obj.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return (e.x, e.y, e.width, e.height)

    def has_state(self, obj, state):
        return obj.getState().contains(state)

    def click(self, obj):
        action = obj.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "click" not in names:
            raise AssertionError(f"{obj.name!r} has no click action, only {names}")
        return action.doAction(names.index("click"))

    def dump(self, root):
        """The tree as text: role, name, extents, showing and focus states."""
        lines = []
        for depth, obj in self.walk(root):
            states = [s for s, flag in (("showing", self.pyatspi.STATE_SHOWING),
                                        ("focusable", self.pyatspi.STATE_FOCUSABLE),
                                        ("focused", self.pyatspi.STATE_FOCUSED))
                      if self.has_state(obj, flag)]
            try:
                where = "%d,%d %dx%d" % self.extents(obj)
            except Exception:       # no component
                where = "-"
            lines.append(f"{'  ' * depth}[{obj.getRoleName()}] {obj.name!r} {where} "
                         f"{' '.join(states)}".rstrip())
        return "\n".join(lines)

    # -- events

    def listen(self, *kinds):
        for kind in kinds:
            if kind not in self._listening:
                self.pyatspi.Registry.registerEventListener(self._record, kind)
                self._listening.add(kind)

    def _record(self, event):
        with contextlib.suppress(Exception):
            self.events.append((event.type, event.source.name, event.source.getRoleName(),
                                event.any_data if isinstance(event.any_data, str) else None))

    def pump(self, seconds):
        deadline = time.monotonic() + scaled(seconds)
        while time.monotonic() < deadline:
            if not self._context.iteration(False):
                time.sleep(0.01)

    def wait_for_event(self, match, what, timeout=12.0):
        deadline = time.monotonic() + scaled(timeout)
        while True:
            for event in self.events:
                if match(event):
                    return event
            if time.monotonic() > deadline:
                raise AssertionError(f"not within {timeout:g} s: {what}; events: "
                                     f"{self.events[-12:]}")
            self.pump(0.05)

    def close(self):
        for kind in self._listening:
            with contextlib.suppress(Exception):
                self.pyatspi.Registry.deregisterEventListener(self._record, kind)
        self._listening.clear()
