"""Reads the size and the pixels of 8-bit PNG pictures, with the standard
library only, so that the icon checks need no image tools."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
CHANNELS = {0: 1, 2: 3, 4: 2, 6: 4}  # colour type -> samples per pixel


def _chunks(data):
    if not data.startswith(SIGNATURE):
        raise ValueError("not a PNG picture")
    pos = len(SIGNATURE)
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def header(path):
    """(width, height, bit depth, colour type) from the IHDR chunk."""
    with open(path, "rb") as f:
        data = f.read(33)
    kind, body = next(_chunks(data))
    if kind != b"IHDR":
        raise ValueError("%s: the first chunk is not IHDR" % path)
    return struct.unpack(">IIBB", body[:10])


def rgba(path):
    """(width, height, rows); rows[y][x] is an (r, g, b, a) tuple.
    8-bit, non-interlaced RGB or RGBA only: what gdk-pixbuf and ImageMagick write."""
    with open(path, "rb") as f:
        data = f.read()
    ihdr, idat = None, b""
    for kind, body in _chunks(data):
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = ihdr
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("%s: only 8-bit non-interlaced RGB(A) is read here" % path)
    bpp = CHANNELS[colour]
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind > 4:
            raise ValueError("%s: row %d has an unknown filter %d" % (path, y, kind))
        for i in range(stride):
            left = line[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                line[i] = (line[i] + pred) & 0xFF
        pixels = [tuple(line[x * bpp:(x + 1) * bpp]) for x in range(width)]
        if bpp == 3:
            pixels = [p + (255,) for p in pixels]
        rows.append(pixels)
        previous = line
    return width, height, rows
