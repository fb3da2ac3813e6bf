"""Pages that hold their web process hostage, under
/gaozhong/personal/stall/ (linked from no other page): a script that never
returns, dialog after dialog, a script that never returns as the page is
left, and memory taken without end. Each first shows
its colour, then starts, so a test can see it loaded."""

from demo.gzip_bomb import Lazy
from demo.pages import STALL_ROOT
from demo.render import Response, html_page

START_MS = 300           # the page shows before it starts


def _page(name, what, script):
    def handler(req):
        return html_page(STALL_ROOT + name,
                         "<p>%s</p><script>setTimeout(function () { %s }, %d);</script>"
                         % (what, script, START_MS))
    return handler


ROUTES = {STALL_ROOT + name: _page(name, what, script) for name, what, script in (
    ("busy.aspx", "0.3 秒后脚本进入死循环。", "while (true) {}"),
    ("alerts.aspx", "0.3 秒后一个接一个地弹出对话框。",
     "var n = 0; while (true) { alert(\"第 \" + (++n) + \" 个对话框\"); }"),
    # Spins for ever in its pagehide handler, once it is being left.
    ("leave-spin.aspx", "离开此网页时，脚本进入死循环。",
     "addEventListener('pagehide', function () { while (true) {} });"),
    # 64 MB more every 100 ms, each byte written so that it is really held.
    ("memory.aspx", "0.3 秒后不停地占用内存。",
     "var held = []; setInterval(function () {"
     " held.push(new Uint8Array(64 << 20).fill(7)); }, 100);"),
)}


def _gzip_bomb_page():
    """The page's colour and heading, then 2 GB of paragraphs: 4 MB of gzip."""
    page = html_page(STALL_ROOT + "gzip_bomb.aspx", "<p>4 MB 的 gzip，解压后是 2 GB 的网页。</p>")
    head = page.body[:page.body.index(b"</main>")]
    return Lazy(head, b"<p>\xe7\x82\xb8\xe5\xbc\xb9</p>\n", 2 << 30)


_BOMB = _gzip_bomb_page()


def _gzip_bomb(req):
    return Response(200, _BOMB.get(), [("Content-Type", "text/html; charset=utf-8"),
                                       ("Content-Encoding", "gzip")])


ROUTES[STALL_ROOT + "gzip_bomb.aspx"] = _gzip_bomb
