"""When the web engine's sandbox cannot start, the program says so in a
Chinese box and ends with status 1 once it is answered, instead of dying
on the engine's breakpoint trap (status 133). The sandbox fails here as it
does where user namespaces are not allowed (containers, qemu-user): a
bubblewrap that cannot make its namespaces is put over /usr/bin/bwrap for
the program alone (a mount namespace of its own, so needs root)."""

import os
import shutil
import tempfile
import unittest
from pathlib import Path

from harness import E2ETestCase
from program import Program
from settings import binary_path, emulator

NAMESPACE_FAILURE = "bwrap: Creating new namespace failed: Invalid argument"


@unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare") and os.path.exists("/usr/bin/bwrap"),
                     "putting a failing bubblewrap in place for the program needs root")
@unittest.skipIf(emulator(), "under emulation the sandbox is off")
class SandboxCannotStartTest(E2ETestCase):
    start_program = False

    def program_with_failing_bubblewrap(self):
        folder = Path(tempfile.mkdtemp(prefix="velmaro-e2e-bwrap-"))
        self.addCleanup(shutil.rmtree, folder, True)
        bwrap = folder / "bwrap"
        bwrap.write_text(f"#!/bin/sh\necho '{NAMESPACE_FAILURE}' >&2\nexit 1\n")
        start = folder / "velmaro"
        # Each step execs the next: the program keeps the process id the harness knows.
        start.write_text("#!/bin/sh\nexec unshare --mount --propagation private -- /bin/sh -c "
                         "'mount --bind \"$1\" /usr/bin/bwrap && exec \"$2\"' sh "
                         f"'{bwrap}' '{binary_path()}'\n")
        for script in (bwrap, start):
            script.chmod(0o755)
        return Program(self.session.display, binary=start)

    def test_a_chinese_box_then_status_1(self):
        program = self.program_with_failing_bubblewrap()
        self.addCleanup(program.stop)
        program.start()
        # The main window may show for a moment before the engine's failure
        # starts the program image anew; then the one window is the box.
        def title():
            return program.find_window_again() and program.xprop("_NET_WM_NAME").split(" = ", 1)[-1]
        self.session.wait_until(lambda: title() == '"Application Error"', "the box of the started image")
        self.assertLess(program.geometry().width, 929, "a box, not the main window")
        said = program.output()
        self.assertIn("网页引擎的安全沙箱无法启动", said)
        self.assertIn("bubblewrap 报告：" + NAMESPACE_FAILURE, said)
        program.key("Return")
        self.assertEqual(program.wait_exit(), 1, program.output())
        self.assertNotIn("Trace/breakpoint trap", program.output())
        self.assertNotIn("ERROR **", program.output())


if __name__ == "__main__":
    unittest.main()
