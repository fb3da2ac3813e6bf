"""Installs the .deb with apt on this machine, starts the installed
/usr/bin/velmaro on the X display in $DISPLAY, checks the window a taskbar
sees against the installed desktop entry, closes it with a click on its
close glyph (exit status 0) and removes the package again, with whatever
apt brought along for it, so that the machine is as before.

Needs root. Exits with 77 (skipped) without it. Environment: VELMARO_DEB_DIR,
VELMARO_VERSION, DISPLAY."""

import os
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deb_file import deb_path  # noqa: E402
from desktop_entry import read_desktop_entry  # noqa: E402

SKIPPED = 77
PROGRAM = "/usr/bin/velmaro"
DESKTOP_ENTRY = Path("/usr/share/applications/velmaro.desktop")
WINDOW_SIZE = (931, 683)  # the 929 x 681 client area inside a 1-pixel border
CLOSE_GLYPH = (913, 11)  # the middle of client 903..923 x 2..21
APT = ["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=300", "-o", "Dpkg::Use-Pty=0"]
APT_ENV = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
# xprop prints the title as UTF-8 only in a UTF-8 locale.
X_ENV = dict(os.environ, LC_ALL="C.UTF-8")


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, encoding="utf-8", errors="replace", **kwargs)


def known_to_dpkg(package):
    """True unless dpkg has never heard of the package (or only remembers it was removed)."""
    status = run(["dpkg-query", "-W", "-f", "${db:Status-Status}", package]).stdout
    return status not in ("", "not-installed", "config-files")


def installed_packages():
    out = run(["dpkg-query", "-W", "-f", "${db:Status-Status} ${binary:Package}\n"], check=True).stdout
    return {line.split()[1] for line in out.splitlines() if line.startswith("installed ")}


def wait_until(condition, seconds, step=0.1):
    """Polls condition() until it returns something true; None after the time is up."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return None


def xprop(window, *args):
    return run(["xprop", "-id", window] + list(args), env=X_ENV).stdout.strip()


class InstalledDeb(unittest.TestCase):
    def setUp(self):
        self.deb = deb_path()
        self.assertFalse(known_to_dpkg("velmaro"),
                         "velmaro is already installed on this machine; this test installs its own build "
                         "and removes it again, so remove it first: apt-get remove -y velmaro")
        before = installed_packages()
        self.brought = set()
        self.addCleanup(self.remove_package)
        # apt reads a local package as its unprivileged user; let it into the folder.
        os.chmod(self.deb.parent, 0o755)
        result = run(APT + ["install", "--no-install-recommends", "./" + self.deb.name], cwd=self.deb.parent,
                     env=APT_ENV)
        # What apt added for velmaro (on a machine set up by scripts/install-deps: nothing).
        self.brought = installed_packages() - before - {"velmaro"}
        self.assertEqual(result.returncode, 0, "apt-get install failed:\n" + result.stdout + result.stderr)

    def remove_package(self):
        # velmaro, even half-installed, and what apt brought along for it.
        remove = sorted(self.brought | ({"velmaro"} if known_to_dpkg("velmaro") else set()))
        if remove:
            # Purged, so that the machine keeps no configuration file of the
            # test's package either (/etc/velmaro).
            result = run(APT + ["purge"] + remove, env=APT_ENV)
            self.assertEqual(result.returncode, 0, "apt-get purge failed:\n" + result.stdout + result.stderr)
        self.assertFalse(known_to_dpkg("velmaro"))
        self.assertFalse(os.path.exists(PROGRAM), PROGRAM + " is gone again")
        self.assertFalse(os.path.exists("/etc/velmaro"), "/etc/velmaro is gone again")

    def start_program(self):
        home = tempfile.TemporaryDirectory(prefix="velmaro-home-")
        self.addCleanup(home.cleanup)
        # A profile of its own: nothing lands in root's home; and a runtime
        # folder of its own, so a program the user runs is not the one that answers.
        runtime = os.path.join(home.name, "run")
        os.mkdir(runtime, 0o700)
        env = dict(os.environ, HOME=home.name, XDG_DATA_HOME=home.name + "/data",
                   XDG_CACHE_HOME=home.name + "/cache", XDG_CONFIG_HOME=home.name + "/config",
                   XDG_RUNTIME_DIR=runtime)
        log = open(os.path.join(home.name, "program.log"), "w+")
        self.addCleanup(log.close)
        program = subprocess.Popen([PROGRAM], env=env, stdout=log, stderr=subprocess.STDOUT)

        def stop():
            if program.poll() is None:
                program.kill()
                program.wait()
        self.addCleanup(stop)
        return program, log

    def main_window(self, program):
        def visible():
            if program.poll() is not None:
                return "ended"
            ids = run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid)]).stdout.split()
            for window in ids:
                if "IsViewable" in run(["xwininfo", "-id", window]).stdout:
                    return window
            return None
        return wait_until(visible, 30)

    def window_size(self, window):
        info = run(["xwininfo", "-id", window]).stdout
        fields = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
        return int(fields["Width"]), int(fields["Height"])

    def test_installed_program_starts_matches_its_entry_and_closes_from_its_glyph(self):
        listed = run(["dpkg", "-L", "velmaro"], check=True).stdout.split()
        self.assertIn(PROGRAM, listed)
        self.assertIn(str(DESKTOP_ENTRY), listed)
        entry = read_desktop_entry(DESKTOP_ENTRY)
        self.assertTrue(Path("/usr/share/icons/hicolor/48x48/apps/%s.png" % entry["Icon"]).is_file())

        program, log = self.start_program()
        window = self.main_window(program)
        log.seek(0)
        self.assertNotIn(window, (None, "ended"), "no window came up; the program said:\n" + log.read())
        self.assertEqual(self.window_size(window), WINDOW_SIZE)
        # A taskbar ties the window to the entry by its class, and shows the
        # entry's name and icon; the window carries the same title and an icon.
        self.assertEqual(xprop(window, "WM_CLASS"),
                         'WM_CLASS(STRING) = "velmaro", "%s"' % entry["StartupWMClass"])
        self.assertEqual(xprop(window, "_NET_WM_NAME"), '_NET_WM_NAME(UTF8_STRING) = "%s"' % entry["Name"])
        self.assertTrue(xprop(window, "-len", "8", "_NET_WM_ICON").startswith("_NET_WM_ICON(CARDINAL) = "),
                        "the window has an icon")

        subprocess.run(["xdotool", "mousemove", "--window", window, str(CLOSE_GLYPH[0] + 1),
                        str(CLOSE_GLYPH[1] + 1), "click", "1"], check=True)
        try:
            status = program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end within 30 s of the click on its close glyph")
        log.seek(0)
        self.assertEqual(status, 0, log.read())


if __name__ == "__main__":
    if os.geteuid() != 0:
        print("deb_install_test: skipped: installing a package needs root")
        sys.exit(SKIPPED)
    unittest.main(verbosity=2)
