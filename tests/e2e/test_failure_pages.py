"""Failures told as what they are, end to end, with the demo's broken
answers: an error status with nothing in it, a log-out the portal never
answered, links to addresses no pane shows, and the compact failure page
of the narrow side panel."""

import os
import re
import shutil
import tempfile
import time
import unittest
from pathlib import Path

import main_pane
import main_window as mw
import status_line
from harness import E2ETestCase, distance, pages
from message_boxes import Windows

F = pages.FAILURE_ROOT
NOTICE_COLOUR = (255, 241, 184)  # the line laid over a pane
NOTICE_BAND = (2, 152, 718, 30)  # the main pane's top
FAILURE_PAGE = (255, 255, 255)        # our page's background
FAILURE_TEXT = (51, 51, 51)           # its heading and lines
NOTE = (255, 248, 208)                # the line at a pane's foot
LINKS = pages.colour(F + "outside_links")


def ink_rows(shot, rect, ink=FAILURE_TEXT, tolerance=60):
    """The rows of `rect` that hold text of colour `ink`, as runs
    [(first, last), ...] (one run a line of text)."""
    left, top, width, height = rect
    rows = [y for y in range(top, top + height)
            if any(distance(shot.pixel(x, y), ink) <= tolerance for x in range(left, left + width))]
    runs = []
    for y in rows:
        if runs and y - runs[-1][1] <= 3:          # within a line's own gaps
            runs[-1] = (runs[-1][0], y)
        else:
            runs.append((y, y))
    return runs


class MainPaneTest(E2ETestCase):

    def setUp(self):
        super().setUp()
        self.addCleanup(self.session.demo.reset)

    def test_an_empty_error_status_is_a_failure_and_a_page_of_its_own_is_shown(self):
        s = self.session
        main_pane.show(s, F + "bare_500", wait_colour=False)
        status_line.wait_for(s, "failed")
        shot = s.wait_for_colours(main_pane.samples(FAILURE_PAGE), what="the failure page")
        left, top, width, _ = mw.MAIN_PANE
        self.assertTrue(ink_rows(shot, (left + 100, top + 20, width - 200, 200)),
                        "the failure page shows no text")
        shot.save_png(s.save_artifacts(self.id()) / "server-error.png")
        # A 500 with a page of its own: shown as sent, and complete.
        main_pane.show(s, F + "own_error#500")
        status_line.wait_for(s, "complete")

    def test_links_no_pane_shows_leave_the_page_and_say_why(self):
        s = self.session
        main_pane.show(s, F + "outside_links")
        left, top, _, height = mw.MAIN_PANE
        for band, name in [(2, "ssh"), (5, "custom"), (3, "smb")]:
            with self.subTest(link=name):
                s.program.click(left + 300, top + 60 * band + 30)
                shot = s.wait_for_colours([(left + 4, top + height - 6, NOTE)],
                                          what=f"the pane's line for the {name} link")
                self.assertTrue(main_pane.shows(shot, F + "outside_links"),
                                f"the {name} link replaced the page")
                self.assertNotEqual(status_line.read(shot), "loading")
        # The line goes by itself and the page is still there.
        shot = s.wait_for_shot(lambda shot: None if distance(shot.pixel(left + 4, top + height - 6), NOTE) > 8
                               else "the line is still shown", what="the line goes", timeout=10)
        self.assertTrue(main_pane.shows(shot, F + "outside_links"))


class LogOutTest(E2ETestCase):

    def test_a_log_out_the_portal_never_answered_says_the_teacher_is_still_logged_in(self):
        s = self.session
        windows = Windows(s)
        s.demo.serve(pages.PORTAL_ROOT + "loginout.aspx", F + "hang_up")
        self.addCleanup(s.demo.reset)
        mark = s.demo.mark()
        s.program.click(*mw.TILE["b8"].centre)
        s.demo.wait_for(re.escape(pages.PORTAL_ROOT + "loginout.aspx"), server="portal", since=mark)
        box = s.wait_until(lambda: [w for w in windows.others() if w.name == mw.TITLE],
                           "a box says the log-out did not happen", timeout=15)[0]
        self.assertEqual(box.transient_for, s.program.window)
        shot = s.snap("log-out failed")
        shot.save_png(s.save_artifacts(self.id()) / "log-out-failed.png")
        s.program.key("Return")
        s.wait_until(lambda: not windows.others(), "the box is closed")
        # No farewell over the failure page: the main pane shows it.
        shot = s.wait_for_colours(main_pane.samples(FAILURE_PAGE), what="the log-out's failure page")
        self.assertFalse(main_pane.shows(shot, pages.SITE_ROOT + "res_main.aspx"))
        self.assertEqual(status_line.read(shot), "failed")


