"""Two builds of one commit give the same .deb, byte for byte: the build
in VELMARO_BUILD_DIR (whose .deb the packaging_deb_build test wrote) and a
second, release-only build of the same source in a folder at another path,
made minutes later with the same settings (every VELMARO_* setting, the
build type and the toolchain are read from the first build's cache).

Environment: VELMARO_BUILD_DIR, VELMARO_SOURCE_DIR, VELMARO_DEB_DIR,
VELMARO_DEB_VERSION, VELMARO_DEB_ARCHITECTURE."""

import hashlib
import os
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deb_file import deb_path, unpack  # noqa: E402

BUILD_DIR = Path(os.environ["VELMARO_BUILD_DIR"])
SOURCE_DIR = os.environ["VELMARO_SOURCE_DIR"]
KEPT_SETTINGS = re.compile(r"^((?:VELMARO_\w+|CMAKE_BUILD_TYPE|CMAKE_TOOLCHAIN_FILE)):(\w+)=(.*)$")


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if result.returncode != 0:
        raise AssertionError("%s failed:\n%s%s" % (" ".join(command), result.stdout[-3000:], result.stderr[-3000:]))
    return result.stdout


def settings():
    """-D options for the settings that shape the program, as the first build has them."""
    options = []
    for line in (BUILD_DIR / "CMakeCache.txt").read_text().splitlines():
        match = KEPT_SETTINGS.match(line)
        if match and not match.group(1).startswith("VELMARO_TEST_"):
            options.append("-D%s:%s=%s" % match.groups())
    return options


def digests(root):
    return {str(p.relative_to(root)): hashlib.sha256(p.read_bytes()).hexdigest()[:16]
            for p in sorted(root.rglob("*")) if p.is_file()}


class ReproducibleDeb(unittest.TestCase):
    def test_a_second_build_elsewhere_gives_the_same_bytes(self):
        first = deb_path()
        with tempfile.TemporaryDirectory(prefix="velmaro-second-build-") as tmp:
            build = Path(tmp) / "elsewhere"
            run(["cmake", "-S", SOURCE_DIR, "-B", str(build), "-DBUILD_TESTING=OFF"] + settings())
            run(["cmake", "--build", str(build), "-j%d" % os.cpu_count()])
            run(["cpack", "--config", str(build / "CPackConfig.cmake"), "-B", str(Path(tmp) / "deb")],
                env={k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"})
            second = Path(tmp) / "deb" / first.name
            self.assertTrue(second.is_file(), "cpack wrote no %s" % second.name)
            if first.read_bytes() == second.read_bytes():
                return
            # Say where they differ: the control data or which files.
            fields = [run(["dpkg-deb", "--info", str(deb)]) for deb in (first, second)]
            self.assertEqual(fields[0], fields[1])
            files = [digests(unpack(deb, Path(tmp) / name)) for deb, name in ((first, "a"), (second, "b"))]
            self.assertEqual(files[0], files[1])
            listings = [run(["dpkg-deb", "--contents", str(deb)]) for deb in (first, second)]
            self.assertEqual(listings[0], listings[1])
            self.fail("the two .debs hold the same files and fields but differ in their bytes")


if __name__ == "__main__":
    unittest.main(verbosity=2)
