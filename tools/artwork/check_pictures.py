#!/usr/bin/env python3
"""Measures the drawn pictures in a directory against the places and colours
the program relies on: band colours (each within 4 units), plain areas that
labels write into, and the pixel ranges of every drawn element and text.

Usage: check_pictures.py RESOURCES_DIR    (exit status 1 on any mismatch)

The pictures at twice the pixels (skin@2x.jpg, ...) are measured in the same
places, given in the pictures' own pixels: each range covers twice the
device pixels there, and drawn elements may end one device pixel short of
it (an edge pixel half covered at scale 1 is one covered and one clear pixel
at scale 2).

Pictures are decoded with ImageMagick's `convert`, as a stand-alone reader.
"""
import re
import subprocess
import sys

TOLERANCE = 4          # colour units per channel for bands and plain areas
INK_THRESHOLD = 12     # a pixel counts as drawn when it is this far from its ground


class Picture:
    """A decoded picture; `at` reads device pixels, `logical` the first
    device pixel of a pixel of the picture's own size."""

    def __init__(self, path, scale=1):
        ppm = subprocess.run(['convert', path, '-depth', '8', 'ppm:-'],
                             capture_output=True, check=True).stdout
        magic, size, _maxval, self.data = ppm.split(b'\n', 3)
        self.width, self.height = map(int, size.split())
        self.scale = scale

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def logical(self, x, y):
        return self.at(x * self.scale, y * self.scale)


def device(pic, first, last):
    """The device pixels of an inclusive range of the picture's own pixels."""
    return range(first * pic.scale, (last + 1) * pic.scale)


def shading(top, bottom, first, last):
    """Per-row colour of a vertical shading, as the generator rounds it."""
    def colour(_x, y):
        t = (y - first) / (last - first)
        return tuple(int(a + (b - a) * t + 0.5) for a, b in zip(top, bottom))
    return colour


def flat(colour):
    return lambda _x, _y: colour


def distance(a, b):
    return max(abs(p - q) for p, q in zip(a, b))


