"""The memory a process and all its descendants hold, as the sum of their
proportional set sizes (Pss in /proc/<pid>/smaps_rollup), and a sampler
that records it in the background."""

import os
import threading
import time

MIB = 1024 * 1024


def children_table():
    """{parent pid: [child pids]} of every process now running."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue            # ended meanwhile
        # The command name may hold spaces and parentheses: skip past the last ')'.
        fields = stat[stat.rindex(b")") + 2:].split()
        table.setdefault(int(fields[1]), []).append(int(entry))
    return table


def process_tree(root):
    """root and all its descendants (the engine's processes, the sandbox's)."""
    table, found, todo = children_table(), [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(table.get(pid, []))
    return found


def pss_bytes(pid):
    """The process's proportional set size; 0 if it has gone."""
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1]) * 1024
    except (OSError, ValueError):
        pass
    return 0


def tree_pss_bytes(root):
    return sum(pss_bytes(pid) for pid in process_tree(root))


class PssSampler:
    """Samples tree_pss_bytes(root) every `interval` seconds in a thread.
    samples: [(time.monotonic(), bytes)]."""

    def __init__(self, root, interval=0.1):
        self.root, self.interval = root, interval
        self.samples = []
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True, name="pss sampler")

    def _run(self):
        while not self._stop.is_set():
            began = time.monotonic()
            value = tree_pss_bytes(self.root)
            with self._lock:
                self.samples.append((began, value))
            self._stop.wait(max(0.0, self.interval - (time.monotonic() - began)))

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        self._stop.set()
        self._thread.join()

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
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for sample in self.snapshot():
                if sample[0] > moment:
                    return sample
            time.sleep(self.interval / 2)
        raise AssertionError("the memory sampler took no sample")

    def __enter__(self):
        return self.start()

    def __exit__(self, *_):
        self.stop()
