"""A real screen reader for the tests: Debian's Orca, on a test's own
accessibility bus (accessibility_bus.py), speaking through a private
speech-dispatcher whose dummy module plays to ALSA's null device. What is
spoken is read back from speech-dispatcher's log, where every text it is
asked to say shows as a queued message.

    bus = AccessibilityBus().start()
    orca = ScreenReaderSpeech(bus, display_env).start()   # before the program
    mark = orca.mark()
    ...
    orca.wait_for(lambda text: "云盘资源" in text, "the page's title", since=mark)
"""

import contextlib
import html
import os
import re
import shutil
import subprocess
import tempfile
import time

import processes
from settings import scaled

SPEECHD_CONF = """\
DefaultModule dummy
AddModule "dummy" "sd_dummy" ""
AudioOutputMethod "alsa"
AudioALSADevice "null"
"""
# speech-dispatcher at log level 5 writes each text it queues for speech,
# in the markup Orca sends it in.
QUEUED = re.compile(r"Queueing message \|(.*?)\| with priority", re.S)
MARKUP = re.compile(r"<[^>]*>")


class ScreenReaderSpeech:
    def __init__(self, bus, display_env):
        self.bus = bus
        self.display_env = dict(display_env)
        self.home = None
        self._speechd = self._orca = None
        self._speechd_log = None

    def _env(self):
        env = dict(os.environ, **self.display_env)
        env.update(DBUS_SESSION_BUS_ADDRESS=self.bus.address, HOME=self.home,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_RUNTIME_DIR=os.path.join(self.home, "run"), NO_AT_BRIDGE="0")
        return env

    def start(self, timeout=60.0):
        processes.exit_on_sigterm()
        processes.track(self)
        try:
            self._start(timeout)
        except BaseException:
            self.cleanup()
            raise
        return self

    def _start(self, timeout):
        self.home = tempfile.mkdtemp(prefix="velmaro-e2e-orca-")
        conf = os.path.join(self.home, "speechd")
        os.makedirs(conf)
        os.makedirs(os.path.join(self.home, "run"), mode=0o700)
        with open(os.path.join(conf, "speechd.conf"), "w", encoding="utf-8") as f:
            f.write(SPEECHD_CONF)
        env = self._env()
        # Its own log, in its folder of the runtime folder.
        self._speechd_log = os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "log",
                                         "speech-dispatcher.log")
        with open(os.path.join(self.home, "speechd.out"), "wb") as log:
            self._speechd = subprocess.Popen(
                processes.dies_with_us([processes.require("speech-dispatcher"), "-s", "-t", "0",
                                        "-l", "5", "-C", conf]),
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        socket = os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
        self._wait(lambda: os.path.exists(socket), "speech-dispatcher's socket", timeout)
        prefs = os.path.join(self.home, "orca")
        os.makedirs(prefs)
        with open(os.path.join(self.home, "orca.log"), "wb") as out:
            self._orca = subprocess.Popen(
                processes.dies_with_us([processes.require("orca"), "-u", prefs,
                                        "--debug-file", os.path.join(self.home, "orca-debug.log")]),
                env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                start_new_session=True)
        # Orca says so once it listens.
        self.wait_for(lambda text: "Screen reader on" in text or "屏幕阅读器" in text,
                      "Orca starting", timeout=timeout)

    def _wait(self, check, what, timeout):
        deadline = time.monotonic() + scaled(timeout)
        while not check():
            for name, proc in (("speech-dispatcher", self._speechd), ("orca", self._orca)):
                if proc is not None and proc.poll() is not None:
                    raise RuntimeError(f"{name} ended with status {proc.returncode}")
            if time.monotonic() > deadline:
                raise AssertionError(f"not within {timeout:g} s: {what}; spoken: "
                                     f"{self.spoken()[-8:]}")
            time.sleep(0.1)

    def spoken(self):
        """Every text Orca has had spoken so far, in order."""
        try:
            with open(self._speechd_log, encoding="utf-8", errors="replace") as f:
                return [html.unescape(MARKUP.sub("", m)) for m in QUEUED.findall(f.read())]
        except FileNotFoundError:
            return []

    def mark(self):
        return len(self.spoken())

    def wait_for(self, match, what, since=0, timeout=20.0):
        """The first text spoken after `since` (a mark) that `match` accepts."""
        found = []

        def check():
            found[:] = [t for t in self.spoken()[since:] if match(t)]
            return found
        self._wait(check, what, timeout)
        return found[0]

    def stop(self):
        for proc in (self._orca, self._speechd):
            if proc is not None:
                with contextlib.suppress(Exception):
                    processes.end_process(proc, group=True)
        self._orca = self._speechd = None
        processes.untrack(self)

    def cleanup(self):
        self.stop()
        if self.home:
            shutil.rmtree(self.home, ignore_errors=True)
