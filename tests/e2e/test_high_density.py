"""The main window on a screen at 200 % (2560 x 1600): the skin is drawn
from its pictures at twice the pixels, so one-pixel lines are two sharp
device rows and the tile captions have detail finer than the 2 x 2 block an
enlarged picture would give; and when the screen's scale changes while the
program runs, the window follows with the pictures of the new scale."""

import subprocess
import unittest

import main_window as mw
import processes
from harness import REPO, E2ETestCase, near
from settings import xsettings_manager_path

# The skin's one-pixel lines: (row, line colour, colour above, colour below).
# Above row 0 lies the window's border, below row 677 the window colour.
SEPARATORS = [
    (0, mw.EDGE_LINE, mw.WINDOW_COLOUR, mw.TITLE_BAND),
    (114, mw.EDGE_LINE, mw.TITLE_BAND, mw.TOOLBAR_TOP),
    (149, mw.TOOLBAR_LINE, mw.TOOLBAR_BOTTOM, mw.WHITE),
    (632, mw.STATUS_LINE_SEPARATOR, mw.WHITE, mw.STATUS_BAND),
    (677, mw.BOTTOM_LINE, mw.STATUS_BAND, mw.WINDOW_COLOUR),
]
# Columns where every line crosses plain bands (no glyph, no pane).
SEPARATOR_COLUMNS = (5, 237, 300, 500, 760)
CAPTION_ROWS = (92, 101)


def decoded(name):
    """A built-in picture decoded by ImageMagick: pixel (x, y) -> (r, g, b)."""
    ppm = subprocess.run(["convert", str(REPO / "resources" / name), "-depth", "8", "ppm:-"],
                         capture_output=True, check=True).stdout
    _magic, size, _maxval, data = ppm.split(b"\n", 3)
    width, _height = map(int, size.split())
    return lambda x, y: tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3])


def thin_strokes(at, left, top, right, bottom):
    """Device pixels brighter by more than 24 than both neighbours across
    them (left and right, or above and below): strokes one device pixel
    wide, which a picture enlarged from scale 1 cannot have."""
    count = 0
    for y in range(top + 1, bottom):
        for x in range(left + 1, right):
            here = sum(at(x, y))
            if (here - sum(at(x - 1, y)) > 72 and here - sum(at(x + 1, y)) > 72) or \
               (here - sum(at(x, y - 1)) > 72 and here - sum(at(x, y + 1)) > 72):
                count += 1
    return count


class SkinChecks:
    """Checks of the skin on the screen at a scale; the test class has a
    session with the program running."""

    def client_origin(self, scale):
        g = self.session.program.geometry()
        self.assertEqual(g.size, (scale * mw.OUTER_SIZE[0], scale * mw.OUTER_SIZE[1]),
                         f"the window's size at scale {scale}")
        # The client area starts inside the one-pixel border (scale device pixels).
        return (g.x + scale, g.y + scale)

    def shot_with_skin(self, origin, scale):
        """The screen once the window has drawn a frame of its size at this
        scale. After a change of scale the X window takes its new size at
        once but shows the old scale's frame until the program has redrawn
        (on a busy machine, a while later). The title band is in both; the
        status band and the bottom line, at the window's new bottom edge,
        are only in a frame drawn at the new size."""
        marks = (("title band", 237, 60, mw.TITLE_BAND),   # between tiles 2 and 3
                 ("status band", 500, 655, mw.STATUS_BAND),
                 ("bottom line", 500, 677, mw.BOTTOM_LINE))

        def mismatch(shot):
            for what, x, y, want in marks:
                got = shot.at(origin[0] + scale * x, origin[1] + scale * y)
                if not near(got, want):
                    return f"the {what} at {x},{y} is {got}"
            return None
        return self.session.wait_for_shot(mismatch, f"the skin drawn at scale {scale}")

    def check_separators(self, shot, origin, scale):
        """Each line is exactly `scale` device rows of its colour, with the
        bands' colours in the device rows right beside it."""
        for row, colour, above, below in SEPARATORS:
            for column in SEPARATOR_COLUMNS:
                with self.subTest(scale=scale, row=row, column=column):
                    x, top = origin[0] + scale * column, origin[1] + scale * row
                    rows = [("device row above", -1, above)]
                    rows += [(f"device row {i + 1} of the line", i, colour) for i in range(scale)]
                    rows += [("device row below", scale, below)]
                    for what, dy, want in rows:
                        got = shot.at(x, top + dy)
                        self.assertTrue(near(got, want), f"{what} of row {row}: {got}, wanted {want}")

    def check_panel_faces(self, shot, origin, scale):
        """The panels' faces and edges fill every device pixel of their places."""
        for what, (left, top, width, height), colour in mw.PANEL_FACES:
            with self.subTest(what, scale=scale):
                wrong = [(x, y, shot.at(origin[0] + x, origin[1] + y))
                         for y in range(scale * top, scale * (top + height))
                         for x in range(scale * left, scale * (left + width))
                         if not near(shot.at(origin[0] + x, origin[1] + y), colour, 2)]
                self.assertEqual(wrong[:4], [], f"{len(wrong)} device pixels are not {colour}")

    def check_captions(self, shot, origin, scale):
        """The tile captions are the picture of this scale, pixel for pixel."""
        picture = decoded("skin.jpg" if scale == 1 else f"skin@{scale}x.jpg")
        for tile in mw.TILES:
            with self.subTest(scale=scale, tile=tile.hint):
                left, top = origin[0] + scale * tile.columns[0], origin[1] + scale * CAPTION_ROWS[0]
                right = origin[0] + scale * (tile.columns[1] + 1)
                bottom = origin[1] + scale * (CAPTION_ROWS[1] + 1)
                worst = max((max(abs(a - b) for a, b in zip(shot.at(x, y), picture(x - origin[0], y - origin[1]))),
                             x, y)
                            for y in range(top, bottom) for x in range(left, right))
                self.assertLessEqual(worst[0], 8, f"caption pixel {worst[1:]} differs from the picture")
                if scale > 1:
                    self.assertGreater(thin_strokes(shot.at, left, top, right - 1, bottom - 1), 20,
                                       "strokes one device pixel wide in the caption")


