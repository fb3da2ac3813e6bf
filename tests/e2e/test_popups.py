"""Pop-ups and the load status with the real program and the demo servers.

A pop-up of the main pane's page is loaded by the hidden catcher, which
sends its address to the main pane: the request log shows the catcher's
request first and then the main pane's plain GET of the same address.
Pop-ups of frames and of addresses that are not http(s) stay in the
catcher. Pop-ups of the showcase and side-panel panes are not the main
pane's business at all."""

import re
import sys
import time
import unittest

import demo_pause
import main_pane
import main_window as mw
import page_events
import status_line
from harness import E2ETestCase, pages
from message_boxes import Windows
from process_memory import MIB, MemorySampler, tree_anonymous_bytes

X = pages.POPUP_ROOT
SHOWCASE_PAGE = pages.SITE_ROOT + "res_main.aspx?c=303"
SIDE_PAGE = pages.SITE_ROOT + "res_right.aspx"
SETTLE = 2.0         # how long nothing more may happen after a pop-up


def wait_for_start_pages(session):
    """The showcase and side-panel pages the program opens when it starts."""
    for page in (SHOWCASE_PAGE, SIDE_PAGE):
        session.demo.wait_for(re.escape(page), server="site")
    session.wait_for_colours(
        main_pane.samples(pages.colour(SHOWCASE_PAGE), [(300, 560)])
        + main_pane.samples(pages.colour(SIDE_PAGE), mw.SIDE_PANE_SAMPLES),
        what="the showcase and side-panel pages are shown")


def quiet_for(session, seconds, pattern=None):
    """Waits until no request (matching `pattern`) came for `seconds`."""
    demo = session.demo

    def quiet():
        found = demo.requests(pattern)
        return not found or time.monotonic() - found[-1].time >= seconds
    session.wait_until(quiet, f"no request for {seconds:g} s", timeout=60)


