"""The .deb as a Debian maintainer checks it: lintian finds no error and
no warning; the metainfo it carries passes appstreamcli's pedantic
validation; the copyright file is machine-readable; the changelog and the
manual page are there, compressed as Debian does, and say the package's
version; the manual page renders without complaint and says what the
program is, its files and its exit codes.

Environment: VELMARO_DEB_DIR, VELMARO_DEB_VERSION, VELMARO_DEB_ARCHITECTURE."""

import gzip
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deb_file import deb_path, unpack  # noqa: E402

VERSION = os.environ["VELMARO_DEB_VERSION"]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


class DebPolicy(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = deb_path()
        cls._tmp = tempfile.TemporaryDirectory(prefix="velmaro-deb-")
        cls.root = unpack(cls.deb, cls._tmp.name)
        cls.doc = cls.root / "usr/share/doc/velmaro"

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def test_lintian_finds_no_error_and_no_warning(self):
        result = run(["lintian", "--no-tag-display-limit", str(self.deb)])
        tags = [line for line in result.stdout.splitlines() if re.match(r"[EW]: ", line)]
        self.assertEqual(tags, [], result.stdout + result.stderr)
        self.assertNotIn("error", result.stderr.replace("running with root privileges is not recommended!", ""))

    def test_metainfo_passes_pedantic_validation(self):
        metainfo = list((self.root / "usr/share/metainfo").glob("*.metainfo.xml"))
        self.assertEqual(len(metainfo), 1)
        result = run(["appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo[0])])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_copyright_file_is_machine_readable(self):
        text = (self.doc / "copyright").read_text(encoding="utf-8")
        header, _, rest = text.partition("\n\n")
        self.assertRegex(header, r"^Format: https://www\.debian\.org/doc/packaging-manuals/copyright-format/1\.0/\n")
        self.assertRegex(header, r"\nUpstream-Name: velmaro\n")
        self.assertRegex(header, r"\nUpstream-Contact: [^<>\n]+ <[^@<>\s]+@[^@<>\s]+>\n")
        files = dict(re.findall(r"^([A-Za-z-]+): (.*)$", rest, re.M))
        self.assertEqual(files.get("Files"), "*")
        self.assertTrue(files.get("Copyright") and files.get("License"), rest)
        # A license without a standalone paragraph carries its text below it.
        self.assertRegex(rest, r"License: .+\n (?! *\.?$).+")

    def test_changelog_and_manual_page_are_compressed_as_debian_does(self):
        for path in (self.doc / "changelog.Debian.gz", self.root / "usr/share/man/man1/velmaro.1.gz"):
            with self.subTest(file=path.name):
                data = path.read_bytes()
                # gzip's header: no file name (flag 8) and no time stamp (bytes 4-7), best compression.
                self.assertEqual((data[:2], data[3] & 0x08, data[4:8], data[8]), (b"\x1f\x8b", 0, b"\0\0\0\0", 2))
        changelog = gzip.decompress((self.doc / "changelog.Debian.gz").read_bytes()).decode()
        self.assertTrue(changelog.startswith("velmaro (%s) " % VERSION), changelog.splitlines()[0])
        parsed = run(["dpkg-parsechangelog", "-l-", "-SVersion"], input=changelog)
        self.assertEqual(parsed.stdout.strip(), VERSION, parsed.stderr)

    def test_manual_page_renders_and_tells_files_and_exit_codes(self):
        page = self.root / "usr/share/man/man1/velmaro.1.gz"
        result = run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", str(page)],
                     env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        text = run(["man", "-E", "UTF-8", "-l", str(page)], env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8",
                                                                      MANPAGER="cat", PAGER="cat")).stdout
        # No overstrike, and single spaces where the page is justified.
        text = re.sub(r" +", " ", re.sub(r".\x08", "", text))
        for section in ("NAME", "SYNOPSIS", "DESCRIPTION", "FILES", "EXIT STATUS"):
            with self.subTest(section=section):
                self.assertRegex(text, r"(?m)^%s$" % section)
        self.assertRegex(text, r"velmaro - desktop client of the Velmaro teaching resources portal")
        self.assertIn(VERSION.rsplit("-", 1)[0], text)
        exit_status = text.split("EXIT STATUS", 1)[1]
        self.assertRegex(exit_status, r"(?m)^\s+0\s+The window was closed")
        self.assertRegex(exit_status, r"(?m)^\s+1\s+The program could not start")
        for path in ("velmaro/", "velmaro.socket"):
            with self.subTest(path=path):
                self.assertIn(path, text.split("FILES", 1)[1])


if __name__ == "__main__":
    unittest.main(verbosity=2)
