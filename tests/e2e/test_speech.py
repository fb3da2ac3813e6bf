"""What a teacher hears from a real screen reader (Orca, started once for
the module before the program, on the test's own accessibility bus): Enter
on a tile tells the end of the load and the new page's title, and the keys
are then in that page; the find count is spoken as it comes; the menu key
in a page gets the right button's answer, never the engine's menu. Runs
under /usr/bin/python3, which has pyatspi."""

import re
import unittest

from accessibility_bus import AccessibilityBus
from harness import E2ETestCase, pages
from screen_reader import ScreenReaderSpeech

BUS = None


def setUpModule():
    global BUS
    BUS = AccessibilityBus().start()
    unittest.addModuleCleanup(BUS.stop)


class SpeechTest(E2ETestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        cls.program_env = BUS.program_env
        super().setUpClass()
        # The reader first, as on a desktop where it runs from the log-in on.
        cls.orca = ScreenReaderSpeech(BUS, cls.session.display.env).start()
        cls.addClassCleanup(cls.orca.cleanup)
        cls.session.start_program()
        cls.orca.wait_for(lambda text: "Velmaro资源平台" in text, "the window named")

    def test_1_enter_on_a_tile_says_the_page_and_gives_it_the_keys(self):
        s, orca = self.session, self.orca
        s.program.key("Tab")
        s.program.key("Tab")
        orca.wait_for(lambda text: "云盘资源" in text, "Tab reaching 云盘资源")
        mark = orca.mark()
        demo_mark = s.demo.mark()
        s.program.key("Return")
        s.demo.wait_for(re.escape(pages.PORTAL_ROOT + "showlist.aspx?c=303"), server="portal",
                        since=demo_mark)
        said = orca.wait_for(lambda text: "状态：加载完成！" in text, "the load's end", since=mark)
        self.assertIn(pages.title(pages.PORTAL_ROOT + "showlist.aspx?c=303"), said,
                      "the new page named with it")
        # The next Tab is the page's: its first link.
        mark = orca.mark()
        s.program.key("Tab")
        orca.wait_for(lambda text: "高中物理课件.pdf" in text, "the page's first link", since=mark)

    def test_2_the_find_count_is_spoken(self):
        s, orca = self.session, self.orca
        mark = orca.mark()
        s.program.key("ctrl+f")
        s.program.type("pdf")
        orca.wait_for(lambda text: re.search(r"第 \d+ 项，共 \d+ 项", text), "the count",
                      since=mark)
        s.program.key("Escape")

    def test_3_the_menu_key_gets_the_right_buttons_answer(self):
        s, orca = self.session, self.orca
        # The box of the right-button guard, titled with the program's name.
        box = "Velmaro资源平台 dialog"
        for key in ("Menu", "shift+F10"):
            with self.subTest(key=key):
                mark = orca.mark()
                s.program.key(key)
                orca.wait_for(lambda text: box in text, f"the guard's box for {key}", since=mark)
                s.program.key("Return")
                orca.wait_for(lambda text: "Velmaro资源平台 frame" in text,
                              "back in the window after the box", since=mark)
                self.assertFalse([t for t in orca.spoken()[mark:]
                                  if re.search(r"\bBack\b|Reload|menu", t)],
                                 "the engine's own menu")

if __name__ == "__main__":
    unittest.main()
