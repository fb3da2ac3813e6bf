"""The panes' browser keys, end to end: real key presses (xdotool) into the
real program, read back from the demo servers' log (reloads, the cache
bypass's headers), the main pane's pixels (history, the find box and its
count, zoom measured on a square of known size) and the windows on the
screen (the print dialog). One row of the table per key."""

import re
import time
import unittest
import urllib.parse
import urllib.request

import demo_pause
import main_pane
import main_window as mw
import pane_keys
import status_line
from harness import E2ETestCase, pages
from message_boxes import Windows

PANE = pages.PORTAL_ROOT + "pane/"
TILE_ADDRESS = re.escape(main_pane.TILE_ADDRESS)
SIDE_ADDRESS = re.escape(pages.SITE_ROOT + "res_right.aspx")
HOME_ADDRESS = re.escape(pages.PORTAL_ROOT + mw.HOME_PAGE)
SIDE_POINT = (810, 600)            # the side panel's page, below its text
FIND_LINE_X = 20                    # where the find page's lines begin


class PaneKeysTest(E2ETestCase):
    """One program for all rows: each row starts from what the one before
    left, as a user's session would."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.figures = []

    @classmethod
    def tearDownClass(cls):
        # Figures for the issue note; no test fails on a time.
        for line in cls.figures:
            print("figure:", line)
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        self.windows = Windows(self.session)

    def key(self, *names):
        self.session.program.key(*names)

    def last_headers(self, target):
        demo = self.session.demo
        url = (f"http://127.0.0.1:{demo.portal_port}/__demo/headers?"
               + urllib.parse.urlencode({"path": target}))
        with urllib.request.urlopen(url, timeout=10) as answer:
            return answer.read().decode()

    def dismiss_other_windows(self):
        for _ in range(20):
            if not self.windows.others():
                return
            self.key("Escape")
            time.sleep(0.2)

    def reload_row(self, keys, pattern, server, bypass):
        s = self.session
        mark = s.demo.mark()
        pressed = time.monotonic()
        self.key(*keys)
        request = s.demo.wait_for(pattern, server=server, method="GET", since=mark)
        self.figures.append(f"{'+'.join(keys)}: request {1000 * (request.time - pressed):.0f} ms "
                            f"after the key")
        headers = self.last_headers(request.target) if server == "portal" else ""
        if bypass:
            self.assertIn("no-cache", headers, f"{keys}: no cache bypass in\n{headers}")
        elif server == "portal":
            self.assertNotIn("no-cache", headers, f"{keys}: a plain reload bypassed the cache")
        return mark

    def test_1_reload_keys(self):
        s = self.session
        main_pane.show(s, main_pane.TILE_ADDRESS)
        rows = [
            # keys, what has the keyboard, request, server, cache bypassed
            (("F5",), "the frame (no pane clicked yet)", TILE_ADDRESS, "portal", False),
            (("F5",), "the main pane", TILE_ADDRESS, "portal", False),
            (("ctrl+r",), "the main pane", TILE_ADDRESS, "portal", False),
            (("ctrl+F5",), "the main pane", TILE_ADDRESS, "portal", True),
            (("ctrl+shift+r",), "the main pane", TILE_ADDRESS, "portal", True),
            (("F5",), "the side panel", SIDE_ADDRESS, "site", False),
        ]
        for keys, focus, pattern, server, bypass in rows:
            with self.subTest(keys=keys, focus=focus):
                if focus == "the main pane":
                    s.program.click(*main_pane.CLICK_POINT)
                elif focus == "the side panel":
                    # Its page opens a pop-up on a click: whatever that shows goes.
                    s.program.click(*SIDE_POINT)
                    time.sleep(1.0)
                    self.dismiss_other_windows()
                mark = self.reload_row(keys, pattern, server, bypass)
                other = "site" if server == "portal" else "portal"
                time.sleep(0.3)
                self.assertEqual([r for r in s.demo.requests(server=other, since=mark)
                                  if not r.target.startswith("/__event")], [],
                                 f"{keys} in {focus} reloaded another pane too")

    def test_2_history_and_stop(self):
        s = self.session
        showlist = main_pane.samples(pages.colour(main_pane.TILE_ADDRESS))
        home = main_pane.samples(mw.portal_colour(mw.HOME_PAGE))
        main_pane.show(s, main_pane.TILE_ADDRESS)
        mark = s.demo.mark()
        s.program.click(*mw.centre(mw.HOME))
        s.demo.wait_for(HOME_ADDRESS, server="portal", since=mark)
        s.wait_for_colours(home, what="Home's page")
        s.program.click(*main_pane.CLICK_POINT)
        for keys, colours, what in [(("alt+Left",), showlist, "back to the tile's page"),
                                    (("alt+Right",), home, "forward to Home's page"),
                                    (("alt+Right",), home, "no entry: nothing, no box")]:
            with self.subTest(keys=keys, what=what):
                self.key(*keys)
                s.wait_for_colours(colours, what=what)
                time.sleep(0.5)
                self.assertEqual(self.windows.others(), [], f"{keys} opened a window")
                s.wait_for_colours(colours, what=what)
        with self.subTest(keys=("Escape",), what="stops the load"):
            mark = s.demo.mark()
            with demo_pause.paused(s.demo):
                self.key("F5")
                status_line.wait_for(s, "loading")
                self.key("Escape")
                status_line.wait_for(s, "complete")
            # The answer that comes afterwards is not shown.
            time.sleep(1.5)
            s.wait_for_colours(home, what="Home's page, as before the stopped reload")
            self.assertEqual(status_line.read(s.snap("after stop")), "complete")

    FIND_CASES = [
        # (page, text, [(keys, the place of the match shown, of how many)])
        (PANE + "find.aspx", "教案",
         [((), 1, 7), (("F3",), 2, 7), (("F3",), 3, 7), (("shift+F3",), 2, 7), (("F3",), 3, 7)]),
        # The cloud-disk page's two videos, through the last and round again.
        (main_pane.TILE_ADDRESS, "视频",
         [((), 1, 2), (("F3",), 2, 2), (("F3",), 1, 2), (("shift+F3",), 2, 2)]),
        # Text the page does not show is not counted.
        (PANE + "find_hidden.aspx", "教案",
         [((), 1, 3), (("F3",), 2, 3), (("F3",), 3, 3), (("shift+F3",), 2, 3)]),
    ]

    def test_3_find_box_counts_its_matches(self):
        s = self.session
        for page, word, rows in self.FIND_CASES:
            with self.subTest(page=page):
                main_pane.show(s, page)
                s.program.click(*main_pane.CLICK_POINT)
                self.key("ctrl+f")
                s.wait_until(lambda: pane_keys.find_bar_left(s.snap("find box")) is not None,
                             "the find box opens")
                self.key("ctrl+a")           # whatever the box held before
                for character in word:       # one at a time: xdotool maps each to a key
                    s.program.type(character)
                    time.sleep(0.3)
                for keys, place, total in rows:
                    self.find_row(keys, place, total)
                shot = s.snap(f"find box on {page}")
                shot.save_png(s.save_artifacts(self.id()) / f"find-box-{total}.png")
                self.key("Escape")
                s.wait_until(lambda: pane_keys.find_bar_left(s.snap("find box closed")) is None,
                             "Esc closes the find box")

    def find_row(self, keys, place, total):
        """After `keys`, the count says `place` of `total`, and the match the
        page marks as the one shown is that one in reading order."""
        s = self.session
        text = f"第 {place} 项，共 {total} 项"
        with self.subTest(keys=keys, count=text):
            if keys:
                self.key(*keys)

            def mismatch(shot):
                differ = pane_keys.count_mismatch(shot, text)
                if differ is None or differ > 2:
                    return f"the count differs from {text!r} in {differ} pixels"
                marks = pane_keys.marked_matches(shot)
                if marks.count(True) != 1 or len(marks) != total or \
                        marks.index(True) + 1 != place:
                    return f"the marks on the page, in reading order: {marks}"
                return None
            shot = s.wait_for_shot(mismatch, f"the count reads {text} over that match", label=text)
            # The count reads this and no other.
            other = f"第 {place % total + 1} 项，共 {total} 项"
            self.assertGreater(pane_keys.count_mismatch(shot, other), 10)

    def test_4_print_key_opens_the_print_dialog(self):
        s = self.session
        main_pane.show(s, main_pane.TILE_ADDRESS)
        s.program.click(*main_pane.CLICK_POINT)
        self.key("ctrl+p")
        dialog = s.wait_until(
            lambda: [w for w in self.windows.others() if w.name == mw.TITLE and w.width > 400],
            "the print dialog opens")[0]
        self.assertEqual(dialog.transient_for, s.program.window)
        self.key("ctrl+p")                 # a second press: still one dialog
        time.sleep(1.0)
        self.assertEqual(len([w for w in self.windows.others() if w.width > 400]), 1)
        self.key("Escape")
        s.wait_until(lambda: not self.windows.others(), "Esc closes the print dialog")
        with self.subTest("a page's own window.print()"):
            main_pane.show(s, PANE + "prints.aspx")
            s.program.click(*main_pane.CLICK_POINT)
            dialog = s.wait_until(
                lambda: [w for w in self.windows.others() if w.name == mw.TITLE and w.width > 400],
                "the page's print opens the print dialog")[0]
            self.assertEqual(dialog.transient_for, s.program.window)
            self.key("Escape")
            s.wait_until(lambda: not self.windows.others(), "Esc closes the print dialog")

    def test_5_zoom_steps_and_stays_across_pages(self):
        s = self.session
        main_pane.show(s, PANE + "zoom.aspx", wait_colour=False)
        s.program.click(*main_pane.CLICK_POINT)

        def wait_width(width, what):
            return s.wait_until(
                lambda: pane_keys.zoom_box_width(s.snap(what)) == width and width,
                f"{what}: the 100-pixel square {width} pixels wide",
                timeout=8)

        wait_width(100, "at 100 %")
        page_colour = pages.colour(PANE + "zoom.aspx")

        def indicator(shot, text):
            return pane_keys.zoom_indicator_mismatch(shot, text, page_colour)

        def wait_indicator(text, what):
            def mismatch(shot):
                differ = indicator(shot, text)
                return None if differ is not None and differ <= 2 else \
                    f"the zoom indicator differs from {text!r} in {differ} pixels"
            return s.wait_for_shot(mismatch, what, timeout=5, label=text)

        self.assertIsNone(indicator(s.snap("at 100 %"), "100%"), "an indicator at 100 %")
        rows = [(("ctrl+plus",), 110), (("ctrl+equal",), 125), (("ctrl+minus",), 110),
                ("wheel up", 125), ("wheel down", 110), (("ctrl+0",), 100),
                (("ctrl+plus",) * 3, 150)]
        for keys, width in rows:
            with self.subTest(keys=keys, width=width):
                if keys in ("wheel up", "wheel down"):
                    s.display.run("xdotool", "keydown", "ctrl", "click",
                                  "4" if keys == "wheel up" else "5", "keyup", "ctrl")
                else:
                    for k in keys:
                        self.key(k)
                        time.sleep(0.1)
                if width == 100:
                    # Back at the normal size: the indicator goes at once.
                    shot = s.wait_for_shot(
                        lambda shot: None if indicator(shot, "100%") is None else "still shown",
                        "no zoom indicator at 100 %", timeout=1.0)
                else:
                    shot = wait_indicator(f"{width}%", f"the indicator reads {width}%")
                    other = f"{width + 15}%"
                    self.assertGreater(indicator(shot, other), 10, f"it also reads {other}")
                wait_width(width, f"after {keys}")
                self.figures.append(f"zoom after {keys}: square {width} px wide")
        with self.subTest("the indicator is short-lived"):
            s.wait_until(lambda: indicator(s.snap("indicator gone"), "150%") is None,
                         "the indicator goes by itself", timeout=4)
            wait_width(150, "still at 150 % without the indicator")
        with self.subTest("kept while the pane navigates"):
            mark = s.demo.mark()
            s.program.click(*mw.TILE["b2"].centre)
            s.demo.wait_for(TILE_ADDRESS, server="portal", since=mark)
            time.sleep(1.0)
            wait_width(150, "the page opened again")
        self.key("ctrl+0")
        wait_width(100, "reset")

    def test_6_keys_the_page_keeps_stay_the_pages(self):
        s = self.session
        main_pane.show(s, PANE + "keeps_keys.aspx")
        s.program.click(*main_pane.CLICK_POINT)
        mark = s.demo.mark()
        for keys in (("F5",), ("ctrl+f",), ("ctrl+p",)):
            self.key(*keys)
        # A key the page lets through, to have something to wait for.
        self.key("ctrl+r")
        s.demo.wait_for(TILE_ADDRESS, server="portal", since=mark)
        time.sleep(1.0)
        self.assertEqual(len(s.demo.requests(TILE_ADDRESS, server="portal", since=mark)), 1,
                         "the page's own F5 reloaded the pane")
        self.assertIsNone(pane_keys.find_bar_left(s.snap("no find box")),
                          "the page's own Ctrl+F opened the find box")
        self.assertEqual(self.windows.others(), [], "the page's own Ctrl+P opened a dialog")


if __name__ == "__main__":
    unittest.main()
