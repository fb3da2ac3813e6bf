"""Holds the demo servers' answers back for a while, so that a load of the
program stays in progress long enough to be seen: the server process is
stopped (SIGSTOP) and continued afterwards. The kernel still accepts the
connections meanwhile; the requests are answered once it runs again."""

import contextlib
import os
import signal

from process_memory import children_table


def _children(parent):
    for pid in children_table().get(parent, []):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue            # ended meanwhile
        yield pid, [a.decode(errors="replace") for a in argv if a]


def demo_server_pid(demo):
    """The pid of the demo/serve process that this test process started for
    `demo` (recognised by its script and its two ports)."""
    ports = {str(demo.portal_port), str(demo.site_port)}
    for pid, argv in _children(os.getpid()):
        if any(a.endswith("demo/serve") for a in argv) and ports <= set(argv):
            return pid
    raise RuntimeError(f"no demo/serve child on ports {sorted(ports)} of this process")


@contextlib.contextmanager
def paused(demo):
    """While the block runs, the demo servers answer nothing."""
    pid = demo_server_pid(demo)
    os.kill(pid, signal.SIGSTOP)
    try:
        yield
    finally:
        os.kill(pid, signal.SIGCONT)
