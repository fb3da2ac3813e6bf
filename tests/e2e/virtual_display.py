"""A virtual X display of its own for the tests: Xvfb with openbox
(scripts/testbed.py), stopped with the test process in every case."""

import subprocess

import processes
from processes import testbed
from screenshot import Screenshot, parse_ppm


class VirtualDisplay(testbed.Display):
    """Xvfb on a display number it picks itself (-displayfd), with openbox
    as the window manager (minimising and moving need one)."""

    def start(self, timeout=10.0):
        processes.exit_on_sigterm()
        processes.track(self)
        return super().start(timeout)

    def screenshot(self, origin=None, label=""):
        """The whole screen, now. `origin`: the screen position of the
        program's client pixel (0, 0), for Screenshot.pixel()."""
        argv = [processes.require("import"), "-window", "root", "-depth", "8", "ppm:-"]
        data = subprocess.run(argv, env=self.env, capture_output=True, check=True,
                              timeout=20).stdout
        return Screenshot(*parse_ppm(data), origin=origin, label=label)

    def stop(self):
        super().stop()
        processes.untrack(self)
