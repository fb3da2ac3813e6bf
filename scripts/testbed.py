"""The virtual desktop that the tests, the benchmarks and the screenshot run
the program in: a virtual X display (on a number given, or a free one that
Xvfb picks itself, -displayfd) with openbox as window manager, the demo servers, the
memory (PSS) of a process and all its descendants, and the starting,
ending and polling in the background that these need.

Used by scripts/with-display (its command line is this module's), by the
end-to-end harness (tests/e2e), by bench/run and by packaging/make-screenshot.

    scripts/with-display [--demo PORTAL SITE LOG] [--] COMMAND [ARG]...
"""

import contextlib
import os
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


# ---------------------------------------------------------------- processes

def require(tool):
    path = shutil.which(tool)
    if not path:
        raise RuntimeError(f"{tool!r} is missing on PATH (scripts/install-deps installs it)")
    return path


def dies_with_us(argv):
    """argv wrapped so that the child gets SIGTERM when this process dies,
    even by SIGKILL (no preexec_fn: that is unsafe with threads running)."""
    setpriv = shutil.which("setpriv")
    return [setpriv, "--pdeathsig", "TERM", "--", *argv] if setpriv else list(argv)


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


# ---------------------------------------------------------------- the display

class Display:
    """Xvfb on the display number given, or else on a free one it picks
    itself, with openbox (minimising and moving need a window manager) on an
    empty configuration."""

    def __init__(self, width=1280, height=1024, window_manager=True, number=None):
        self.width, self.height, self.window_manager = width, height, window_manager
        self.number = number      # None: a free one
        self.name = None
        self._xvfb = self._wm = self._xvfb_log = self._config_home = None

    @property
    def env(self):
        """The environment for an X client of this display."""
        env = dict(os.environ, DISPLAY=self.name, GDK_BACKEND="x11", NO_AT_BRIDGE="1")
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def start(self, timeout=10.0):
        read_end, write_end = os.pipe()
        # Xvfb's messages go to a file: a closed pipe would kill it (SIGPIPE)
        # the next time it has something to say.
        self._xvfb_log = tempfile.TemporaryFile()
        try:
            self._xvfb = subprocess.Popen(
                # With a number, -displayfd still tells when the display is up.
                dies_with_us([require("Xvfb"), *([f":{self.number}"] if self.number is not None
                                                 else []),
                              "-displayfd", str(write_end), "-screen", "0",
                              f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-noreset"]),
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
        # not whatever the user running it has configured.
        self._config_home = tempfile.mkdtemp(prefix="velmaro-openbox-")
        self._wm = subprocess.Popen(
            dies_with_us([require("openbox"), "--sm-disable"]),
            env=dict(self.env, XDG_CONFIG_HOME=self._config_home),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        # Up once it has announced itself on the root window.
        while "window id" not in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                          check=False):
            if self._wm.poll() is not None or time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"openbox did not come up on {self.name}")
            time.sleep(0.05)

    def run(self, *argv, check=True, timeout=20):
        """Runs an X tool on this display; returns its standard output."""
        done = subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout)
        if check and done.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} failed ({done.returncode}): "
                               + done.stderr.decode(errors="replace").strip())
        return done.stdout.decode("utf-8", errors="replace")

    def stop(self):
        for attr in ("_wm", "_xvfb"):
            proc = getattr(self, attr)
            if proc is not None:
                end_process(proc)
                setattr(self, attr, None)
        if self._xvfb_log is not None:
            self._xvfb_log.close()
            self._xvfb_log = None
        if self._config_home:
            shutil.rmtree(self._config_home, ignore_errors=True)
            self._config_home = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *_):
        self.stop()


