"""The processes the end-to-end harness starts: each made to end with the
test process, even one killed outright, and stopped in every case (atexit,
SIGTERM, the context managers)."""

import atexit
import contextlib
import os
import signal
import sys
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))
import test_desktop  # noqa: E402,F401  (the tests' own desktop, for program.py)
import testbed  # noqa: E402

_live = []               # everything started and not yet stopped


def track(thing):
    """Remembers a started thing (with a stop() method) until untrack()."""
    _live.append(thing)


def untrack(thing):
    if thing in _live:
        _live.remove(thing)


def stop_all():
    for thing in reversed(list(_live)):
        with contextlib.suppress(Exception):
            thing.stop()


atexit.register(stop_all)


def _stop_all_and_exit(*_):
    stop_all()
    os._exit(143)


def exit_on_sigterm():
    """A test process ended with SIGTERM first stops what it started.
    (Raising SystemExit would not do: unittest records it as an error of
    the running test and goes on with the next one.)"""
    if (threading.current_thread() is threading.main_thread()
            and signal.getsignal(signal.SIGTERM) == signal.SIG_DFL):
        signal.signal(signal.SIGTERM, _stop_all_and_exit)


# Starting and ending one process: shared with the other tools
# (scripts/testbed.py).
dies_with_us = testbed.dies_with_us
require = testbed.require
end_process = testbed.end_process
