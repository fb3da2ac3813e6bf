"""A virtual X display of its own for the tests: Xvfb with openbox."""

import os
import select
import shutil
import subprocess
import tempfile
import time

import processes
from screenshot import Screenshot, parse_ppm


class VirtualDisplay:
    """Xvfb on a display number it picks itself (-displayfd), with openbox
    as the window manager (minimising and moving need one)."""

    def __init__(self, width=1280, height=1024, window_manager=True):
        self.width, self.height, self.window_manager = width, height, window_manager
        self.name = None
        self._xvfb = self._wm = self._xvfb_log = None
        self._config_home = None

    @property
    def env(self):
        """The environment for an X client of this display."""
        env = dict(os.environ, DISPLAY=self.name, GDK_BACKEND="x11", NO_AT_BRIDGE="1")
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def start(self, timeout=10.0):
        processes.exit_on_sigterm()
        processes.track(self)
        read_end, write_end = os.pipe()
        # Xvfb's messages go to a file: a closed pipe would kill it (SIGPIPE)
        # the next time it has something to say.
        self._xvfb_log = tempfile.TemporaryFile()
        try:
            self._xvfb = subprocess.Popen(
                processes.dies_with_us([
                    processes.require("Xvfb"), "-displayfd", str(write_end),
                    "-screen", "0", f"{self.width}x{self.height}x24", "-nolisten", "tcp",
                    "-noreset"]),
                pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=self._xvfb_log)
        finally:
            os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            deadline = time.monotonic() + timeout
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([pipe], [], [], left)[0]:
                    break
                byte = pipe.read(1)
                if not byte:          # Xvfb ended
                    break
                number += byte
        if not number.strip().isdigit():
            self._xvfb_log.seek(0)
            error = self._xvfb_log.read().decode(errors="replace")[-2000:]
            self.stop()
            raise RuntimeError("Xvfb did not start: " + error)
        self.name = ":" + number.decode().strip()
        if self.window_manager:
            self._start_openbox(timeout)
        return self

    def _start_openbox(self, timeout):
        # An empty configuration folder: openbox takes its built-in defaults,
        # not whatever the user running the tests has configured.
        self._config_home = tempfile.mkdtemp(prefix="velmaro-e2e-openbox-")
        self._wm = subprocess.Popen(
            processes.dies_with_us([processes.require("openbox"), "--sm-disable"]),
            env=dict(self.env, XDG_CONFIG_HOME=self._config_home),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        # Up once it has announced itself on the root window.
        while "window id" not in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                          check=False):
            if self._wm.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError(f"openbox did not come up on {self.name}")
            time.sleep(0.05)

    def run(self, *argv, check=True, timeout=20):
        """Runs an X tool on this display; returns its standard output."""
        done = subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout)
        if check and done.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} failed ({done.returncode}): "
                               + done.stderr.decode(errors="replace").strip())
        return done.stdout.decode("utf-8", errors="replace")

    def screenshot(self, origin=None, label=""):
        """The whole screen, now. `origin`: the screen position of the
        program's client pixel (0, 0), for Screenshot.pixel()."""
        argv = [processes.require("import"), "-window", "root", "-depth", "8", "ppm:-"]
        data = subprocess.run(argv, env=self.env, capture_output=True, check=True,
                              timeout=20).stdout
        return Screenshot(*parse_ppm(data), origin=origin, label=label)

    def stop(self):
        if self._wm is not None:
            processes.end_process(self._wm)
            self._wm = None
        if self._xvfb is not None:
            processes.end_process(self._xvfb)
            self._xvfb = None
        if self._xvfb_log is not None:
            self._xvfb_log.close()
            self._xvfb_log = None
        if self._config_home:
            shutil.rmtree(self._config_home, ignore_errors=True)
            self._config_home = None
        processes.untrack(self)

    def __enter__(self):
        return self.start()

    def __exit__(self, *_):
        self.stop()
