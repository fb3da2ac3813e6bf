"""Reads the status line `nowstate` back from a screenshot.

Each caption the line can show is drawn once more by Pango, with the line's
font, colour and background (text_rendering), and the screen's status line
is compared pixel by pixel with each of them. The two status texts are only
two pixels apart in width, so the width alone does not tell them apart
reliably; their glyphs do."""

import main_window as mw
import text_rendering
from harness import distance

DISPLAY_HOST = "demo.velmaro.test"   # the test build's site display host
CAPTIONS = {
    "initial": f"Velmaro--资源平台[ http://{DISPLAY_HOST} ]",
    "loading": "状态：正在加载...",
    "complete": "状态：加载完成！",
    "failed": "状态：加载失败！",
}
FONT = "MS Sans Serif 11px"            # the label's font name and pixel height
# Pango's rendering and the program's are pixel for pixel the same; the
# third full stop of the loading text is two pixels, so no more may differ.
MATCH_LIMIT = 1


def reference(name):
    return text_rendering.render(CAPTIONS[name], FONT, mw.STATUS_TEXT_TEAL, mw.STATUS_BAND)


def differing_pixels(shot, name):
    """How many pixels of the whole status line differ from the caption's
    rendering (the line beyond the caption must be empty band)."""
    left, top, width, height = mw.STATUS_LINE
    return text_rendering.differing_pixels(shot.pixel, left, top, reference(name),
                                           width, height)


def rightmost_ink(shot):
    """The rightmost client column of the status line that is not band."""
    left, top, width, height = mw.STATUS_LINE
    for x in range(left + width - 1, left - 1, -1):
        if any(distance(shot.pixel(x, y), mw.STATUS_BAND) > text_rendering.INK_TOLERANCE
               for y in range(top, top + height)):
            return x
    return None


def _scores(shot):
    return {name: differing_pixels(shot, name) for name in CAPTIONS}


def read(shot):
    """Which caption the status line shows: "initial", "loading",
    "complete", "failed", or None if it shows none of them."""
    scores = _scores(shot)
    best = min(scores, key=scores.get)
    return best if scores[best] <= MATCH_LIMIT else None


def describe(shot):
    """A short account of the status line, for failure messages."""
    return (f"reads {read(shot)!r}; pixels differing from each caption {_scores(shot)}; "
            f"rightmost ink at column {rightmost_ink(shot)}")


def wait_for(session, name, timeout=12.0):
    """Screenshots until the status line shows that caption; the shot."""
    def mismatch(shot):
        return None if read(shot) == name else describe(shot)
    return session.wait_for_shot(mismatch, f"status line reads {name!r}", timeout,
                                 label=f"status {name}")


def text_mismatch(shot, text):
    """How many pixels of the whole status line differ from `text` drawn as
    the line draws its captions (for a line that is not a load status)."""
    left, top, width, height = mw.STATUS_LINE
    rendering = text_rendering.render(text, FONT, mw.STATUS_TEXT_TEAL, mw.STATUS_BAND)
    return text_rendering.differing_pixels(shot.pixel, left, top, rendering, width, height)
