"""./run as a newcomer sees it: no build output (the build is up to date
here, and its progress would only stand on one line of a terminal), then
exactly three lines: where the demo portal runs, how to log in (the demo's
own password), where the log is; and the program in front. Closed with
its close glyph, ./run ends with status 0 and the log holds the demo's requests.

./run takes the fixed ports 8300 and 8301, so it runs here in a network of
its own (a new network namespace with its own loopback: needs root); the
program reaches the virtual display through the display's socket file."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from harness import REPO
from settings import scaled
from virtual_display import VirtualDisplay

sys.path.insert(0, str(REPO))
from demo import pages, portal  # noqa: E402


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare") and shutil.which("ip"),
                     "a network of its own for ./run needs root")
class RunScriptTest(unittest.TestCase):

    def setUp(self):
        self.display = VirtualDisplay(1280, 1024).start()
        self.addCleanup(self.display.stop)
        home = tempfile.mkdtemp(prefix="velmaro-run-home-")
        self.addCleanup(shutil.rmtree, home, True)
        runtime = os.path.join(home, "run")
        os.mkdir(runtime, 0o700)
        self.env = dict(self.display.env, HOME=home, XDG_RUNTIME_DIR=runtime,
                        XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"))

    def window(self):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "velmaro"], env=self.env,
                             capture_output=True, text=True).stdout.split()
        return out[0] if out else None

    def test_three_lines_then_the_program(self):
        run = subprocess.Popen(["unshare", "--net", "--", "sh", "-c", 'ip link set lo up && exec "$0"',
                                str(REPO / "run")], env=self.env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, text=True)
        self.addCleanup(lambda: run.poll() is None and (run.kill(), run.wait()))
        deadline = time.monotonic() + scaled(600)      # a build may come first
        window = None
        while window is None and time.monotonic() < deadline and run.poll() is None:
            window = self.window()
            time.sleep(0.2)
        self.assertIsNotNone(window, "the program's window did not come up; ./run said:\n"
                             + (run.stderr.read() if run.poll() is not None else ""))
        # Started: the program asked the demo servers for its start pages.
        log = REPO / "build" / "run.log"
        while pages.SITE_ROOT not in log.read_text() and time.monotonic() < deadline:
            time.sleep(0.2)
        # The close glyph, client (913, 11), inside the window's 1-pixel border.
        subprocess.run(["xdotool", "mousemove", "--window", window, "914", "12", "click", "1"], env=self.env,
                       check=True)
        out, err = run.communicate(timeout=scaled(60))
        self.assertEqual(run.returncode, 0, err)
        self.assertEqual(err, "")
        lines = out.splitlines()
        self.assertEqual(len(lines), 3, out)
        self.assertIn("http://127.0.0.1:8300" + pages.PORTAL_ROOT, lines[0])
        self.assertRegex(lines[1], r"password %s\b" % re.escape(portal.LOGIN_PASSWORD))
        self.assertIn(str(log.relative_to(REPO)), lines[2])


if __name__ == "__main__":
    unittest.main()
