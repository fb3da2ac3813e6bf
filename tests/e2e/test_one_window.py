"""One window per user: a second start brings the running window to the
front with the focus and ends with status 0; a program killed with -9
leaves nothing that stops the next start; a flood of connections that say
nothing, with few descriptors left, leaves it quiet and answering; without $XDG_RUNTIME_DIR the
program falls back to a private folder in the user's own cache folder,
which no other user can make first."""

import os
import resource
import signal
import socket as sockets
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import main_window as mw
import processes
from harness import E2ETestCase, Program


class OneWindowTest(E2ETestCase):
    screen = (1280, 1024)

    def setUp(self):
        super().setUp()
        self.program = self.session.program
        self.program.move_root(0, 0)

    def start_again(self, env):
        """Starts the program once more with `env`; returns its exit status
        and how long it ran."""
        began = time.monotonic()
        done = subprocess.run([str(self.program.binary)], env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=20)
        took = time.monotonic() - began
        print(f"\n[e2e] the second start ended with {done.returncode} after {took * 1000:.0f} ms",
              flush=True)
        self.assertEqual(done.returncode, 0, done.stdout.decode() + done.stderr.decode())
        return took

    def active_window(self):
        out = self.session.display.run("xdotool", "getactivewindow", check=False).strip()
        return int(out) if out.isdigit() else None

    def main_windows_on_screen(self):
        """The visible windows of the program's class the size of its main window."""
        ids = self.session.display.run("xdotool", "search", "--onlyvisible", "--class", "velmaro",
                                       check=False).split()
        found = []
        for window in ids:
            info = self.session.display.run("xwininfo", "-id", window, check=False)
            if f"Width: {mw.OUTER_SIZE[0]}" in info and f"Height: {mw.OUTER_SIZE[1]}" in info:
                found.append(int(window))
        return found

    def test_a_second_start_brings_the_covered_window_forward(self):
        cover = subprocess.Popen(processes.dies_with_us(
            ["xmessage", "-geometry", "1280x1024+0+0", "a window over the program"]),
            env=self.session.display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(processes.end_process, cover)
        self.session.wait_until(lambda: self.active_window() not in (None, self.program.window),
                                "another window has the focus")

        self.start_again(self.program.env)
        self.session.wait_until(lambda: self.active_window() == self.program.window,
                                "the program's window has the focus again")
        self.assertEqual(self.main_windows_on_screen(), [self.program.window], "one window, the first one")
        # On top of the cover: the skin shows where the cover lay.
        self.session.wait_for_colour(237, 60, mw.TITLE_BAND)

    def test_a_second_start_restores_the_minimised_window_in_its_place(self):
        place = self.program.geometry().position
        self.program.click(*mw.centre(mw.MINIMISE))
        self.session.wait_until(lambda: self.program.geometry().map_state != "IsViewable", "minimised")

        self.start_again(self.program.env)
        self.session.wait_until(lambda: self.program.geometry().map_state == "IsViewable", "restored")
        self.session.wait_until(lambda: self.active_window() == self.program.window, "with the focus")
        self.assertEqual(self.program.geometry().position, place)
        self.assertEqual(self.main_windows_on_screen(), [self.program.window])

    def test_after_kill_9_the_next_start_runs_and_answers_later_starts(self):
        killed = self.program
        os.kill(killed.pid, signal.SIGKILL)
        killed._proc.wait(10)
        socket = Path(killed.runtime_dir) / "velmaro.socket"
        self.assertTrue(socket.exists(), "the killed program's socket is left behind")

        # The next start in the same runtime folder, as the same user's next log-in would.
        after = Program(self.session.display, env={"XDG_RUNTIME_DIR": killed.runtime_dir}).start()
        self.session.program = self.program = after
        killed.runtime_dir = None          # the new program's now; it goes with that one
        killed.stop()
        self.start_again(after.env)
        self.session.wait_until(lambda: self.active_window() == after.window, "the new window has the focus")
        self.assertEqual(self.main_windows_on_screen(), [after.window])

    def test_a_flood_of_silent_connections_out_of_descriptors_leaves_it_quiet(self):
        pid, address = self.program.pid, str(Path(self.program.runtime_dir) / "velmaro.socket")
        limits = resource.prlimit(pid, resource.RLIMIT_NOFILE)
        in_use = len(os.listdir(f"/proc/{pid}/fd"))
        # Some descriptors to spare, then more connections than that which
        # never say a word: they must neither take the last descriptors the
        # program has nor make it spin.
        resource.prlimit(pid, resource.RLIMIT_NOFILE, (in_use + 24, limits[1]))
        flood = []
        try:
            for _ in range(30):
                client = sockets.socket(sockets.AF_UNIX, sockets.SOCK_STREAM)
                client.setblocking(False)
                flood.append(client)
                try:
                    client.connect(address)
                except BlockingIOError:
                    break                 # the queue is full
            time.sleep(0.5)
            cpu_before = self.cpu_seconds(pid)
            time.sleep(2.0)
            busy = (self.cpu_seconds(pid) - cpu_before) / 2.0
            print(f"\n[e2e] out of descriptors: {busy * 100:.0f} % CPU", flush=True)
            self.assertLess(busy, 0.3, "the program spins on its socket")
        finally:
            for client in flood:
                client.close()
            resource.prlimit(pid, resource.RLIMIT_NOFILE, limits)
        self.assertLessEqual(self.program.output().count("accept:"), 1, self.program.output()[-2000:])
        self.assertTrue(self.program.alive(), self.program.output()[-2000:])
        # Descriptors free again: a second start is answered.
        self.start_again(self.program.env)
        self.session.wait_until(lambda: self.active_window() == self.program.window, "with the focus")

    @staticmethod
    def cpu_seconds(pid):
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rpartition(")")[2].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def test_without_a_runtime_folder_the_program_uses_a_private_one(self):
        # What another user could do before this user's first start: make
        # the folder in the shared temporary folder, open to all.
        tmp = tempfile.mkdtemp(prefix="velmaro-e2e-tmp-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", tmp]))
        planted = Path(tmp) / f"velmaro-{os.getuid()}"
        planted.mkdir()
        planted.chmod(0o777)
        alone = Program(self.session.display, env={"XDG_RUNTIME_DIR": None, "TMPDIR": tmp})
        self.addCleanup(alone.stop)
        alone.start()
        folder = Path(alone.env["XDG_CACHE_HOME"]) / "velmaro-runtime"
        self.assertEqual(folder.stat().st_mode & 0o777, 0o700)
        self.assertTrue((folder / "velmaro.socket").exists(), alone.output())
        self.assertEqual(list(planted.iterdir()), [], "nothing of the program's in the planted folder")
        self.start_again(alone.env)
        self.session.wait_until(lambda: self.active_window() == alone.window, "its window has the focus")

if __name__ == "__main__":
    unittest.main()
