"""What `cmake --install` puts in place for a desktop, installed into a
temporary DESTDIR under /usr as the .deb has it: the validators' verdicts,
and the links between the files that no validator checks (the entry's icon
and command, the metainfo's desktop id, release and screenshot).

Environment: VELMARO_BUILD_DIR, VELMARO_VERSION, VELMARO_PORTAL_HOST."""

import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png_pixels  # noqa: E402
from desktop_entry import read_desktop_entry  # noqa: E402

BUILD_DIR = os.environ["VELMARO_BUILD_DIR"]
VERSION = os.environ["VELMARO_VERSION"]
PORTAL_HOST = os.environ["VELMARO_PORTAL_HOST"]
SOURCE_ICON = Path(__file__).resolve().parents[2] / "resources" / "icon.png"
SOURCE_ICON_2X = Path(__file__).resolve().parents[2] / "resources" / "icon@2x.png"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)
TITLE = "Velmaro资源平台"
LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def cell_means(path, cells=4):
    """The picture cut into cells x cells squares, each as its mean
    (r, g, b) premultiplied by alpha and mean alpha: figures that scaling
    keeps, and that cropping, flipping, mixed-up channels or a blank
    picture change by tens of levels."""
    width, height, rows = png_pixels.rgba(path)
    means = []
    for cy in range(cells):
        for cx in range(cells):
            square = [rows[y][x]
                      for y in range(cy * height // cells, (cy + 1) * height // cells)
                      for x in range(cx * width // cells, (cx + 1) * width // cells)]
            means.append(tuple(sum(p[c] * p[3] for p in square) / 255 / len(square) for c in range(3))
                         + (sum(p[3] for p in square) / len(square),))
    return means


class InstalledFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls._tmp = tempfile.TemporaryDirectory(prefix="velmaro-install-")
        cls.root = Path(cls._tmp.name)
        result = run(["cmake", "--install", BUILD_DIR, "--prefix", "/usr"],
                     env=dict(os.environ, DESTDIR=str(cls.root)))
        if result.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + result.stdout + result.stderr)
        cls.usr = cls.root / "usr"
        cls.desktop_file = cls.usr / "share/applications/velmaro.desktop"
        cls.metainfo_files = sorted((cls.usr / "share/metainfo").glob("*.metainfo.xml"))

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def installed(self):
        return sorted(str(p.relative_to(self.root)) for p in self.root.rglob("*") if not p.is_dir())

    def entry(self):
        return read_desktop_entry(self.desktop_file)

    def metainfo(self):
        self.assertEqual(len(self.metainfo_files), 1, "exactly one metainfo file: %s" % self.metainfo_files)
        return ET.parse(self.metainfo_files[0]).getroot()

    def test_only_the_program_and_its_desktop_files_are_installed(self):
        files = self.installed()
        self.assertEqual([f for f in files if f.startswith("usr/bin/")], ["usr/bin/velmaro"],
                         "the test build (velmaro-e2e) and the build tools stay out")
        self.assertTrue(os.access(self.usr / "bin/velmaro", os.X_OK))
        # Beside them only the machine's switch for remembering passwords.
        self.assertEqual([f for f in files if not f.startswith(("usr/bin/", "usr/share/"))],
                         ["etc/velmaro/passwords.conf"])

    def test_validators_accept_the_desktop_entry_and_the_metainfo(self):
        result = run(["desktop-file-validate", str(self.desktop_file)])
        # Not even a hint (two main categories would list the program twice).
        self.assertEqual((result.returncode, result.stdout.strip()), (0, ""), result.stdout + result.stderr)
        self.metainfo()
        metainfo = self.metainfo_files[0]
        for command in (["appstreamcli", "validate", "--no-net", "--pedantic", str(metainfo)],
                        ["appstreamcli", "validate-tree", "--no-net", str(self.root)]):
            with self.subTest(command=command[1]):
                result = run(command)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_desktop_entry_names_the_installed_program_icon_and_window(self):
        entry = self.entry()
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual((entry["Name"], entry["Name[zh_CN]"]), (TITLE, TITLE), "the window's title")
        self.assertTrue(entry.get("Comment") and entry.get("Comment[zh_CN]"))
        self.assertTrue((self.usr / "bin" / entry["Exec"].split()[0]).is_file(), entry["Exec"])
        self.assertEqual(entry["Icon"], "velmaro")
        # GTK names the window's class after the program name "velmaro" with
        # a capital first letter; taskbars match StartupWMClass against it.
        self.assertEqual(entry["StartupWMClass"], "Velmaro")
        self.assertEqual(entry["Terminal"], "false")
        # One main category, so that menus list the program once.
        main = {"AudioVideo", "Audio", "Video", "Development", "Education", "Game", "Graphics",
                "Network", "Office", "Science", "Settings", "System", "Utility"}
        self.assertEqual(main & set(entry["Categories"].strip(";").split(";")), {"Education"})

    def test_icon_theme_holds_every_size_scaled_from_the_drawn_icon(self):
        sources = {1: cell_means(SOURCE_ICON), 2: cell_means(SOURCE_ICON_2X)}
        for size in ICON_SIZES:
            for scale in (1, 2):
                with self.subTest(size=size, scale=scale):
                    folder = "{0}x{0}".format(size) + ("@2" if scale == 2 else "")
                    icon = self.usr / "share/icons/hicolor" / folder / "apps/velmaro.png"
                    self.assertTrue(icon.is_file(), icon)
                    width, height, depth, colour_type = png_pixels.header(icon)
                    pixels = size * scale
                    self.assertEqual((width, height, depth, colour_type), (pixels, pixels, 8, 6),
                                     "RGBA at its size")
                    # Well-scaled copies lie within a level or two of the drawn icon.
                    worst = max(abs(got - want) for cell, source_cell in zip(cell_means(icon), sources[scale])
                                for got, want in zip(cell, source_cell))
                    self.assertLess(worst, 8, "a scaled copy of the drawn icon")
        self.assertEqual((self.usr / "share/icons/hicolor/256x256/apps/velmaro.png").read_bytes(),
                         SOURCE_ICON.read_bytes(), "the 256-pixel icon is the drawn one")
        for folder in ("256x256@2", "512x512"):
            self.assertEqual((self.usr / "share/icons/hicolor" / folder / "apps/velmaro.png").read_bytes(),
                             SOURCE_ICON_2X.read_bytes(), folder + " holds the drawn 512-pixel icon")

    def test_metainfo_describes_this_build(self):
        root = self.metainfo()
        app_id = root.findtext("id")
        self.assertEqual(self.metainfo_files[0].name, app_id + ".metainfo.xml")
        launchable = root.find("launchable[@type='desktop-id']")
        self.assertIsNotNone(launchable)
        self.assertTrue((self.usr / "share/applications" / launchable.text).is_file(), launchable.text)
        self.assertEqual(root.findtext("provides/binary"), "velmaro")
        releases = root.findall("releases/release")
        self.assertTrue(releases)
        self.assertEqual(releases[0].get("version"), VERSION, "the newest release is the project's version")
        self.assertRegex(releases[0].get("date", ""), r"^\d{4}-\d{2}-\d{2}$")
        self.assertEqual(root.findtext("url[@type='homepage']"), "http://%s/" % PORTAL_HOST)
        for tag in ("name", "summary", "description/p"):
            with self.subTest(tag=tag):
                chinese = [e for e in root.findall(tag) if e.get(LANG) == "zh_CN"]
                self.assertTrue(chinese and all(any("\u4e00" <= c <= "\u9fff" for c in e.text) for e in chinese))
                self.assertTrue([e for e in root.findall(tag) if e.get(LANG) is None], "a default (English) text")

    def test_metainfo_screenshot_is_the_installed_picture_at_its_size(self):
        image = self.metainfo().find("screenshots/screenshot[@type='default']/image")
        self.assertIsNotNone(image)
        picture = self.usr / "share/velmaro/screenshot.png"
        width, height, _, _ = png_pixels.header(picture)
        self.assertEqual((image.get("width"), image.get("height")), (str(width), str(height)))
        # The window is 929 x 681 inside a 1-pixel border: the window alone.
        self.assertEqual((width, height), (931, 683))
        self.assertRegex(image.text, r"^https?://[^/]+/.*screenshot\.png$")


if __name__ == "__main__":
    unittest.main(verbosity=2)
