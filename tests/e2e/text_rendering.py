"""Reference renderings of a text, drawn by Pango itself (pango-view), to
compare with what the program drew on the screen pixel by pixel.

GTK draws with full hinting on an X display that sets nothing else, and
pango-view then gives the very same pixels for the same font, colour and
background."""

import functools
import os
import shutil
import subprocess
import tempfile

from harness import distance

INK_TOLERANCE = 40     # per channel, for the glyphs' antialiasing


def _hex(colour):
    return "#%02X%02X%02X" % tuple(colour)


def _read_ppm(data):
    """(width, height, rgb bytes) of a binary PPM with maxval 255."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("unexpected PPM from ImageMagick")
    return int(fields[1]), int(fields[2]), data[pos + 1:]


class Rendering:
    """A text drawn on its background; pixel(x, y) is (r, g, b)."""

    def __init__(self, text, background, width, height, rgb):
        self.text, self.background = text, tuple(background)
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def ink_box(self):
        """(left, top) of the first column and row that is not background."""
        ink = [(x, y) for y in range(self.height) for x in range(self.width)
               if distance(self.pixel(x, y), self.background) > INK_TOLERANCE]
        return (min(x for x, _ in ink), min(y for _, y in ink)) if ink else (0, 0)


@functools.lru_cache(maxsize=None)
def render(text, font, foreground, background, dpi=96, hinting="full"):
    """The text as Pango draws it in `font` (a Pango font description)."""
    pango_view = shutil.which("pango-view")
    if not pango_view:
        raise RuntimeError("comparing drawn text needs pango-view (Debian: pango1.0-tools)")
    folder = tempfile.mkdtemp(prefix="velmaro-e2e-text-")
    try:
        png = os.path.join(folder, "text.png")
        subprocess.run([pango_view, "-q", f"--font={font}", f"--dpi={dpi}",
                        f"--hinting={hinting}", "--margin=0",
                        f"--foreground={_hex(foreground)}", f"--background={_hex(background)}",
                        "-o", png, f"--text={text}"],
                       check=True, capture_output=True, timeout=20)
        ppm = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], check=True,
                             capture_output=True, timeout=20).stdout
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return Rendering(text, background, *_read_ppm(ppm))


def differing_pixels(pixel_at, left, top, rendering, width=None, height=None):
    """How many pixels of the screen area at (left, top) differ from the
    rendering; pixel_at(x, y) reads the screen. An area larger than the
    rendering must show the rendering's background beyond it."""
    width = width or rendering.width
    height = height or rendering.height
    differ = 0
    for y in range(height):
        for x in range(width):
            want = (rendering.pixel(x, y) if x < rendering.width and y < rendering.height
                    else rendering.background)
            if distance(pixel_at(left + x, top + y), want) > INK_TOLERANCE:
                differ += 1
    return differ