class CompactFailurePageTest(E2ETestCase):
    """The side panel's page answers with a bare 500 from the start."""

    start_program = False

    def test_the_side_panels_failure_page_fits_its_198_pixels(self):
        s = self.session
        s.demo.serve(pages.SITE_ROOT + "res_right.aspx", F + "bare_500")
        s.start_program()
        shot = s.wait_for_colours([(x, y, FAILURE_PAGE) for x, y in mw.SIDE_PANE_SAMPLES],
                                  what="the side panel's failure page")
        left, top, width, height = mw.SIDE_PANE
        shot = s.wait_until(lambda: (lambda shot: shot if ink_rows(shot, mw.SIDE_PANE) else None)(s.snap()),
                            "the failure page's text", timeout=10)
        shot.save_png(s.save_artifacts(self.id()) / "side-panel-failure.png")
        lines = ink_rows(shot, mw.SIDE_PANE)
        heading = lines[0]
        print(f"figure: side panel failure page heading {heading[1] - heading[0] + 1} px high, "
              f"text from row {lines[0][0]} to {lines[-1][1]} of {top}-{top + height - 1}")
        self.assertLessEqual(heading[1] - heading[0] + 1, 24, "the heading wraps")
        # All of it fits (the reload link last, its frame grey): nothing below
        # is cut off, and no scrollbar runs down the right-most columns.
        links = ink_rows(shot, mw.SIDE_PANE, ink=(136, 136, 136), tolerance=30)
        self.assertTrue(links and links[-1][1] < top + height - 8, f"the reload link is cut off: {links}")
        below = max(lines[-1][1], links[-1][1]) + 6
        strip = [(x, y) for x in range(left + width - 14, left + width - 1)
                 for y in list(range(top + 2, lines[0][0] - 2, 3)) + list(range(below, top + height - 2, 3))]
        grey = [p for p in strip if distance(shot.pixel(*p), FAILURE_PAGE) > 8]
        self.assertEqual(grey, [], "a scrollbar (or text) at the pane's right edge")


# A stand-in for the desktop's mail and telephone programs: it writes the
# address it was given to a log, as the desktop's own would open it.
HANDLER_HOME = Path(tempfile.mkdtemp(prefix="velmaro-e2e-handlers-"))
HANDLER_LOG = HANDLER_HOME / "handed.log"
(HANDLER_HOME / "applications").mkdir()
(HANDLER_HOME / "applications" / "velmaro-test-handler.desktop").write_text(
    "[Desktop Entry]\nType=Application\nName=Stand-in\n"
    f"Exec=/bin/sh -c 'echo \"$1\" >> {HANDLER_LOG}' sh %u\n"
    "MimeType=x-scheme-handler/mailto;x-scheme-handler/tel;\nNoDisplay=true\n")
(HANDLER_HOME / "applications" / "mimeapps.list").write_text(
    "[Default Applications]\nx-scheme-handler/mailto=velmaro-test-handler.desktop\n"
    "x-scheme-handler/tel=velmaro-test-handler.desktop\n")


