"""Where the packaging tests find the .deb that CPack wrote for them."""

import os
import subprocess
from pathlib import Path


def deb_path():
    """VELMARO_DEB_DIR/velmaro_<VELMARO_VERSION>_<architecture>.deb, checked to exist."""
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True,
                          check=True).stdout.strip()
    path = Path(os.environ["VELMARO_DEB_DIR"]) / ("velmaro_%s_%s.deb" % (os.environ["VELMARO_VERSION"], arch))
    if not path.is_file():
        raise AssertionError("%s is missing: the packaging_deb_build test makes it with cpack" % path)
    return path
