"""The hints: each hinted button's hint shows its whole text inside its
frame, clear of the edges, just by the pointer; on Wayland too, where the
program cannot know where its window is on the screen and the hint must be
placed against the window."""

import time
import unittest

import main_window as mw
from harness import E2ETestCase
from hint_window import clipping_problem, find_hint
from weston import Weston, WaylandProgram

HINTED = [(t.hint, t.rect) for t in mw.TILES] + [
    ("返回首页", mw.HOME), ("前一页", mw.BACK), ("后一页", mw.FORWARD), ("刷新本页", mw.REFRESH)]
NEAR = 40     # pixels between the pointer and the hint at most


def resting_point(rect):
    """Near the top of the button, so that the hint opens below the pointer."""
    return (rect[0] + rect[2] // 2, rect[1] + min(8, rect[3] // 3))


class HintTest(E2ETestCase):

    def wait_hint(self, at, what):
        shot = self.session.wait_for_shot(
            lambda shot: None if find_hint(shot, at) else "no hint", what)
        return find_hint(shot, at)

    def test_each_hint_reads_whole_beside_the_pointer(self):
        s, p = self.session, self.session.program
        for text, rect in HINTED:
            with self.subTest(hint=text):
                p.move_root(0, 0)
                s.wait_for_shot(lambda shot: None if not find_hint(shot, p.to_root(*rect[:2]))
                                else "the previous hint still up", "no hint")
                point = resting_point(rect)
                p.move(*point)
                at = p.to_root(*point)
                hint = self.wait_hint(at, f"the hint {text}")
                self.assertLessEqual(hint.inside.distance_to(*at), NEAR)
                self.assertIsNone(clipping_problem(hint, len(text)))


def find_window(shot):
    """The screen position of the main window's client pixel (0, 0): where
    the skin's top edge line begins, with the title band under it."""
    edge = bytes(mw.EDGE_LINE) * 400
    for y in range(shot.height - 1):
        row = shot.rgb[y * shot.width * 3:(y + 1) * shot.width * 3]
        i = row.find(edge)
        while i >= 0 and i % 3:
            i = row.find(edge, i + 1)
        if i >= 0 and shot.at(i // 3 + 40, y + 2) == mw.TITLE_BAND:
            return (i // 3, y)
    return None


class WaylandHintTest(E2ETestCase):
    """The program as a native Wayland client of weston."""

    start_program = False

    def test_hint_lies_by_the_pointer(self):
        s = self.session
        weston = Weston(s.display).start()
        self.addCleanup(weston.stop)
        program = WaylandProgram(weston).start()
        self.addCleanup(program.stop)
        origin = s.wait_until(lambda: find_window(s.snap("under weston")),
                              "the main window under weston", timeout=30)
        text, rect = HINTED[1]
        point = resting_point(rect)
        target = (origin[0] + point[0], origin[1] + point[1])
        # The compositor follows the pointer as a person moves it: in steps,
        # from outside its window (it takes the pointer when it enters), over
        # its background, onto the tile.
        s.display.run("xdotool", "mousemove", "0", "0")
        start = (origin[0] - 20, origin[1] - 20)
        for i in range(21):
            s.display.run("xdotool", "mousemove", str(start[0] + (target[0] - start[0]) * i // 20),
                          str(start[1] + (target[1] - start[1]) * i // 20))
            time.sleep(0.02)
        shot = s.wait_for_shot(lambda shot: None if find_hint(shot, target) else "no hint",
                               f"the hint {text} under weston")
        hint = find_hint(shot, target)
        self.assertTrue(program.alive(), program.output())
        self.assertLessEqual(hint.inside.distance_to(*target), NEAR,
                             f"the hint at {hint.inside}, the pointer at {target}")
        self.assertIsNone(clipping_problem(hint, len(text)))


if __name__ == "__main__":
    unittest.main()
