"""The main window on a screen at 200 % (GDK_SCALE=2, 2560 x 1600): the
skin is drawn from its pictures at twice the pixels, so one-pixel lines are
two sharp device rows and the tile captions have detail finer than the
2 x 2 block an enlarged picture would give."""

import subprocess
import unittest

import main_window as mw
from harness import REPO, E2ETestCase, near

SCALE = 2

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


def skin_2x():
    """The built-in skin at twice the pixels, decoded by ImageMagick."""
    ppm = subprocess.run(["convert", str(REPO / "resources" / "skin@2x.jpg"), "-depth", "8", "ppm:-"],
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


class HighDensityTest(E2ETestCase):
    screen = (2560, 1600)
    program_env = {"GDK_SCALE": "2"}

    def setUp(self):
        super().setUp()
        self.program = self.session.program
        self.program.move_root(0, 0)
        g = self.program.geometry()
        # The client area starts inside the one-pixel (two device pixels) border.
        self.origin = (g.x + SCALE, g.y + SCALE)

    def device(self, x, y):
        """The screen position of the first device pixel of client pixel (x, y)."""
        return (self.origin[0] + SCALE * x, self.origin[1] + SCALE * y)

    def shot_with_skin(self):
        """A screenshot once the skin has been drawn."""
        def mismatch(shot):
            got = shot.at(*self.device(237, 60))   # between tiles 2 and 3
            return None if near(got, mw.TITLE_BAND) else f"title band is {got}"
        return self.session.wait_for_shot(mismatch, "the skin drawn at scale 2")

    def test_window_has_twice_the_pixels(self):
        g = self.program.geometry()
        self.assertEqual(g.size, (SCALE * mw.OUTER_SIZE[0], SCALE * mw.OUTER_SIZE[1]))

    def test_separator_lines_are_two_device_rows_with_the_bands_beside_them(self):
        shot = self.shot_with_skin()
        for row, colour, above, below in SEPARATORS:
            for column in SEPARATOR_COLUMNS:
                with self.subTest(row=row, column=column):
                    x, top = self.device(column, row)
                    for what, dy, want in (("device row above", -1, above), ("first device row", 0, colour),
                                           ("second device row", 1, colour), ("device row below", 2, below)):
                        got = shot.at(x, top + dy)
                        self.assertTrue(near(got, want), f"{what} of row {row}: {got}, wanted {want}")

    def test_tile_captions_are_drawn_from_the_fine_pictures(self):
        shot = self.shot_with_skin()
        fine = skin_2x()
        for tile in mw.TILES:
            with self.subTest(tile=tile.hint):
                left, top = self.device(tile.columns[0], CAPTION_ROWS[0])
                right, bottom = self.device(tile.columns[1] + 1, CAPTION_ROWS[1] + 1)
                worst = max((max(abs(a - b) for a, b in zip(shot.at(x, y), fine(x - self.origin[0],
                                                                                 y - self.origin[1]))), x, y)
                            for y in range(top, bottom) for x in range(left, right))
                self.assertLessEqual(worst[0], 8, f"caption pixel {worst[1:]} differs from skin@2x.jpg")
                strokes = thin_strokes(shot.at, left, top, right - 1, bottom - 1)
                self.assertGreater(strokes, 20, "strokes one device pixel wide in the caption")


if __name__ == "__main__":
    unittest.main()
