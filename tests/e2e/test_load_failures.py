"""Failed loads, end to end: with the demo servers down the main pane shows
the program's own Chinese page and the status line says the load failed;
the main pane never tries again by itself, while the showcase and the side
panel do, within seconds of the servers coming back."""

import re
import time
import unittest

import main_pane
import main_window as mw
import status_line
from harness import E2ETestCase, distance, pages

TILE_ADDRESS = re.escape(main_pane.TILE_ADDRESS)
FAILURE_PAGE = (255, 255, 255)        # our page's background
FAILURE_TEXT = (51, 51, 51)           # its text
SHOWCASE = mw.site_colour("res_main.aspx?c=303")
SIDE_PAGE = mw.site_colour("res_right.aspx")


def has_text(shot, rect, ink=FAILURE_TEXT):
    left, top, width, height = rect
    return any(distance(shot.pixel(x, y), ink) <= 40
               for y in range(top, top + height, 2) for x in range(left, left + width, 2))


class MainPaneFailureTest(E2ETestCase):

    def test_failed_load_shows_our_page_and_the_status_line_says_so(self):
        s = self.session
        s.demo.stop()
        try:
            s.program.click(*mw.TILE["b2"].centre)
            shot = status_line.wait_for(s, "failed")
            # Our page: white, with its heading and lines across the pane's middle.
            shot = s.wait_for_colours([(x, y, FAILURE_PAGE) for x, y in mw.MAIN_PANE_SAMPLES],
                                      what="the failure page in the main pane")
            self.assertTrue(has_text(shot, (150, 180, 440, 200)), "the failure page shows no text")
            shot.save_png(s.save_artifacts(self.id()) / "failure-page.png")
        finally:
            s.demo.start()
        # The servers are back: the main pane does not try again by itself.
        mark = s.demo.mark()
        time.sleep(7)
        self.assertEqual(s.demo.requests(TILE_ADDRESS, server="portal", since=mark), [],
                         "the main pane retried by itself")
        self.assertEqual(status_line.read(s.snap("still failed")), "failed")
        # F5 does: the page comes, the status line follows.
        s.program.key("F5")
        s.demo.wait_for(TILE_ADDRESS, server="portal", method="GET", since=mark)
        s.wait_for_colours(main_pane.samples(pages.colour(main_pane.TILE_ADDRESS)),
                           what="the page after F5")
        status_line.wait_for(s, "complete")


class RefusedRedirectTest(E2ETestCase):

    def test_a_redirect_to_a_data_address_shows_our_failure_page(self):
        s = self.session
        main_pane.show(s, pages.HOSTILE_ROOT + "to_data.aspx", wait_colour=False)
        status_line.wait_for(s, "failed")
        # Our page, not the blank one the engine leaves.
        shot = s.wait_for_colours([(x, y, FAILURE_PAGE) for x, y in mw.MAIN_PANE_SAMPLES],
                                  what="the failure page in the main pane")
        self.assertTrue(has_text(shot, (150, 180, 440, 200)), "the failure page shows no text")
        self.assertEqual(status_line.read(s.snap("after the redirect")), "failed")


class RetryTest(E2ETestCase):
    """The program starts while the servers are down."""

    def test_showcase_and_side_panel_try_again_once_the_servers_are_back(self):
        s = self.session
        s.stop_program()
        s.demo.stop()
        s.start_program()
        s.wait_for_colours([(x, y, FAILURE_PAGE) for x, y in mw.SIDE_PANE_SAMPLES],
                           what="the side panel's failure page")
        # The showcase pane's failure page lies under the overlay's bevel.
        s.wait_for_colours([(360, 600, FAILURE_PAGE)], what="the showcase's failure page")
        self.assertEqual(status_line.read(s.snap("start")), "initial",
                         "the showcase's failure reached the status line")
        time.sleep(6)                 # past the first retry, which fails too
        s.demo.start()
        back = time.monotonic()
        for page, colour, samples in [("res_main.aspx?c=303", SHOWCASE, [(360, 600)]),
                                      ("res_right.aspx", SIDE_PAGE, mw.SIDE_PANE_SAMPLES)]:
            with self.subTest(page=page):
                request = s.demo.wait_for(re.escape(pages.SITE_ROOT + page), server="site",
                                          method="GET", timeout=30)
                print(f"figure: {page} asked for again {request.time - back:.1f} s after "
                      "the servers came back")
                s.wait_for_colours([(x, y, colour) for x, y in samples],
                                   what=f"{page} shown again")
        # A successful load ends the retries.
        mark = s.demo.mark()
        time.sleep(12)
        self.assertEqual([r for r in s.demo.requests(server="site", since=mark)
                          if not r.target.startswith("/__event")], [],
                         "the panes went on retrying after their pages came")


if __name__ == "__main__":
    unittest.main()
