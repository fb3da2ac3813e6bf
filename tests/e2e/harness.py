"""End-to-end harness: the real program on a virtual X display of its own,
against the demo servers, driven with real X input and read back from
screenshots, X properties and the servers' request log.

Python 3 standard library only; the X tools it runs are Xvfb, openbox,
xdotool, xprop, xwininfo and ImageMagick's import.

Environment
-----------
VELMARO_E2E_BIN            the test build of the program (default <repo>/build/velmaro-e2e)
VELMARO_TEST_PORTAL_PORT   port of the demo portal the test build points at (default: a free
                           port picked for the test process, passed on to the program)
VELMARO_TEST_SITE_PORT     port of the demo company site (the same)
VELMARO_E2E_XSETTINGS      the tests' settings manager, to change the screen's scale
                           (default: tests/e2e/velmaro-test-xsettings next to the program)
VELMARO_E2E_ARTIFACTS      where failing tests leave their screenshots
                           (default: e2e-artifacts next to the program)
VELMARO_E2E_EMULATOR       the command a cross-built program runs under (default: none)
VELMARO_TEST_TIME_SCALE    the factor every wait is multiplied by on a slow machine (default 1)

Coordinates
-----------
Unless a name says "root", coordinates are CLIENT coordinates of the main
window: client pixel (x, y) lies at (x + 1, y + 1) inside the outer window,
because of the window's 1-pixel border. Pixel (-1, -1) is the border's
top-left corner. Rectangles are (left, top, width, height), as in the layout.
Colours are (r, g, b) tuples.

Writing a test
--------------
    from harness import E2ETestCase, pages

    class TileTest(E2ETestCase):            # one program start per class
        screen = (1280, 1024)               # size of the virtual screen

        def test_tile_opens_its_page(self):
            s = self.session
            mark = s.demo.mark()
            s.program.click(180, 60)                        # client coordinates
            s.demo.wait_for(r"/gaozhong/personal/showlist\\.aspx\\?c=303",
                            server="portal", since=mark)
            s.wait_for_colour(300, 560, pages.colour(
                "/gaozhong/personal/showlist.aspx?c=303"))

The pieces
----------
Session(screen=(w, h), start_program=True, program_env=None)   context manager; E2ETestCase holds one
    .display  .demo  .program                    the three pieces below
    .start() / .stop()                           stop() stops everything it started
    .start_program() / .stop_program() -> exit status   a new program run, fresh HOME
    .snap(label="") -> Screenshot                also kept for the failure report
    .wait_until(check, what, timeout)            poll check() until truthy, return its value
    .wait_for_shot(mismatch, what, timeout)      screenshots until mismatch(shot) is None
    .wait_for_colour(x, y, colour, tolerance)    one client pixel
    .wait_for_colours([(x, y, colour), ...])     several client pixels at once
    .wait_for_region(rect, colour, tolerance, step)   every sampled pixel of a rectangle
    .save_artifacts(folder_name)                 screenshots, request log, program output

VirtualDisplay(width, height, window_manager=True)
    Xvfb on a free display number, with openbox.
    .name (":N")  .env  .run(*argv) -> stdout  .screenshot() -> Screenshot (root window)

DemoServers(portal_port, site_port)              demo/serve, its log collected in a thread
    .mark() -> int                               position in the log, for `since=`
    .requests(pattern=None, server=None, method=None, since=0) -> [Request]
    .wait_for(pattern, server=None, method=None, since=0, timeout) -> Request
    .serve(path, as_page) / .reset()             the servers' test controls
    .portal_url(page) / .site_url(page)  .log_text()
    A pattern is a regular expression matched against the WHOLE target
    (path with query); use re.escape() for a literal address.

Program(display, binary=None, env=None)          the program, with a fresh temporary HOME and
                                                 runtime folder ($XDG_RUNTIME_DIR) of its own
    .start(timeout) waits for the main window    .window (X id)  .pid  .env (the program's)
    .geometry() -> Geometry(x, y, width, height, map_state)   the outer window, on the screen
    .to_root(x, y)                               client -> screen coordinates
    .move(x, y)  .press(button=1)  .release(button=1)  .click(x, y, button=1)
    .double_click(x, y)  .drag(x, y, dx, dy, steps, before_release)  .key(*names)  .type(text)
    .last_click                                  client point of the latest click (None before one)
    .move_root(x, y)  .move_again_root(x, y)     screen coordinates
    .xprop(name) -> str  .net_wm_state() -> set  .frame_geometry() -> Geometry
    .alive()  .wait_exit(timeout) -> exit status  .stop() -> exit status  .output() -> str
    .hand_offs() -> [(kind, [arg])]              what the test desktop's stand-in browser, mail
                                                 program and file manager were given (kind
                                                 "browser", "mail", "files"; scripts/test_desktop.py)

Screenshot                                       the root window, origin = client (0, 0)
    .at(x, y) screen pixel  .pixel(x, y) client pixel  .pixels(rect, step)
    .mismatches(rect, colour, tolerance, step) -> [(x, y, rgb)]
    .count_near(rect, colour, tolerance)  .crop(rect) -> bytes  .save_png(path)

near(a, b, tolerance=8)  distance(a, b)          colour comparison: largest channel difference

E2ETestCase(unittest.TestCase)                   self.session / cls.session; on a failure
    (of a test or of one subTest) the recent screenshots, the request log and the program's
    output go to <artifacts>/<test id>/. A subclass's setUp must call super().setUp().

Files: this module (Session, E2ETestCase, and every name above), settings.py
(environment, timeouts), processes.py (starting and stopping), virtual_display.py,
demo_servers.py, program.py, screenshot.py; main_window.py holds the window's
places and colours that the tests share; accessibility_bus.py gives a test its
own accessibility bus and a screen reader's view of the program (pyatspi, under
/usr/bin/python3).

Good habits
-----------
- Poll, never sleep: pages load asynchronously. Wait for a request with
  demo.wait_for, for pixels with wait_for_colours/wait_for_region/wait_for_shot.
- To show that something did NOT happen, follow it with an action whose
  effect can be awaited and that would come out different had it happened
  (test_window.py: a drag after pressing on a hot-spot).
- Two clicks at one point within the double-click time make a double click,
  whose second press clicks nothing: click the second time a few pixels apart.
- A tooltip opens about 0.5 s after the pointer rests on a hinted component,
  just below the pointer; park the pointer (move_root(0, 0)) before reading
  pixels near it.
"""