class PopupCaptureTest(E2ETestCase):
    """One program for all pop-up scenarios; each starts from tile b2."""

    # (scenario, pop-up address, the page the main pane ends on, the
    #  catcher's method, opened by a click (else by the page's load))
    OPENED = [
        ("click_open", "target_a.aspx", "target_a.aspx", "GET", True),
        ("onload_open", "target_b.aspx", "target_b.aspx", "GET", False),
        ("blank_link", "target_c.aspx", "target_c.aspx", "GET", True),
        # The main pane asks with a plain GET: it shows the form target's GET answer.
        ("post_form", "target_post.aspx", "target_post.aspx#get", "POST", True),
    ]
    # Pop-ups whose address is not for the main pane: (scenario, what it opens).
    REFUSED = [
        ("js_open", "a javascript: address"),
        ("file_open", "file:///etc/hostname"),
        ("data_open", "a data: page"),
        ("blank_open", "about:blank, then written by script"),
    ]

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        wait_for_start_pages(cls.session)

    def open_scenario(self, scenario, wait_colour=True):
        """The scenario in the main pane; its pop-up opens with the next
        click. Returns the log mark from before the tile was clicked."""
        return main_pane.show(self.session, X + scenario, wait_colour)

    def click_page(self, page_stays=False):
        """Clicks the scenario's page; returns the log mark from before the
        click. The page reports its events one at a time and drops those
        still waiting when it goes away, so once a pop-up has replaced it
        the release's report may never come: then the press's report shows
        the click reached the page, and the pop-up's requests the caller
        waits for show the rest. A page that stays reports the release."""
        s = self.session
        mark = s.demo.mark()
        s.program.click(*main_pane.CLICK_POINT)
        page_events.wait_for_event(s, mark, "mouseup" if page_stays else "mousedown", "0",
                                   page=main_pane.TILE_ADDRESS)
        return mark

    def test_popups_open_in_the_main_pane(self):
        s = self.session
        for scenario, address, shown, catcher_method, on_click in self.OPENED:
            with self.subTest(scenario):
                mark = self.open_scenario(scenario, wait_colour=on_click)
                if on_click:
                    mark = self.click_page()
                target = re.escape(X + address)
                # The catcher's request and the main pane's plain GET go out
                # at about the same time, in either order.
                catcher = s.demo.wait_for(target, method=catcher_method, since=mark)
                if catcher_method == "GET":
                    s.wait_until(lambda: len(s.demo.requests(target, method="GET", since=mark)) >= 2,
                                 "the catcher's request and the main pane's GET")
                    main = s.demo.requests(target, method="GET", since=mark)[1]
                else:
                    main = s.demo.wait_for(target, method="GET", since=mark)
                s.wait_for_colours(main_pane.samples(pages.colour(X + shown)),
                                   what=f"the main pane shows {shown}")
                status_line.wait_for(s, "complete")
                quiet_for(s, SETTLE)
                s.wait_for_colours(main_pane.samples(pages.colour(X + shown)), timeout=1,
                                   what=f"the main pane stays on {shown}")
                if catcher_method == "POST":
                    self.assertGreater(catcher.body_length, 0, "the catcher posts the form")
                self.assertEqual(main.body_length, 0, "the main pane sends no body")
                # Once by the catcher, once by the main pane, and nothing else loaded.
                loads = [r for r in page_events.not_input_reports(s.demo, mark)
                         if r.path != main_pane.TILE_PATH]
                self.assertEqual(sorted(str(r) for r in loads), sorted([str(catcher), str(main)]))

    def test_popup_with_a_frame_shows_its_own_page(self):
        s = self.session
        outer, inner = pages.colour(X + "target_frame.aspx"), pages.colour(X + "frame_inner.aspx")
        self.open_scenario("iframe")
        mark = self.click_page()
        s.demo.wait_for(re.escape(X + "target_frame.aspx"), method="GET", since=mark)
        s.wait_for_colours(main_pane.samples(outer),
                           what="the main pane shows the pop-up's own page")
        status_line.wait_for(s, "complete")
        quiet_for(s, SETTLE)
        shot = s.snap("frame page, settled")
        self.assertTrue(main_pane.shows(shot, X + "target_frame.aspx"),
                        "the main pane ends on the pop-up's page, not on its frame alone: "
                        f"{[shot.pixel(x, y) for x, y in mw.MAIN_PANE_SAMPLES]} "
                        f"(page {outer}, frame {inner})")
        self.assertGreater(shot.count_near(mw.MAIN_PANE, inner), 1000,
                           "the frame is drawn inside the pop-up's page")
        # The catcher and the main pane each load the page and its frame once.
        self.assertEqual(
            sorted(r.path for r in page_events.not_input_reports(s.demo, mark)),
            [X + "frame_inner.aspx"] * 2 + [X + "target_frame.aspx"] * 2)

    def test_redirected_popup_ends_on_the_redirect_target(self):
        s = self.session
        self.open_scenario("redirect")
        mark = self.click_page()
        s.demo.wait_for(re.escape(X + "target_d.aspx"), method="GET", since=mark)
        s.wait_for_colours(main_pane.samples(pages.colour(X + "target_d.aspx")),
                           what="the main pane shows the redirect's target")
        status_line.wait_for(s, "complete")
        quiet_for(s, SETTLE)
        s.wait_for_colours(main_pane.samples(pages.colour(X + "target_d.aspx")),
                           what="the main pane stays on the redirect's target")

    def test_refused_popups_leave_the_main_pane_as_it_was(self):
        s = self.session
        for scenario, what in self.REFUSED:
            with self.subTest(scenario, opens=what):
                self.open_scenario(scenario)
                status_line.wait_for(s, "complete")
                mark = self.click_page(page_stays=True)
                time.sleep(SETTLE)
                s.wait_for_colours(main_pane.samples(pages.colour(X + scenario)), timeout=1,
                                   what=f"the main pane still shows {scenario}")
                self.assertEqual([str(r) for r in page_events.not_input_reports(s.demo, mark)],
                                 [], "nothing but the page's own input reports is requested")
                self.assertEqual(status_line.read(s.snap("status")), "complete")
                self.assertTrue(s.program.alive())


class OtherPanesPopupTest(E2ETestCase):
    """Pop-ups of the showcase pane and the side-panel pane get the
    default behaviour: the desktop's browser (the test desktop's stand-in,
    which records the address it is given)."""

    CASES = [
        # (pane, where to click, its page, where the page's colour shows)
        ("showcase pane", (300, 400), SHOWCASE_PAGE, [(300, 560), (600, 600)]),
        ("side-panel pane", (800, 560), SIDE_PAGE, mw.SIDE_PANE_SAMPLES),
    ]
    POPUP = re.escape(pages.SITE_ROOT + "res_popup.aspx")

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.windows = Windows(cls.session)
        wait_for_start_pages(cls.session)

    def test_popups_go_to_the_browser_and_leave_the_main_pane_alone(self):
        s = self.session
        for pane, point, page, samples in self.CASES:
            with self.subTest(pane):
                mark = s.demo.mark()
                handed = len(s.program.hand_offs())
                s.program.click(*point)
                page_events.wait_for_event(s, mark, "mouseup", "0", page=page)
                new = s.wait_until(lambda: s.program.hand_offs()[handed:],
                                   "the desktop's browser is given the pop-up", timeout=10)
                self.assertEqual([(kind, [re.sub(r"^http://[^/]+", "", a) for a in args])
                                  for kind, args in new],
                                 [("browser", [pages.SITE_ROOT + "res_popup.aspx"])],
                                 "the browser gets the pop-up's address, once")
                # The note naming the browser gives way to what the line showed before.
                status_line.wait_for(s, "initial", timeout=10)
                self.assertTrue(s.program.alive())
                self.assertEqual(self.windows.others(), [], "a box though the browser started")
                self.assertEqual([str(r) for r in s.demo.requests(server="portal", since=mark)],
                                 [], "the main pane loads nothing")
                self.assertLessEqual(len(s.demo.requests(self.POPUP, since=mark)), 1,
                                     "the pop-up is not loaded by the catcher and the main pane")
                s.wait_for_colours(main_pane.samples(pages.colour(page), samples), timeout=2,
                                   what=f"the {pane} still shows its page")
        with self.subTest("the program still answers"):
            main_pane.show(s, main_pane.TILE_ADDRESS)
            status_line.wait_for(s, "complete")


