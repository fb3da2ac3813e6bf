"""The program under test: started with a fresh HOME on a display, found
by its window, driven with real X input through xdotool."""

import os
import re
import shutil
import subprocess
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

import processes
from processes import test_desktop
from settings import DEFAULT_TIMEOUT, binary_path, emulator, scaled

WINDOW_CLASS = "velmaro"


@dataclass(frozen=True)
class Geometry:
    x: int
    y: int
    width: int
    height: int
    map_state: str = ""

    @property
    def position(self):
        return (self.x, self.y)

    @property
    def size(self):
        return (self.width, self.height)


def _xwininfo_geometry(text):
    def field(name):
        match = re.search(rf"^\s*{re.escape(name)}:\s*(\S+)", text, re.M)
        if not match:
            raise RuntimeError(f"xwininfo gave no {name!r}:\n{text}")
        return match.group(1)
    return Geometry(int(field("Absolute upper-left X")), int(field("Absolute upper-left Y")),
                    int(field("Width")), int(field("Height")), field("Map State"))


class Program:
    """The real program on a display, with a fresh temporary HOME (its web
    data goes to $XDG_DATA_HOME/velmaro inside it), a runtime folder of its
    own ($XDG_RUNTIME_DIR, where a running program answers a second start)
    and a desktop of its own (scripts/test_desktop.py), so that no two runs,
    tests or test runs ever meet, and nothing of the machine's desktop
    answers the program. `env`: more
    variables for the program (GDK_SCALE=2); a value of None removes one."""

    def __init__(self, display, binary=None, env=None):
        self.display = display
        self.binary = Path(binary or binary_path())
        self.extra_env = dict(env or {})
        self._bound_characters = set()   # characters given a key of their own
        self.env = None
        self.window = None
        self.home = None
        self.runtime_dir = None
        self._proc = None
        self._out_path = None
        self._output = ""
        self.last_click = None   # client point of the latest click, for callers that click again

    @property
    def pid(self):
        return self._proc.pid if self._proc else None

    def start(self, timeout=20.0):
        if not os.access(self.binary, os.X_OK):
            raise RuntimeError(f"no program to test at {self.binary} (set VELMARO_E2E_BIN)")
        processes.exit_on_sigterm()
        processes.track(self)
        self.home = tempfile.mkdtemp(prefix="velmaro-e2e-home-")
        self.runtime_dir = tempfile.mkdtemp(prefix="velmaro-e2e-run-")   # mode 0700
        # The test's own desktop: stand-in handlers that record what they are
        # given (hand_offs()), nothing of the machine's desktop or session.
        self.env = dict(test_desktop.environment(self.home, self.display.env), HOME=self.home,
                        XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                        XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                        XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                        XDG_RUNTIME_DIR=self.runtime_dir)
        for name, value in self.extra_env.items():
            if value is None:
                self.env.pop(name, None)
            else:
                self.env[name] = value
        self._out_path = os.path.join(self.home, "output.txt")
        with open(self._out_path, "wb") as out:
            # A session of its own: stop() ends the program with its engine processes.
            # Under an emulator the program keeps its process id (each step execs the next).
            argv = processes.dies_with_us(emulator() + [str(self.binary)])
            self._proc = subprocess.Popen(argv, env=self.env, cwd=self.home, stdin=subprocess.DEVNULL,
                                          stdout=out, stderr=subprocess.STDOUT,
                                          start_new_session=True)
        try:
            self._wait_for_window(timeout)
        except BaseException:
            self.stop()
            raise
        return self

    def _wait_for_window(self, timeout):
        timeout = scaled(timeout)
        deadline = time.monotonic() + timeout
        while self.window is None:
            if self._proc.poll() is not None:
                raise RuntimeError(f"the program ended with status {self._proc.returncode} "
                                   f"before its window came up:\n{self.output()}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"no window of the program within {timeout:g} s:\n"
                                   + self.output())
            self.window = self._find_window()
            if self.window is None:
                time.sleep(0.05)

    def find_window_again(self):
        """Looks for the program's main window anew (one of another program
        image of the same process, say); None while it has none shown."""
        self.window = self._find_window()
        return self.window

    def _find_window(self):
        ids = self.display.run("xdotool", "search", "--all", "--onlyvisible",
                               "--pid", str(self._proc.pid), "--class", WINDOW_CLASS,
                               check=False).split()
        # The main window is the largest of the program's visible windows.
        found = []
        for window in ids:
            try:
                g = self._geometry_of(window)
            except RuntimeError:      # gone again meanwhile
                continue
            found.append((g.width * g.height, int(window)))
        return max(found)[1] if found else None

    def _geometry_of(self, window):
        return _xwininfo_geometry(self.display.run("xwininfo", "-id", str(window)))

    # -- X facts

    def geometry(self):
        """The outer window on the screen, with its map state."""
        return self._geometry_of(self.window)

    def frame_geometry(self):
        """The window together with whatever frame the window manager gave it."""
        return _xwininfo_geometry(self.display.run("xwininfo", "-frame", "-id", str(self.window)))

    def xprop(self, name, fmt=None):
        """One property of the main window, as xprop prints it ('' if unset)."""
        argv = ["xprop", "-id", str(self.window)]
        if fmt:
            argv += ["-notype", "-f", name, fmt[0], fmt[1]]
        out = self.display.run(*argv, name, check=False)
        return "" if "not found" in out or "no such atom" in out else out.strip()

    def net_wm_state(self):
        value = self.xprop("_NET_WM_STATE").partition("=")[2]
        return {atom.strip() for atom in value.split(",") if atom.strip()}

    def client_origin(self):
        g = self.geometry()
        return (g.x + 1, g.y + 1)

    def to_root(self, x, y):
        ox, oy = self.client_origin()
        return (ox + x, oy + y)

    # -- input (real X events through xdotool's XTEST)

    def _xdotool(self, *args):
        self.display.run("xdotool", *map(str, args))

    def move_root(self, x, y):
        # Not --sync: it waits 15 s when the pointer is already there. The
        # X server handles xdotool's events before its connection closes.
        self._xdotool("mousemove", x, y)

    def move(self, x, y):
        self.move_root(*self.to_root(x, y))

    def move_again_root(self, x, y):
        """Moves the pointer onto (x, y) anew through the pixel beside it:
        one who grabbed the pointer after it got there (a window manager
        starting a move) sees a motion to (x, y)."""
        self.move_root(x - 1, y)
        self.move_root(x, y)

    def press(self, button=1):
        self._xdotool("mousedown", button)

    def release(self, button=1):
        self._xdotool("mouseup", button)

    def click(self, x, y, button=1):
        self.move(x, y)
        self._xdotool("click", button)
        self.last_click = (x, y)

    def double_click(self, x, y, button=1):
        self.move(x, y)
        self._xdotool("click", "--repeat", 2, "--delay", 60, button)
        self.last_click = (x, y)

    def drag(self, x, y, dx, dy, button=1, steps=8, before_release=None):
        """Press at client (x, y), move the pointer by (dx, dy) on the screen
        in `steps` steps and release. The path is in screen coordinates, so a
        window that follows the pointer does not bend it. before_release, if
        given, is called while the button is still down."""
        start = self.to_root(x, y)
        self.move_root(*start)
        self.press(button)
        try:
            for i in range(1, steps + 1):
                self.move_root(start[0] + dx * i // steps, start[1] + dy * i // steps)
                time.sleep(0.015)
            if before_release:
                before_release()
        finally:
            self.release(button)

    def key(self, *names):
        self._xdotool("key", *names)

    def type(self, text):
        self._bind_characters(c for c in text if not c.isascii())
        self._xdotool("type", "--delay", 20, text)

    def _bind_characters(self, characters):
        """Gives each character a key of its own in the display's keymap,
        ahead of typing it. xdotool would bind a key for a character not in
        the keymap just for its press and unbind it at once, and a program
        that reads the press before the new keymap drops the character."""
        new = sorted(set(characters) - self._bound_characters)
        if not new:
            return
        table = self.display.run("xmodmap", "-pke")
        free = [int(m.group(1)) for m in re.finditer(r"^keycode\s+(\d+)\s*=\s*$", table, re.M)]
        if len(free) < len(new):
            raise AssertionError(f"the keymap has no free key for {''.join(new)!r}")
        self.display.run("xmodmap", *[arg for key, c in zip(free, new)
                                       for arg in ("-e", f"keycode {key} = U{ord(c):04X}")])
        self._bound_characters.update(new)
        time.sleep(scaled(0.5))   # the program reads the new keymap

    # -- lifecycle

    def alive(self):
        return self._proc is not None and self._proc.poll() is None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end by itself; returns its exit status."""
        timeout = scaled(timeout)
        try:
            return self._proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {timeout:g} s") from None

    def hand_offs(self):
        """What the test desktop's stand-in handlers were given so far, oldest
        first: [(kind, [argument, ...])], kind "browser", "mail" or "files"."""
        return test_desktop.hand_offs(self.home) if self.home else []

    def output(self):
        """What the program wrote to standard output and standard error."""
        if self._out_path and os.path.exists(self._out_path):
            self._output = Path(self._out_path).read_text("utf-8", errors="replace")
        return self._output

    def stop(self):
        """Ends the program if it still runs; returns its exit status
        (negative: the signal that ended it)."""
        status = None
        if self._proc is not None:
            status = processes.end_process(self._proc, group=True)
            self.output()
        if self.home:
            shutil.rmtree(self.home, ignore_errors=True)
            self.home = self._out_path = None
        if self.runtime_dir:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)
            self.runtime_dir = None
        processes.untrack(self)
        return status

    def __enter__(self):
        return self.start()

    def __exit__(self, *_):
        self.stop()