class DesktopHandlerTest(E2ETestCase):
    """mailto: and tel: go to the desktop's program for them, after a click."""

    program_env = {"XDG_DATA_HOME": str(HANDLER_HOME)}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.addClassCleanup(shutil.rmtree, HANDLER_HOME, True)

    def handed(self):
        return HANDLER_LOG.read_text().split() if HANDLER_LOG.exists() else []

    def test_clicked_mail_and_phone_addresses_go_to_the_desktop_and_the_page_stays(self):
        s = self.session
        self.addCleanup(s.demo.reset)
        main_pane.show(s, F + "outside_links")
        left, top, _, height = mw.MAIN_PANE
        expected = []
        for band, address in [(0, "mailto:teacher@example.cn"), (1, "tel:+86-10-12345678")]:
            with self.subTest(address=address):
                s.program.click(left + 500, top + 60 * band + 30)
                expected.append(address)
                s.wait_until(lambda: self.handed() == expected, f"{address} handed to the desktop",
                             timeout=10)
                shot = s.snap("handed")
                self.assertTrue(main_pane.shows(shot, F + "outside_links"), "the page was replaced")
        self.assertTrue(s.program.alive())
        # The window goes on answering and drawing.
        tile = mw.TILE["b3"]
        s.program.click(*tile.centre)
        s.wait_for_colours(main_pane.samples(tile.colour), what="the next tile's page is drawn")

    def test_a_click_that_clicks_telephone_links_is_no_hung_page(self):
        # The page's script clicks five tel: links at a click: one goes to
        # the desktop, the others are refused. The page answers all along:
        # no line says it does not, and a tile a few seconds later stops
        # nothing.
        s = self.session
        self.addCleanup(s.demo.reset)
        self.addCleanup(HANDLER_LOG.unlink, missing_ok=True)
        main_pane.show(s, F + "tel_clicks")
        before = len(self.handed())
        said = len(s.program.output())
        left, top, _, _ = mw.MAIN_PANE
        s.program.click(left + 300, top + 200)
        s.wait_until(lambda: len(self.handed()) == before + 1, "a number handed to the desktop",
                     timeout=10)
        s.program.move_root(0, 0)
        time.sleep(3.0)  # the teacher reads, then goes on
        mark = s.demo.mark()
        tile = mw.TILE["b3"]
        s.program.click(*tile.centre)
        s.wait_for_colours(main_pane.samples(tile.colour), what="the tile's page is drawn")
        self.assertNotIn("stopped answering", s.program.output()[said:])
        self.assertEqual(s.demo.requests(server="site", since=mark), [], "the side panel reloaded")
        self.assertLess(s.snap().count_near(NOTICE_BAND, NOTICE_COLOUR, 6), 2000,
                        "a line over the pane says the page does not answer")
        self.assertEqual(len(self.handed()), before + 1)


# The program's data folder for DamagedStoreTest, made before it starts.
DATA_HOME = Path(tempfile.mkdtemp(prefix="velmaro-e2e-data-"))
GARBAGE = bytes((i * 131 + 7) % 256 for i in range(16384))


class DamagedStoreTest(E2ETestCase):
    """The program starts over a cookie store overwritten with garbage."""

    start_program = False
    program_env = {"XDG_DATA_HOME": str(DATA_HOME)}

    def test_a_damaged_cookie_store_is_kept_aside_and_the_user_told_once(self):
        s = self.session
        self.addCleanup(shutil.rmtree, DATA_HOME, True)
        store = DATA_HOME / "velmaro" / "cookies.sqlite"
        store.parent.mkdir(parents=True, exist_ok=True)
        store.write_bytes(GARBAGE)
        s.start_program()
        windows = Windows(s)
        box = s.wait_until(lambda: [w for w in windows.others() if w.name == mw.TITLE],
                           "a box says the log-in must be made again", timeout=15)[0]
        s.snap("damaged store").save_png(s.save_artifacts(self.id()) / "damaged-store.png")
        s.program.key("Return")
        s.wait_until(lambda: not windows.others(), "the box is closed")
        kept = sorted(p for p in store.parent.iterdir() if p.name.startswith("cookies.sqlite.damaged-"))
        self.assertEqual(len(kept), 1, os.listdir(store.parent))
        self.assertEqual(kept[0].read_bytes(), GARBAGE, "the damaged store was not kept as it was")
        # The program works on; a second start says nothing more.
        s.wait_for_colours([(x, y, mw.site_colour("res_right.aspx")) for x, y in mw.SIDE_PANE_SAMPLES],
                           what="the side panel's page")
        s.start_program()
        s.wait_for_colours([(x, y, mw.site_colour("res_right.aspx")) for x, y in mw.SIDE_PANE_SAMPLES],
                           what="the side panel's page after a restart")
        self.assertEqual([w for w in windows.others() if w.name == mw.TITLE], [],
                         "the damaged store was reported again")


if __name__ == "__main__":
    unittest.main()