def free_port():
    """A TCP port on 127.0.0.1 that nothing listens on now."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


# ---------------------------------------------------------------- polling in the background

class Poller:
    """Calls poll() in a thread of its own from start() until stop(), every
    `interval` seconds (at a fixed rate, or with `interval` between the end
    of one call and the next). An error in poll() ends the polling and is
    raised again by stop(). A context manager."""

    def __init__(self, interval, name, fixed_rate=True):
        self.interval, self.fixed_rate = interval, fixed_rate
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True, name=name)
        self._error = None

    def poll(self):
        raise NotImplementedError

    def _run(self):
        try:
            while not self._stop.is_set():
                began = time.monotonic()
                self.poll()
                spent = time.monotonic() - began if self.fixed_rate else 0.0
                self._stop.wait(max(0.0, self.interval - spent))
        except Exception as e:      # reported by stop()
            self._error = e

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        self._stop.set()
        self._thread.join()
        if self._error:
            raise self._error

    def __enter__(self):
        return self.start()

    def __exit__(self, *_):
        self.stop()


# ---------------------------------------------------------------- the demo servers

def demo_command(portal_port, site_port, *extra):
    """demo/serve on these ports: it prints "ready" once both listen, then
    one line per request."""
    return [sys.executable, os.path.join(REPO, "demo", "serve"), *extra,
            str(portal_port), str(site_port)]


def start_demo_logged(portal_port, site_port, log_path, timeout=10.0):
    """The demo servers with their output in `log_path`, once they are ready."""
    out = open(log_path, "w", encoding="utf-8")
    proc = subprocess.Popen(dies_with_us(demo_command(portal_port, site_port)),
                            stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT)
    out.close()
    deadline = time.monotonic() + timeout
    while True:
        with open(log_path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        if "ready" in text.split():
            return proc
        if proc.poll() is not None or time.monotonic() > deadline:
            end_process(proc)
            raise RuntimeError(f"the demo servers did not start on ports {portal_port} and "
                               f"{site_port} (ports in use?):\n{text.strip()}")
        time.sleep(0.05)


# ---------------------------------------------------------------- memory

def children_table():
    """{parent pid: [child pids]} of every process now running."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue            # ended meanwhile
        # The command name may hold spaces and parentheses: skip past the last ')'.
        fields = stat[stat.rindex(b")") + 2:].split()
        table.setdefault(int(fields[1]), []).append(int(entry))
    return table


def process_tree(root):
    """root and all its descendants (the engine's processes, the sandbox's)."""
    table, found, todo = children_table(), [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(table.get(pid, []))
    return found


def rollup_bytes(pid, field):
    """One field of the process's /proc/<pid>/smaps_rollup ("Pss",
    "Anonymous", ...) in bytes; 0 if the process has gone."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1]) * 1024
    except (OSError, ValueError):
        pass
    return 0


def pss_bytes(pid):
    """The process's proportional set size; 0 if it has gone."""
    return rollup_bytes(pid, "Pss")


def tree_pss_bytes(root):
    return sum(pss_bytes(pid) for pid in process_tree(root))


def tree_anonymous_bytes(root):
    """The anonymous memory (heap, stacks, the engine's own buffers) of the
    process and its descendants: unlike their PSS, it does not change when
    other programs on the machine start or end and so map the same
    libraries more or fewer times."""
    return sum(rollup_bytes(pid, "Anonymous") for pid in process_tree(root))


# ---------------------------------------------------------------- command line

def main(argv):
    """Runs COMMAND on a virtual display of its own (never the machine's
    $DISPLAY, whose desktop would answer the tests), in a test desktop of its
    own (scripts/test_desktop.py: a fresh HOME, stand-in default handlers, no
    session bus); --demo starts the demo servers for the command's time,
    their output in LOG. --own is accepted and changes nothing."""
    demo = None
    while argv and argv[0].startswith("--"):
        flag = argv.pop(0)
        if flag == "--":
            break
        if flag == "--own":
            pass
        elif flag == "--demo" and len(argv) >= 3:
            demo, argv = argv[:3], argv[3:]
        else:
            sys.exit(f"with-display: unknown option {flag}\n" + __doc__.strip().splitlines()[-1])
    if not argv:
        sys.exit(__doc__.strip().splitlines()[-1])
    display = Display()
    servers = None
    home = tempfile.mkdtemp(prefix="velmaro-test-desktop-")
    try:
        display.start()
        env = desktop_env(home, display.env)
        if demo:
            servers = start_demo_logged(*demo)
        # Ended by its id when we are told to end.
        signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
        return subprocess.run(argv, env=env).returncode
    finally:
        if servers:
            end_process(servers)
        display.stop()
        shutil.rmtree(home, ignore_errors=True)


def desktop_env(home, base):
    """The test desktop's environment (scripts/test_desktop.py) with `home`
    as HOME and the XDG folders and runtime folder inside it."""
    import test_desktop
    runtime = os.path.join(home, "run")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    env = test_desktop.environment(home, base)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_RUNTIME_DIR=runtime)
    return env


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
