"""Log-in pages that a saved password must not go into (under
/gaozhong/personal/login/): a test makes the portal's log-in page answer
with one of them (DemoServers.serve). Asked for under the host name
localhost (another origin than the program's 127.0.0.1), each answers with
a look-alike of the log-in page instead, so that the look-alike lies at the
log-in page's own path: only its origin tells it apart.

Each form's fields say, every 200 ms, whether they hold anything, in a
request the log shows:  /__event?type=fields&form=<name>&password=set|empty
"""

from demo.pages import LOGIN_ROOT, PORTAL_ROOT
from demo.render import html_page, redirect

_REPORT = """<script>
setInterval(function () {
  document.querySelectorAll("form[data-report]").forEach(function (form) {
    var password = form.querySelector("input[type=password]");
    fetch(location.origin + "/__event?type=fields&form=" + form.dataset.report +
          "&password=" + (password.value ? "set" : "empty"));
  });
}, 200);
</script>"""

_FORM = """<form method="post" action="%s" data-report="%s"%s>
<p><label>用户名 <input name="user" size="16"></label></p>
<p><label>密　码 <input name="password" type="password" size="16"></label></p>
<p><button type="submit">登 录</button></p>
</form>"""


_OTHER_HOST = "localhost"


def _on_other_host(req):
    return req.portal_origin.split("//", 1)[1].rsplit(":", 1)[0] == _OTHER_HOST


def _login_elsewhere(req):
    """The log-in page's address under the other host name."""
    port = req.portal_origin.rsplit(":", 1)[1]
    return "http://%s:%s%slogin.aspx" % (_OTHER_HOST, port, PORTAL_ROOT)


def lookalike(req):
    return html_page(LOGIN_ROOT + "lookalike.aspx",
                     _FORM % ("login.aspx", "lookalike", "") + _REPORT)


def framed(req):
    # The portal's own form, one it hides, and a frame of another origin
    # with a form of its own.
    if _on_other_host(req):
        return lookalike(req)
    return html_page(LOGIN_ROOT + "framed.aspx",
                     _FORM % (PORTAL_ROOT + "login.aspx", "hidden", " style=\"display:none\"")
                     + _FORM % (PORTAL_ROOT + "login.aspx", "top", "")
                     + "<iframe src=\"%s\" width=\"420\" height=\"200\"></iframe>"
                     % _login_elsewhere(req) + _REPORT)


def redirect_away(req):
    if _on_other_host(req):
        return lookalike(req)
    return redirect(302, _login_elsewhere(req))


ROUTES = {
    LOGIN_ROOT + "framed.aspx": framed,
    LOGIN_ROOT + "lookalike.aspx": lookalike,
    LOGIN_ROOT + "redirect.aspx": redirect_away,
}
