"""The main window as the window system and the user see it: size, frame,
place, name, icon, the skin's colours, dragging by the background,
minimising and closing."""

import re
import unittest

import main_window as mw
from harness import E2ETestCase, near

# Points of the skin and their colours. The skin is JPEG: ±8 per channel.
SKIN_POINTS = [
    ("top edge line", 500, 0, mw.EDGE_LINE),
    ("title band, left margin", 5, 50, mw.TITLE_BAND),
    ("title band between tiles 2 and 3", 237, 60, mw.TITLE_BAND),
    ("title band under the tiles", 600, 110, mw.TITLE_BAND),
    ("separator line under the tiles", 300, 114, mw.EDGE_LINE),
    ("toolbar, top row", 760, 115, mw.toolbar_colour(115)),
    ("toolbar, middle", 5, 131, mw.toolbar_colour(131)),
    ("toolbar, bottom row", 760, 148, mw.toolbar_colour(148)),
    ("separator line under the toolbar", 500, 149, mw.TOOLBAR_LINE),
    ("content strip above the panes", 400, 150, mw.WHITE),
    ("content strip above the side panel", 850, 151, mw.WHITE),
    ("content row under the panes", 400, 631, mw.WHITE),
    ("separator line over the status band", 300, 632, mw.STATUS_LINE_SEPARATOR),
    ("status band", 750, 640, mw.STATUS_BAND),
    ("status band under the status line", 300, 670, mw.STATUS_BAND),
    ("bottom edge line", 500, 677, mw.BOTTOM_LINE),
    ("logo mark", 794, 654, mw.LOGO_ORANGE),
    ("close glyph", 912, 11, mw.WHITE),
    ("minimise glyph", 889, 12, mw.WHITE),
    ("side panel header", 800, 195, (238, 239, 243)),
    ("side panel header separator", 800, 201, mw.HEADER_SEPARATOR),
    ("side panel grey left line", 724, 400, mw.HEADER_LEFT_LINE),
    ("column 928, top", 928, 0, mw.WINDOW_COLOUR),
    ("column 928, middle", 928, 340, mw.WINDOW_COLOUR),
    ("row 678", 200, 678, mw.WINDOW_COLOUR),
    ("row 680", 900, 680, mw.WINDOW_COLOUR),
    ("border, top left corner", -1, -1, mw.WINDOW_COLOUR),
    ("border, left", -1, 300, mw.WINDOW_COLOUR),
    ("border, right", 929, 300, mw.WINDOW_COLOUR),
    ("border, top", 400, -1, mw.WINDOW_COLOUR),
    ("border, bottom right corner", 929, 681, mw.WINDOW_COLOUR),
]

# Drawn elements found by their colour somewhere inside their rectangle.
DRAWN_COLOURS = [
    ("title Velmaro资源 V3.5, white", (10, 6, 113, 12), mw.WHITE),
    ("status band title, dark teal", (809, 648, 112, 14), mw.STATUS_TITLE_TEAL),
    ("side panel header title, orange-red", mw.HEADER_TITLE, mw.HEADER_TITLE_COLOUR),
] + [(f"tile {t.name} icon", (t.columns[0], 60, t.columns[1] - t.columns[0] + 1, 21), t.icon)
     for t in mw.TILES]

# Presses of the left button that start a move: (what, x, y).
BACKGROUND = [
    ("title band between tiles", 237, 60),
    ("empty toolbar", 800, 132),
    ("toolbar under the hidden reopen button", 905, 132),
    ("status band right of the status line", 740, 654),
    ("status band above the status line", 300, 638),
    ("content strip, row 150", 400, 150),
    ("content strip, row 151", 850, 151),
]

# Presses that must not move the window: (what, x, y, dx, dy). Each move
# ends outside the pressed component, so that no click happens either.
NOT_BACKGROUND = [
    ("tile b2", *mw.TILE["b2"].centre, 70, 50),
    ("Home button", *mw.centre(mw.HOME), 40, 30),
    ("location label", 460, 131, 0, 40),
    ("status line", 300, 654, 0, -30),
    ("side panel header", 770, 195, -30, -20),
]