import collections
import contextlib
import re
import shutil
import sys
import time
import unittest

from demo_servers import DemoServers, Request  # noqa: F401  (re-exported)
from program import Geometry, Program  # noqa: F401
from screenshot import Screenshot, distance, near  # noqa: F401
from settings import DEFAULT_TIMEOUT, POLL_INTERVAL, REPO, artifacts_root, pages, scaled  # noqa: F401
from virtual_display import VirtualDisplay

KEPT_SCREENSHOTS = 8     # the latest ones, written out when a test fails


class Session:
    """A display, the demo servers and the program, started together and
    stopped together."""

    def __init__(self, screen=(1280, 1024), start_program=True, binary=None, program_env=None):
        self.display = VirtualDisplay(*screen)
        self.demo = DemoServers()
        self.program = None
        self._binary = binary
        self._program_env = program_env
        self._start_with_program = start_program
        self.shots = collections.deque(maxlen=KEPT_SCREENSHOTS)
        self._last_output = ""

    def start(self):
        try:
            self.display.start()
            self.demo.start()
            if self._start_with_program:
                self.start_program()
        except BaseException:
            self.stop()
            raise
        return self

    def start_program(self, program_env=None):
        """A new run of the program (stopping a previous one), fresh HOME;
        `program_env` in place of the session's from now on."""
        self.stop_program()
        if program_env is not None:
            self._program_env = program_env
        self.program = Program(self.display, self._binary, self._program_env).start()
        return self.program

    def stop_program(self):
        """Ends the program if it runs; returns its exit status."""
        if self.program is None:
            return None
        program, self.program = self.program, None
        self._last_output = program.output()
        return program.stop()

    def stop(self):
        with contextlib.suppress(Exception):
            self.stop_program()
        self.demo.stop()
        self.display.stop()

    def __enter__(self):
        return self.start()

    def __exit__(self, *_):
        self.stop()

    # -- looking

    def snap(self, label=""):
        """A screenshot, kept among the latest few for a failure report."""
        origin = None
        if self.program is not None and self.program.alive():
            with contextlib.suppress(RuntimeError):
                origin = self.program.client_origin()
        shot = self.display.screenshot(origin, label)
        self.shots.append(shot)
        return shot

    def wait_until(self, check, what, timeout=DEFAULT_TIMEOUT, interval=POLL_INTERVAL):
        """Calls check() until it returns something truthy, which it returns.
        `what` names the awaited state in the failure message."""
        timeout = scaled(timeout)
        deadline = time.monotonic() + timeout
        while True:
            result = check()
            if result:
                return result
            if time.monotonic() > deadline:
                raise AssertionError(f"not within {timeout:g} s: {what} (last: {result!r})")
            time.sleep(interval)

    def wait_for_shot(self, mismatch, what, timeout=DEFAULT_TIMEOUT, label=""):
        """Screenshots until mismatch(shot) returns None; returns that shot.
        mismatch returns a short text of what is still wrong otherwise."""
        timeout = scaled(timeout)
        deadline = time.monotonic() + timeout
        while True:
            shot = self.snap(label or what)
            wrong = mismatch(shot)
            if wrong is None:
                return shot
            if time.monotonic() > deadline:
                raise AssertionError(f"not within {timeout:g} s: {what}: {wrong}")
            time.sleep(_pause_before(deadline))

    def wait_for_colours(self, points, tolerance=8, timeout=DEFAULT_TIMEOUT, what=None):
        """Until every client pixel (x, y) is near its colour."""
        def mismatch(shot):
            bad = [f"{x},{y} is {shot.pixel(x, y)} not {c}" for x, y, c in points
                   if not near(shot.pixel(x, y), c, tolerance)]
            return "; ".join(bad) if bad else None
        return self.wait_for_shot(mismatch, what or f"pixels {points}", timeout)

    def wait_for_colour(self, x, y, colour, tolerance=8, timeout=DEFAULT_TIMEOUT, what=None):
        return self.wait_for_colours([(x, y, colour)], tolerance, timeout, what)

    def wait_for_region(self, rect, colour, tolerance=8, step=4, timeout=DEFAULT_TIMEOUT,
                        what=None):
        """Until every sampled pixel of the client rectangle is near colour."""
        def mismatch(shot):
            bad = shot.mismatches(rect, colour, tolerance, step)
            if not bad:
                return None
            return f"{len(bad)} sampled pixels differ, e.g. " + ", ".join(
                f"{x},{y}={c}" for x, y, c in bad[:4])
        return self.wait_for_shot(mismatch, what or f"region {rect} all {colour}", timeout)

    # -- failure reports

    def save_artifacts(self, name):
        """Writes the kept screenshots, the request log and the program's
        output under <artifacts>/<name>/; returns that folder."""
        folder = artifacts_root() / re.sub(r"[^\w.\-]+", "_", name)[:150]
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir(parents=True, exist_ok=True)
        for i, shot in enumerate(self.shots):
            label = re.sub(r"[^\w\-]+", "_", shot.label)[:60].strip("_")
            shot.save_png(folder / f"{i:02d}-{label or 'shot'}.png")
        (folder / "requests.log").write_text(self.demo.log_text(), "utf-8")
        output = self.program.output() if self.program else self._last_output
        (folder / "program-output.txt").write_text(output, "utf-8")
        if self.program is not None and self.program.alive():
            with contextlib.suppress(Exception):
                (folder / "window.txt").write_text(repr(self.program.geometry()) + "\n", "utf-8")
        return folder


