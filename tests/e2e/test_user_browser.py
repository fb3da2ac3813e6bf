"""A new window asked for by the side panel's page goes to the user's own
browser, and the click is never silent: the status line says for a moment
which browser took the page, and a box with the address to copy says when
none could. The desktop's default browser is this test's own: a desktop
entry and a mimeapps.list in a data folder put first in XDG_DATA_DIRS, the
way the desktop's settings tell the program (through GIO) which application
opens web addresses, in place of the test desktop's stand-ins."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import main_window as mw
import page_events
import status_line
from harness import E2ETestCase, pages
from message_boxes import Windows
from processes import test_desktop
from test_popups import SIDE_PAGE, wait_for_start_pages

DATA_DIR = tempfile.mkdtemp(prefix="velmaro-e2e-desktop-")
APPLICATIONS = os.path.join(DATA_DIR, "applications")
BROWSER_LOG = os.path.join(DATA_DIR, "browser.log")
BROWSER_NAME = "测试浏览器"
HANDED_NOTE = f"已将网页交给浏览器“{BROWSER_NAME}”打开"
SIDE_POINT = (800, 560)              # on the side panel's page, below 点击查看详情
POPUP = pages.SITE_ROOT + "res_popup.aspx"

# What the browser's command does with the address it is given.
LOGS_AND_STAYS = f'#!/bin/sh\necho "$1" >> "{BROWSER_LOG}"\nexec sleep 60\n'
LOGS_AND_FAILS = f'#!/bin/sh\necho "$1" >> "{BROWSER_LOG}"\nexit 1\n'


def set_default_browser(script):
    """Makes `script` the desktop's default browser; None: none at all."""
    shutil.rmtree(APPLICATIONS, ignore_errors=True)
    os.makedirs(APPLICATIONS)
    if os.path.exists(BROWSER_LOG):
        os.remove(BROWSER_LOG)
    if script is None:
        return
    command = os.path.join(DATA_DIR, "browser.sh")
    with open(command, "w") as f:
        f.write(script)
    os.chmod(command, 0o755)
    with open(os.path.join(APPLICATIONS, "velmaro-test-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=%s\nExec=%s %%u\n"
                "MimeType=x-scheme-handler/http;x-scheme-handler/https;\n"
                % (BROWSER_NAME, command))
    with open(os.path.join(APPLICATIONS, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/http=velmaro-test-browser.desktop\n"
                "x-scheme-handler/https=velmaro-test-browser.desktop\n")


def browser_log():
    if not os.path.exists(BROWSER_LOG):
        return []
    with open(BROWSER_LOG) as f:
        return f.read().split()


def clipboard_text(display):
    """The clipboard's text on the display (read through GTK: the system's
    Python has it)."""
    script = ("import gi; gi.require_version('Gtk', '3.0');"
              "from gi.repository import Gtk, Gdk;"
              "print(Gtk.Clipboard.get(Gdk.SELECTION_CLIPBOARD).wait_for_text() or '')")
    return subprocess.run(["/usr/bin/python3", "-c", script], env=display.env,
                          capture_output=True, text=True, timeout=20).stdout.strip()


class UserBrowserTest(E2ETestCase):
    """One program run per desktop: what the browser does is read at start."""

    # In place of the test desktop's stand-ins; the machine's data folders
    # without their applications, so that no installed browser is picked.
    program_env = {"XDG_DATA_DIRS": ":".join([DATA_DIR] + test_desktop.machine_data_dirs())}

    CASES = [
        # (desktop, its default browser, the browser gets the address, a box says it failed)
        ("no browser installed", None, False, True),
        ("a browser that starts", LOGS_AND_STAYS, True, False),
        ("a browser that exits at once", LOGS_AND_FAILS, True, True),
    ]

    @classmethod
    def tearDownClass(cls):
        super().tearDownClass()
        shutil.rmtree(DATA_DIR, ignore_errors=True)

    def notices(self, windows):
        return [w for w in windows.others()
                if w.name == mw.TITLE and w.transient_for == self.session.program.window]

    def test_a_new_window_is_never_silent(self):
        s = self.session
        for desktop, script, launched, fails in self.CASES:
            with self.subTest(desktop):
                set_default_browser(script)
                s.start_program()
                windows = Windows(s)
                wait_for_start_pages(s)
                mark = s.demo.mark()
                s.program.click(*SIDE_POINT)
                page_events.wait_for_event(s, mark, "mouseup", "0", page=SIDE_PAGE)
                if launched:
                    s.wait_until(lambda: browser_log(), "the browser is started", timeout=10)
                    self.assertEqual([re.sub(r"^http://[^/]+", "", a) for a in browser_log()],
                                     [POPUP], "the browser gets the pop-up's address, once")
                if launched and not fails:
                    def not_the_note(shot):
                        differ = status_line.text_mismatch(shot, HANDED_NOTE)
                        return None if differ <= status_line.MATCH_LIMIT else \
                            f"{differ} pixels differ from {HANDED_NOTE!r}"
                    s.wait_for_shot(not_the_note, "the status line names the browser", timeout=10)
                    # Then the line shows what it showed before: no load of the main pane.
                    status_line.wait_for(s, "initial", timeout=10)
                    time.sleep(2.0)
                    self.assertEqual(self.notices(windows), [], "a box though the browser started")
                if fails:
                    box = s.wait_until(lambda: self.notices(windows), "a box says so", timeout=10)
                    self.assertEqual(len(box), 1, "one box, not one per attempt")
                    # Only the box: the status line never says the browser took it.
                    for _ in range(6):
                        differ = status_line.text_mismatch(s.snap("the status line"), HANDED_NOTE)
                        self.assertGreater(differ, status_line.MATCH_LIMIT,
                                           "the status line says the failed browser took the page")
                        time.sleep(0.5)
                    # The address can be copied from it: the keyboard to its text, copy.
                    s.program.key("shift+Tab")
                    s.program.key("ctrl+c")
                    copied = s.wait_until(lambda: clipboard_text(s.display), "text copied", timeout=5)
                    self.assertIn(s.demo.site_url("res_popup.aspx"), copied)
                    s.program.key("Escape")
                    s.wait_until(lambda: not self.notices(windows), "the box is closed")
                self.assertEqual([str(r) for r in s.demo.requests(server="portal", since=mark)],
                                 [], "the main pane loads nothing")
                self.assertTrue(s.program.alive())


if __name__ == "__main__":
    unittest.main()
