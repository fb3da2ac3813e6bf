"""What the panes' browser keys leave on the screen: the find box over the
main pane with its match count, and the zoom of a square of known size."""

import main_window as mw
import text_rendering
from harness import distance
from message_boxes import BOX_FONT, BOX_TEXT_COLOUR

FIND_BAR_BACKGROUND = (242, 242, 242)
ENTRY_BACKGROUND = (255, 255, 255)
# The find box lies at the top right of the main pane, 16 pixels in.
FIND_BAR_RIGHT = mw.MAIN_PANE[0] + mw.MAIN_PANE[2] - 16
FIND_BAR_TOP = mw.MAIN_PANE[1]
FIND_BAR_HEIGHT = 36
# A row through the text field above its text, where it is plain white.
SCAN_ROW = FIND_BAR_TOP + 9
ZOOM_BOX_COLOUR = (255, 255, 0)


def find_bar_left(shot):
    """The find box's left edge on row `SCAN_ROW`, or None when no
    find box shows (its background is nowhere on that row)."""
    y = SCAN_ROW
    for x in range(mw.MAIN_PANE[0], FIND_BAR_RIGHT):
        if distance(shot.pixel(x, y), FIND_BAR_BACKGROUND) <= 2:
            return x
    return None


def count_area(shot):
    """(left, top, width, height) of the match count: from the end of the
    text field to the first button, over the box's height."""
    left = find_bar_left(shot)
    if left is None:
        return None
    y = SCAN_ROW
    x = left
    while x < FIND_BAR_RIGHT and distance(shot.pixel(x, y), ENTRY_BACKGROUND) > 2:
        x += 1                      # up to the field
    while x < FIND_BAR_RIGHT and distance(shot.pixel(x, y), FIND_BAR_BACKGROUND) > 2:
        x += 1                      # through the field and its border
    start = x
    top, height = FIND_BAR_TOP + 2, FIND_BAR_HEIGHT - 6
    # Up to the first button: the first column with a border's tall run of ink.
    end = start
    while end < FIND_BAR_RIGHT:
        inked = sum(distance(shot.pixel(end, row), FIND_BAR_BACKGROUND) > 12
                    for row in range(top, top + height))
        if inked >= 18:
            break
        end += 1
    return (start, top, end - start, height)


def _text_mismatch(shot, box, background, text, font, colour):
    """How many pixels of the ink inside `box` (left, top, right, bottom:
    the pixels away from `background`) differ from `text` drawn in `font`
    and `colour` on `background` with its ink's top left on the ink's;
    None when the box holds no ink."""
    left, top, right, bottom = box
    ink = [(x, y) for y in range(top, bottom) for x in range(left, right)
           if distance(shot.pixel(x, y), background) > text_rendering.INK_TOLERANCE]
    if not ink:
        return None
    rendering = text_rendering.render(text, font, colour, background)
    ink_x, ink_y = rendering.ink_box()
    first_x, first_y = min(x for x, _ in ink), min(y for _, y in ink)
    return text_rendering.differing_pixels(shot.pixel, first_x - ink_x, first_y - ink_y, rendering)


def count_mismatch(shot, text):
    """How many pixels of the count's ink differ from `text` as GTK draws it;
    None when the count area shows no ink (or no find box shows)."""
    area = count_area(shot)
    if area is None:
        return None
    left, top, width, height = area
    return _text_mismatch(shot, (left, top, left + width, top + height), FIND_BAR_BACKGROUND,
                          text, BOX_FONT, BOX_TEXT_COLOUR)


def zoom_box_width(shot):
    """The width of the yellow square at the main pane's top left, in screen
    pixels (measured along a row 10 pixels below its top)."""
    y = mw.MAIN_PANE[1] + 10
    x = mw.MAIN_PANE[0]
    width = 0
    while x < mw.MAIN_PANE[0] + mw.MAIN_PANE[2] and \
            distance(shot.pixel(x, y), ZOOM_BOX_COLOUR) <= 8:
        width += 1
        x += 1
    return width