def _pause_before(deadline):
    return max(0.0, min(POLL_INTERVAL, deadline - time.monotonic()))


def _problem_count(result):
    return len(result.failures) + len(result.errors) if result is not None else 0


class E2ETestCase(unittest.TestCase):
    """A test class with one Session (display, demo servers, program) for
    all its tests. Failing tests and subtests leave their screenshots, the
    request log and the program's output in the artifacts folder."""

    screen = (1280, 1024)
    start_program = True
    program_env = None       # more environment for the program, e.g. {"GDK_SCALE": "2"}
    session: Session

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Reports of an earlier run of these tests would mislead.
        for old in artifacts_root().glob(f"{cls.__module__}.{cls.__name__}.*"):
            shutil.rmtree(old, ignore_errors=True)
        cls.session = Session(screen=cls.screen, start_program=cls.start_program,
                              program_env=cls.program_env)
        cls.addClassCleanup(cls.session.stop)
        cls.session.start()

    def run(self, result=None):
        self._e2e_result = result
        self._e2e_problems = _problem_count(result)
        self._e2e_saved = False
        outcome = super().run(result)
        if not self._e2e_saved and _problem_count(result) > self._e2e_problems:
            self._save_artifacts(self.id(), fresh=False)
        return outcome

    def setUp(self):
        super().setUp()
        self.session.shots.clear()
        self.addCleanup(self._save_artifacts_if_failed)

    def _save_artifacts_if_failed(self):
        if not self._e2e_saved and _problem_count(self._e2e_result) > self._e2e_problems:
            self._save_artifacts(self.id(), fresh=True)

    def _save_artifacts(self, name, fresh):
        try:
            if fresh:
                self.session.snap("at failure")
            folder = self.session.save_artifacts(name)
        except Exception as error:    # the failure itself is reported anyway
            print(f"\n[e2e] could not save the failure's screenshots: {error!r}",
                  file=sys.stderr)
            return
        self._e2e_saved = True
        print(f"\n[e2e] screenshots of the failure: {folder}", file=sys.stderr)

    @contextlib.contextmanager
    def subTest(self, *args, **params):
        with super().subTest(*args, **params):
            try:
                yield
            except unittest.SkipTest:
                raise
            except Exception:
                detail = " ".join([*map(str, args), *(f"{k}={v}" for k, v in params.items())])
                self._save_artifacts(f"{self.id()}[{detail}]", fresh=True)
                raise
