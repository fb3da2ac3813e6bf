"""The right-button guard with the real program: a right press on a page in
the showcase pane, the main pane or the side-panel pane opens the modal box
naming the company site and never reaches the page; everything else does.

The demo pages report their mouse and key events to their server, so the
request log tells what a page saw. Reports of one page arrive in order, so
once a later report (a wheel turn) is in, an earlier one would be too."""

import re
import time
import unittest

import main_pane
import main_window as mw
import page_events
from close_request import request_close
from harness import E2ETestCase, pages
import message_boxes
from message_boxes import BoxCounter, Windows

SHOWCASE_PAGE = pages.SITE_ROOT + "res_main.aspx?c=303"
SIDE_PAGE = pages.SITE_ROOT + "res_right.aspx"
MAIN_PAGE = main_pane.TILE_ADDRESS           # tile b2's own page, showlist.aspx?c=303

OVER_THE_OVERLAY = (300, 400)
IN_THE_SIDE_PANE = (800, 500)
IN_THE_WIDENED_MAIN_PANE = (800, 400)
SIDE_PANEL_CLOSE_MARK = (910, 165)
QUIET = 0.8          # how long a box is given to appear where none may
TEXT_MATCH_LIMIT = 1      # pixels of the box's text that may differ from Pango's


def ok_button(box):
    """The screen point of the box's OK button (right-aligned at the bottom)."""
    return (box.x + box.width - 45, box.y + box.height - 19)


