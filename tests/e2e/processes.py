"""The processes the end-to-end harness starts: each made to end with the
test process, even one killed outright, and stopped in every case (atexit,
SIGTERM, the context managers)."""

import atexit
import contextlib
import os
import shutil
import signal
import subprocess
import threading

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


def dies_with_us(argv):
    """argv wrapped so that the child gets SIGTERM when this process dies,
    even by SIGKILL (no preexec_fn: that is unsafe with threads running)."""
    setpriv = shutil.which("setpriv")
    return [setpriv, "--pdeathsig", "TERM", "--", *argv] if setpriv else list(argv)


def require(tool):
    path = shutil.which(tool)
    if not path:
        raise RuntimeError(f"end-to-end tests need {tool!r} on PATH")
    return path


def end_process(proc, group=False, grace=5.0):
    """SIGTERM, then SIGKILL after `grace` seconds; returns the exit status.
    With group, the signals go to the process group the child leads (the
    program and its engine processes)."""
    def send(sig):
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.killpg(proc.pid, sig) if group else proc.send_signal(sig)

    if proc.poll() is None:
        send(signal.SIGTERM)
        try:
            proc.wait(grace)
        except subprocess.TimeoutExpired:
            send(signal.SIGKILL)
            proc.wait()
    if group:
        send(signal.SIGKILL)      # the leader is gone; what it started may not be
    return proc.returncode
