"""Screenshots of the virtual screen, read as pixels in screen or client
coordinates, and colour comparison."""

import struct
import time
import zlib
from pathlib import Path


def distance(a, b):
    """The largest difference of one channel between two colours."""
    return max(abs(p - q) for p, q in zip(a, b))


def near(a, b, tolerance=8):
    """Whether two colours differ by at most `tolerance` in every channel
    (8 covers the JPEG artefacts of the skin)."""
    return distance(a, b) <= tolerance


def parse_ppm(data):
    """(width, height, rgb bytes) of a binary PPM (P6, maxval 255 or 65535)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    magic, width, height, maxval = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    if magic != b"P6":
        raise ValueError(f"not a binary PPM: {magic!r}")
    body = data[pos + 1:]
    if maxval > 255:
        body = body[0::2]             # the high byte of each sample
    if len(body) < width * height * 3:
        raise ValueError("truncated PPM")
    return width, height, body


class Screenshot:
    """One capture of the whole screen. `origin` is the screen position of
    the main window's client pixel (0, 0), when a program was running."""

    def __init__(self, width, height, rgb, origin=None, label=""):
        self.width, self.height, self.rgb = width, height, rgb
        self.origin, self.label = origin, label
        self.taken = time.time()

    def at(self, x, y):
        """The screen pixel (x, y)."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"screen pixel {x},{y} is off the {self.width}x{self.height} screen")
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def pixel(self, x, y):
        """The main window's client pixel (x, y)."""
        if self.origin is None:
            raise ValueError("this screenshot was taken without a program window")
        return self.at(self.origin[0] + x, self.origin[1] + y)

    def pixels(self, rect, step=1):
        """(x, y, rgb) for the client pixels of rect, every `step` pixels."""
        left, top, width, height = rect
        for y in range(top, top + height, step):
            for x in range(left, left + width, step):
                yield x, y, self.pixel(x, y)

    def mismatches(self, rect, colour, tolerance=8, step=1):
        """The sampled pixels of rect that are not near `colour`."""
        return [(x, y, c) for x, y, c in self.pixels(rect, step) if not near(c, colour, tolerance)]

    def count_near(self, rect, colour, tolerance=8):
        return sum(1 for _x, _y, c in self.pixels(rect) if near(c, colour, tolerance))

    def crop(self, rect):
        """The raw RGB bytes of a client rectangle, for comparing two shots."""
        if self.origin is None:
            raise ValueError("this screenshot was taken without a program window")
        left, top, width, height = rect
        rows = []
        for y in range(top, top + height):
            i = ((self.origin[1] + y) * self.width + self.origin[0] + left) * 3
            rows.append(self.rgb[i:i + width * 3])
        return b"".join(rows)

    def save_png(self, path):
        """Writes the whole screen as a PNG (zlib only, no imaging library)."""
        stride = self.width * 3
        raw = b"".join(b"\0" + self.rgb[y * stride:(y + 1) * stride] for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                               + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
