"""The tests' own desktop (scripts/test_desktop.py) wins over the machine's:
on a machine whose data and configuration folders make another program the
default for everything, what a program of a test opens goes to the
stand-ins, and what the machine's folders hold besides (the MIME database,
the GSettings schemas) stays usable. Through GIO's own command line, which
chooses the handler as the program does."""

import os
import shutil
import subprocess
import tempfile
import unittest
import urllib.parse
from pathlib import Path

from processes import test_desktop

TYPES = ("x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto",
         "x-scheme-handler/tel", "inode/directory", "application/pdf")


class OwnDesktopTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.root = Path(tempfile.mkdtemp(prefix="velmaro-own-desktop-test-"))
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        # A machine with a program that takes everything: in its data folder
        # and as the default of its configuration folder too.
        machine_data, machine_config = cls.root / "share", cls.root / "xdg"
        (machine_data / "applications").mkdir(parents=True)
        machine_config.mkdir()
        cls.machine_log = cls.root / "machine.log"
        program = cls.root / "machine-program"
        program.write_text(f'#!/bin/sh\necho "$@" >> "{cls.machine_log}"\n')
        program.chmod(0o755)
        (machine_data / "applications" / "machine.desktop").write_text(
            f"[Desktop Entry]\nType=Application\nName=Machine\nExec={program} %U\n"
            f"MimeType={';'.join(TYPES)};\n")
        defaults = "[Default Applications]\n" + "".join(f"{t}=machine.desktop\n" for t in TYPES)
        for folder in (machine_config, machine_data / "applications"):
            (folder / "mimeapps.list").write_text(defaults)
        base = {k: v for k, v in os.environ.items()
                if k not in (test_desktop.MACHINE_DATA, test_desktop.MACHINE_CONFIG)}
        base.update(XDG_DATA_DIRS=f"{machine_data}:/usr/share", XDG_CONFIG_DIRS=str(machine_config),
                    BROWSER="machine-program", XDG_CURRENT_DESKTOP="GNOME")
        cls.home = cls.root / "home"
        cls.home.mkdir()
        cls.env = dict(test_desktop.environment(str(cls.home), base), HOME=str(cls.home),
                       XDG_CONFIG_HOME=str(cls.home / ".config"),
                       XDG_DATA_HOME=str(cls.home / ".local" / "share"))
        cls.document = cls.home / "教案.pdf"
        cls.document.write_bytes(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")

    def gio(self, *args):
        return subprocess.run(["gio", *args], env=self.env, capture_output=True, text=True,
                              timeout=30)

    def test_the_stand_ins_open_what_the_machine_would_take(self):
        cases = [
            # (what is opened, the stand-in that gets it)
            ("http://example.invalid/a", "browser"),
            ("https://example.invalid/b", "browser"),
            ("mailto:teacher@example.invalid", "mail"),
            ("tel:+8610123456", "mail"),
            (str(self.home), "files"),
            (str(self.document), "files"),
        ]
        for target, kind in cases:
            with self.subTest(target):
                before = len(test_desktop.hand_offs(str(self.home)))
                done = self.gio("open", target)
                self.assertEqual(done.returncode, 0, done.stderr)
                new = test_desktop.hand_offs(str(self.home))[before:]
                self.assertEqual([k for k, _ in new], [kind])
                # A file may come as a path or as a file: address.
                given = new[0][1]
                if target.startswith("/"):
                    given = [urllib.parse.unquote(urllib.parse.urlsplit(a).path) for a in given]
                self.assertEqual(given, [target])
        self.assertFalse(self.machine_log.exists(), "the machine's program was started")

    def test_the_machine_data_besides_stays(self):
        info = self.gio("info", "-a", "standard::content-type", str(self.document))
        self.assertIn("application/pdf", info.stdout, "the MIME database is gone")
        schemas = subprocess.run(["gsettings", "list-schemas"], env=self.env,
                                 capture_output=True, text=True, timeout=30).stdout.split()
        self.assertIn("org.gtk.Settings.FileChooser", schemas, "the GSettings schemas are gone")


if __name__ == "__main__":
    unittest.main()
