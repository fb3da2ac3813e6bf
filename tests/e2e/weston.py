"""A Wayland compositor for the tests: Debian's weston in a window of the
virtual X display (its X11 back end, so that xdotool's pointer reaches it
and screenshots of the display show what it composes), and the program
run on it as a native Wayland client."""

import os
import shutil
import subprocess
import tempfile
import time

import processes
from settings import binary_path, scaled

SOCKET = "wayland-velmaro-e2e"


class Weston:
    def __init__(self, display, width=1200, height=960):
        self.display, self.width, self.height = display, width, height
        self.runtime_dir = None
        self._proc = None
        self._log = None

    def start(self, timeout=15.0):
        processes.exit_on_sigterm()
        processes.track(self)
        self.runtime_dir = tempfile.mkdtemp(prefix="velmaro-e2e-weston-")
        self._log = tempfile.TemporaryFile()
        self._proc = subprocess.Popen(
            processes.dies_with_us([
                processes.require("weston"), "--backend=x11-backend.so", "--use-pixman",
                f"--width={self.width}", f"--height={self.height}", f"--socket={SOCKET}",
                "--idle-time=0", "--no-config", "--shell=desktop-shell.so"]),
            env=dict(self.display.env, XDG_RUNTIME_DIR=self.runtime_dir),
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + scaled(timeout)
        while not os.path.exists(os.path.join(self.runtime_dir, SOCKET)):
            if self._proc.poll() is not None or time.monotonic() > deadline:
                self._log.seek(0)
                log = self._log.read().decode(errors="replace")[-2000:]
                self.stop()
                raise RuntimeError("weston did not start: " + log)
            time.sleep(0.1)
        return self

    def client_env(self, home):
        """The environment of a native Wayland client of this compositor."""
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(HOME=home, XDG_RUNTIME_DIR=self.runtime_dir, WAYLAND_DISPLAY=SOCKET,
                   GDK_BACKEND="wayland", NO_AT_BRIDGE="1",
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_CONFIG_HOME=os.path.join(home, ".config"))
        return env

    def stop(self):
        if self._proc is not None:
            processes.end_process(self._proc)
            self._proc = None
        if self._log is not None:
            self._log.close()
            self._log = None
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None
        processes.untrack(self)


class WaylandProgram:
    """The program as a Wayland client of `weston`, with a fresh HOME."""

    def __init__(self, weston, binary=None):
        self.weston = weston
        self.binary = str(binary or binary_path())
        self.home = None
        self._proc = None
        self._out = None

    def start(self):
        processes.exit_on_sigterm()
        processes.track(self)
        self.home = tempfile.mkdtemp(prefix="velmaro-e2e-home-")
        self._out = open(os.path.join(self.home, "output.txt"), "wb")
        self._proc = subprocess.Popen(
            processes.dies_with_us([self.binary]), env=self.weston.client_env(self.home),
            cwd=self.home, stdin=subprocess.DEVNULL, stdout=self._out,
            stderr=subprocess.STDOUT, start_new_session=True)
        return self

    def alive(self):
        return self._proc is not None and self._proc.poll() is None

    def wait_exit(self, timeout):
        """The program's exit status once it has ended by itself."""
        return self._proc.wait(timeout=scaled(timeout))

    def output(self):
        if not self.home:
            return ""
        with open(os.path.join(self.home, "output.txt"), "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def stop(self):
        if self._proc is not None:
            processes.end_process(self._proc, group=True)
            self._proc = None
        if self._out is not None:
            self._out.close()
            self._out = None
        if self.home:
            shutil.rmtree(self.home, ignore_errors=True)
            self.home = None
        processes.untrack(self)
