"""One whole run of the program as a teacher makes it: start, every tile
and Home, a pop-up, a download to its end, and closing with the close
glyph, which ends the program with status 0. scripts/sanitized-tests runs
it against the sanitized program too, where the program's own end is what
lets the leak checker look at everything the run left."""

import re
import unittest
from pathlib import Path

import main_pane
import main_window as mw
import test_download_progress as downloads
from harness import E2ETestCase, pages
from message_boxes import Windows

SANITIZER_REPORTS = ("AddressSanitizer", "LeakSanitizer", "runtime error:")


class WholeRunTest(E2ETestCase):

    def test_start_tiles_popup_download_close(self):
        s = self.session
        for tile in [t for t in mw.TILES if t.name != "b8"]:
            mark = s.demo.mark()
            s.program.click(*tile.centre)
            s.demo.wait_for(re.escape(pages.PORTAL_ROOT + tile.page), server="portal", since=mark)
            s.wait_for_colours(main_pane.samples(tile.colour), what=f"{tile.name}'s page")

        popup = pages.POPUP_ROOT + "target_a.aspx"
        main_pane.show(s, pages.POPUP_ROOT + "click_open")
        s.program.click(*main_pane.CLICK_POINT)
        s.wait_for_colours(main_pane.samples(pages.colour(popup)), what="the pop-up in the main pane")

        windows = Windows(s)
        main_pane.show(s, main_pane.TILE_ADDRESS)
        before = {w.id for w in windows.others()}
        s.program.click(*downloads.SLOW_LINK)
        dialog = s.wait_until(lambda: [w for w in windows.others()
                                       if w.id not in before and w.name == "保存文件"],
                              "the save question", timeout=20)[0]
        s.display.run("xdotool", "windowactivate", "--sync", str(dialog.id), check=False)
        s.program.key("Return")
        target = Path(s.program.home) / "Downloads" / downloads.SLOW_FILE
        s.wait_until(target.exists, "the downloaded file in place", timeout=60)

        s.program.click(*mw.centre(mw.CLOSE))
        status = s.program.wait_exit(timeout=60)
        output = s.program.output()
        self.assertEqual(status, 0, output)
        self.assertFalse([r for r in SANITIZER_REPORTS if r in output], output)


if __name__ == "__main__":
    unittest.main()
