"""Pages that would hang the program or pile windows on the user, with the
real program and the demo servers: a pop-up that puts up script dialogs
in the hidden catcher, and a click in the showcase pane that opens fifty
pop-ups at once."""

import re
import time
import unittest

import main_pane
import main_window as mw
import page_events
from harness import E2ETestCase, pages
from message_boxes import Windows
from test_popups import SHOWCASE_PAGE, wait_for_start_pages

X = pages.POPUP_ROOT


class HostilePagesTest(E2ETestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.windows = Windows(cls.session)
        wait_for_start_pages(cls.session)

    def test_dialogs_of_a_popup_nobody_sees_hold_nothing_up(self):
        s = self.session
        main_pane.show(s, X + "alert_open")
        mark = s.demo.mark()
        s.program.click(*main_pane.CLICK_POINT)
        # The catcher's copy of the pop-up put up alert, confirm and prompt,
        # and went on with the answers a browser gives a dialog nobody sees.
        answered = page_events.wait_for_event(s, mark, "answered", page=X + "target_alert.aspx",
                                              timeout=10)
        self.assertEqual(answered.key, "false,null")
        s.wait_for_colours(main_pane.samples(pages.colour(X + "target_alert.aspx")), timeout=10,
                           what="the main pane shows the pop-up's page")
        # The program still answers at once: a tile reaches the portal.
        tile = mw.TILE["b3"]
        mark = s.demo.mark()
        s.program.click(*tile.centre)
        s.demo.wait_for(re.escape(pages.PORTAL_ROOT + tile.page), server="portal", since=mark,
                        timeout=5)
        s.wait_for_colours(main_pane.samples(tile.colour), timeout=5, what="the tile's page is shown")
        self.assertEqual(self.windows.others(), [], "a window was left open")

    def test_fifty_popups_of_the_showcase_give_at_most_one_box(self):
        s = self.session
        # Log-out brings the showcase back with res_main.aspx: serve the
        # scenario there.
        s.demo.serve(pages.SITE_ROOT + "res_main.aspx", X + "popup_burst")
        s.program.click(*mw.TILE["b8"].centre)
        s.wait_for_colours(main_pane.samples(pages.colour(X + "popup_burst"), [(300, 560)]),
                           what="the showcase shows the scenario")
        mark = s.demo.mark()
        s.program.click(300, 400)
        page_events.wait_for_event(s, mark, "mouseup", "0", page=pages.SITE_ROOT + "res_main.aspx")
        time.sleep(3.0)
        boxes = self.windows.others()
        self.assertLessEqual(len(boxes), 1, f"{len(boxes)} boxes for one click: {boxes}")
        for _ in boxes:
            s.program.key("Return")
        s.wait_until(lambda: not self.windows.others(), "the box is closed")
        self.assertEqual(s.demo.requests(re.escape(X + "target_n.aspx") + r"\?n=\d+", since=mark), [],
                         "the showcase's pop-ups were loaded inside the program")
        self.assertTrue(s.program.alive())


if __name__ == "__main__":
    unittest.main()
