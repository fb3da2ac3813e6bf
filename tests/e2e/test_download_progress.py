"""Downloads the user can follow, end to end: the save question, the one
downloads window (下载) with a row per download, the newest first, read
as a screen reader reads it and clicked with the real pointer; 取消 (no
file left); closing the window while a file comes (the download goes on,
the window comes back complete); 下载完成 with 打开文件 and 打开文件夹
(opened with the desktop's default application, here a small handler
registered in the test's own HOME); the window centred over the main window
as it grows; a desktop notification (a real notification server on the
test's own session bus) and the urgency hint when the main window is
minimised; and closing the main window while a file still comes: the
window goes at once, the program stays until the file is complete and then
ends with status 0; a download that fails after the window closed shows its
failure box, and the program ends only once the user has answered it."""

import os
import re
import signal
import sys
import time
import unittest
import urllib.parse
from pathlib import Path

import main_pane
import main_window as mw
from accessibility_bus import module_bus
from close_request import request_close
from harness import REPO, E2ETestCase, pages
from message_boxes import Windows
from notification_server import NotificationServer
from program import Program

sys.path.insert(0, str(REPO))
from demo import download  # noqa: E402

FILE_LINK = (100, 269)             # the first link of the cloud page: a small file
SLOW_LINK = (100, 313)             # the third link of the cloud page
SLOW_BROKEN_LINK = (100, 335)      # the fourth: slow, and it breaks off
SLOW_FILE = download.SLOW_FILE_NAME
DOWNLOADS_TITLE = "下载"
CENTRED = 6                        # pixels the middle of a window may lie off the main window's

BUS = None
READER = None


def setUpModule():
    global BUS, READER
    BUS, READER = module_bus()


def downloads_windows(windows):
    return [w for w in windows.others() if w.name == DOWNLOADS_TITLE]


