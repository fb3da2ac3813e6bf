"""The demo portal and company site (demo/serve) on the test ports, with
their request log collected by a thread."""

import contextlib
import re
import subprocess
import threading
import time
import urllib.parse
import urllib.request
from dataclasses import dataclass

import processes
from processes import testbed
from settings import DEFAULT_TIMEOUT, demo_ports, pages, scaled


@dataclass(frozen=True)
class Request:
    """One line of the demo servers' request log."""
    index: int          # position in the log; DemoServers.mark() counts these
    server: str         # "portal" or "site"
    method: str
    target: str         # path with query
    body_length: int
    time: float         # time.monotonic() when the harness read the line

    @property
    def path(self):
        return self.target.partition("?")[0]

    @property
    def query(self):
        return self.target.partition("?")[2]

    def __str__(self):
        return f"{self.server} {self.method} {self.target} {self.body_length}"


class DemoServers:
    """demo/serve on the test process's ports (settings.demo_ports, which the
    program under test is given too), with its request log read by a thread."""

    def __init__(self, portal_port=None, site_port=None):
        default_portal, default_site = demo_ports()
        self.portal_port = portal_port or default_portal
        self.site_port = site_port or default_site
        self._proc = None
        self._log = []
        self._errors = []
        self._changed = threading.Condition()
        self._ready = False

    def start(self, timeout=10.0):
        processes.exit_on_sigterm()
        processes.track(self)
        self._proc = subprocess.Popen(
            processes.dies_with_us(testbed.demo_command(self.portal_port, self.site_port)),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            encoding="utf-8", errors="replace")
        threading.Thread(target=self._read_log, daemon=True, name="demo log").start()
        errors_reader = threading.Thread(target=self._read_errors, daemon=True,
                                         name="demo errors")
        errors_reader.start()
        with self._changed:
            ok = self._changed.wait_for(lambda: self._ready or self._proc.poll() is not None,
                                        scaled(timeout))
        if not (ok and self._ready):
            errors_reader.join(2)      # the reason is on its standard error
            errors = "".join(self._errors).strip()
            self.stop()
            raise RuntimeError(f"demo servers did not start on ports {self.portal_port} and "
                               f"{self.site_port} (are the ports in use?): {errors}")
        return self

    def _read_log(self):
        for line in self._proc.stdout:
            line = line.rstrip("\n")
            with self._changed:
                if line == "ready":
                    self._ready = True
                elif line.startswith(("portal ", "site ")):
                    server, method, rest = line.split(" ", 2)
                    target, _, length = rest.rpartition(" ")
                    self._log.append(Request(len(self._log), server, method, target,
                                             int(length), time.monotonic()))
                self._changed.notify_all()
        with self._changed:
            self._changed.notify_all()

    def _read_errors(self):
        for line in self._proc.stderr:
            self._errors.append(line)

    def portal_url(self, page=""):
        return f"http://127.0.0.1:{self.portal_port}{pages.PORTAL_ROOT}{page}"

    def site_url(self, page=""):
        return f"http://127.0.0.1:{self.site_port}{pages.SITE_ROOT}{page}"

    def mark(self):
        """The log's current length: pass it as `since` to see only what follows."""
        with self._changed:
            return len(self._log)

    def _matching(self, pattern, server, method, since):
        regex = re.compile(pattern) if isinstance(pattern, str) else pattern
        return [r for r in self._log[since:]
                if (server is None or r.server == server)
                and (method is None or r.method == method)
                and (regex is None or regex.fullmatch(r.target))]

    def requests(self, pattern=None, server=None, method=None, since=0):
        """The logged requests (from index `since` on) whose whole target
        matches the regular expression `pattern`, of that server and method."""
        with self._changed:
            return self._matching(pattern, server, method, since)

    def wait_for(self, pattern, server=None, method=None, since=0, timeout=DEFAULT_TIMEOUT):
        """The first matching request from `since` on, waiting for it."""
        with self._changed:
            found = self._changed.wait_for(
                lambda: self._matching(pattern, server, method, since), scaled(timeout))
            if found:
                return found[0]
            seen = "\n  ".join(str(r) for r in self._log[since:]) or "(nothing)"
        raise AssertionError(f"no request {server or 'any'} {method or '*'} matching "
                             f"{pattern!r} within {timeout:g} s; since the mark:\n  {seen}")

    def log_text(self):
        with self._changed:
            return "".join(str(r) + "\n" for r in self._log)

    def _control(self, action, **query):
        url = (f"http://127.0.0.1:{self.portal_port}/__demo/{action}"
               + ("?" + urllib.parse.urlencode(query) if query else ""))
        with urllib.request.urlopen(url, timeout=10) as answer:
            answer.read()

    def serve(self, path, as_page):
        """From now on `path` (on either server) answers with page `as_page`."""
        self._control("serve", path=path, **{"as": as_page})

    def reset(self):
        self._control("reset")

    def stop(self):
        if self._proc is not None:
            processes.end_process(self._proc)
            for pipe in (self._proc.stdout, self._proc.stderr):
                with contextlib.suppress(Exception):
                    pipe.close()
            self._proc = None
        processes.untrack(self)

    def __enter__(self):
        return self.start()

    def __exit__(self, *_):
        self.stop()
