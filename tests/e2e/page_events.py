"""The input events that the demo pages report back to their server, read
from the request log: `GET /__event?type=mousedown&button=2&page=...`.

`button` is the DOM button number (0 left, 1 middle, 2 right); keydown
reports carry `key` instead."""

import re
import urllib.parse
from dataclasses import dataclass

EVENT_PATH = "/__event"
# The types a page reports for the user's own input.
INPUT_TYPES = frozenset({"mousedown", "mouseup", "contextmenu", "auxclick", "keydown", "wheel"})
RIGHT = "2"


@dataclass(frozen=True)
class PageEvent:
    index: int           # position in the request log
    server: str
    type: str
    button: str          # "" when the report has none
    key: str
    page: str            # the page's path (and query) as the page saw it

    def __str__(self):
        extra = f" button={self.button}" if self.button else ""
        extra += f" key={self.key}" if self.key else ""
        return f"{self.server} {self.type}{extra} on {self.page}"


def from_request(request):
    """The event a logged request reports, or None for any other request."""
    if request.path != EVENT_PATH:
        return None
    query = urllib.parse.parse_qs(request.query)
    first = lambda name: query.get(name, [""])[0]  # noqa: E731
    return PageEvent(request.index, request.server, first("type"), first("button"),
                     first("key"), first("page"))


def events(demo, since=0, page=None, server=None):
    """The events reported from log position `since` on, of that page."""
    found = []
    for request in demo.requests(re.escape(EVENT_PATH) + r"\?.*", server=server, since=since):
        event = from_request(request)
        if event and (page is None or event.page == page):
            found.append(event)
    return found


def right_button_reports(found):
    """The reports that show a right-button press reached a page."""
    return [e for e in found
            if e.button == RIGHT and e.type in ("mousedown", "contextmenu", "auxclick")]


def wait_for_event(session, since, type, button=None, key=None, page=None, timeout=8.0):
    """The first report of that kind from `since` on, waiting for it."""
    def match():
        return next((e for e in events(session.demo, since, page)
                     if e.type == type and (button is None or e.button == button)
                     and (key is None or e.key == key)), None)
    seen = lambda: ", ".join(map(str, events(session.demo, since))) or "nothing"  # noqa: E731
    try:
        return session.wait_until(match, f"a {type} report (button={button}, key={key}) "
                                  f"from {page or 'any page'}", timeout)
    except AssertionError as e:
        raise AssertionError(f"{e}; reported since the mark: {seen()}") from None


def not_input_reports(demo, since):
    """The requests from `since` on that are not a page's report of the
    user's input: what a pop-up (or anything else) made the panes load."""
    others = []
    for request in demo.requests(since=since):
        event = from_request(request)
        if event is None or event.type not in INPUT_TYPES:
            others.append(request)
    return others
