"""The panes paint in software, and the program's own process loads no GL
driver: GTK and WebKitGTK are told so at start (browser/webkit/
software_rendering.cpp). Should a later GTK or WebKitGTK set up GL in the
program's process anyway, this fails, naming the library."""

import unittest

import main_window as mw
from harness import E2ETestCase
from test_side_panel import SHOWCASE, SIDE_PAGE, points

# What mesa's GL (software or not) maps into a process that sets it up.
GL_DRIVER_LIBRARIES = ("libEGL_mesa", "libGLX_mesa", "_dri.so", "libLLVM", "libgallium")


def mapped_libraries(pid):
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as maps:
        return {line.split()[-1] for line in maps if "/" in line}


class SoftwareRenderingTest(E2ETestCase):

    def test_pages_paint_and_the_program_loads_no_gl_driver(self):
        s = self.session
        s.wait_for_colours(points(mw.MAIN_PANE_SAMPLES, SHOWCASE)
                           + points(mw.SIDE_PANE_SAMPLES, SIDE_PAGE),
                           what="both start pages painted")
        loaded = mapped_libraries(s.program.pid)
        for library in GL_DRIVER_LIBRARIES:
            with self.subTest(library=library):
                self.assertEqual([path for path in loaded if library in path], [],
                                 f"the program's own process set up GL ({library}): "
                                 "GTK or WebKitGTK no longer follows the variables "
                                 "software_rendering.cpp sets")


if __name__ == "__main__":
    unittest.main()
