"""The .deb as apt sees it before installing: its control fields, with the
libraries read off the binary, and what it carries.

Environment: VELMARO_DEB_DIR, VELMARO_VERSION, VELMARO_PORTAL_HOST."""

import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deb_file import deb_path  # noqa: E402

VERSION = os.environ["VELMARO_VERSION"]
PORTAL_HOST = os.environ["VELMARO_PORTAL_HOST"]


def dependency_names(depends):
    """'a (>= 1), b | c' -> [['a'], ['b', 'c']]: one list per dependency, its alternatives."""
    return [[re.sub(r"\s*\(.*\)", "", alt).strip() for alt in dep.split("|")]
            for dep in depends.split(",") if dep.strip()]


class DebPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = deb_path()

    def field(self, name):
        return subprocess.run(["dpkg-deb", "--field", str(self.deb), name], capture_output=True,
                              text=True, check=True).stdout.strip()

    def test_control_fields_name_the_program(self):
        expected = {"Package": "velmaro", "Version": VERSION, "Section": "education",
                    "Homepage": "http://%s/" % PORTAL_HOST}
        self.assertEqual({name: self.field(name) for name in expected}, expected)
        self.assertRegex(self.field("Maintainer"), r"^[^<>]+ <[^@<>\s]+@[^@<>\s]+>$")
        summary, _, long_text = self.field("Description").partition("\n")
        self.assertTrue(summary and long_text, "a summary line and a long description")

    def test_depends_on_the_linked_libraries_a_cjk_font_and_the_sandbox(self):
        depends = dependency_names(self.field("Depends"))
        # The libraries come from dpkg-shlibdeps reading the binary.
        for library in ("libgtk-3-0", "libwebkit2gtk-4.1-0", "libjpeg62-turbo", "libglib2.0-0", "libstdc++6"):
            with self.subTest(library=library):
                self.assertIn([library], depends)
        self.assertIn(["fonts-noto-cjk", "fonts-wqy-microhei"], depends)
        self.assertIn(["bubblewrap"], depends)
        self.assertIn(["xdg-dbus-proxy"], depends)

    def test_carries_the_program_alone_stripped_with_its_desktop_files(self):
        listing = subprocess.run(["dpkg-deb", "--contents", str(self.deb)], capture_output=True, text=True,
                                 check=True).stdout
        files = sorted(line.split()[-1].lstrip(".") for line in listing.splitlines() if not line.startswith("d"))
        self.assertEqual([f for f in files if f.startswith("/usr/bin/")], ["/usr/bin/velmaro"])
        for needed in ("/usr/share/applications/velmaro.desktop",
                       "/usr/share/icons/hicolor/16x16/apps/velmaro.png",
                       "/usr/share/icons/hicolor/256x256/apps/velmaro.png",
                       "/usr/share/icons/hicolor/512x512/apps/velmaro.png",
                       "/usr/share/metainfo/cn.velmaro.client.metainfo.xml",
                       "/usr/share/velmaro/screenshot.png"):
            with self.subTest(file=needed):
                self.assertIn(needed, files)
        with subprocess.Popen(["dpkg-deb", "--fsys-tarfile", str(self.deb)], stdout=subprocess.PIPE) as tar:
            binary = subprocess.run(["tar", "-xO", "./usr/bin/velmaro"], stdin=tar.stdout,
                                    capture_output=True, check=True).stdout
        kind = subprocess.run(["file", "-b", "-"], input=binary, capture_output=True, check=True).stdout.decode()
        self.assertIn("ELF", kind)
        self.assertNotIn("debug_info", kind, "the packaged binary is stripped")


if __name__ == "__main__":
    unittest.main(verbosity=2)