class HighDensityTest(SkinChecks, E2ETestCase):
    screen = (2560, 1600)
    program_env = {"GDK_SCALE": "2"}

    def setUp(self):
        super().setUp()
        self.session.program.move_root(0, 0)

    def test_separator_lines_are_two_device_rows_with_the_bands_beside_them(self):
        origin = self.client_origin(2)
        self.check_separators(self.shot_with_skin(origin, 2), origin, 2)

    def test_tile_captions_are_drawn_from_the_fine_pictures(self):
        origin = self.client_origin(2)
        self.check_captions(self.shot_with_skin(origin, 2), origin, 2)

    def test_panel_faces_fill_their_device_pixels(self):
        origin = self.client_origin(2)
        self.check_panel_faces(self.shot_with_skin(origin, 2), origin, 2)


class ScaleChangeTest(SkinChecks, E2ETestCase):
    """The desktop's scale (its settings manager's Gdk/WindowScalingFactor)
    changes while the program runs, as when the window moves to another
    monitor or the user changes the setting."""

    screen = (2560, 1600)
    start_program = False

    def set_scale(self, scale):
        self.manager.stdin.write(f"{scale}\n")
        self.manager.stdin.flush()
        if self.manager.stdout.readline().strip() != "ready":
            raise RuntimeError("the settings manager did not publish the scale")

    def check_window(self, scale):
        size = (scale * mw.OUTER_SIZE[0], scale * mw.OUTER_SIZE[1])
        self.session.wait_until(lambda: self.session.program.geometry().size == size,
                                f"the window's size at scale {scale}")
        origin = self.client_origin(scale)
        shot = self.shot_with_skin(origin, scale)
        self.check_separators(shot, origin, scale)
        self.check_captions(shot, origin, scale)
        self.check_panel_faces(shot, origin, scale)

    def test_the_window_follows_a_change_of_scale_with_the_pictures_of_the_new_one(self):
        self.manager = subprocess.Popen(processes.dies_with_us([str(xsettings_manager_path())]),
                                        env=self.session.display.env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True)
        self.addCleanup(self.manager.stdout.close)
        self.addCleanup(self.manager.stdin.close)
        self.addCleanup(processes.end_process, self.manager)
        self.set_scale(2)
        self.session.start_program().move_root(0, 0)
        self.check_window(2)
        # To 100 % and back: the pictures given up at 1 are decoded anew.
        for scale in (1, 2):
            self.set_scale(scale)
            self.check_window(scale)

if __name__ == "__main__":
    unittest.main()