BARRIER_FROM = (237, 60)     # where the checking drag after a non-move starts


def icon_sizes(raw):
    """The (width, height) of every image in a _NET_WM_ICON, with the
    pixels of the first 256 x 256 one (ARGB numbers), if any."""
    values = [int(v) for v in re.findall(r"\d+", raw.partition("=")[2])]
    sizes, big, i = [], None, 0
    while i + 1 < len(values):
        width, height = values[i], values[i + 1]
        sizes.append((width, height))
        if (width, height) == (256, 256) and big is None:
            big = values[i + 2:i + 2 + width * height]
        i += 2 + width * height
    return sizes, big


class WindowTest(E2ETestCase):
    screen = (1280, 1024)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.first_geometry = cls.session.program.geometry()

    def setUp(self):
        super().setUp()
        self.program = self.session.program
        # Off the window: no tooltip over the pixels, no hover effects.
        self.program.move_root(0, 0)

    # -- what the window system sees

    def test_size_no_frame_and_centred(self):
        g = self.first_geometry
        self.assertEqual(g.size, mw.OUTER_SIZE)
        self.assertEqual(g.position, ((1280 - 931) // 2, (1024 - 683) // 2))
        now, frame = self.program.geometry(), self.program.frame_geometry()
        self.assertEqual((frame.position, frame.size), (now.position, now.size),
                         "the window manager drew a frame around the window")
        extents = self.program.xprop("_NET_FRAME_EXTENTS").partition("=")[2]
        self.assertEqual([int(v) for v in re.findall(r"\d+", extents)], [0, 0, 0, 0])

    def test_name_class_and_icon(self):
        self.assertEqual(self.program.xprop("_NET_WM_NAME"),
                         f'_NET_WM_NAME(UTF8_STRING) = "{mw.TITLE}"')
        self.assertEqual(self.program.xprop("WM_CLASS"),
                         'WM_CLASS(STRING) = "velmaro", "Velmaro"')
        sizes, big = icon_sizes(self.program.xprop("_NET_WM_ICON", ("32c", "=$0+")))
        self.assertIn((256, 256), sizes)
        alpha = [argb >> 24 for argb in big]
        self.assertEqual(alpha[0], 0, "the icon's corner is not transparent")
        self.assertGreater(sum(a == 255 for a in alpha), len(alpha) // 10,
                           "the icon is nearly all transparent")

    # -- what the user sees

    def test_skin_colours(self):
        shot = self.session.snap("skin")
        for what, x, y, colour in SKIN_POINTS:
            with self.subTest(what, x=x, y=y):
                self.assertTrue(near(shot.pixel(x, y), colour),
                                f"{shot.pixel(x, y)} is not {colour}")
        for what, rect, colour in DRAWN_COLOURS:
            with self.subTest(what, rect=rect):
                self.assertGreater(shot.count_near(rect, colour), 0,
                                   f"no pixel near {colour} in {rect}")
        # Every pixel of the panels' own faces and edges (no JPEG there).
        for what, rect, colour in mw.PANEL_FACES:
            with self.subTest(what, rect=rect):
                wrong = shot.mismatches(rect, colour, tolerance=2)
                self.assertEqual(wrong[:4], [], f"{len(wrong)} pixels are not {colour}")

    def test_status_line_is_teal(self):
        shot = self.session.snap("status line")
        inside = shot.count_near(mw.STATUS_LINE, mw.STATUS_TEXT_TEAL)
        self.assertGreater(inside, 30, "the status line shows no teal text")
        self.assertEqual(shot.count_near(mw.STATUS_BAND_LEFT, mw.STATUS_TEXT_TEAL), inside,
                         "teal pixels in the status band outside the status line")

    # -- dragging

    def drag_window(self, x, y, dx, dy, holding_right=False):
        """Drags from client (x, y) by (dx, dy) and waits until the window
        has arrived there, before and after releasing the button."""
        before = self.program.geometry().position
        wanted = (before[0] + dx, before[1] + dy)
        start = self.program.to_root(x, y)
        end = (start[0] + dx, start[1] + dy)

        def arrived():
            return self.program.geometry().position == wanted

        def arrived_while_held():
            # The window manager may take over the move after the last
            # motion: show it the pointer's place again.
            self.program.move_again_root(*end)
            return arrived()

        if holding_right:
            self.program.move(x, y)
            self.program.press(3)
        try:
            self.program.drag(x, y, dx, dy, before_release=lambda: self.session.wait_until(
                arrived_while_held, f"window moving from {before} to {wanted}", timeout=5))
        finally:
            if holding_right:
                self.program.release(3)
        self.session.wait_until(arrived, f"window moved from {before} to {wanted}", timeout=5)

    def test_left_press_on_background_moves_window(self):
        cases = [(what, x, y, False) for what, x, y in BACKGROUND]
        cases.append(("status band, with the right button held", 740, 654, True))
        for i, (what, x, y, holding_right) in enumerate(cases):
            sign = 1 if i % 2 == 0 else -1
            with self.subTest(what, x=x, y=y):
                self.drag_window(x, y, 40 * sign, 30 * sign, holding_right)

    def assert_press_moves_nothing(self, press):
        """Runs press() and proves the window stayed: a drag on the
        background afterwards must move it from where it was, by exactly
        that drag's offset (any move press() started is settled by then)."""
        before = self.program.geometry().position
        press()
        self.program.move_root(0, 0)
        bx, by = BARRIER_FROM
        self.drag_window(bx, by, 12, 9)
        after = self.program.geometry().position
        self.assertEqual((after[0] - 12, after[1] - 9), before, "the window moved")

    def test_press_on_components_does_not_move_window(self):
        for what, x, y, dx, dy in NOT_BACKGROUND:
            with self.subTest(what, x=x, y=y):
                mark = self.session.demo.mark()
                self.assert_press_moves_nothing(lambda: self.program.drag(x, y, dx, dy))
                self.assertEqual(self.session.demo.requests(server="portal", since=mark), [],
                                 "a press released outside a hot-spot clicked it")

    def test_right_press_on_skin_does_nothing(self):
        x, y = 740, 654
        before = self.session.snap("before the right press").crop((0, 0) + mw.CLIENT_SIZE)
        self.assert_press_moves_nothing(lambda: self.program.drag(x, y, 40, 30, button=3))
        after = self.session.snap("after the right press").crop((0, 0) + mw.CLIENT_SIZE)
        self.assertTrue(before == after, "the window looks different after a right press")

    # -- window commands

    def test_minimise_and_restore_keep_place(self):
        self.drag_window(237, 60, 60, -40)
        moved = self.program.geometry().position
        mark = self.session.demo.mark()
        self.program.click(*mw.centre(mw.MINIMISE))
        self.session.wait_until(
            lambda: (self.program.geometry().map_state == "IsUnMapped"
                     or "_NET_WM_STATE_HIDDEN" in self.program.net_wm_state()),
            "the window minimised (unmapped or hidden)")
        # What a taskbar does to restore a window.
        self.session.display.run("xdotool", "windowactivate", str(self.program.window))
        self.session.wait_until(lambda: self.program.geometry().map_state == "IsViewable",
                                "the window restored")
        self.assertEqual(self.program.geometry().position, moved)
        self.session.wait_for_colour(237, 60, mw.TITLE_BAND, what="the skin drawn again")
        self.assertEqual(self.session.demo.requests(since=mark), [],
                         "restoring loaded pages again")

    def test_close_glyph_ends_program_with_status_0(self):
        self.program.click(*mw.centre(mw.CLOSE))
        try:
            status = self.program.wait_exit()
        finally:
            self.session.start_program()     # for the tests that follow
        self.assertEqual(status, 0)


class SmallScreenTest(E2ETestCase):
    """On a screen smaller than the window, it stands at the top left."""

    screen = (800, 600)

    def test_window_at_top_left(self):
        g = self.session.program.geometry()
        self.assertEqual((g.position, g.size), ((0, 0), mw.OUTER_SIZE))


if __name__ == "__main__":
    unittest.main()
