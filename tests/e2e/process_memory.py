"""The memory a process and all its descendants hold, as the sum of their
proportional set sizes (Pss in /proc/<pid>/smaps_rollup) or of their
anonymous memory, and a sampler that records it in the background."""

import threading
import time

from processes import testbed
from settings import scaled

MIB = 1024 * 1024


# The walk over /proc: shared with the other tools (scripts/testbed.py).
children_table = testbed.children_table
process_tree = testbed.process_tree
pss_bytes = testbed.pss_bytes
tree_pss_bytes = testbed.tree_pss_bytes
tree_anonymous_bytes = testbed.tree_anonymous_bytes


class MemorySampler(testbed.Poller):
    """Samples measure(root) (tree_pss_bytes, tree_anonymous_bytes) every
    `interval` seconds in a thread. samples: [(time.monotonic(), bytes)]."""

    def __init__(self, root, measure=tree_pss_bytes, interval=0.1):
        super().__init__(interval, "memory sampler")
        self.root = root
        self.measure = measure
        self.samples = []
        self._lock = threading.Lock()

    def poll(self):
        began = time.monotonic()
        value = self.measure(self.root)
        with self._lock:
            self.samples.append((began, value))

    def snapshot(self):
        with self._lock:
            return list(self.samples)

    def latest(self):
        with self._lock:
            return self.samples[-1] if self.samples else None

    def peak(self, since=None):
        """The largest sample (time, bytes) taken at or after `since`."""
        chosen = [s for s in self.snapshot() if since is None or s[0] >= since]
        return max(chosen, key=lambda s: s[1]) if chosen else None

    def wait_for_sample_after(self, moment, timeout=5.0):
        """The first sample taken after `moment`."""
        deadline = time.monotonic() + scaled(timeout)
        while time.monotonic() < deadline:
            for sample in self.snapshot():
                if sample[0] > moment:
                    return sample
            time.sleep(self.interval / 2)
        raise AssertionError("the memory sampler took no sample")
