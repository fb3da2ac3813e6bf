"""A short run through what a user does first, for a build on a machine
where the full suite takes too long (the arm64 build under emulation runs
this one): the window comes up with the showcase and the side panel, a
tile opens its page, a page's pop-up lands in the main pane, a file
downloads complete, and the close glyph ends the program with status 0."""

import re
import sys
import unittest
from pathlib import Path

import main_pane
import main_window as mw
from harness import REPO, E2ETestCase, pages
from message_boxes import Windows
from test_popups import wait_for_start_pages

sys.path.insert(0, str(REPO))
from demo import download  # noqa: E402

FILE_LINK = (100, 269)             # the first link of the cloud page: download.aspx?id=1


class SmokeTest(E2ETestCase):

    def test_start_tile_popup_download_close(self):
        s = self.session
        with self.subTest("start"):
            wait_for_start_pages(s)

        with self.subTest("a tile"):
            tile = mw.TILE["b3"]
            mark = s.demo.mark()
            s.program.click(*tile.centre)
            s.demo.wait_for(re.escape(pages.PORTAL_ROOT + tile.page), server="portal", since=mark)
            s.wait_for_colours(main_pane.samples(tile.colour), what="the tile's page in the main pane")

        with self.subTest("a pop-up"):
            main_pane.show(s, pages.POPUP_ROOT + "click_open")
            mark = s.demo.mark()
            s.program.click(*main_pane.CLICK_POINT)
            target = pages.POPUP_ROOT + "target_a.aspx"
            s.demo.wait_for(re.escape(target), method="GET", since=mark)
            s.wait_for_colours(main_pane.samples(pages.colour(target)), what="the pop-up in the main pane")

        with self.subTest("a download"):
            windows = Windows(s)
            main_pane.show(s, main_pane.TILE_ADDRESS)
            s.program.click(*FILE_LINK)
            dialog = s.wait_until(lambda: [w for w in windows.others() if w.name == "保存文件"],
                                  "the save question", timeout=20)[0]
            s.display.run("xdotool", "windowactivate", "--sync", str(dialog.id), check=False)
            s.program.key("Return")
            saved = Path(s.program.home) / "Downloads" / download.FILE_NAME
            s.wait_until(lambda: saved.exists() and saved.stat().st_size == download.FILE_SIZE,
                         "the file complete in Downloads", timeout=30)
            self.assertEqual(saved.read_bytes(), download.body())
            # The downloads window goes with Esc.
            s.wait_until(lambda: [w for w in windows.others() if w.name == "下载"], "the downloads window")
            for window in [w for w in windows.others() if w.name == "下载"]:
                s.display.run("xdotool", "windowactivate", "--sync", str(window.id), check=False)
                s.program.key("Escape")
            s.wait_until(lambda: not windows.others(), "no window left beside the main one")

        with self.subTest("close"):
            s.program.click(*mw.centre(mw.CLOSE))
            self.assertEqual(s.program.wait_exit(), 0, s.program.output())


if __name__ == "__main__":
    unittest.main()
