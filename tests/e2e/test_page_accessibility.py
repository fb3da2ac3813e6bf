"""The pages reach a screen reader on the same accessibility bus as the
frame, whichever way the program finds it. Here the program's D-Bus session
knows no accessibility bus (it cannot start one), while at-spi's bus
launcher, on a session of the test's own, names its bus on the display's
root window, where the frame's bridge finds it: what the pages hold must
be there too. Runs under /usr/bin/python3, which has pyatspi."""

import re
import unittest

from accessibility_bus import AccessibilityBus, SessionBusWithoutAccessibility
from harness import E2ETestCase, pages


class PagesOnTheFramesBusTest(E2ETestCase):
    start_program = False

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        display = {"DISPLAY": cls.session.display.name}
        cls.bus = AccessibilityBus().start(display_env=display)
        cls.addClassCleanup(cls.bus.stop)
        bare = SessionBusWithoutAccessibility()
        cls.addClassCleanup(bare.stop)
        cls.reader = cls.bus.reader()
        cls.addClassCleanup(cls.reader.close)
        cls.session.start_program(
            program_env={"DBUS_SESSION_BUS_ADDRESS": bare.address, "NO_AT_BRIDGE": "0"})

    def test_the_pages_are_read_where_the_frame_is(self):
        s, reader = self.session, self.reader
        app = reader.application(s.program.pid)
        s.demo.wait_for(re.escape(pages.SITE_ROOT + "res_right.aspx"), server="site")

        side_page = pages.title(pages.SITE_ROOT + "res_right.aspx")

        def headings():
            """The headings of the side panel's page as the reader finds them."""
            found = []
            for document in reader.find_all(app, role="document web", name=side_page):
                found += [reader._role_and_name(o)[1] for _, o in reader.walk(document, stop_at=())
                          if reader._role_and_name(o)[0] == "heading"]
            return found

        # Its document (the frame's side) is there at once; what the page
        # holds (its web process's side) must follow.
        s.wait_until(lambda: reader.find_all(app, role="document web", name=side_page),
                     "the side panel's document")
        s.wait_until(lambda: side_page in headings(), "the side panel's heading on the frame's bus",
                     timeout=30)


if __name__ == "__main__":
    unittest.main()
