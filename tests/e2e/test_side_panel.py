"""The showcase overlay and the side panel, end to end: the pages loaded at
start, closing the side panel (the main pane widens into its column),
reopening it, and the overlay after a log-out with the panel closed."""

import re
import unittest

import main_window as mw
from harness import E2ETestCase, near, pages

SHOWCASE = mw.site_colour("res_main.aspx?c=303")
SHOWCASE_AFTER_LOG_OUT = mw.site_colour("res_main.aspx")
SIDE_PAGE = mw.site_colour("res_right.aspx")
RIGHT_PAGE = re.escape(pages.SITE_ROOT + "res_right.aspx")

# The column of the side panel, as the widened main pane covers it (its
# page shows no text there), up to the client area's last-but-one column.
COLUMN = (722, 156, 206, 470)


def points(samples, colour):
    return [(x, y, colour) for x, y in samples]


class StartUpTest(E2ETestCase):

    def test_site_pages_requested_in_order_and_portal_nothing(self):
        demo = self.session.demo
        showcase = demo.wait_for(re.escape(pages.SITE_ROOT + "res_main.aspx?c=303"),
                                 server="site", method="GET")
        side = demo.wait_for(RIGHT_PAGE, server="site", method="GET")
        self.session.wait_for_colours(points(mw.SIDE_PANE_SAMPLES, SIDE_PAGE)
                                      + points(mw.MAIN_PANE_SAMPLES, SHOWCASE),
                                      what="both pages shown")
        self.assertEqual(demo.requests(server="portal"), [], "the portal was asked at start")
        self.assertCountEqual([r.target for r in demo.requests(server="site")],
                              [showcase.target, side.target], "other site requests at start")
        self.assertLess(showcase.index, side.index,
                        f"the site received the side panel's page first:\n{demo.log_text()}")

    def test_showcase_over_main_pane_and_side_page_under_header(self):
        shot = self.session.wait_for_colours(
            points(mw.MAIN_PANE_SAMPLES, SHOWCASE) + points(mw.SIDE_PANE_SAMPLES, SIDE_PAGE),
            what="the showcase over the main pane, the side page under the header")
        self.assertGreater(shot.count_near(mw.HEADER_TITLE, mw.HEADER_TITLE_COLOUR), 0,
                           "the header's title does not show")
        self.assertEqual(shot.count_near(mw.REOPEN_LIST_GLYPH, mw.REOPEN_LIST_COLOUR), 0,
                         "the reopen button shows while the side panel is open")


class ClosingTest(E2ETestCase):
    """Both tests start and end with the side panel open."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Start-up done: later requests for the side page would be reloads.
        s = cls.session
        s.demo.wait_for(RIGHT_PAGE, server="site")
        s.wait_for_colours(points(mw.SIDE_PANE_SAMPLES, SIDE_PAGE), what="the side page shown")

    def click_tile(self, tile):
        s = self.session
        mark = s.demo.mark()
        s.program.click(*tile.centre)
        s.demo.wait_for(re.escape(pages.PORTAL_ROOT + tile.page), server="portal", since=mark)

    def close_panel(self):
        self.session.program.click(*mw.centre(mw.CLOSE_MARK))
        self.session.program.move_root(0, 0)

    def reopen_panel(self):
        self.session.program.click(*mw.centre(mw.REOPEN_BUTTON))
        self.session.program.move_root(0, 0)

    def assert_reopen_button(self, shot, shown):
        glyphs = (shot.count_near(mw.REOPEN_LIST_GLYPH, mw.REOPEN_LIST_COLOUR),
                  shot.count_near(mw.REOPEN_TRIANGLE, mw.REOPEN_TRIANGLE_COLOUR))
        if shown:
            self.assertTrue(all(glyphs), f"the reopen button's glyphs are missing: {glyphs}")
            face = shot.pixel(mw.REOPEN_BUTTON[0] + 37, mw.REOPEN_BUTTON[1] + 3)
            self.assertTrue(near(face, mw.REOPEN_FACE), f"the button's face is {face}")
        else:
            self.assertEqual(glyphs, (0, 0), "the reopen button still shows")

    def test_close_widens_main_pane_and_reopen_brings_column_back(self):
        s, b2 = self.session, mw.TILE["b2"]
        mark = s.demo.mark()
        self.click_tile(b2)
        s.wait_for_colours(points(mw.MAIN_PANE_SAMPLES, b2.colour), what="b2's page shown")

        self.close_panel()
        shot = s.wait_for_region(COLUMN, b2.colour,
                                 what="the main pane's page across the side panel's column")
        self.assertEqual(shot.count_near(mw.HEADER_TITLE, mw.HEADER_TITLE_COLOUR), 0,
                         "the side panel's header still shows")
        self.assert_reopen_button(shot, shown=True)

        self.reopen_panel()
        shot = s.wait_for_colours(
            points(mw.SIDE_PANE_SAMPLES, SIDE_PAGE) + [(715, 450, b2.colour),
                                                       (724, 400, mw.HEADER_LEFT_LINE)],
            what="the side panel back beside a 720-wide main pane")
        self.assertGreater(shot.count_near(mw.HEADER_TITLE, mw.HEADER_TITLE_COLOUR), 0,
                           "the header's title does not show again")
        self.assert_reopen_button(shot, shown=False)
        self.assertEqual(s.demo.requests(RIGHT_PAGE, since=mark), [],
                         "reopening loaded the side panel's page again")

    def test_log_out_with_panel_closed_shows_overlay_beside_main_pane(self):
        s, b8 = self.session, mw.TILE["b8"]
        self.close_panel()
        s.wait_for_shot(
            lambda shot: (None if shot.count_near(mw.HEADER_TITLE, mw.HEADER_TITLE_COLOUR) == 0
                          else "the header still shows"), "the side panel closed")
        mark = s.demo.mark()
        self.click_tile(b8)
        s.demo.wait_for(re.escape(pages.SITE_ROOT + "res_main.aspx"), server="site", since=mark)
        # The overlay at its start size, 721 wide (column 720 is its edge);
        # the log-out page beside it in the widened main pane, and below it.
        overlay = points([(2, 400), (719, 400), (360, 600)], SHOWCASE_AFTER_LOG_OUT)
        s.wait_for_colours(overlay + [(360, 630, b8.colour)], what="the overlay back")
        s.wait_for_region(COLUMN, b8.colour, what="the log-out page beside the overlay")

        self.reopen_panel()
        s.wait_for_colours(
            points(mw.SIDE_PANE_SAMPLES, SIDE_PAGE) + overlay + [(721, 400, b8.colour)],
            what="the side panel back, the overlay still up, the main pane 720 wide")


if __name__ == "__main__":
    unittest.main()
