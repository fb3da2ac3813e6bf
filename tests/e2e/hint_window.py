"""Finding the hint window in a screenshot: a box of the info-background
colour in a one-pixel black frame, near the pointer, with dark text."""

from dataclasses import dataclass

INFO_BACKGROUND = (255, 255, 225)
FRAME = (0, 0, 0)


@dataclass(frozen=True)
class Box:
    left: int
    top: int
    right: int      # inclusive
    bottom: int

    def distance_to(self, x, y):
        dx = max(self.left - x, 0, x - self.right)
        dy = max(self.top - y, 0, y - self.bottom)
        return max(dx, dy)


@dataclass(frozen=True)
class Hint:
    inside: Box      # the info-background area inside the frame
    ink: Box         # the text's dark pixels


def _near(a, b, tolerance=6):
    return max(abs(p - q) for p, q in zip(a, b)) <= tolerance


def find_hint(shot, around, reach=240):
    """The hint whose background lies within `reach` screen pixels of the
    screen point `around`, or None."""
    ax, ay = around
    xs, ys = [], []
    for y in range(max(0, ay - reach), min(shot.height, ay + reach)):
        for x in range(max(0, ax - reach), min(shot.width, ax + reach)):
            if _near(shot.at(x, y), INFO_BACKGROUND, 2):
                xs.append(x)
                ys.append(y)
    if len(xs) < 50:
        return None
    inside = Box(min(xs), min(ys), max(xs), max(ys))
    # The frame all round, one pixel outside the background.
    frame = ([(x, inside.top - 1) for x in range(inside.left, inside.right + 1)]
             + [(x, inside.bottom + 1) for x in range(inside.left, inside.right + 1)]
             + [(inside.left - 1, y) for y in range(inside.top, inside.bottom + 1)]
             + [(inside.right + 1, y) for y in range(inside.top, inside.bottom + 1)])
    if sum(1 for x, y in frame if _near(shot.at(x, y), FRAME, 40)) < 0.9 * len(frame):
        return None
    ink_x, ink_y = [], []
    for y in range(inside.top, inside.bottom + 1):
        for x in range(inside.left, inside.right + 1):
            if max(shot.at(x, y)) < 160:
                ink_x.append(x)
                ink_y.append(y)
    if not ink_x:
        return None
    return Hint(inside, Box(min(ink_x), min(ink_y), max(ink_x), max(ink_y)))


def clipping_problem(hint, glyphs):
    """None when the text of `glyphs` square characters lies whole inside
    the hint, clear of its frame; else what is wrong."""
    inside, ink = hint.inside, hint.ink
    gaps = {"left": ink.left - inside.left, "top": ink.top - inside.top,
            "right": inside.right - ink.right, "bottom": inside.bottom - ink.bottom}
    touching = [side for side, gap in gaps.items() if gap < 1]
    if touching:
        return f"the text touches the frame on the {', '.join(touching)} ({gaps})"
    height = ink.bottom - ink.top + 1
    width = ink.right - ink.left + 1
    # Each Chinese glyph is about as wide as high: a cut one shows as a short line.
    if width < (glyphs - 0.6) * height:
        return f"{width} px of text for {glyphs} glyphs {height} px high"
    return None
