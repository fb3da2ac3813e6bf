"""Where the end-to-end tests find the program, the demo servers' ports and
the folder for failure reports (from the environment, see harness.py), and
how long they wait."""

import os
import socket
import shlex
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO))
from demo import pages  # noqa: E402,F401  (page colours, for the tests)

DEFAULT_TIMEOUT = 12.0   # seconds a wait polls before it gives up
POLL_INTERVAL = 0.1


def time_scale():
    """VELMARO_TEST_TIME_SCALE: the factor every wait of the tests is
    multiplied by on a slow machine (the C++ tests read it too:
    tests/common/time_scale.h). 1 unless set to a positive number."""
    try:
        factor = float(os.environ.get("VELMARO_TEST_TIME_SCALE", "1"))
    except ValueError:
        return 1.0
    return factor if factor > 0 else 1.0


def scaled(seconds):
    """How long a wait of `seconds` lasts here (see time_scale)."""
    return seconds * time_scale()


def emulator():
    """VELMARO_E2E_EMULATOR: the command (words split as a shell would)
    that the program of a cross build runs under, here the arm64 tree
    through qemu-user; the harness and the X tools stay native. Empty
    for a native build."""
    return shlex.split(os.environ.get("VELMARO_E2E_EMULATOR", ""))


def binary_path():
    return Path(os.environ.get("VELMARO_E2E_BIN", REPO / "build" / "velmaro-e2e"))


def xsettings_manager_path():
    """The tests' settings manager (tests/e2e/xsettings_manager.cpp)."""
    return Path(os.environ.get("VELMARO_E2E_XSETTINGS",
                               binary_path().resolve().parent / "tests" / "e2e" / "velmaro-test-xsettings"))


PORT_VARIABLES = ("VELMARO_TEST_PORTAL_PORT", "VELMARO_TEST_SITE_PORT")


def _free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def demo_ports():
    """The demo portal's and site's ports: those the environment names, or
    else two free ones, picked once for this test process and put into its
    environment, which the program under test inherits (the test build takes
    its ports from there), so that test runs side by side never meet."""
    for name in PORT_VARIABLES:
        if not os.environ.get(name):
            os.environ[name] = str(_free_port())
    return tuple(int(os.environ[name]) for name in PORT_VARIABLES)


demo_ports()   # now, so that every environment made from here on names them


def artifacts_root():
    if os.environ.get("VELMARO_E2E_ARTIFACTS"):
        return Path(os.environ["VELMARO_E2E_ARTIFACTS"])
    return binary_path().resolve().parent / "e2e-artifacts"
