"""A page that fills its web process, with the real program: a gzip bomb
(4 MB of gzip that unpack to 2 GB of HTML) opened in the main pane. The
program ends the process near its limit of 2 GB, whatever the page does in
between; the main pane shows the stopped page in its place, the other panes
and the tiles go on, and the page is never asked for again by itself."""

import os
import re
import unittest

import main_pane
import main_window as mw
import status_line
from harness import E2ETestCase, pages
from process_memory import MemorySampler, process_tree

BOMB = pages.PORTAL_ROOT + "stall/gzip_bomb.aspx"
SIDE_PAGE = pages.SITE_ROOT + "res_right.aspx"
MIB = 1024 * 1024
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
# The limit is 2 GB; a look every few tens of milliseconds near it lets a
# page that fast pass it by a little.
MOST_RESIDENT = 2560 * MIB


class LargestWebProcess:
    """The resident memory of the program's largest web process, for the
    sampler; the processes are found afresh every few samples only (a walk
    over /proc is slow beside one read of a process's statm)."""

    def __init__(self):
        self._pids, self._calls = [], 0

    def __call__(self, root):
        if self._calls % 10 == 0:
            self._pids = [pid for pid in process_tree(root) if self._name(pid).startswith("WebKitWebProces")]
        self._calls += 1
        largest = 0
        for pid in self._pids:
            try:
                with open(f"/proc/{pid}/statm") as f:
                    largest = max(largest, int(f.read().split()[1]) * PAGE_SIZE)
            except (OSError, IndexError, ValueError):
                pass              # ended meanwhile
        return largest

    @staticmethod
    def _name(pid):
        try:
            with open(f"/proc/{pid}/comm") as f:
                return f.read().strip()
        except OSError:
            return ""


class MemoryLimitTest(E2ETestCase):
    start_program = False

    def test_a_gzip_bomb_is_ended_near_the_limit_and_not_loaded_again(self):
        s = self.session
        s.demo.reset()
        s.start_program()
        s.demo.wait_for(re.escape(SIDE_PAGE), server="site")
        with MemorySampler(s.program.pid, measure=LargestWebProcess(), interval=0.01) as sampler:
            mark = main_pane.show(s, BOMB, wait_colour=False)
            # The program's stopped page (white, its text at the top) in the
            # main pane, the status line saying the page did not load; the
            # side panel, in the company's process of its own, keeps its page
            # and is not asked for again.
            s.wait_for_colours(main_pane.samples((255, 255, 255)), timeout=60,
                               what="the main pane shows the stopped page")
            status_line.wait_for(s, "failed")
            s.wait_for_colours(main_pane.samples(pages.colour(SIDE_PAGE), mw.SIDE_PANE_SAMPLES),
                               what="the side panel shows its page")
        self.assertEqual(s.demo.requests(re.escape(SIDE_PAGE), server="site", since=mark), [],
                         "the side panel was loaded again")
        output = s.program.output()
        self.assertIn("beyond its limit", output, "the program did not end the process")
        # On its way there the process passed 1 GB, where the engine is told
        # to free its caches (its own check of the memory is rare).
        freed = output.find("freeing the engine's caches")
        self.assertTrue(0 <= freed < output.find("beyond its limit"),
                        "the engine was not told to free its caches before the end")
        peak = sampler.peak()[1]
        self.assertLessEqual(peak, MOST_RESIDENT, "a web process held %d MiB" % (peak // MIB))
        # A tile still works, and the bomb was asked for once only.
        tile = mw.TILE["b3"]
        s.program.click(*tile.centre)
        s.wait_for_colours(main_pane.samples(tile.colour), what="a tile still works")
        self.assertEqual(len(s.demo.requests(re.escape(main_pane.TILE_ADDRESS), since=mark)), 1,
                         "the bomb was loaded again")


if __name__ == "__main__":
    unittest.main()
