"""Broken answers and awkward links, under /gaozhong/personal/failure/
(linked from no demo page; tests serve them in place of a real page):
an error status with nothing in it, one with a page of its own, a
connection closed without an answer, and links to addresses no pane shows."""

from demo.pages import FAILURE_ROOT
from demo.render import Response, html_page

# Links each a full-width band 60 CSS pixels high, from the page's top.
OUTSIDE_LINKS = [
    ("mailto", "mailto:teacher@example.cn"),
    ("tel", "tel:+86-10-12345678"),
    ("ssh", "ssh://files.example.cn"),
    ("smb", "smb://files.example.cn/share"),
    ("ftp", "ftp://files.example.cn/a.txt"),
    ("custom", "velmaro-custom:thing"),
]
LINK_BAND = 60


def bare_500(req):
    return Response(500)


def own_500(req):
    return html_page(FAILURE_ROOT + "own_error#500", "<p>服务器自己的出错页。</p>", status=500)


def hang_up(req):
    return Response(200, hang_up=True)


def outside_links(req):
    links = "".join(
        "<a id=\"%s\" href=\"%s\" style=\"position:absolute;left:0;right:0;top:%dpx;"
        "height:%dpx;display:block;color:#fff\">%s</a>"
        % (name, address, i * LINK_BAND, LINK_BAND - 4, address)
        for i, (name, address) in enumerate(OUTSIDE_LINKS))
    return html_page(FAILURE_ROOT + "outside_links", links)


def tel_clicks(req):
    """A click anywhere on the page clicks five telephone links from its
    script: one may go to the desktop, the others are refused."""
    links = "".join("<a id=\"t%d\" href=\"tel:+86-10-100%d\"></a>" % (i, i) for i in range(5))
    script = ("<script>addEventListener('click', function () {"
              " for (var i = 0; i < 5; ++i) document.getElementById('t' + i).click(); });</script>")
    return html_page(FAILURE_ROOT + "tel_clicks", links + script)


ROUTES = {FAILURE_ROOT + name: handler for name, handler in {
    "bare_500": bare_500,
    "own_error": own_500,
    "hang_up": hang_up,
    "outside_links": outside_links,
    "tel_clicks": tel_clicks,
}.items()}