def frame_rect(display, window_id):
    """(x, y, width, height) of a window with the window manager's frame, now."""
    info = display.run("xwininfo", "-id", str(window_id))
    field = {name: int(re.search(rf"{name}:\s+(-?\d+)", info).group(1))
             for name in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    extents = display.run("xprop", "-id", str(window_id), "_NET_FRAME_EXTENTS", check=False)
    left, right, top, bottom = ([int(v) for v in re.findall(r"\d+", extents.partition("=")[2])]
                                or [0, 0, 0, 0])
    return (field["Absolute upper-left X"] - left, field["Absolute upper-left Y"] - top,
            field["Width"] + left + right, field["Height"] + top + bottom)


class DownloadsWindowCase(E2ETestCase):
    """The program on the module's accessibility bus; `reader` reads its
    downloads window as a screen reader does."""

    @classmethod
    def setUpClass(cls):
        cls.program_env = dict(BUS.program_env)
        super().setUpClass()
        cls.reader = READER

    def setUp(self):
        super().setUp()
        self.windows = Windows(self.session)
        self.downloads = Path(self.session.program.home) / "Downloads"
        for left in self.downloads.glob("*"):     # an earlier test's files
            left.unlink()

    def downloads_window(self):
        return downloads_windows(self.windows)

    def start_download(self, link):
        """Clicks a file's link and accepts the save question: the
        downloads window, once it shows."""
        s = self.session
        before = {w.id for w in self.windows.others()}
        s.program.click(*link)
        dialog = s.wait_until(lambda: [w for w in self.windows.others()
                                       if w.id not in before and w.name == "保存文件"],
                              "the save question", timeout=20)[0]
        s.wait_until(lambda: self.centred(dialog.id), "the save question centred over the window")
        self.assert_centred(dialog.id, "the save question")
        s.display.run("xdotool", "windowactivate", "--sync", str(dialog.id), check=False)
        s.program.key("Return")
        s.wait_until(lambda: dialog.id not in self.windows.visible_ids(), "the save question answered")
        return s.wait_until(self.downloads_window, "the downloads window")[0]

    def press_in(self, window, *keys):
        s = self.session
        s.display.run("xdotool", "windowactivate", "--sync", str(window.id), check=False)
        s.program.key(*keys)

    def off_centre(self, window_id):
        """How far the middle of a window, frame and all, lies from the main
        window's: (right, down) in pixels, and its size."""
        x, y, width, height = frame_rect(self.session.display, window_id)
        main_x, main_y = self.session.program.to_root(0, 0)
        main_width, main_height = mw.CLIENT_SIZE
        return ((x + width / 2) - (main_x + main_width / 2),
                (y + height / 2) - (main_y + main_height / 2)), (width, height)

    def centred(self, window_id):
        (dx, dy), _ = self.off_centre(window_id)
        return abs(dx) <= CENTRED and abs(dy) <= CENTRED and (dx, dy)

    def assert_centred(self, window_id, what):
        (dx, dy), size = self.off_centre(window_id)
        print(f"figure: {what}: its middle {dx:+.0f}, {dy:+.0f} px from the main window's")
        self.assertLessEqual(abs(dx), CENTRED, f"{what}: {dx:+.0f}, {dy:+.0f} px off, {size}")
        self.assertLessEqual(abs(dy), CENTRED, f"{what}: {dx:+.0f}, {dy:+.0f} px off, {size}")
        return size

    def rows(self):
        """The downloads window's rows as a screen reader finds them, top
        first: (the texts of its labels, {button name: accessible})."""
        app = self.reader.application(self.session.program.pid)
        frames = [f for f in self.reader.find_all(app) if f.getRoleName() in ("frame", "dialog")
                  and f.name == DOWNLOADS_TITLE]
        self.assertEqual(len(frames), 1, "one downloads window")
        found = []
        for item in self.reader.find_all(frames[0], role="list item"):
            labels = [o.name for o in self.reader.find_all(item, role="label") if o.name]
            buttons = {o.name: o for o in self.reader.find_all(item, role="push button")
                       if self.reader.has_state(o, self.reader.pyatspi.STATE_SHOWING)}
            found.append((labels, buttons))
        return found

    def click_button(self, button):
        """A real pointer click in the middle of the accessible's place."""
        x, y, width, height = self.reader.extents(button)
        s = self.session
        s.display.run("xdotool", "mousemove", "--sync", str(x + width // 2), str(y + height // 2))
        s.display.run("xdotool", "click", "1")

    def register_opener(self):
        """A default application for files and their folder, in the test's
        HOME: it writes the address it is given to opened.txt."""
        home = Path(self.session.program.home)
        record = home / "opened.txt"
        opener = home / "opener"
        opener.write_text(f"#!/bin/sh\necho \"$1\" >> '{record}'\n")
        opener.chmod(0o755)
        apps = home / ".local" / "share" / "applications"
        apps.mkdir(parents=True, exist_ok=True)
        (apps / "velmaro-test-opener.desktop").write_text(
            "[Desktop Entry]\nType=Application\nName=opener\n"
            f"Exec={opener} %u\nMimeType=video/mp4;application/pdf;inode/directory;\n")
        config = home / ".config"
        config.mkdir(parents=True, exist_ok=True)
        (config / "mimeapps.list").write_text(
            "[Default Applications]\nvideo/mp4=velmaro-test-opener.desktop\n"
            "application/pdf=velmaro-test-opener.desktop\n"
            "inode/directory=velmaro-test-opener.desktop\n")
        record.unlink(missing_ok=True)
        return record


def opened_paths(record):
    """The paths the opener was given (an address or a path, as its desktop
    entry lets GIO choose)."""
    return [Path(urllib.parse.unquote(urllib.parse.urlsplit(a).path))
            for a in record.read_text().split()] if record.exists() else []


class DownloadWindowsTest(DownloadsWindowCase):

    def test_1_progress_then_complete_with_open_buttons(self):
        s = self.session
        record = self.register_opener()
        main_pane.show(s, main_pane.TILE_ADDRESS)
        window = self.start_download(SLOW_LINK)
        s.wait_until(lambda: any("速度" in t for t in self.rows()[0][0]), "the amount and speed")
        progress_shot = s.snap("downloads window")
        running_size = self.assert_centred(window.id, "the downloads window")
        labels, buttons = self.rows()[0]
        self.assertIn(SLOW_FILE, labels)
        self.assertIn("正在下载", labels)
        self.assertEqual(list(buttons), ["取消"])
        target = self.downloads / SLOW_FILE
        self.assertFalse(target.exists(), "the file is in place before it is complete")
        s.wait_until(lambda: target.exists(), "the file in place", timeout=60)
        self.assertEqual(target.read_bytes(), download.body(download.SLOW_SIZE))
        labels, buttons = s.wait_until(lambda: "下载完成" in self.rows()[0][0] and self.rows()[0],
                                       "the row says 下载完成")
        self.assertEqual(list(buttons), ["打开文件", "打开文件夹"])
        self.assertEqual([w.id for w in self.downloads_window()], [window.id])
        time.sleep(0.5)
        # It neither widens nor leaves the main window's middle as it changes.
        self.assertEqual(self.assert_centred(window.id, "the complete download's window")[0],
                         running_size[0], "the window widened")
        complete_shot = s.snap("download complete")
        folder = s.save_artifacts(self.id())          # kept to be looked at
        progress_shot.save_png(folder / "downloads-window.png")
        complete_shot.save_png(folder / "download-complete.png")
        # 打开文件 has the keyboard in place of 取消; 打开文件夹 comes next.
        self.press_in(window, "Return")
        s.wait_until(lambda: len(opened_paths(record)) == 1, "the file opened")
        self.press_in(window, "Tab", "Return")
        s.wait_until(lambda: len(opened_paths(record)) == 2, "the folder opened")
        self.assertEqual(opened_paths(record), [target, self.downloads])
        self.press_in(window, "Escape")
        s.wait_until(lambda: not self.downloads_window(), "Esc puts the window away")

    def test_2_newest_first_in_one_window_and_cancel_leaves_nothing(self):
        s = self.session
        record = self.register_opener()
        main_pane.show(s, main_pane.TILE_ADDRESS)
        window = self.start_download(SLOW_LINK)
        earlier_rows = len(self.rows())
        one_size = self.assert_centred(window.id, "the window")
        again = self.start_download(FILE_LINK)
        self.assertEqual(again.id, window.id, "a second window")
        self.assertEqual(len(self.downloads_window()), 1)
        rows = s.wait_until(lambda: len(self.rows()) == earlier_rows + 1
                            and "下载完成" in self.rows()[0][0] and self.rows(),
                            "the small file complete, in a row of its own")
        (new_labels, new_buttons), (old_labels, old_buttons) = rows[0], rows[1]
        self.assertIn(download.FILE_NAME, new_labels, "the newest is not first")
        self.assertIn(SLOW_FILE, old_labels)
        self.assertIn("正在下载", old_labels)
        time.sleep(0.5)
        two_size = self.assert_centred(window.id, "the window grown by a row")
        self.assertEqual(two_size[0], one_size[0], "the window widened")
        self.assertGreater(two_size[1], one_size[1], "the window did not grow by a row")
        s.snap("two downloads").save_png(s.save_artifacts(self.id()) / "two-downloads.png")
        self.click_button(new_buttons["打开文件"])
        s.wait_until(lambda: opened_paths(record) == [self.downloads / download.FILE_NAME],
                     "the newest row's file opened")
        self.click_button(old_buttons["取消"])
        labels, buttons = s.wait_until(lambda: "已取消" in self.rows()[1][0] and self.rows()[1],
                                       "the older row says 已取消")
        self.assertEqual(buttons, {}, "a cancelled download offers buttons")
        time.sleep(1.0)
        self.assertEqual(sorted(p.name for p in self.downloads.iterdir()), [download.FILE_NAME],
                         "the cancelled download left a file")
        self.assertEqual([w.id for w in self.downloads_window()], [window.id],
                         "the window went with the cancel")
        self.assertEqual(len(self.rows()), earlier_rows + 1, "a finished row went")

    def test_3_closing_the_window_keeps_the_download(self):
        """Alt+F4 or the title bar's × while a file comes: the download goes
        on, and the window comes back once the file is there."""
        s = self.session
        main_pane.show(s, main_pane.TILE_ADDRESS)
        window = self.start_download(SLOW_LINK)
        request_close(s.display.name, window.id)
        s.wait_until(lambda: window.id not in self.windows.visible_ids(),
                     "the downloads window goes on the close request", timeout=5)
        target = self.downloads / SLOW_FILE
        self.assertFalse(target.exists(), "the download ended on the close request")
        s.wait_until(lambda: target.exists(), "the file in place", timeout=60)
        self.assertEqual(target.read_bytes(), download.body(download.SLOW_SIZE))
        back = s.wait_until(self.downloads_window, "the window comes back with the file")
        self.assertEqual([w.id for w in back], [window.id])
        self.assert_centred(window.id, "the window come back")
        s.snap("download complete after its window was closed").save_png(
            s.save_artifacts(self.id()) / "complete-after-close.png")
        self.assertEqual([p.name for p in self.downloads.iterdir()], [SLOW_FILE], "a partial file is left")
        self.press_in(window, "Escape")
        s.wait_until(lambda: not self.downloads_window(), "Esc puts the window away")


class NotificationTest(DownloadsWindowCase):
    """A download that ends while the main window is minimised is told by a
    desktop notification and the window's urgency hint; one that ends while
    the user looks at the program is not."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server = NotificationServer(BUS.address, cls.session.display).start()
        cls.addClassCleanup(cls.server.stop)

    def urgent(self):
        return "urgency" in self.session.program.xprop("WM_HINTS").lower()

    def minimise_and_download(self, link, what):
        s = self.session
        main_pane.show(s, main_pane.TILE_ADDRESS)
        self.start_download(link)
        s.program.click(*mw.centre(mw.MINIMISE))
        s.wait_until(lambda: s.program.geometry().map_state != "IsViewable", "minimised")
        return s.wait_until(lambda: len(self.server.notifications()) > self.sent and
                            self.server.notifications()[self.sent:], what, timeout=60)

    def restore(self):
        s = self.session
        s.display.run("xdotool", "windowactivate", str(s.program.window))
        s.wait_until(lambda: s.program.geometry().map_state == "IsViewable", "restored")
        s.wait_until(lambda: not self.urgent(), "the urgency hint cleared by coming back")

    def test_ends_told_when_away_and_not_when_looking(self):
        s = self.session
        self.sent = 0
        with self.subTest("complete, minimised"):
            told = self.minimise_and_download(SLOW_LINK, "the notification of the complete file")
            self.assertEqual(told, [("下载完成", SLOW_FILE)])
            self.assertTrue(self.urgent(), "no urgency hint on the main window")
            s.snap("notification").save_png(s.save_artifacts(self.id()) / "notification.png")
            self.restore()
            self.sent = len(self.server.notifications())
        with self.subTest("complete, looking"):
            self.start_download(FILE_LINK)
            s.wait_until(lambda: (self.downloads / download.FILE_NAME).exists(), "the small file")
            time.sleep(1.5)
            self.assertEqual(self.server.notifications()[self.sent:], [],
                             "told on the desktop while the user looks at the program")
            self.assertFalse(self.urgent())
        with self.subTest("failed, minimised"):
            told = self.minimise_and_download(SLOW_BROKEN_LINK, "the notification of the failure")
            self.assertEqual(len(told), 1, told)
            summary, body = told[0]
            self.assertEqual(summary, "下载失败")
            self.assertTrue(body.startswith(download.SLOW_BROKEN_FILE_NAME), body)
            self.assertTrue(self.urgent(), "no urgency hint on the main window")
            # The failure's box is answered, then the user comes back.
            box = s.wait_until(lambda: [w for w in self.windows.others() if w.name == mw.TITLE],
                               "the failure's box")[0]
            self.press_in(box, "Return")
            s.wait_until(lambda: box.id not in self.windows.visible_ids(), "the box answered")
            self.restore()
        with self.subTest("complete after the main window closed"):
            # The program ends with the last download, once the desktop has
            # been told of it.
            self.sent = len(self.server.notifications())
            (self.downloads / SLOW_FILE).unlink(missing_ok=True)
            self.start_download(SLOW_LINK)
            s.program.click(*mw.centre(mw.CLOSE))
            self.assertEqual(s.program.wait_exit(timeout=60), 0)
            self.assertEqual(self.server.notifications()[self.sent:], [("下载完成", SLOW_FILE)])


DOWNLOAD_PATH = pages.PORTAL_ROOT + "download.aspx?id=1"   # what the page sends itself to


class PageThatDownloadsByItselfTest(E2ETestCase):
    """A page that sends itself to an attachment every half second: one
    save question; after Esc no other until the user clicks in the page."""

    def save_dialogs(self):
        return [w for w in self.windows.others() if w.name == "保存文件"]

    def refuse_the_one_question(self):
        s = self.session
        dialog = s.wait_until(self.save_dialogs, "the save question")[0]
        s.display.run("xdotool", "windowactivate", "--sync", str(dialog.id), check=False)
        s.program.key("Escape")
        s.wait_until(lambda: not self.save_dialogs(), "Esc closes the save question")
        mark = s.demo.mark()
        # Ten more tries of the page, none of them put to the user.
        s.wait_until(lambda: len(s.demo.requests(re.escape(DOWNLOAD_PATH), since=mark)) >= 10,
                     "the page keeps trying", timeout=15)
        self.assertEqual(self.save_dialogs(), [], "another save question without the user's input")

    def test_one_question_then_none_until_the_user_acts(self):
        s = self.session
        self.windows = Windows(s)
        main_pane.show(s, pages.PORTAL_ROOT + "auto_download.aspx")
        self.refuse_the_one_question()
        # The user's click in the page lets it ask once more.
        s.program.click(*main_pane.CLICK_POINT)
        self.refuse_the_one_question()
        # The tiles are within reach all along: the section opens.
        main_pane.show(s, main_pane.TILE_ADDRESS)
        self.assertEqual(self.save_dialogs(), [])
        self.assertEqual(list((Path(s.program.home) / "Downloads").glob("*")), [])


def network_processes(program):
    """The engine's network processes that are children of `program`."""
    found = []
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            stat = (entry / "stat").read_text()
        except OSError:
            continue
        name, rest = stat[stat.index("(") + 1:stat.rindex(")")], stat[stat.rindex(")") + 2:].split()
        if name.startswith("WebKitNetworkPr") and int(rest[1]) == program.pid and rest[0] != "Z":
            found.append(int(entry.name))
    return found


def partial_files(folder):
    return sorted(p.name for p in folder.glob("*.part*"))


class EngineOrProgramDiesMidDownloadTest(E2ETestCase):
    """The engine's network process, or the whole program, killed while a
    file comes."""

    def start_slow_download(self):
        s = self.session
        windows = Windows(s)
        main_pane.show(s, main_pane.TILE_ADDRESS)
        before = {w.id for w in windows.others()}
        s.program.click(*SLOW_LINK)
        dialog = s.wait_until(lambda: [w for w in windows.others()
                                       if w.id not in before and w.name == "保存文件"],
                              "the save question", timeout=20)[0]
        s.display.run("xdotool", "windowactivate", "--sync", str(dialog.id), check=False)
        s.program.key("Return")
        downloads = Path(s.program.home) / "Downloads"
        s.wait_until(lambda: partial_files(downloads), "the file being written")
        return windows, downloads

    def test_1_dead_network_process_is_told_at_once_and_the_program_goes_on(self):
        s = self.session
        windows, downloads = self.start_slow_download()
        progress = s.wait_until(lambda: downloads_windows(windows), "the downloads window")[0]
        for pid in network_processes(s.program):
            os.kill(pid, signal.SIGKILL)
        killed = time.monotonic()
        box = s.wait_until(lambda: [w for w in windows.others()
                                    if w.name == mw.TITLE and w.id != progress.id],
                           "the failure box", timeout=5)[0]
        print(f"figure: the broken download was told {time.monotonic() - killed:.1f} s "
              "after the network process died")
        self.assertIn(progress.id, windows.visible_ids(), "the downloads window went")
        s.snap("failure box after the network process died").save_png(
            s.save_artifacts(self.id()) / "network-process-died.png")
        self.assertEqual(list(downloads.iterdir()), [], "a partial file is left")
        s.display.run("xdotool", "windowactivate", "--sync", str(box.id), check=False)
        s.program.key("Return")
        s.wait_until(lambda: box.id not in windows.visible_ids(), "the box closes")
        self.assertTrue(s.program.alive())
        # A new network process serves the next download.
        self.start_slow_download()

    def test_2_a_start_after_a_crash_removes_the_files_the_crashed_run_left(self):
        s = self.session
        crashed = s.program
        _, downloads = self.start_slow_download()
        users = downloads / (SLOW_FILE + ".Ab12Cd.part")   # looks like ours, is not
        users.write_bytes(b"the user's")
        # The program and its engine processes all at once, as a power cut
        # would (with the engine left running, it removes its files itself).
        os.killpg(crashed.pid, signal.SIGKILL)
        crashed.wait_exit(timeout=10)
        left = partial_files(downloads)
        self.assertGreater(len(left), 1, "the crashed run left no partial file to remove")
        # The next start, as the same user.
        home = crashed.home
        again = Program(s.display, env={
            "HOME": home, "XDG_DATA_HOME": f"{home}/.local/share",
            "XDG_CACHE_HOME": f"{home}/.cache", "XDG_CONFIG_HOME": f"{home}/.config"}).start()
        try:
            s.wait_until(lambda: partial_files(downloads) == [users.name],
                         f"the crashed run's files removed (left: {left})", timeout=10)
            self.assertEqual(users.read_bytes(), b"the user's")
        finally:
            again.stop()


class CloseWhileDownloadingTest(E2ETestCase):

    def test_window_closes_at_once_and_the_program_ends_with_the_file_complete(self):
        s = self.session
        downloads = Path(s.program.home) / "Downloads"
        windows = Windows(s)
        main_pane.show(s, main_pane.TILE_ADDRESS)
        before = {w.id for w in windows.others()}
        s.program.click(*SLOW_LINK)
        dialog = s.wait_until(lambda: [w for w in windows.others() if w.id not in before],
                              "the save question")[0]
        s.display.run("xdotool", "windowactivate", "--sync", str(dialog.id), check=False)
        s.program.key("Return")
        s.wait_until(lambda: downloads_windows(windows), "the downloads window")
        program = s.program
        home = program.home
        program.click(*mw.centre(mw.CLOSE))
        closed = time.monotonic()
        s.wait_until(lambda: program.geometry().map_state != "IsViewable",
                     "the main window closes at once", timeout=3)
        self.assertTrue(program.alive(), "the program ended with the download running")
        self.assertFalse((downloads / SLOW_FILE).exists())
        status = program.wait_exit(timeout=60)
        print(f"figure: the program ended {time.monotonic() - closed:.1f} s after its window "
              "closed, with the download complete")
        self.assertEqual(status, 0)
        self.assertEqual((Path(home) / "Downloads" / SLOW_FILE).read_bytes(),
                         download.body(download.SLOW_SIZE))
        self.assertEqual([p.name for p in downloads.iterdir()], [SLOW_FILE], "a partial file is left")



class FailureAfterTheWindowClosedTest(E2ETestCase):

    def test_the_failure_box_stays_until_answered_then_the_program_ends(self):
        s = self.session
        program = s.program
        downloads = Path(program.home) / "Downloads"
        windows = Windows(s)
        main_pane.show(s, main_pane.TILE_ADDRESS)
        before = {w.id for w in windows.others()}
        program.click(*SLOW_BROKEN_LINK)
        dialog = s.wait_until(lambda: [w for w in windows.others()
                                       if w.id not in before and w.name == "保存文件"],
                              "the save question", timeout=20)[0]
        s.display.run("xdotool", "windowactivate", "--sync", str(dialog.id), check=False)
        program.key("Return")
        progress = s.wait_until(lambda: downloads_windows(windows), "the downloads window")[0]
        program.click(*mw.centre(mw.CLOSE))
        s.wait_until(lambda: program.geometry().map_state != "IsViewable",
                     "the main window closes at once", timeout=3)
        # The demo portal breaks the transfer off some seconds in.
        box = s.wait_until(lambda: [w for w in windows.others()
                                    if w.name == mw.TITLE and w.id != progress.id],
                           "the failure box", timeout=30)[0]
        time.sleep(2)
        self.assertTrue(program.alive(), "the program ended with the failure box open")
        self.assertEqual(sorted(w.id for w in windows.others()), sorted([box.id, progress.id]),
                         "the box or the downloads window went away")
        self.assertEqual(box.transient_for, 0, "the box belongs to the closed main window")
        width, height = self.screen
        self.assertTrue(0 <= box.x and box.x + box.width <= width
                        and 0 <= box.y and box.y + box.height <= height, "the box is off the screen")
        shot = s.snap("failure box after the window closed")
        shot.save_png(s.save_artifacts(self.id()) / "failure-box-after-close.png")
        self.assertEqual(list(downloads.iterdir()), [], "a partial file is left")
        s.display.run("xdotool", "windowactivate", "--sync", str(box.id), check=False)
        program.key("Return")
        self.assertEqual(program.wait_exit(timeout=10), 0)


if __name__ == "__main__":
    unittest.main()