class GuardTestCase(E2ETestCase):
    """Helpers for pressing the right button and closing the box."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.windows = Windows(cls.session)
        s = cls.session
        s.demo.wait_for(re.escape(SHOWCASE_PAGE), server="site")
        s.demo.wait_for(re.escape(SIDE_PAGE), server="site")
        s.wait_for_colours(main_pane.samples(pages.colour(SHOWCASE_PAGE),
                                             [OVER_THE_OVERLAY])
                           + main_pane.samples(pages.colour(SIDE_PAGE), mw.SIDE_PANE_SAMPLES),
                           what="the showcase and side-panel pages are shown")

    def setUp(self):
        # A failed test may leave boxes open; they must not spoil the next
        # one. (Added first, so it runs after the failure's screenshots.)
        self.addCleanup(lambda: self.session.program.alive() and self.windows.close_all())
        super().setUp()

    def close_box(self, box, how):
        s = self.session
        if how == "ok":
            s.program.move_root(*ok_button(box))
            s.display.run("xdotool", "click", "1")
        else:
            s.program.key(how)
        self.windows.wait_until_no_box()
        s.wait_until(lambda: self.windows.active_window() == s.program.window,
                     "the main window is active again after the box closed")

    def right_press_opens_box(self, point, page, how="Return"):
        """A right press at client `point` opens exactly one box; closing it
        with `how` leaves no box; no page (`page` the one under the pointer)
        reports the press."""
        s = self.session
        mark = s.demo.mark()
        s.program.move(*point)
        s.program.press(3)
        try:
            box = self.windows.wait_for_box()
        finally:
            s.program.release(3)
        self.wait_for_box_text(box)
        self.assertEqual(box.name, mw.TITLE)
        self.assertEqual(box.transient_for, s.program.window, "the box belongs to the main window")
        self.assertEqual(self.windows.active_window(), box.id, "the box is the active window")
        self.close_box(box, how)
        self.assert_page_saw_no_right_press(point, page, mark)
        return box

    def wait_for_box_text(self, box):
        """Until the box shows its one line, naming the company site."""
        def mismatch(shot):
            differ = message_boxes.text_mismatch(shot, box)
            return None if differ is not None and differ <= TEXT_MATCH_LIMIT else (
                f"{differ} pixels differ from {message_boxes.BOX_TEXT!r} as GTK draws it")
        self.session.wait_for_shot(mismatch, "the box shows its text", timeout=3,
                                   label="box open")

    def assert_page_saw_no_right_press(self, point, page, mark):
        """Turns the wheel over `page` as a marker, then looks at every report
        of any page since `mark` (a hidden pane's page must not see it either)."""
        s = self.session
        s.program.move(*point)
        s.display.run("xdotool", "click", "5")
        page_events.wait_for_event(s, mark, "wheel", page=page)
        reports = page_events.events(s.demo, mark)
        leaked = page_events.right_button_reports(reports)
        self.assertEqual(leaked, [], "the right press reached a page; all reports: "
                         f"{[str(e) for e in reports]}")

    def assert_no_box_for(self, seconds=QUIET):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            found = self.windows.boxes()
            if found:
                self.session.snap("unexpected box")
                raise AssertionError(f"{len(found)} box(es) open, e.g. {found[0]}")
            time.sleep(0.05)

    def assert_right_presses_open_no_box(self, places):
        """A right press at each (what, client point) opens no box."""
        s = self.session
        for what, point in places:
            with self.subTest(what):
                s.program.move(*point)
                s.program.press(3)
                try:
                    self.assert_no_box_for()
                finally:
                    s.program.release(3)


class GuardedPanesTest(GuardTestCase):
    """The three panes one after the other, as the window changes."""

    def test_each_pane_is_guarded_as_the_window_changes(self):
        s = self.session
        with self.subTest("showcase pane, overlay up"):
            self.right_press_opens_box(OVER_THE_OVERLAY, SHOWCASE_PAGE, "Return")
        with self.subTest("side-panel pane"):
            self.right_press_opens_box(IN_THE_SIDE_PANE, SIDE_PAGE, "Escape")
        with self.subTest("main pane, where the overlay was"):
            main_pane.show(s, MAIN_PAGE)
            self.right_press_opens_box(OVER_THE_OVERLAY, MAIN_PAGE, "ok")
        with self.subTest("widened main pane, side panel closed"):
            s.program.click(*SIDE_PANEL_CLOSE_MARK)
            s.wait_for_colours(main_pane.samples(pages.colour(MAIN_PAGE),
                                                 [IN_THE_WIDENED_MAIN_PANE, (900, 600)]),
                               what="the main pane widens over the closed side panel")
            self.right_press_opens_box(IN_THE_WIDENED_MAIN_PANE, MAIN_PAGE, "Return")


class OverlayEdgeTest(GuardTestCase):
    """Right presses outside the panes while the overlay is up."""

    PLACES = [
        ("showcase panel's left edge", (0, 400)),
        ("showcase panel's bottom edge", (400, 629)),
        ("skin, title band", (237, 60)),
    ]

    def test_right_press_outside_the_panes_opens_no_box(self):
        self.assert_right_presses_open_no_box(self.PLACES)
        # The guard is alive all the while.
        self.right_press_opens_box(OVER_THE_OVERLAY, SHOWCASE_PAGE)


class MainPaneGuardTest(GuardTestCase):
    """The main pane showing an ordinary portal page, the overlay hidden."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        main_pane.show(cls.session, MAIN_PAGE)

    def test_enter_escape_and_ok_close_the_box(self):
        for how in ("Return", "Escape", "ok"):
            with self.subTest(closed_by=how):
                self.right_press_opens_box(main_pane.CLICK_POINT, MAIN_PAGE, how)

    def test_right_press_on_the_box_itself_opens_no_other(self):
        s = self.session
        mark = s.demo.mark()
        s.program.move(*main_pane.CLICK_POINT)
        s.program.press(3)
        try:
            box = self.windows.wait_for_box()
        finally:
            s.program.release(3)
        s.program.move_root(box.x + 30, box.y + 20)      # on the box's text
        s.display.run("xdotool", "click", "3")
        time.sleep(QUIET)
        self.assertEqual([b.id for b in self.windows.boxes()], [box.id])
        self.close_box(box, "Return")
        self.assert_page_saw_no_right_press(main_pane.CLICK_POINT, MAIN_PAGE, mark)

    def test_quick_right_presses_open_one_box_at_a_time(self):
        # (what, presses, milliseconds between them)
        cases = [("double click", 2, 60), ("burst of 20", 20, 25)]
        s = self.session
        for what, presses, delay in cases:
            with self.subTest(what):
                mark = s.demo.mark()
                s.program.move(*main_pane.CLICK_POINT)
                with BoxCounter(self.windows) as counter:
                    s.display.run("xdotool", "click", "--repeat", str(presses),
                                  "--delay", str(delay), "3")
                    box = self.windows.wait_for_box()
                    time.sleep(1.0)             # every press has arrived by now
                    s.snap(f"{what}: box open")
                    self.close_box(box, "Return")
                    time.sleep(1.5)             # a press held back would open a box now
                self.assertEqual(counter.most_at_once, 1,
                                 f"boxes open at once at most (in {counter.polls} looks)")
                self.assertLessEqual(len(counter.seen), presses)
                self.assertEqual(len(counter.seen), 1,
                                 "every press after the first came while its box was open; "
                                 "none may open a box of its own later")
                self.assert_page_saw_no_right_press(main_pane.CLICK_POINT, MAIN_PAGE, mark)

    def test_other_input_reaches_the_page(self):
        s = self.session
        at = main_pane.CLICK_POINT

        def right_release():
            # The press is caught and its box closed while the button is
            # still down; only the release then goes to the page.
            s.program.move(*at)
            s.program.press(3)
            try:
                box = self.windows.wait_for_box()
                s.program.key("Return")
                self.windows.wait_until_no_box()
            finally:
                s.program.release(3)
            return box

        # (what, input, [(report type, button, key)] the page must send)
        cases = [
            ("right release", right_release, [("mouseup", "2", None)]),
            ("left button", lambda: s.program.click(*at, button=1),
             [("mousedown", "0", None), ("mouseup", "0", None)]),
            ("middle button", lambda: s.program.click(*at, button=2),
             [("mousedown", "1", None), ("mouseup", "1", None), ("auxclick", "1", None)]),
            ("wheel", lambda: s.program.click(*at, button=5), [("wheel", None, None)]),
        ]
        for what, give, expected in cases:
            with self.subTest(what):
                mark = s.demo.mark()
                opened = give()
                for type_, button, key in expected:
                    page_events.wait_for_event(s, mark, type_, button, key, page=MAIN_PAGE)
                if not opened:
                    self.assert_no_box_for(0.3)

    def test_the_menu_keys_get_the_right_buttons_answer(self):
        """The keyboard's way to a page's menu (the menu key, Shift+F10) gets
        the guard's box, as the right button does; neither the page nor the
        engine's own menu sees it."""
        s = self.session
        at = main_pane.CLICK_POINT
        for key in ("Menu", "shift+F10"):
            with self.subTest(key=key):
                s.program.click(*at)                # the page takes the keyboard focus
                mark = s.demo.mark()
                s.program.key(key)
                box = self.windows.wait_for_box()
                self.wait_for_box_text(box)
                s.program.key("Return")
                self.windows.wait_until_no_box()
                # A wheel turn as the marker: the page saw no menu asked for.
                s.program.move(*at)
                s.display.run("xdotool", "click", "5")
                page_events.wait_for_event(s, mark, "wheel", page=MAIN_PAGE)
                reports = [str(e) for e in page_events.events(s.demo, mark)]
                self.assertFalse([r for r in reports if "contextmenu" in r or "ContextMenu" in r],
                                 f"the page saw the menu key: {reports}")

    def test_right_press_outside_the_panes_opens_no_box(self):
        places = [
            ("skin, title band", (237, 60)),
            ("skin, status band", (300, 654)),
            ("tile b4", mw.TILE["b4"].centre),
            ("toolbar, empty part", (800, 132)),
            ("side panel's header", (800, 170)),
        ]
        s = self.session
        self.assert_right_presses_open_no_box(places)
        self.right_press_opens_box(main_pane.CLICK_POINT, MAIN_PAGE)


class CloseWithBoxOpenTest(GuardTestCase):
    """Closing the main window from outside (a taskbar, the window manager)
    while the box is open. Each test has a program run of its own."""

    def setUp(self):
        super().setUp()
        s = self.session
        if not s.program.alive():
            s.start_program()
        s.wait_for_colours(main_pane.samples(pages.colour(SHOWCASE_PAGE), [OVER_THE_OVERLAY]),
                           what="the showcase page is shown")

    def close_and_wait(self, what):
        s = self.session
        request_close(s.display.name, s.program.window)
        try:
            return s.program.wait_exit(5)
        except AssertionError:
            s.snap("still running after the close request")
            raise AssertionError(
                f"the program did not end within 5 s of the window manager's close request "
                f"{what}; boxes on the screen: {self.windows.boxes()}") from None

    def test_close_request_without_a_box_ends_the_program(self):
        # The same request with no box open: shows that the request itself works.
        self.assertEqual(self.close_and_wait("with no box open"), 0)

    def test_closing_the_main_window_ends_the_program_with_status_0(self):
        s = self.session
        s.program.move(*OVER_THE_OVERLAY)
        s.program.press(3)
        try:
            self.windows.wait_for_box()
        finally:
            s.program.release(3)
        self.assertEqual(self.close_and_wait("while the box was open"), 0)


if __name__ == "__main__":
    unittest.main()
