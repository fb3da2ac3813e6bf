"""Finds the right-button guard's message box on the screen and counts its
windows over time.

The box is a top-level window of the program's own, named after the
application, transient for the main window and small (one line of text and
an OK button, about 250 x 80). The program's other notices share the name
and the owner but are wider, so the size tells them apart."""

import re
import time
from dataclasses import dataclass

import main_window as mw
import text_rendering
from harness import distance
from processes import testbed
from status_line import DISPLAY_HOST

BOX_MAX_SIZE = (400, 130)
BOX_MIN_SIZE = (120, 50)
# The box's one line: the prefix (with a full-width colon) and the site's
# display host, in GTK's default font and label colour.
BOX_TEXT = "Velmaro网络：" + DISPLAY_HOST
BOX_FONT = "Sans 10"
BOX_TEXT_COLOUR = (46, 52, 54)
BUTTON_ROWS = 40        # the bottom rows of the box hold the OK button


@dataclass(frozen=True)
class Window:
    id: int
    name: str
    x: int
    y: int
    width: int
    height: int
    transient_for: int      # 0 when it has no owner

    @property
    def centre(self):
        return (self.x + self.width // 2, self.y + self.height // 2)


def _field(text, name):
    match = re.search(rf"^\s*{re.escape(name)}:\s*(-?\d+)", text, re.M)
    return int(match.group(1)) if match else None


class Windows:
    """The program's visible top-level windows, as X sees them."""

    def __init__(self, session):
        self.session = session
        self._known = {}        # id -> Window; a window's facts do not change here

    @property
    def program(self):
        return self.session.program

    def _run(self, *argv):
        return self.session.display.run(*argv, check=False)

    def visible_ids(self):
        out = self._run("xdotool", "search", "--all", "--onlyvisible",
                        "--pid", str(self.program.pid), "--class", "velmaro")
        return [int(i) for i in out.split()]

    def describe(self, window_id):
        if window_id in self._known:
            return self._known[window_id]
        info = self._run("xwininfo", "-id", str(window_id))
        x, y = _field(info, "Absolute upper-left X"), _field(info, "Absolute upper-left Y")
        width, height = _field(info, "Width"), _field(info, "Height")
        if None in (x, y, width, height):
            return None             # gone meanwhile
        name = self._run("xdotool", "getwindowname", str(window_id)).strip()
        owner = re.search(r"window id # (0x[0-9a-fA-F]+)",
                          self._run("xprop", "-id", str(window_id), "WM_TRANSIENT_FOR"))
        window = Window(window_id, name, x, y, width, height, int(owner.group(1), 16) if owner else 0)
        self._known[window_id] = window
        return window

    def others(self):
        """The visible windows of the program besides the main window."""
        found = []
        for window_id in self.visible_ids():
            if window_id == self.program.window:
                continue
            window = self.describe(window_id)
            if window is not None:
                found.append(window)
        return found

    def is_guard_box(self, window):
        return (window.name == mw.TITLE and window.transient_for == self.program.window
                and BOX_MIN_SIZE[0] <= window.width <= BOX_MAX_SIZE[0]
                and BOX_MIN_SIZE[1] <= window.height <= BOX_MAX_SIZE[1])

    def boxes(self):
        """The guard's message boxes now on the screen."""
        return [w for w in self.others() if self.is_guard_box(w)]

    def wait_for_box(self, timeout=8.0):
        """The one box that opens; fails if none opens or several do."""
        found = self.session.wait_until(self.boxes, "the right-button guard's box opens",
                                        timeout, interval=0.05)
        if len(found) != 1:
            raise AssertionError(f"{len(found)} boxes open at once (windows "
                                 f"{', '.join(hex(b.id) for b in found)})")
        return found[0]

    def close_all(self, tries=40):
        """Escape for every box still open (what a failed test leaves)."""
        for _ in range(tries):
            if not self.boxes():
                return
            self.session.program.key("Escape")
            time.sleep(0.1)

    def wait_until_no_box(self, timeout=8.0):
        self.session.wait_until(lambda: not self.boxes(), "no box of the guard is open",
                                timeout, interval=0.05)

    def active_window(self):
        out = self._run("xdotool", "getactivewindow").strip()
        return int(out) if out.isdigit() else None


def text_mismatch(shot, box, text=BOX_TEXT):
    """How many pixels of the box's text differ from `text` as GTK draws it
    (None if the box shows no text at all). The text is found by its ink
    above the button row."""
    background = shot.at(box.x + 3, box.y + 3)
    ink = [(x, y) for y in range(box.y, box.y + box.height - BUTTON_ROWS)
           for x in range(box.x, box.x + box.width)
           if distance(shot.at(x, y), background) > text_rendering.INK_TOLERANCE]
    if not ink:
        return None
    rendering = text_rendering.render(text, BOX_FONT, BOX_TEXT_COLOUR, background)
    ink_x, ink_y = rendering.ink_box()
    left = min(x for x, _ in ink) - ink_x
    top = min(y for _, y in ink) - ink_y
    # The whole text row up to the box's right edge, so that a longer text shows.
    return text_rendering.differing_pixels(shot.at, left, top, rendering,
                                           box.x + box.width - left, rendering.height)


class BoxCounter(testbed.Poller):
    """Watches the guard's boxes in a thread: how many were open at once at
    most, and how many different box windows opened in all."""

    def __init__(self, windows, interval=0.03):
        super().__init__(interval, "box counter", fixed_rate=False)
        self.windows = windows
        self.most_at_once = 0
        self.seen = {}              # id -> first time seen
        self.polls = 0

    def poll(self):
        now = self.windows.boxes()
        self.polls += 1
        self.most_at_once = max(self.most_at_once, len(now))
        for box in now:
            self.seen.setdefault(box.id, time.monotonic())
