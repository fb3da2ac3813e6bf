"""Downloads the user can follow, end to end: the save question, one
progress window per download, 取消 (no file left), closing a running
download's window (the download goes on, the window comes back complete),
下载完成 with 打开文件 and 打开所在文件夹 (opened with the desktop's default
application, here a small handler registered in the test's own HOME), and
closing the main window while a file still comes: the window goes at once,
the program stays until the file is complete and then ends with status 0; a
download that fails after the window closed shows its failure box, and the
program ends only once the user has answered it."""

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
from close_request import request_close
from harness import REPO, E2ETestCase, pages
from message_boxes import Windows
from program import Program

sys.path.insert(0, str(REPO))
from demo import download  # noqa: E402

SLOW_LINK = (100, 313)             # the third link of the cloud page
SLOW_BROKEN_LINK = (100, 335)      # the fourth: slow, and it breaks off
SLOW_FILE = download.SLOW_FILE_NAME


class DownloadWindowsTest(E2ETestCase):

    def setUp(self):
        super().setUp()
        self.windows = Windows(self.session)
        self.downloads = Path(self.session.program.home) / "Downloads"

    def progress_windows(self):
        return [w for w in self.windows.others()
                if w.name == mw.TITLE and 300 <= w.width <= 600 and 100 <= w.height <= 260]

    def start_slow_download(self, expect_windows):
        """Clicks the slow file's link and accepts the save question."""
        s = self.session
        before = {w.id for w in self.windows.others()}
        s.program.click(*SLOW_LINK)
        dialog = s.wait_until(lambda: [w for w in self.windows.others()
                                       if w.id not in before and w.name == "保存文件"],
                              "the save question", timeout=20)[0]
        s.display.run("xdotool", "windowactivate", "--sync", str(dialog.id), check=False)
        s.program.key("Return")
        return s.wait_until(lambda: len(self.progress_windows()) == expect_windows
                            and self.progress_windows(), f"{expect_windows} progress windows")

    def press_in(self, window, *keys):
        s = self.session
        s.display.run("xdotool", "windowactivate", "--sync", str(window.id), check=False)
        s.program.key(*keys)

    def register_opener(self):
        """A default application for the file and its folder, in the test's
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
            f"Exec={opener} %u\nMimeType=video/mp4;inode/directory;\n")
        config = home / ".config"
        config.mkdir(parents=True, exist_ok=True)
        (config / "mimeapps.list").write_text(
            "[Default Applications]\nvideo/mp4=velmaro-test-opener.desktop\n"
            "inode/directory=velmaro-test-opener.desktop\n")
        return record

    def test_1_progress_then_complete_with_open_buttons(self):
        s = self.session
        record = self.register_opener()
        main_pane.show(s, main_pane.TILE_ADDRESS)
        window = self.start_slow_download(1)[0]
        progress_shot = s.snap("progress window")
        target = self.downloads / SLOW_FILE
        self.assertFalse(target.exists(), "the file is in place before it is complete")
        s.wait_until(lambda: target.exists(), "the file in place", timeout=60)
        self.assertEqual(target.read_bytes(), download.body(download.SLOW_SIZE))
        time.sleep(0.5)
        done = self.progress_windows()
        self.assertEqual([w.id for w in done], [window.id], "the window closed on completion")
        complete_shot = s.snap("download complete")
        folder = s.save_artifacts(self.id())          # kept to be looked at
        progress_shot.save_png(folder / "progress-window.png")
        complete_shot.save_png(folder / "download-complete.png")
        # 打开文件 has the keyboard; 打开所在文件夹 comes next.
        self.press_in(window, "Return")
        s.wait_until(lambda: record.exists() and record.read_text().strip(), "the file opened")
        self.press_in(window, "Tab", "Return")
        s.wait_until(lambda: record.exists() and len(record.read_text().split()) == 2,
                     "the folder opened")
        # The handler gets an address or a path, as its desktop entry lets GIO choose.
        opened = [Path(urllib.parse.unquote(urllib.parse.urlsplit(a).path)) for a in
                  record.read_text().split()]
        self.assertEqual(opened, [target, self.downloads])
        self.press_in(window, "Escape")
        s.wait_until(lambda: not self.progress_windows(), "Esc closes the finished download's window")

    def test_2_two_downloads_two_windows_and_cancel_leaves_nothing(self):
        s = self.session
        for left in self.downloads.glob("*"):     # the first test's file
            left.unlink()
        main_pane.show(s, main_pane.TILE_ADDRESS)
        self.start_slow_download(1)
        both = self.start_slow_download(2)
        self.assertEqual(len({w.id for w in both}), 2)
        for window in both:
            with self.subTest(window=hex(window.id)):
                self.press_in(window, "Return")        # 取消 has the keyboard
                s.wait_until(lambda: window.id not in {w.id for w in self.progress_windows()},
                             "取消 closes its window")
        time.sleep(1.0)
        self.assertEqual(sorted(p.name for p in self.downloads.iterdir()), [],
                         "a cancelled download left a file")
        self.assertEqual(self.windows.others(), [], "a box or window is left")

    def test_3_closing_the_progress_window_keeps_the_download(self):
        """Alt+F4 or the title bar's × on a running download's window: the
        download goes on, and the window comes back once the file is there."""
        s = self.session
        for left in self.downloads.glob("*"):
            left.unlink()
        main_pane.show(s, main_pane.TILE_ADDRESS)
        window = self.start_slow_download(1)[0]
        request_close(s.display.name, window.id)
        s.wait_until(lambda: window.id not in self.windows.visible_ids(),
                     "the progress window goes on the close request", timeout=5)
        target = self.downloads / SLOW_FILE
        self.assertFalse(target.exists(), "the download ended on the close request")
        s.wait_until(lambda: target.exists(), "the file in place", timeout=60)
        self.assertEqual(target.read_bytes(), download.body(download.SLOW_SIZE))
        back = s.wait_until(lambda: self.progress_windows(), "the window comes back with the file")
        self.assertEqual([w.id for w in back], [window.id])
        s.snap("download complete after its window was closed").save_png(
            s.save_artifacts(self.id()) / "complete-after-close.png")
        self.assertEqual([p.name for p in self.downloads.iterdir()], [SLOW_FILE], "a partial file is left")
        self.press_in(window, "Escape")
        s.wait_until(lambda: not self.progress_windows(), "Esc closes the finished download's window")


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
        progress = s.wait_until(lambda: [w for w in windows.others() if w.name == mw.TITLE],
                                "the progress window")[0]
        for pid in network_processes(s.program):
            os.kill(pid, signal.SIGKILL)
        killed = time.monotonic()
        box = s.wait_until(lambda: [w for w in windows.others()
                                    if w.name == mw.TITLE and w.id != progress.id],
                           "the failure box", timeout=5)[0]
        print(f"figure: the broken download was told {time.monotonic() - killed:.1f} s "
              "after the network process died")
        s.wait_until(lambda: progress.id not in windows.visible_ids(), "the progress window closes")
        s.snap("failure box after the network process died").save_png(
            s.save_artifacts(self.id()) / "network-process-died.png")
        self.assertEqual(list(downloads.iterdir()), [], "a partial file is left")
        s.display.run("xdotool", "windowactivate", "--sync", str(box.id), check=False)
        s.program.key("Return")
        s.wait_until(lambda: not windows.others(), "the box closes")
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
        s.wait_until(lambda: [w for w in windows.others() if w.name == mw.TITLE],
                     "the progress window")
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
        progress = s.wait_until(lambda: [w for w in windows.others() if w.name == mw.TITLE],
                                "the progress window")[0]
        program.click(*mw.centre(mw.CLOSE))
        s.wait_until(lambda: program.geometry().map_state != "IsViewable",
                     "the main window closes at once", timeout=3)
        # The demo portal breaks the transfer off some seconds in.
        box = s.wait_until(lambda: [w for w in windows.others()
                                    if w.name == mw.TITLE and w.id != progress.id],
                           "the failure box", timeout=30)[0]
        s.wait_until(lambda: progress.id not in windows.visible_ids(),
                     "the progress window closes on the failure")
        time.sleep(2)
        self.assertTrue(program.alive(), "the program ended with the failure box open")
        self.assertEqual([w.id for w in windows.others()], [box.id], "the box went away")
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
