"""Company pages that end the engine's web process, under
/company/client/hostile/ (linked from no other page; tests serve them in
place of the showcase or the side panel): an address the server redirects
to a file of this computer, and a page that sends itself there 0.3 s after
it shows; and an address redirected to a data: address, which the engine
refuses."""

from demo.pages import HOSTILE_ROOT
from demo.render import html_page, redirect

START_MS = 300           # the page shows before it leaves


def to_file(req):
    return redirect(302, "file:///etc/hostname")


def to_data(req):
    return redirect(302, "data:text/html,<title>data</title>from%20data")


def leaves_to_file(req):
    return html_page(HOSTILE_ROOT + "leaves_to_file.aspx",
                     "<p>0.3 秒后转到一个把网页转到本机文件的地址。</p>"
                     "<script>setTimeout(function () { location.href = \"%s\"; }, %d);</script>"
                     % (HOSTILE_ROOT + "to_file.aspx", START_MS), heading_px=24)


ROUTES = {
    HOSTILE_ROOT + "to_file.aspx": to_file,
    HOSTILE_ROOT + "leaves_to_file.aspx": leaves_to_file,
    HOSTILE_ROOT + "to_data.aspx": to_data,
}
