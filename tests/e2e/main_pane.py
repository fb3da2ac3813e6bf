"""Puts a demo page into the main pane the way a user gets there: the demo
portal answers the cloud tile's address (b2, showlist.aspx?c=303) with the
page, and a click on the tile opens it (which also hides the showcase
overlay). The page then reports its events under the tile's address."""

import re

import main_window as mw
from harness import pages

TILE = mw.TILE["b2"]
TILE_PATH = pages.PORTAL_ROOT + "showlist.aspx"
TILE_ADDRESS = pages.PORTAL_ROOT + TILE.page          # as the page reports it
# A point of the main pane below the demo pages' heading and text, where a
# click lands on the page's own background.
CLICK_POINT = (360, 520)


def samples(colour, points=mw.MAIN_PANE_SAMPLES):
    return [(x, y, colour) for x, y in points]


def show(session, page_key, wait_colour=True):
    """Opens the demo page `page_key` (a key of demo.pages) in the main pane
    through tile b2; returns the log mark taken before the tile click."""
    demo = session.demo
    if page_key == TILE_ADDRESS:
        demo.reset()
    else:
        demo.serve(TILE_PATH, page_key.partition("#")[0])
    mark = demo.mark()
    # Shown again right after a show (the next test of a class), a click on
    # the same point would be the second half of a double click, which
    # clicks nothing: the tile is clicked a few pixels apart then.
    x, y = TILE.centre
    point = (x + 12, y + 10) if session.program.last_click == (x, y) else (x, y)
    session.program.click(*point)
    demo.wait_for(re.escape(TILE_ADDRESS), server="portal", method="GET", since=mark)
    if wait_colour:
        session.wait_for_colours(samples(pages.colour(page_key)),
                                 what=f"the main pane shows {page_key}")
    return mark


def shows(shot, page_key, tolerance=8):
    """Whether every sample point of the main pane shows the page's colour."""
    colour = pages.colour(page_key)
    return all(max(abs(a - b) for a, b in zip(shot.pixel(x, y), colour)) <= tolerance
               for x, y in mw.MAIN_PANE_SAMPLES)
