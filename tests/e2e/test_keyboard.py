"""The keyboard in the frame: Tab and Shift+Tab through the frame's buttons
in reading order, Enter and Space clicking the focused one, and the focus
mark, which shows only once the keyboard has been used and stands out on
every part of the skin."""

import re
import time
import unittest

import main_window as mw
from harness import E2ETestCase, pages

CLIENT = (0, 0) + mw.CLIENT_SIZE


# The least contrast a focus mark needs against the colours it is drawn on
# (the ratio of relative luminances, as the accessibility guidelines count it).
MARK_CONTRAST = 3.0
# The side panel shows its controls inside its one-pixel edge.
SIDE_PANEL_INSIDE = (mw.SIDE_PANEL[0] + 1, mw.SIDE_PANEL[1] + 1,
                     mw.SIDE_PANEL[2] - 2, mw.SIDE_PANEL[3] - 2)


def luminance(rgb):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = map(linear, rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    light, dark = sorted((luminance(a), luminance(b)), reverse=True)
    return (light + 0.05) / (dark + 0.05)


def shown_rect(button):
    """The part of the button that its container shows."""
    clip = SIDE_PANEL_INSIDE if button.name == "关闭教学装备展示" else CLIENT
    left, top = max(button.rect[0], clip[0]), max(button.rect[1], clip[1])
    right = min(button.rect[0] + button.rect[2], clip[0] + clip[2])
    bottom = min(button.rect[1] + button.rect[3], clip[1] + clip[3])
    return (left, top, right - left, bottom - top)


def mark_places(button):
    """Each pixel of the outline of what shows of the button, with the pixel
    just inside it: the mark may stand out on either line."""
    left, top, width, height = shown_rect(button)
    right, bottom = left + width - 1, top + height - 1
    outline = {(x, y) for x in range(left, right + 1) for y in (top, bottom)}
    outline |= {(x, y) for y in range(top, bottom + 1) for x in (left, right)}
    return sorted(((x, y), (min(max(x, left + 1), right - 1), min(max(y, top + 1), bottom - 1)))
                  for x, y in outline)


def mark_contrast(shot, base, outer, inner):
    """How much the mark stands out at one place of the outline: the better
    of its two lines against the skin the unmarked shot shows there."""
    return max(contrast(shot.pixel(*p), base.pixel(*p)) for p in (outer, inner))


def focus_mark_problem(shot, base, button):
    """None when the button carries a focus mark that stands out all round
    against `base` (a shot of the same place without it), else what is wrong."""
    wrong = [f"{outer} stands out {c:.2f} : 1" for outer, inner in mark_places(button)
             if (c := mark_contrast(shot, base, outer, inner)) < MARK_CONTRAST]
    return f"{len(wrong)} places too faint, e.g. " + "; ".join(wrong[:3]) if wrong else None


def unmarked(shot, base, button):
    return all(shot.pixel(*p) == base.pixel(*p)
               for pair in mark_places(button) for p in pair)


class KeyboardTest(E2ETestCase):

    def setUp(self):
        super().setUp()
        # Off the window: no hint over the pixels.
        self.session.program.move_root(0, 0)

    def tab(self, *keys):
        self.session.program.key(*keys)

    def wait_marked(self, base, button, others=()):
        def mismatch(shot):
            problem = focus_mark_problem(shot, base, button)
            if problem:
                return f"{button.name}: {problem}"
            marked = [o.name for o in others if not unmarked(shot, base, o)]
            return f"also marked: {marked}" if marked else None
        return self.session.wait_for_shot(mismatch, f"the focus rectangle on {button.name}")

    def test_1_tab_walks_the_frame_with_the_focus_rectangle(self):
        s = self.session
        base = s.snap("before any key")
        # Nothing drawn before the keyboard is used: the skin's own pixels.
        self.assertEqual(base.mismatches((32, 24, 73, 1), mw.TITLE_BAND, tolerance=8), [])
        order = mw.TAB_ORDER
        for i, button in enumerate(order):
            with self.subTest(tab=i + 1, button=button.name):
                self.tab("Tab")
                self.wait_marked(base, button, [b for b in order if b is not button])
        with self.subTest("Shift+Tab goes back"):
            self.tab("shift+Tab")
            self.wait_marked(base, order[-2], [order[-1]])

    def test_2_enter_and_space_click_the_focused_tile(self):
        s = self.session
        # From the last stop Tab goes on into the panes and round to b1.
        for key, tile in (("space", mw.TILE["b1"]), ("Return", mw.TILE["b2"])):
            with self.subTest(key=key, tile=tile.name):
                s.wait_until(lambda: self._focus_on(tile), f"Tab reaching {tile.name}",
                             timeout=30)
                mark = s.demo.mark()
                self.tab(key)
                s.demo.wait_for(re.escape(pages.PORTAL_ROOT + tile.page), server="portal",
                                method="GET", since=mark)
        s.wait_for_colours([(x, y, mw.TILE["b2"].colour) for x, y in mw.MAIN_PANE_SAMPLES],
                           what="the main pane shows b2's page after Enter")

    def test_4_alt_f4_closes_the_window_with_a_button_focused(self):
        s = self.session
        s.wait_until(lambda: self._focus_on(mw.TILE["b1"]), "Tab reaching b1", timeout=30)
        self.tab("alt+F4")
        self.assertEqual(s.program.wait_exit(), 0)

    def _focus_on(self, tile):
        return self._step_until(mw.Button(tile.hint, tile.rect))

    def test_3_the_side_panel_closes_and_reopens_from_the_keyboard(self):
        s = self.session
        close = mw.TAB_ORDER[-1]
        s.wait_until(lambda: self._step_until(close), "Tab reaching the side panel's close",
                     timeout=40)
        self.tab("Return")
        s.wait_for_colours([(mw.REOPEN_LIST_GLYPH[0] + 2, mw.REOPEN_LIST_GLYPH[1] + 2,
                             mw.REOPEN_LIST_COLOUR)], tolerance=40, what="the reopen button")
        base = s.snap("side panel closed")
        # The focus went on past the closed panel into the main pane; back
        # out of its page, the step before is the reopen button, which took
        # the panel's place in the order.
        s.wait_until(lambda: self._step_until(mw.REOPEN, "shift+Tab", base),
                     "Shift+Tab reaching the reopen button", timeout=30)
        self.tab("space")
        s.wait_for_colours([(x, y, mw.site_colour("res_right.aspx"))
                            for x, y in mw.SIDE_PANE_SAMPLES], what="the side panel back")

    def _step_until(self, button, key="Tab", base=None):
        """One Tab; true once the button carries the focus rectangle (given
        the frame a moment to draw it)."""
        self.tab(key)
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            shot = self.session.snap(f"looking for {button.name}")
            if focus_mark_problem(shot, base or self._unfocused, button) is None:
                return True
            time.sleep(0.1)
        return False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # The frame without a focus mark, once drawn: the window may show on
        # the screen a moment before its first paint, and against an empty
        # window any button would seem to carry a mark.
        cls._unfocused = cls.session.wait_for_colours(mw.FRAME_DRAWN, what="the frame drawn")


if __name__ == "__main__":
    unittest.main()
