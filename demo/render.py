"""Requests and answers of the demo servers, and the HTML frame of every page."""

from dataclasses import dataclass, field
from html import escape
from urllib.parse import parse_qs

from demo import pages


@dataclass
class Request:
    method: str
    path: str            # without the query
    query: dict          # name -> first value
    body: bytes
    headers: object      # the request's http.client.HTTPMessage
    portal_origin: str   # "http://host:port" of the demo portal, as this
                         # client reaches it

    def form(self):
        """The fields of an url-encoded form body, name -> first value."""
        fields = parse_qs(self.body.decode("utf-8", "replace"),
                          keep_blank_values=True)
        return {name: values[0] for name, values in fields.items()}

    def cookie(self, name):
        for item in self.headers.get("Cookie", "").split(";"):
            key, _, value = item.strip().partition("=")
            if key == name:
                return value
        return None


@dataclass
class Response:
    status: int
    body: bytes = b""
    headers: list = field(default_factory=list)
    # When set, only this many bytes of the body are sent, then the
    # connection is dropped although Content-Length promised the whole body.
    cut_after: int | None = None
    # When set, the body is sent at this many bytes a second (up to
    # cut_after, when that is set too).
    pace: int | None = None
    # When set, the connection is closed without any answer at all.
    hang_up: bool = False


# Reports the page's mouse, key and wheel events to the server it came from,
# as GET /__event?type=...&button=...|&key=...&page=<path>.  Listening on
# window in the capture phase sees every event before the page can stop it.
EVENT_SCRIPT = """<script>
(function () {
  var page = encodeURIComponent(location.pathname + location.search)
      .replace(/%2F/g, "/");
  var sent = Promise.resolve();
  function report(e) {
    var q = "type=" + e.type;
    if (e.type === "keydown") q += "&key=" + encodeURIComponent(e.key);
    else if (e.type !== "wheel") q += "&button=" + e.button;
    var url = location.origin + "/__event?" + q + "&page=" + page;
    // One report at a time, so the server logs them in the order they
    // happened.  A report that cannot be sent (page going away) is dropped.
    sent = sent.then(function () {
      return fetch(url, {cache: "no-store", keepalive: true});
    }).catch(function () {});
  }
  ["mousedown", "mouseup", "contextmenu", "auxclick", "keydown", "wheel"]
    .forEach(function (t) {
      window.addEventListener(t, report, {capture: true, passive: true});
    });
})();
</script>"""


def _text_colour(rgb):
    r, g, b = rgb
    return "#000" if 0.299 * r + 0.587 * g + 0.114 * b > 140 else "#fff"


def style(key, heading_px=40):
    """The CSS that fills the page with its colour and sizes its heading."""
    rgb = pages.colour(key)
    return (
        "html,body{margin:0;height:100%%;overflow:hidden}"
        "body{background:rgb(%d,%d,%d);color:%s;"
        "font:16px/1.5 'Noto Sans CJK SC','WenQuanYi Micro Hei',sans-serif}"
        "main{box-sizing:border-box;height:100%%;padding:12px 20px}"
        "h1{font-size:%dpx;line-height:1.2;margin:0 0 10px}"
        ".key{font:12px monospace;opacity:.8;margin:0 0 8px;word-break:break-all}"
        "a{color:inherit}"
        "input,button{font:inherit}" % (*rgb, _text_colour(rgb), heading_px))


def html_page(key, content, *, status=200, charset="utf-8", head="",
              main_attrs="", heading_px=40, headers=()):
    """A whole page: its colour, its heading and `content` (HTML) below."""
    heading = pages.title(key)
    doc = (
        "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head>"
        "<meta charset=\"%s\"><title>%s</title>"
        "<link rel=\"icon\" href=\"data:,\">%s"
        "<style>%s</style>%s</head>\n"
        "<body data-page=\"%s\"><main%s><h1>%s</h1>"
        "<p class=\"key\">%s</p>\n%s\n</main></body></html>\n"
        % (charset, escape(heading), head, style(key, heading_px),
           EVENT_SCRIPT, escape(key), main_attrs, escape(heading),
           escape(key), content))
    return Response(
        status, doc.encode(charset),
        [("Content-Type", "text/html; charset=" + charset), *headers])


def bare_page(key):
    """A page without the event report, for content a script writes into a
    window of no origin of its own (a data: page, an address-less pop-up)."""
    return ("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
            "<title>%s</title><style>%s</style></head><body><main><h1>%s</h1>"
            "<p class=\"key\">%s</p></main></body></html>"
            % (escape(pages.title(key)), style(key), escape(pages.title(key)),
               escape(key)))


def not_found(path):
    return html_page(pages.NOT_FOUND,
                     "<p>没有这个页面：%s</p>" % escape(path), status=404)


def redirect(status, location, headers=()):
    return Response(status, b"", [("Location", location), *headers])
