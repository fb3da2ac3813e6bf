"""A company page that ends the engine's web process, with the real
program: the side panel's page sends itself to an address the server
redirects to a file of this computer. The teacher's page in the main pane
goes on as if nothing happened (what was typed is sent with the form), and
the side panel tries its page again after 6 s and not again for 30 s."""

import re
import time
import unittest

import main_window as mw
from harness import E2ETestCase, distance, pages

SIDE_PAGE = pages.SITE_ROOT + "res_right.aspx"
HOSTILE = pages.SITE_ROOT + "hostile/"
TO_FILE = re.escape(HOSTILE + "to_file.aspx")
LOGIN = mw.TILE["b1"]
LOGIN_COLOUR = pages.colour(pages.PORTAL_ROOT + "login.aspx")
LOGGED_IN = pages.colour(pages.PORTAL_ROOT + "basic.aspx")
FAILURE_PAGE = (255, 255, 255)
USER = "teacher3"


def first_input(shot, rect=mw.MAIN_PANE, run=60):
    """The middle of the first white run `run` pixels long in `rect` (an
    empty text box on a coloured page; the page's letters are shorter)."""
    left, top, width, height = rect
    for y in range(top, top + height, 2):
        start = None
        for x in range(left, left + width):
            if distance(shot.pixel(x, y), FAILURE_PAGE) <= 8:
                start = x if start is None else start
                if x - start + 1 >= run:
                    return start + 10, y
            else:
                start = None
    return None


class HostileSidePanelTest(E2ETestCase):
    start_program = False

    def test_a_side_panel_that_ends_the_engine_leaves_the_teachers_page_alone(self):
        s = self.session
        s.demo.reset()
        self.addCleanup(s.demo.reset)
        s.demo.serve(SIDE_PAGE, HOSTILE + "leaves_to_file.aspx")
        s.start_program()
        first = s.demo.wait_for(TO_FILE, server="site")

        # The teacher opens the log-in page and types a user name into it.
        s.program.click(*LOGIN.centre)
        shot = s.wait_for_colours([(x, y, LOGIN_COLOUR) for x, y in mw.MAIN_PANE_SAMPLES],
                                  what="the log-in page")
        box = s.wait_until(lambda: first_input(s.snap()), "the log-in page's user name box")
        mark = s.demo.mark()
        s.program.click(*box)
        s.program.type(USER)
        s.demo.wait_for(r".*/__event\?type=keydown.*", server="portal", since=mark)

        # The side panel's page is tried again once, 6 s after it ended the
        # engine; meanwhile its failure page stands in.
        second = s.demo.wait_for(TO_FILE, server="site", since=first.index + 1, timeout=30)
        s.wait_for_colours([(x, y, FAILURE_PAGE) for x, y in mw.SIDE_PANE_SAMPLES],
                           what="the side panel's failure page")
        shot = s.snap("after the side panel's second end")
        self.assertTrue(all(distance(shot.pixel(x, y), LOGIN_COLOUR) <= 8
                            for x, y in mw.MAIN_PANE_SAMPLES), "the log-in page went")

        # What was typed is still there: the form logs the teacher in.
        mark = s.demo.mark()
        s.program.key("Tab")
        s.program.type("123456")
        s.program.key("Return")
        post = s.demo.wait_for(re.escape(pages.PORTAL_ROOT + "login.aspx"), server="portal",
                               method="POST", since=mark)
        self.assertEqual(post.body_length, len(f"user={USER}&password=123456"))
        s.wait_for_colours([(x, y, LOGGED_IN) for x, y in mw.MAIN_PANE_SAMPLES],
                           what="the personal page of the logged-in teacher")
        self.assertEqual(len(s.demo.requests(re.escape(pages.PORTAL_ROOT + "login.aspx"),
                                             server="portal", method="GET")), 1,
                         "the log-in page was loaded again")

        # Tried less and less often: nothing more within 30 s of the second try.
        quiet_until = second.time + 25
        while time.monotonic() < quiet_until:
            time.sleep(0.5)
        tries = s.demo.requests(TO_FILE, server="site")
        gaps = [round(b.time - a.time, 1) for a, b in zip(tries, tries[1:])]
        print(f"figure: the side panel's tries after it ended the engine: gaps {gaps} s")
        self.assertGreaterEqual(second.time - first.time, 5.0)
        self.assertEqual(len(tries), 2, s.demo.log_text())


if __name__ == "__main__":
    unittest.main()
