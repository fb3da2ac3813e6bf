"""Where the packaging tests find the .deb that CPack wrote for them, and
what it holds."""

import os
import subprocess
from pathlib import Path


def deb_path():
    """VELMARO_DEB_DIR/velmaro_<VELMARO_DEB_VERSION>_<VELMARO_DEB_ARCHITECTURE>.deb, checked to exist."""
    path = Path(os.environ["VELMARO_DEB_DIR"]) / ("velmaro_%s_%s.deb" % (os.environ["VELMARO_DEB_VERSION"],
                                                                         os.environ["VELMARO_DEB_ARCHITECTURE"]))
    if not path.is_file():
        raise AssertionError("%s is missing: the packaging_deb_build test makes it with cpack" % path)
    return path


def unpack(deb, folder):
    """The .deb's files into folder (as dpkg would put them under /)."""
    subprocess.run(["dpkg-deb", "--extract", str(deb), str(folder)], check=True)
    return Path(folder)
