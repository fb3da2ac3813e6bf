"""Pages for the panes' browser keys, under /gaozhong/personal/pane/:
text to find (also among text the page hides), a box of known size to zoom, keys the page keeps for itself,
and a page that prints itself."""

from demo.pages import PANE_ROOT
from demo.render import html_page

FIND_WORD = "教案"
FIND_COUNT = 7
ZOOM_BOX = 100            # CSS pixels, the side of the square on zoom.aspx


def find(req):
    # Each match on a line of its own, so a screenshot tells which one the
    # find box shows; the page reports where its selection is.
    lines = "".join("<p id=\"m%d\">第 %d 段%s</p>" % (n, n, FIND_WORD)
                    for n in range(1, FIND_COUNT + 1))
    return html_page(PANE_ROOT + "find.aspx", lines, heading_px=24)


def find_hidden(req):
    # Three matches the page shows, one per line, among text it does not
    # show: hidden elements, invisible text, a script and a noscript.
    def line(n):
        return "<p id=\"m%d\">第 %d 段%s</p>" % (n, n, FIND_WORD)
    content = "".join([
        line(1),
        "<p style=\"display:none\">隐藏的%s</p>" % FIND_WORD,
        "<p>看不见的<span style=\"visibility:hidden\">%s</span>文字</p>" % FIND_WORD,
        "<script>var note = \"%s\";</script><noscript>%s</noscript>" % (FIND_WORD, FIND_WORD),
        line(2),
        "<div hidden>%s</div>" % FIND_WORD,
        line(3),
    ])
    return html_page(PANE_ROOT + "find_hidden.aspx", content, heading_px=24)


def zoom(req):
    return html_page(
        PANE_ROOT + "zoom.aspx",
        "<div id=\"box\" style=\"position:absolute;left:0;top:0;width:%dpx;"
        "height:%dpx;background:#ff0\"></div>" % (ZOOM_BOX, ZOOM_BOX))


def keeps_keys(req):
    # The page takes F5, Ctrl+F, Ctrl+P and Ctrl+plus itself (a web
    # application with its own shortcuts): the pane must leave them alone.
    return html_page(
        PANE_ROOT + "keeps_keys.aspx",
        "<p>本页自己处理 F5、Ctrl+F、Ctrl+P 和 Ctrl+加号。</p><script>"
        "window.addEventListener(\"keydown\", function (e) {"
        " var k = e.key.toLowerCase();"
        " if (e.key === \"F5\" || (e.ctrlKey && (k === \"f\" || k === \"p\" ||"
        " k === \"=\" || k === \"+\"))) e.preventDefault(); });</script>")


def prints(req):
    return html_page(
        PANE_ROOT + "prints.aspx",
        "<p>点击任意处打印本页。</p><script>window.addEventListener(\"click\","
        " function () { window.print(); });</script>",
        main_attrs=" style=\"cursor:pointer\"")


ROUTES = {PANE_ROOT + name: handler for name, handler in {
    "find.aspx": find,
    "find_hidden.aspx": find_hidden,
    "zoom.aspx": zoom,
    "keeps_keys.aspx": keeps_keys,
    "prints.aspx": prints,
}.items()}