class Checker:
    def __init__(self):
        self.failures = 0

    def report(self, ok, text):
        print(('ok   ' if ok else 'FAIL ') + text)
        if not ok:
            self.failures += 1

    def area(self, pic, name, cols, rows, ground):
        """Every pixel of the area has the ground colour (within TOLERANCE)."""
        worst, mean, count = 0, [0, 0, 0], 0
        for y in device(pic, *rows):
            for x in device(pic, *cols):
                p = pic.at(x, y)
                worst = max(worst, distance(p, ground(x // pic.scale, y // pic.scale)))
                mean = [m + c for m, c in zip(mean, p)]
                count += 1
        mean = tuple(round(m / count, 1) for m in mean)
        self.report(worst <= TOLERANCE,
                    f'{name}: mean {mean}, worst deviation {worst}')

    def ink(self, pic, name, cols, rows, ground, margin=3, window=None):
        """The drawn pixels in the window (by default the element's ranges
        widened by `margin`) span exactly the element's ranges."""
        if window is None:
            window = (cols[0] - margin, cols[1] + margin, rows[0] - margin, rows[1] + margin)
        s = pic.scale
        x0, x1 = max(window[0] * s, 0), min(window[1] * s + s - 1, pic.width - 1)
        y0, y1 = max(window[2] * s, 0), min(window[3] * s + s - 1, pic.height - 1)
        xs, ys = [], []
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if distance(pic.at(x, y), ground(x // s, y // s)) > INK_THRESHOLD:
                    xs.append(x)
                    ys.append(y)
        if not xs:
            self.report(False, f'{name}: nothing drawn')
            return
        got = (min(xs), max(xs), min(ys), max(ys))
        want = (cols[0] * s, cols[1] * s + s - 1, rows[0] * s, rows[1] * s + s - 1)
        slack = s - 1
        ok = (want[0] <= got[0] <= want[0] + slack and want[1] - slack <= got[1] <= want[1] and
              want[2] <= got[2] <= want[2] + slack and want[3] - slack <= got[3] <= want[3])
        self.report(ok, f'{name}: drawn in device columns {got[0]}-{got[1]}, rows '
                    f'{got[2]}-{got[3]} (wanted {want[0]}-{want[1]}, {want[2]}-{want[3]})')

    def colour_present(self, pic, name, cols, rows, colour):
        best = min(distance(pic.at(x, y), colour)
                   for y in device(pic, *rows) for x in device(pic, *cols))
        self.report(best <= TOLERANCE, f'{name}: nearest pixel to {colour} is {best} away')

    def size(self, pic, name, width, height):
        width, height = width * pic.scale, height * pic.scale
        self.report((pic.width, pic.height) == (width, height),
                    f'{name}: {pic.width} x {pic.height} (wanted {width} x {height})')


TITLE_BLUE = (54, 178, 230)
TILES = [(29, 102, '点此登陆'), (144, 218, '云盘资源'), (259, 332, '上传分享'),
         (374, 447, '今日排行'), (488, 561, '个人信息'), (603, 677, '修改密码'),
         (718, 791, '我要注册'), (832, 905, '点此退出')]


def check_skin(c, pic):
    c.size(pic, 'skin', 928, 678)
    toolbar = shading((245, 245, 245), (236, 236, 236), 115, 148)
    bands = [
        ('top edge line, row 0', (0, 927), (0, 0), flat((36, 107, 137))),
        ('title band, rows 1-4 above the tiles', (0, 927), (1, 4), flat(TITLE_BLUE)),
        ('title band, left margin', (0, 9), (1, 113), flat(TITLE_BLUE)),
        ('title band, right margin', (920, 927), (23, 113), flat(TITLE_BLUE)),
        ('title band, below the tiles', (0, 927), (108, 113), flat(TITLE_BLUE)),
        ('separator line, row 114', (0, 927), (114, 114), flat((36, 107, 137))),
        ('toolbar left of the home glyph', (0, 13), (115, 148), toolbar),
        ('toolbar right of the address box', (720, 927), (115, 148), toolbar),
        ('separator line, row 149', (0, 927), (149, 149), flat((181, 181, 181))),
        ('content area, rows 150-631', (0, 927), (150, 631), flat((255, 255, 255))),
        ('separator line, row 632', (0, 927), (632, 632), flat((195, 205, 215))),
        ('status band, empty left part', (0, 780), (633, 676), flat((244, 245, 247))),
        ('status band, right end', (921, 927), (633, 676), flat((244, 245, 247))),
        ('bottom edge line, row 677', (0, 927), (677, 677), flat((152, 154, 153))),
        ('address box, empty stretch', (265, 667), (120, 143), flat((255, 255, 255))),
    ]
    for i, (left, right, _caption) in enumerate(TILES[:-1]):
        gap = (right + 2, TILES[i + 1][0] - 2)
        bands.append((f'title band between tiles {i + 1} and {i + 2}', gap, (19, 113),
                      flat(TITLE_BLUE)))
    for name, cols, rows, ground in bands:
        c.area(pic, name, cols, rows, ground)

    on_blue = flat(TITLE_BLUE)
    on_box = flat((255, 255, 255))
    status = flat((244, 245, 247))
    elements = [
        ('title Velmaro资源 V3.5', (10, 122), (6, 17), on_blue),
        ('minimise bar', (883, 895), (10, 14), on_blue),
        ('close cross', (907, 917), (7, 16), on_blue),
        ('home glyph', (15, 35), (123, 141), toolbar),
        ('back arrow', (64, 82), (124, 140), toolbar),
        ('forward arrow', (113, 132), (124, 140), toolbar),
        ('address box frame', (148, 719), (119, 144), toolbar),
        ('folder icon', (155, 171), (126, 138), on_box),
        ('first mark', (184, 186), (129, 133), on_box),
        ('words 当前位置', (198, 241), (127, 137), on_box),
        ('second mark', (261, 264), (128, 134), on_box),
        ('drop-down mark', (668, 673), (130, 132), on_box),
        ('logo square', (784, 804), (645, 663), status),
        ('status title Velmaro资源平台', (809, 920), (648, 661), status),
    ]
    for left, right, caption in TILES:
        elements.append((f'tile {caption}', (left, right), (25, 106), on_blue))
    for name, cols, rows, ground in elements:
        c.ink(pic, name, cols, rows, ground)
    # The refresh cell's ground is its own shading, read from its left side.
    c.ink(pic, 'refresh arrows', (691, 711), (125, 138), lambda x, y: pic.logical(686, y))
    # Left of the divider lies the white path part; search rows inside the frame.
    c.ink(pic, 'double divider', (682, 683), (121, 142), on_box, window=(676, 683, 121, 142))
    c.ink(pic, 'separator between home and back', (47, 48), (115, 148), toolbar,
          window=(44, 51, 115, 148))
    c.ink(pic, 'separator between back and forward', (98, 98), (115, 148), toolbar,
          window=(95, 101, 115, 148))

    for left, right, caption in TILES:
        light = [y // pic.scale for y in device(pic, 84, 105) for x in device(pic, left + 3, right - 3)
                 if min(pic.at(x, y)) > 150]
        c.report(light and min(light) == 92 and max(light) == 101,
                 f'caption {caption}: white ink in rows {min(light)}-{max(light)} (wanted 92-101)')
    c.area(pic, 'logo square colour', (785, 803), (646, 662), flat((245, 130, 32)))
    c.colour_present(pic, 'status title colour', (809, 920), (648, 661), (0, 71, 86))


def check_side_panel(c, pic):
    c.size(pic, 'side panel', 208, 479)
    header = shading((248, 249, 251), (237, 238, 242), 0, 49)
    for name, cols, rows, ground in [
        ('header left of the gift box', (2, 14), (0, 49), header),
        ('header under the icon and title', (2, 207), (38, 49), header),
        ('separator, lower row 51', (2, 207), (51, 51), flat((104, 193, 225))),
        ('body, rows 52-478', (2, 207), (52, 478), flat((253, 253, 253))),
        ('grey left edge, columns 0-1', (0, 1), (0, 478), flat((218, 218, 218))),
    ]:
        c.area(pic, name, cols, rows, ground)
    c.ink(pic, 'gift-box icon', (17, 55), (1, 36), header)
    c.ink(pic, 'title 教学装备展示', (65, 175), (20, 32), header)
    c.ink(pic, 'close mark', (179, 201), (0, 28), header)
    c.colour_present(pic, 'title colour', (65, 175), (20, 32), (233, 101, 62))


def check_reopen_button(c, pic):
    c.size(pic, 'reopen button', 42, 23)
    face = flat((241, 241, 241))
    c.area(pic, 'face, rows 0-3', (0, 41), (0, 3), face)
    c.area(pic, 'face, right of the triangle', (36, 41), (0, 22), face)
    c.ink(pic, 'list glyph', (6, 19), (5, 17), face)
    c.ink(pic, 'triangle', (27, 33), (10, 14), face)


def check_icon(c, path, scale):
    stats = subprocess.run(['convert', path, '-alpha', 'extract', '-format', '%c',
                            'histogram:info:-'], capture_output=True, check=True, text=True).stdout
    levels = set(re.findall(r'gray\((\d+)\)', stats))
    size = subprocess.run(['identify', '-format', '%wx%h', path],
                          capture_output=True, check=True, text=True).stdout
    wanted = f'{256 * scale}x{256 * scale}'
    c.report(size == wanted, f'{path}: {size} (wanted {wanted})')
    c.report(levels == {'0', '255'},
             f'{path}: alpha levels {sorted(levels)} (wanted only fully clear and fully opaque)')


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: check_pictures.py RESOURCES_DIR')
    folder = sys.argv[1]
    c = Checker()
    for scale, suffix in ((1, ''), (2, '@2x')):
        print(f'-- scale {scale}')
        check_skin(c, Picture(f'{folder}/skin{suffix}.jpg', scale))
        check_side_panel(c, Picture(f'{folder}/right{suffix}.jpg', scale))
        check_reopen_button(c, Picture(f'{folder}/zhuangbei{suffix}.jpg', scale))
        check_icon(c, f'{folder}/icon{suffix}.png', scale)
    if c.failures:
        print(f'{c.failures} check(s) failed')
        sys.exit(1)


if __name__ == '__main__':
    main()
