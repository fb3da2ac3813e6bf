"""A desktop notification server of the test's own (Debian's
notification-daemon) on a private session bus, and a reading of every
notification the program sent it (dbus-monitor on the same bus).

    server = NotificationServer(bus_address, display).start()
    server.notifications()   -> [(summary, body), ...] sent so far
"""

import contextlib
import re
import subprocess
import threading
import time

import processes
from settings import scaled

DAEMON = "/usr/lib/notification-daemon/notification-daemon"
SERVICE = "org.freedesktop.Notifications"


class NotificationServer:
    def __init__(self, bus_address, display):
        self.env = dict(display.env, DBUS_SESSION_BUS_ADDRESS=bus_address)
        self._daemon = self._monitor = None
        self._output = []
        self._lock = threading.Lock()

    def start(self, timeout=10.0):
        processes.track(self)
        self._monitor = subprocess.Popen(
            processes.dies_with_us([processes.require("dbus-monitor"), "--session",
                                    f"type='method_call',interface='{SERVICE}',member='Notify'"]),
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, start_new_session=True, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        self._daemon = subprocess.Popen(
            processes.dies_with_us([processes.require(DAEMON), "--replace"]), env=self.env,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        deadline = time.monotonic() + scaled(timeout)
        while not self._owned():
            if time.monotonic() > deadline or self._daemon.poll() is not None:
                self.stop()
                raise RuntimeError("the notification server did not come up")
            time.sleep(0.05)
        return self

    def _owned(self):
        out = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{SERVICE}"],
            env=self.env, capture_output=True, text=True, check=False)
        return "boolean true" in out.stdout

    def _read(self):
        for line in self._monitor.stdout:
            with self._lock:
                self._output.append(line)

    def notifications(self):
        """(summary, body) of each Notify call so far. Its arguments are the
        application, the id it replaces, the icon, the summary and the body."""
        with self._lock:
            text = "".join(self._output)
        found = []
        for call in text.split("member=Notify")[1:]:
            strings = re.findall(r'^\s+string "(.*?)"$', call, re.M | re.S)
            if len(strings) >= 4:
                found.append((strings[2], strings[3]))
        return found

    def stop(self):
        for proc in (self._daemon, self._monitor):
            if proc is not None:
                with contextlib.suppress(Exception):
                    processes.end_process(proc, group=True)
        self._daemon = self._monitor = None
        processes.untrack(self)