class StatusLineTest(E2ETestCase):

    def test_initial_caption_stays_through_the_start_loads(self):
        s = self.session
        wait_for_start_pages(s)
        time.sleep(1.0)
        for _ in range(3):
            shot = s.snap("status at start")
            self.assertEqual(status_line.read(shot), "initial", status_line.describe(shot))
            time.sleep(0.3)

    def test_navigation_shows_loading_then_complete(self):
        s = self.session
        tile = mw.TILE["b4"]
        with demo_pause.paused(s.demo):
            s.program.click(*tile.centre)
            status_line.wait_for(s, "loading")
            time.sleep(1.0)
            shot = s.snap("status while the server holds back")
            self.assertEqual(status_line.read(shot), "loading", status_line.describe(shot))
        status_line.wait_for(s, "complete")
        s.wait_for_colours(main_pane.samples(tile.colour), what="the page is shown")


class PopupStormTest(E2ETestCase):
    """One click that opens 300 pop-ups."""

    LAST = re.escape(X + "target_n.aspx?n=300")
    ANY_N = re.escape(X + "target_n.aspx") + r"\?n=\d+"
    REFRESH = (703, 132)                  # btn_shuaxin, reloads the main pane
    LATER = 30.0
    PEAK_BOUND = 400 * MIB
    END_BOUND = 50 * MIB

    def test_three_hundred_popups(self):
        s = self.session
        wait_for_start_pages(s)
        main_pane.show(s, X + "storm")
        status_line.wait_for(s, "complete")
        time.sleep(2.0)
        # Anonymous memory, not PSS: other tests' engines starting and ending
        # beside this one would move the PSS of the shared libraries by more
        # than the bound.
        with MemorySampler(s.program.pid, tree_anonymous_bytes) as memory:
            time.sleep(1.0)
            start = memory.latest()
            mark = s.demo.mark()
            s.program.click(*main_pane.CLICK_POINT)
            s.demo.wait_for(self.LAST, method="GET", since=mark, timeout=120)
            quiet_for(s, 3.0, self.ANY_N)
            storm_over = s.demo.requests(self.ANY_N, since=mark)[-1].time
            last = s.demo.requests(self.ANY_N, since=mark)[-1]
            s.wait_for_colours(main_pane.samples(pages.colour(X + "target_n.aspx")),
                               what="the main pane shows a pop-up's page")
            status_line.wait_for(s, "complete")
            time.sleep(max(0.0, storm_over + self.LATER - time.monotonic()))
            end = memory.wait_for_sample_after(storm_over + self.LATER)
            peak = memory.peak(since=start[0])
        alive = s.program.alive()
        print(f"\n[storm] anonymous memory of the program and its engine processes: "
              f"start {start[1] / MIB:.0f} MiB, peak {peak[1] / MIB:.0f} MiB "
              f"({(peak[1] - start[1]) / MIB:+.0f}, {peak[0] - start[0]:.1f} s after the start), "
              f"{self.LATER:g} s after the last pop-up {end[1] / MIB:.0f} MiB "
              f"({(end[1] - start[1]) / MIB:+.0f}); {len(memory.samples)} samples; "
              f"{len(s.demo.requests(self.ANY_N, since=mark))} pop-up requests",
              file=sys.stderr, flush=True)
        self.assertTrue(alive, "the program survives the storm")

        with self.subTest("the main pane is on the last pop-up's address"):
            self.assertEqual((last.target, last.method, last.body_length),
                             (X + "target_n.aspx?n=300", "GET", 0))
            mark = s.demo.mark()
            s.program.click(*self.REFRESH)
            reload = s.demo.wait_for(self.ANY_N, since=mark)
            self.assertEqual(reload.target, X + "target_n.aspx?n=300")
            status_line.wait_for(s, "complete")
        with self.subTest("the program still answers"):
            main_pane.show(s, X + "target_a.aspx")
            status_line.wait_for(s, "complete")
        with self.subTest("memory"):
            self.assertLessEqual(peak[1] - start[1], self.PEAK_BOUND, "peak above the start")
            self.assertLessEqual(end[1] - start[1], self.END_BOUND,
                                 f"{self.LATER:g} s later, above the start")


if __name__ == "__main__":
    unittest.main()