# The zoom level shown for a moment in the middle of the pane: white bold
# text on a dark, nearly opaque box.
ZOOM_INDICATOR_FONT = "Sans Bold 22px"
ZOOM_INDICATOR_INK = (255, 255, 255)


def zoom_indicator_mismatch(shot, text, page_colour):
    """How many pixels of the zoom indicator's text differ from `text`; None
    when no indicator shows (the pane's middle row is the page's colour)."""
    left, top, width, height = mw.MAIN_PANE
    cx, cy = left + width // 2, top + height // 2
    x = left
    while x < cx and distance(shot.pixel(x, cy), page_colour) <= 8:
        x += 1
    if x >= cx:
        return None
    background = shot.pixel(x + 4, cy)
    if sum(background) > 3 * 90:          # not the dark box
        return None
    right = x
    while right < left + width and distance(shot.pixel(right, cy), page_colour) > 8:
        right += 1
    box_top = cy
    while box_top > top and distance(shot.pixel(x + 4, box_top - 1), page_colour) > 8:
        box_top -= 1
    box_bottom = cy
    while box_bottom < top + height and distance(shot.pixel(x + 4, box_bottom), page_colour) > 8:
        box_bottom += 1
    # Inside the rounded corners: the text keeps well away from them.
    inset = 6
    return _text_mismatch(shot, (x + inset, box_top + inset, right - inset, box_bottom - inset),
                          background, text, ZOOM_INDICATOR_FONT, ZOOM_INDICATOR_INK)


# The engine highlights the matches it does not show in yellow; the one it
# shows is the page's selection, which the find box marks in orange (drawn
# over the page's colour, so only roughly).
OTHER_MATCH = (255, 255, 0)


def _is_selected_match(rgb):
    r, g, b = rgb
    return r >= 160 and 60 <= g <= 170 and b <= 90


def marked_matches(shot):
    """The matches marked on the main pane, in reading order (top to bottom,
    then left to right): a list of True for the one shown, False for the
    others. A mark is a connected area of one marking colour; pieces that a
    glyph's strokes or a link's underline cut apart are joined again."""
    left, top, width, height = mw.MAIN_PANE
    top += FIND_BAR_HEIGHT            # below the find box
    marked = {}
    for y in range(top, top + height - FIND_BAR_HEIGHT):
        for x in range(left, left + width):
            rgb = shot.pixel(x, y)
            if distance(rgb, OTHER_MATCH) <= 24:
                marked[(x, y)] = False
            elif _is_selected_match(rgb):
                marked[(x, y)] = True
    boxes = []                        # [left, top, right, bottom, selected, pixels]
    seen = set()
    for start, selected in marked.items():
        if start in seen:
            continue
        seen.add(start)
        stack, box = [start], [start[0], start[1], start[0], start[1], selected, 0]
        while stack:
            x, y = stack.pop()
            box[0], box[1] = min(box[0], x), min(box[1], y)
            box[2], box[3] = max(box[2], x), max(box[3], y)
            box[5] += 1
            for near_point in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                if near_point not in seen and marked.get(near_point) is selected:
                    seen.add(near_point)
                    stack.append(near_point)
        boxes.append(box)
    joined = True
    while joined:
        joined = False
        for a in boxes:
            for b in boxes:
                if a is not b and a[4] == b[4] and a[1] <= b[3] + 3 and b[1] <= a[3] + 3 \
                        and a[0] <= b[2] + 12 and b[0] <= a[2] + 12:
                    a[:4] = [min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3])]
                    a[5] += b[5]
                    boxes.remove(b)
                    joined = True
                    break
            if joined:
                break
    marks = sorted((b for b in boxes if b[5] >= 20), key=lambda b: (b[1], b[0]))
    return [b[4] for b in marks]
