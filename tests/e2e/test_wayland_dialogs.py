"""The program's dialogs under Wayland (weston) lie where they lie on X11:
the right-button box centred on the main window, the save question centred
on it, the downloads window centred on it (and going on, in a window of its own, once the main window closed). A
Wayland compositor places windows of their own anywhere (weston: at random),
so the dialogs must be placed against the main window by the program itself. Real pointer input,
read back from screenshots of what weston composes."""

import time
import unittest
from pathlib import Path

import main_window as mw
from harness import E2ETestCase, distance
from test_download_progress import SLOW_FILE, SLOW_LINK, download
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
        around = self.around()
        return s.wait_until(lambda: changed_box(before, s.snap(what), around), what,
                            timeout=20), before

    def around(self):
        """Around the window, clear of weston's panel (its clock changes)."""
        s, (x, y) = self.session, self.origin
        left, top = max(0, x - 200), max(40, y - 100)
        return (left, top, min(s.display.width, x + mw.CLIENT_SIZE[0] + 200) - left,
                min(s.display.height, y + mw.CLIENT_SIZE[1] + 100) - top)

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
            self.assertLessEqual(abs((top + bottom) / 2 - (self.origin[1] + mw.CLIENT_SIZE[1] / 2)),
                                 CENTRED, f"the save question at {box} is not centred")
            s.display.run("xdotool", "key", "Escape")
            s.wait_until(lambda: changed_box(before, s.snap("dialog closed"),
                                             (left, top, right - left, 40)) is None,
                         "Esc closes the save question")
        self.assertTrue(self.program.alive(), self.program.output())

    def start_download(self):
        """Starts the slow download from the cloud page: the downloads
        window's rectangle on the screen, and a shot from before it."""
        s = self.session
        question, before = self.open_dialog(lambda: self.click(*SLOW_LINK), "the save question")
        s.display.run("xdotool", "key", "Return")
        around = self.around()

        def downloads_window():
            box = changed_box(before, s.snap("the downloads window"), around)
            return box if box and box != question and box[3] - box[1] < question[3] - question[1] else None

        return s.wait_until(downloads_window, "the downloads window", timeout=20), before

    def test_download_window_lies_over_the_main_window_and_outlives_it(self):
        s = self.session
        home = Path(self.program.home)
        x, y = self.origin
        width, height = mw.CLIENT_SIZE
        self.click(600, 660)
        self.click(*mw.TILE["b2"].centre)
        time.sleep(2.0)                              # the cloud page loads
        box, before = self.start_download()
        s.snap("the downloads window").save_png(s.save_artifacts(self.id()) / "downloads-window.png")
        left, top, right, bottom = self.assert_centred(box, "the downloads window")
        self.assertLessEqual(abs((top + bottom) / 2 - (y + height / 2)), CENTRED,
                             f"the downloads window at {box}, the window at {self.window_area()}")

        def gone(what):
            s.wait_until(lambda: changed_box(before, s.snap(what), (left, top, right - left,
                                                                    bottom - top)) is None,
                         what, timeout=5)

        # Keys typed with the pointer over it are its own: Return on 取消.
        # The row stays, saying so.
        self.move((left + right) // 2 - x, top + 60 - y)
        s.display.run("xdotool", "key", "Return")
        s.wait_until(lambda: not list((home / "Downloads").iterdir()), "the cancelled download's file gone")
        time.sleep(1.0)
        self.assertEqual(list((home / "Downloads").iterdir()), [], "the cancelled download left a file")
        # The row, shorter now, stays; the window stays centred.
        box = changed_box(before, s.snap("after 取消"), self.around())
        self.assertIsNotNone(box, "the downloads window went with the cancel")
        left, top, right, bottom = self.assert_centred(box, "the downloads window after 取消")
        self.assertLessEqual(abs((top + bottom) / 2 - (y + height / 2)), CENTRED,
                             f"the downloads window after 取消 at {box}")
        # Its own title bar's close button puts it out of the way.
        self.click(right - 22 - x, top + 21 - y)
        gone("the close button hides the downloads window")
        first_height = bottom - top

        box, before = self.start_download()
        left, top, right, bottom = self.assert_centred(box, "the downloads window with two rows")
        self.assertLessEqual(abs((top + bottom) / 2 - (y + height / 2)), CENTRED,
                             f"the grown downloads window at {box}")
        self.assertGreater(bottom - top, first_height, "no row added")
        self.click(right - 22 - x, top + 21 - y)
        gone("the close button hides the downloads window")
        # The download goes on.
        # The main window closes at once; the download, in a window of its
        # own now, goes on and the program ends with the file complete.
        self.click(*mw.centre(mw.CLOSE))
        s.wait_until(lambda: changed_box(before, s.snap("main window closed"), (x, y + 40, width, 40)),
                     "the main window closes", timeout=5)
        self.assertTrue(self.program.alive(), "the program ended with the download running")
        self.assertFalse((home / "Downloads" / SLOW_FILE).exists(), "the download ended too soon")
        self.assertEqual(self.program.wait_exit(timeout=60), 0, self.program.output())
        self.assertEqual((home / "Downloads" / SLOW_FILE).read_bytes(), download.body(download.SLOW_SIZE))
        self.assertNotIn("CRITICAL", self.program.output())

if __name__ == "__main__":
    unittest.main()
