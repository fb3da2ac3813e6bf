"""The section tiles, Home and the location label, end to end: what the
demo portal and site receive and what the main pane and the label show."""

import re
import unittest

import main_window as mw
from harness import E2ETestCase, pages

BACKGROUND = (237, 60)            # title band between tiles 2 and 3
SHOWCASE_AFTER_LOG_OUT = mw.site_colour("res_main.aspx")


def portal_page(page):
    return re.escape(pages.PORTAL_ROOT + page)


class SectionTilesTest(E2ETestCase):

    def open_and_check(self, what, point, page, colour):
        """Clicks `point`; the portal must get exactly one request for the
        page and the main pane must show it."""
        s = self.session
        mark = s.demo.mark()
        s.program.click(*point)
        s.demo.wait_for(portal_page(page), server="portal", method="GET", since=mark)
        s.wait_for_colours([(x, y, colour) for x, y in mw.MAIN_PANE_SAMPLES],
                           what=f"the main pane shows {page} after {what}")
        self.assertEqual(len(s.demo.requests(portal_page(page), server="portal", since=mark)),
                         1, f"{what} asked for {page} more than once")

    def test_tiles_and_home_open_their_pages(self):
        cases = [(t.name, t.centre, t.page, t.colour) for t in mw.TILES if t.name != "b8"]
        # Home after a tile, so that the overlay is gone and its page shows.
        cases.append(("Home", mw.centre(mw.HOME), mw.HOME_PAGE, mw.portal_colour(mw.HOME_PAGE)))
        for what, point, page, colour in cases:
            with self.subTest(what):
                self.open_and_check(what, point, page, colour)

    def test_log_out_tile_brings_back_showcase(self):
        s = self.session
        b2, b8 = mw.TILE["b2"], mw.TILE["b8"]
        self.open_and_check("b2", b2.centre, b2.page, b2.colour)
        # The second click lies apart from the first, or the two could make
        # a double click, whose second press clicks nothing.
        x, y = b8.centre
        for click, point in (("first", (x, y)), ("second", (x + 12, y + 10))):
            with self.subTest(click=click):
                mark = s.demo.mark()
                s.program.click(*point)
                s.demo.wait_for(portal_page(b8.page), server="portal", since=mark)
                s.demo.wait_for(re.escape(pages.SITE_ROOT + "res_main.aspx"), server="site",
                                method="GET", since=mark)
                # The overlay over the main pane; beside and below it the
                # main pane's right column and bottom row, with the log-out page.
                s.wait_for_colours(
                    [(x, y, SHOWCASE_AFTER_LOG_OUT) for x, y in mw.MAIN_PANE_SAMPLES
                     if x < 719] + [(721, 400, b8.colour), (360, 630, b8.colour)],
                    what="the showcase over the main pane, the log-out page beside it")
                self.assertEqual(
                    s.demo.requests(r".*res_main\.aspx\?.*", server="site", since=mark), [],
                    "after log-out the showcase page was asked for with a query")


class LocationLabelTest(E2ETestCase):
    """The label's pixels name the hovered tile, or on the background the
    last tile clicked. Equal texts draw equal pixels."""

    def label(self, shot):
        return shot.crop(mw.LOCATION_LABEL)

    def wait_label_blank(self, what):
        self.session.wait_for_region(mw.LOCATION_LABEL, mw.WHITE, step=1,
                                     what=f"the location label blank {what}")

    def wait_label_new(self, old, what):
        """The label once it differs from `old` and holds still."""
        previous = [None]

        def settled(shot):
            now = self.label(shot)
            if now == old:
                return "still the old text"
            if now != previous[0]:
                previous[0] = now
                return "still changing"
            return None
        return self.label(self.session.wait_for_shot(settled, what))

    def wait_label_equal(self, expected, what):
        self.session.wait_for_shot(
            lambda shot: None if self.label(shot) == expected else "other pixels", what)

    def hover(self, tile):
        """Moves onto the tile near its top, so that its tooltip opens
        below the pointer, clear of the label; returns the point."""
        point = (tile.centre[0], tile.rect[1] + 8)
        self.session.program.move(*point)
        return point

    def test_entry_from_a_pane_counts_as_a_move(self):
        """A fast mouse jumps from a page straight onto a tile: the label
        names the tile without the pointer moving on it again."""
        s, p = self.session, self.session.program
        b1 = mw.TILE["b1"]
        p.move(*BACKGROUND)
        self.wait_label_blank("at start")
        blank = self.label(s.snap("blank label"))
        self.hover(b1)
        named = self.wait_label_new(blank, "the label names b1 while hovered")
        p.move(*BACKGROUND)
        self.wait_label_blank("on the background again")
        # Into the showcase's page, then in one jump onto the tile.
        p.move(360, 400)
        p.move(361, 402)
        self.hover(b1)
        self.wait_label_equal(named, "the label names b1 after the jump from the page")

    def test_label_follows_hover_and_last_click(self):
        s, p = self.session, self.session.program
        b2, b3, b5, b8 = (mw.TILE[n] for n in ("b2", "b3", "b5", "b8"))
        p.move(*BACKGROUND)
        self.wait_label_blank("at start")
        blank = self.label(s.snap("blank label"))

        self.hover(b3)
        self.wait_label_new(blank, "the label names b3 while hovered")
        p.move(*BACKGROUND)
        self.wait_label_blank("on the background before the first click")

        shown = {}
        previous = blank
        for tile in (b2, b5, b8):
            with self.subTest(tile.name):
                point = self.hover(tile)
                shown[tile.name] = previous = self.wait_label_new(
                    previous, f"the label names {tile.name} while hovered")
                p.click(*point)
                p.move(*BACKGROUND)
                self.wait_label_equal(shown[tile.name],
                                      f"on the background the label names {tile.name}, "
                                      "as it did while hovered")
            if tile is b2:
                with self.subTest("hovering b5 after clicking b2"):
                    self.hover(b5)
                    self.wait_label_new(shown["b2"], "the label names b5 while hovered")
                    p.move(*BACKGROUND)
                    self.wait_label_equal(shown["b2"], "the background names b2 again")


if __name__ == "__main__":
    unittest.main()
