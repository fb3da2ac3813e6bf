"""The program killed outright (SIGKILL: no handler of its own runs) while
its main pane's page spins in a script: its web processes end with it, not
seconds later at full speed. The engine would have the spinning process
end itself only 10 s after it lost the program."""

import os
import re
import signal
import time
import unittest

import main_pane
from harness import E2ETestCase, pages
from process_memory import process_tree
from test_stalled_pages import STALL, SIDE_PAGE, alive, describe

# Well under the engine's own 10 s, and far over what the program's watch
# takes (a few milliseconds): not scaled, as a slower machine does not make
# the engine's 10 s any shorter.
GONE_WITHIN = 5.0


class KilledProgramTest(E2ETestCase):
    start_program = False

    def test_no_web_process_outlives_a_program_killed_outright(self):
        s = self.session
        s.demo.reset()
        s.start_program()
        s.demo.wait_for(re.escape(SIDE_PAGE), server="site")
        main_pane.show(s, STALL + "busy.aspx")
        time.sleep(1.0)     # the page starts its loop 0.3 s after it is shown
        processes = [pid for pid in process_tree(s.program.pid) if pid != s.program.pid]
        names = {pid: describe(pid) for pid in processes}
        self.assertIn("WebKitWebProces", names.values(), "no web process below the program")
        self.assertIn("velmaro-watch", names.values(), "no watch below the program")

        os.kill(s.program.pid, signal.SIGKILL)
        killed = time.monotonic()
        self.assertEqual(s.program.wait_exit(30), -signal.SIGKILL)
        while time.monotonic() - killed < GONE_WITHIN and any(alive(pid) for pid in processes):
            time.sleep(0.02)
        left = [f"{pid} {names[pid]}" for pid in processes if alive(pid)]
        self.assertEqual(left, [], f"still running {GONE_WITHIN:g} s after the program was killed")


if __name__ == "__main__":
    unittest.main()
