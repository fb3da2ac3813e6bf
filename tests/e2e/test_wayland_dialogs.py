"""The program's dialogs under Wayland (weston) lie where they lie on X11:
the right-button box centred on the main window, the save question centred
on it with its top no higher than the panes'. A Wayland compositor places
windows of their own anywhere (weston: at random), so the dialogs must be
placed against the main window by the program itself. Real pointer input,
read back from screenshots of what weston composes."""

import time
import unittest

import main_window as mw
from harness import E2ETestCase, distance
from test_download_progress import SLOW_LINK
from test_hints import find_window
from weston import Weston, WaylandProgram

CENTRED = 6        # pixels the middle of a dialog may lie off the window's middle


def changed_box(before, after, area):
    """(left, top, right, bottom) of what changed between two shots in
    `area` (left, top, width, height) of the screen, or None. Only rows and
    columns with many changed pixels count: the compositor's pointer, drawn
    into its picture, is small."""
    left, top, width, height = area
    changed = [(x, y) for y in range(top, top + height, 2) for x in range(left, left + width, 2)
               if distance(before.at(x, y), after.at(x, y)) > 24]
    rows, columns = {}, {}
    for x, y in changed:
        rows[y] = rows.get(y, 0) + 1
        columns[x] = columns.get(x, 0) + 1
    kept = [(x, y) for x, y in changed if rows[y] >= 20 and columns[x] >= 10]
    if not kept:
        return None
    return (min(x for x, _ in kept), min(y for _, y in kept),
            max(x for x, _ in kept), max(y for _, y in kept))


class WaylandDialogsTest(E2ETestCase):

    start_program = False

    def setUp(self):
        super().setUp()
        s = self.session
        weston = Weston(s.display).start()
        self.addCleanup(weston.stop)
        self.program = WaylandProgram(weston).start()
        self.addCleanup(self.program.stop)
        x, y = s.wait_until(lambda: find_window(s.snap("under weston")),
                            "the main window under weston", timeout=30)
        # find_window needs only some point of the edge line: go to its start.
        shot = s.snap("the main window")
        while x > 0 and distance(shot.at(x - 1, y), mw.EDGE_LINE) <= 4:
            x -= 1
        self.origin = (x, y)
        # The compositor takes the pointer when it enters its window on the
        # X display: from the screen's corner, outside it, to the left of the
        # status band (moving in along it crosses no page).
        s.display.run("xdotool", "mousemove", "0", "0")
        time.sleep(0.3)
        self.pointer = (0, self.origin[1] + 660)
        self.move(-20, 660)

    def to_root(self, x, y):
        return (self.origin[0] + x, self.origin[1] + y)

    def move(self, x, y):
        """Moves the pointer there in steps, as a person does (the compositor
        follows a pointer that moves, not one that jumps)."""
        s, (x0, y0) = self.session, self.pointer
        target = self.to_root(x, y)
        for i in range(1, 21):
            s.display.run("xdotool", "mousemove", str(x0 + (target[0] - x0) * i // 20),
                          str(y0 + (target[1] - y0) * i // 20))
            time.sleep(0.02)
        self.pointer = target
        time.sleep(0.3)                  # the compositor's pointer catches up

    def click(self, x, y, button=1):
        self.move(x, y)
        self.session.display.run("xdotool", "click", str(button))

    def window_area(self):
        return (*self.origin, *mw.CLIENT_SIZE)

    def open_dialog(self, open_it, what):
        """The rectangle (left, top, right, bottom) on the screen of what
        `open_it` puts over the main window."""
        s = self.session
        self.move(600, 660)                          # over the status band, out of the way
        time.sleep(0.5)
        before = s.snap("before " + what)
        open_it()
        self.move(600, 660)
        # Around the window, clear of weston's panel (its clock changes).
        x, y = self.origin
        left, top = max(0, x - 200), max(40, y - 100)
        around = (left, top, min(s.display.width, x + mw.CLIENT_SIZE[0] + 200) - left,
                  min(s.display.height, y + mw.CLIENT_SIZE[1] + 100) - top)
        return s.wait_until(lambda: changed_box(before, s.snap(what), around), what,
                            timeout=20), before

    def assert_centred(self, box, what):
        left, top, right, bottom = box
        window_left, window_top = self.origin
        width, height = mw.CLIENT_SIZE
        self.assertLessEqual(abs((left + right) / 2 - (window_left + width / 2)), CENTRED,
                             f"{what} at {box}, the window at {self.window_area()}")
        return left, top, right, bottom

    def test_dialogs_lie_over_the_main_window(self):
        s = self.session
        # The compositor's window on the X display takes the keyboard with a
        # left click (a right one only shows the box): one on the status band.
        self.click(600, 660)
        with self.subTest("the right-button box"):
            box, before = self.open_dialog(lambda: self.click(360, 520, button=3),
                                           "the right-button box")
            left, top, right, bottom = self.assert_centred(box, "the box")
            self.assertLessEqual(abs((top + bottom) / 2 - (self.origin[1] + mw.CLIENT_SIZE[1] / 2)),
                                 CENTRED, f"the box at {box}")
            s.display.run("xdotool", "key", "Escape")
            s.wait_until(lambda: changed_box(before, s.snap("box closed"), (left, top, right - left,
                                                                             bottom - top)) is None,
                         "Esc closes the box")
        with self.subTest("the save question"):
            self.click(*mw.TILE["b2"].centre)
            time.sleep(2.0)                          # the cloud page loads
            box, before = self.open_dialog(lambda: self.click(*SLOW_LINK), "the save question")
            left, top, right, bottom = self.assert_centred(box, "the save question")
            self.assertGreaterEqual(top, self.origin[1] + mw.MAIN_PANE[1] - 2,
                                    f"the save question at {box} covers the tiles")
            s.display.run("xdotool", "key", "Escape")
            s.wait_until(lambda: changed_box(before, s.snap("dialog closed"),
                                             (left, top, right - left, 40)) is None,
                         "Esc closes the save question")
        self.assertTrue(self.program.alive(), self.program.output())


if __name__ == "__main__":
    unittest.main()
