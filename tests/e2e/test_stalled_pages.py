"""Pages that hold their web process, with the real program: a script that
never returns and dialog after dialog, in the main pane and in the side
panel, and memory taken without end. A tile still does its job, at once
when the side panel's page holds its own process, a few seconds later
(the program ends the stalled process) when the main pane's does, and a
line over the main pane says so; the runaway page gives way to the
program's stopped page while the other panes go on; and no process of the
program outlives it, however it ends."""

import os
import re
import signal
import time
import unittest

import main_pane
import main_window as mw
import status_line
from harness import E2ETestCase, pages
from message_boxes import Windows
from process_memory import process_tree

STALL = pages.PORTAL_ROOT + "stall/"
SIDE_PAGE = pages.SITE_ROOT + "res_right.aspx"
NOTICE_COLOUR = (255, 241, 184)          # the line laid over a pane
NOTICE_BAND = (2, 152, 718, 30)          # the main pane's top
DIALOG_TITLE = "网页消息"
# A stalled process is ended this long after the click at most, with room
# for a machine under load.
WITHIN = 15


def alive(pid):
    """Whether the process runs (a zombie has ended)."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            stat = f.read()
    except OSError:
        return False
    return stat[stat.rindex(b")") + 2:].split()[0] not in (b"Z", b"X")


def describe(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            return f.read().decode(errors="replace").split(" (")[1].split(")")[0]
    except OSError:
        return "(gone)"


class StalledPagesTest(E2ETestCase):
    start_program = False    # each case its own run of the program

    def start_with(self, side_page=None):
        s = self.session
        s.demo.reset()
        if side_page:
            s.demo.serve(SIDE_PAGE, side_page)
        s.start_program()
        s.demo.wait_for(re.escape(SIDE_PAGE), server="site")
        return s

    def wait_for_stall(self, page):
        """Until the page's script has surely begun: its first dialog is up,
        or its loop has had time to start."""
        if "alerts" in page:
            windows = Windows(self.session)
            self.session.wait_until(lambda: [w for w in windows.others() if w.name == DIALOG_TITLE],
                                    "the page's first dialog opens")
        else:
            time.sleep(1.0)     # the page starts its loop 0.3 s after it is shown

    def test_a_tile_works_after_a_page_stops_answering(self):
        # (leave-spin.aspx spins only once the tile's click has let it go.)
        cases = [("main pane", STALL + "busy.aspx"), ("main pane", STALL + "alerts.aspx"),
                 ("main pane", STALL + "leave-spin.aspx"), ("side panel", STALL + "busy.aspx")]
        for where, page in cases:
            with self.subTest(where=where, page=page):
                s = self.start_with(page if where == "side panel" else None)
                if where == "main pane":
                    main_pane.show(s, page)
                else:
                    s.wait_for_colours(main_pane.samples(pages.colour(page), mw.SIDE_PANE_SAMPLES),
                                       what="the side panel shows the page")
                self.wait_for_stall(page)
                tile = mw.TILE["b3"]
                mark = s.demo.mark()
                s.program.click(*tile.centre)
                s.demo.wait_for(re.escape(pages.PORTAL_ROOT + tile.page), server="portal",
                                since=mark, timeout=WITHIN)
                s.wait_for_colours(main_pane.samples(tile.colour), timeout=WITHIN,
                                   what="the tile's page is shown")
                s.program.move_root(0, 0)
                if where == "main pane":
                    # The line over the pane tells what was stopped.
                    s.wait_until(lambda: s.snap().count_near(NOTICE_BAND, NOTICE_COLOUR, 6) > 2000,
                                 "the line over the main pane tells the page was stopped")
                else:
                    # The side panel's page runs apart: the tile never waited
                    # on it, and nothing was stopped.
                    self.assertLess(s.snap().count_near(NOTICE_BAND, NOTICE_COLOUR, 6), 2000,
                                    "a page was stopped for the side panel's")
                # Neither process touched the other's panes: nothing of the
                # company's site was loaded again.
                self.assertEqual(s.demo.requests(server="site", since=mark), [])
                self.assertEqual([w.name for w in Windows(s).others()], [],
                                 "a window was left open")
                self.assertTrue(s.program.alive())

    def test_a_page_that_stops_answering_is_told_where_the_user_clicked(self):
        s = self.start_with()
        main_pane.show(s, STALL + "busy.aspx")
        self.wait_for_stall("busy")
        s.program.click(*main_pane.CLICK_POINT)
        s.program.move_root(0, 0)
        # The engine finds the process unresponsive 3 s after the click.
        s.wait_until(lambda: s.snap().count_near(NOTICE_BAND, NOTICE_COLOUR, 6) > 2000,
                     "the line over the main pane tells the page does not answer", timeout=WITHIN)
        # And a tile still works.
        mark = s.demo.mark()
        s.program.click(*mw.TILE["b3"].centre)
        s.demo.wait_for(re.escape(pages.PORTAL_ROOT + "upload.aspx"), server="portal", since=mark,
                        timeout=WITHIN)

    def test_a_page_taking_memory_without_end_is_stopped_and_the_rest_goes_on(self):
        s = self.start_with()
        mark = main_pane.show(s, STALL + "memory.aspx")
        # The program's stopped page (white, its text at the top) in the
        # main pane; the side panel's page, in a process of its own, beside
        # it as it was.
        s.wait_for_colours(main_pane.samples((255, 255, 255)), timeout=60,
                           what="the main pane shows the stopped page")
        # The page did not load: the status line never says it did.
        status_line.wait_for(s, "failed")
        self.assertEqual(s.demo.requests(server="site", since=mark), [])
        s.wait_for_colours(main_pane.samples(pages.colour(SIDE_PAGE), mw.SIDE_PANE_SAMPLES),
                           what="the side panel shows its page")
        self.assertEqual(len(s.demo.requests(re.escape(STALL + "memory.aspx") + "|"
                                             + re.escape(main_pane.TILE_ADDRESS), since=mark)), 1,
                         "the page was loaded again")
        tile = mw.TILE["b3"]
        mark = s.demo.mark()
        s.program.click(*tile.centre)
        s.wait_for_colours(main_pane.samples(tile.colour), what="a tile still works")

    def test_no_process_outlives_the_program(self):
        # Closed by the user, or ended by a signal (a log-out, Ctrl+C, the terminal closed).
        ends = [("closing the window", lambda s: s.program.click(*mw.centre(mw.CLOSE)), 0),
                ("SIGTERM", lambda s: os.kill(s.program.pid, signal.SIGTERM), -signal.SIGTERM),
                ("SIGINT", lambda s: os.kill(s.program.pid, signal.SIGINT), -signal.SIGINT),
                ("SIGHUP", lambda s: os.kill(s.program.pid, signal.SIGHUP), -signal.SIGHUP)]
        for how, end, status in ends:
            with self.subTest(how=how):
                s = self.start_with()
                main_pane.show(s, STALL + "busy.aspx")
                self.wait_for_stall("busy")
                processes = process_tree(s.program.pid)
                self.assertGreater(len(processes), 2, "the engine's processes are not below the program")
                end(s)
                self.assertEqual(s.program.wait_exit(WITHIN), status)
                # Checked as the program ends; a moment for the kernel to note it.
                time.sleep(0.3)
                left = [f"{pid} {describe(pid)}" for pid in processes if alive(pid)]
                self.assertEqual(left, [], "processes of the program outlived it")

if __name__ == "__main__":
    unittest.main()
