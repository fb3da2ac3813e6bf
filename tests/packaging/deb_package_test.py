"""The .deb as apt sees it before installing: its control fields, with the
libraries read off the binary, and what it carries: a stripped binary of the
package's architecture, built with Debian's hardening flags, that links the
libraries it uses instead of carrying copies of them.

Environment: VELMARO_DEB_DIR, VELMARO_DEB_VERSION, VELMARO_DEB_ARCHITECTURE,
VELMARO_WEBKIT_MINIMUM, VELMARO_PORTAL_HOST."""

import configparser
import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deb_file import deb_path, unpack  # noqa: E402

VERSION = os.environ["VELMARO_DEB_VERSION"]
ARCHITECTURE = os.environ["VELMARO_DEB_ARCHITECTURE"]
WEBKIT_MINIMUM = os.environ["VELMARO_WEBKIT_MINIMUM"]
PORTAL_HOST = os.environ["VELMARO_PORTAL_HOST"]
# readelf's name for the machine of each architecture the package is made for.
MACHINES = {"amd64": "Advanced Micro Devices X86-64", "arm64": "AArch64"}


def readelf(binary, *options):
    return subprocess.run(["readelf", "--wide"] + list(options) + [str(binary)], capture_output=True, text=True,
                          check=True).stdout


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
        expected = {"Package": "velmaro", "Version": VERSION, "Architecture": ARCHITECTURE,
                    "Section": "education", "Homepage": "http://%s/" % PORTAL_HOST}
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
        # The web engine at the branch the program is built for, not the
        # oldest one that has every function it calls.
        fields = [dep.strip() for dep in self.field("Depends").split(",")]
        for library in ("libwebkit2gtk-4.1-0", "libjavascriptcoregtk-4.1-0"):
            with self.subTest(library=library):
                self.assertEqual([f for f in fields if f.startswith(library + " ")],
                                 ["%s (>= %s)" % (library, WEBKIT_MINIMUM)])
        self.assertIn(["fonts-noto-cjk", "fonts-wqy-microhei"], depends)
        self.assertIn(["bubblewrap"], depends)
        self.assertIn(["xdg-dbus-proxy"], depends)
        # The desktop's secret store, where remembered passwords go.
        self.assertIn(["libsecret-1-0"], depends)

    def test_ships_the_password_switch_as_a_configuration_file_with_the_offer_on(self):
        with tempfile.TemporaryDirectory(prefix="velmaro-deb-control-") as control:
            subprocess.run(["dpkg-deb", "--control", str(self.deb), control], check=True)
            conffiles = (Path(control) / "conffiles").read_text().split()
        self.assertEqual(conffiles, ["/etc/velmaro/passwords.conf"])
        with tempfile.TemporaryDirectory(prefix="velmaro-deb-") as folder:
            text = (unpack(self.deb, folder) / "etc/velmaro/passwords.conf").read_text("utf-8")
        settings = configparser.ConfigParser()
        settings.read_string(text)
        self.assertEqual(settings.get("passwords", "offer"), "true")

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
        kind = subprocess.run(["file", "-b", str(self.binary())], capture_output=True, text=True,
                              check=True).stdout
        self.assertIn("ELF", kind)
        self.assertNotIn("debug_info", kind, "the packaged binary is stripped")
        self.assertIn("Machine:                           %s" % MACHINES[ARCHITECTURE],
                      readelf(self.binary(), "--file-header"))

    def binary(self):
        if not hasattr(self, "_binary"):
            folder = tempfile.TemporaryDirectory(prefix="velmaro-deb-")
            self.addClassCleanup(folder.cleanup)
            type(self)._binary = unpack(self.deb, folder.name) / "usr/bin/velmaro"
        return self._binary

    def test_binary_is_hardened_as_debian_builds_it(self):
        header = readelf(self.binary(), "--file-header")
        dynamic = readelf(self.binary(), "--dynamic")
        segments = readelf(self.binary(), "--program-headers")
        symbols = readelf(self.binary(), "--dyn-syms")
        checks = {
            "position-independent executable": "DYN (Position-Independent Executable file)" in header,
            "relocations read-only after start (relro)": "GNU_RELRO" in segments,
            "every symbol bound at start (bindnow)": "BIND_NOW" in dynamic,
            "fortified C library calls": re.search(r"\b__\w+_chk\b", symbols) is not None,
            "stack protector": "__stack_chk_fail" in symbols,
            "no executable stack": re.search(r"GNU_STACK .* RW  ", segments) is not None,
        }
        self.assertEqual([what for what, holds in checks.items() if not holds], [])

    def test_links_its_libraries_instead_of_embedding_them(self):
        # A static zlib (from a sysroot whose libz.so link dangled) shows as
        # zlib's functions defined in, and exported from, the binary.
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", readelf(self.binary(), "--dynamic"))
        for library in ("libwebkit2gtk-4.1.so.0", "libgtk-3.so.0", "libjpeg.so.62", "libglib-2.0.so.0"):
            with self.subTest(library=library):
                self.assertIn(library, needed)
        defined = {line.split()[-1].split("@")[0] for line in readelf(self.binary(), "--dyn-syms").splitlines()
                   if re.match(r"\s*\d+:", line) and " UND " not in line}
        for function in ("inflate", "deflate", "crc32", "jpeg_read_header", "png_read_info"):
            with self.subTest(function=function):
                self.assertNotIn(function, defined)


if __name__ == "__main__":
    unittest.main(verbosity=2)
