"""The demo portal's personal-section pages under /gaozhong/personal/."""

import json
import os
import re
import secrets
import sys
import threading
from html import escape

from demo import download
from demo.pages import PORTAL_ROOT
from demo.render import Response, html_page, not_found, redirect

SESSION_COOKIE = "VSESSION"
SESSION_MAX_AGE = 7 * 24 * 3600      # a log-in outlives a restart of the client
LOGIN_PASSWORD = "123456"            # any user name, this password


class Sessions:
    """Server-side sessions: token -> user name; in memory, or also in a
    file (keep_in) so that they outlive a restart of the server."""

    def __init__(self):
        self._lock = threading.Lock()
        self._users = {}
        self._path = None

    def keep_in(self, path):
        """From now on the sessions live in `path` too; those it holds
        already are taken up (an unreadable file counts as none)."""
        with self._lock:
            self._path = path
            try:
                with open(path, encoding="utf-8") as f:
                    users = json.load(f)
                if isinstance(users, dict):
                    self._users.update({str(k): str(v) for k, v in users.items()})
            except FileNotFoundError:
                pass
            except (OSError, ValueError) as error:
                print("demo/serve: sessions in %s not read: %s" % (path, error),
                      file=sys.stderr)

    def _save(self):
        if self._path is None:
            return
        temporary = self._path + ".tmp"
        try:
            with open(temporary, "w", encoding="utf-8") as f:
                json.dump(self._users, f, ensure_ascii=False)
            os.replace(temporary, self._path)
        except OSError as error:
            print("demo/serve: sessions not saved to %s: %s" % (self._path, error),
                  file=sys.stderr)

    def start(self, user):
        token = secrets.token_hex(16)
        with self._lock:
            self._users[token] = user
            self._save()
        return token

    def user(self, token):
        with self._lock:
            return self._users.get(token)

    def end(self, token):
        with self._lock:
            if self._users.pop(token, None) is not None:
                self._save()


SESSIONS = Sessions()


def _session_cookie(token, max_age):
    return ("Set-Cookie", "%s=%s; Max-Age=%d; Path=/; HttpOnly"
            % (SESSION_COOKIE, token, max_age))


def _key(page):
    return PORTAL_ROOT + page


_LOGIN_FORM = """<form method="post" action="login.aspx" accept-charset="utf-8">
<p><label>用户名 <input name="user" size="16"></label></p>
<p><label>密　码 <input name="password" type="password" size="16"></label></p>
<p><button type="submit">登 录</button></p>
</form>"""


def login(req):
    if req.method != "POST":
        return html_page(_key("login.aspx"),
                         "<p>请输入用户名和密码。</p>" + _LOGIN_FORM)
    form = req.form()
    user = form.get("user", "").strip()
    if not user or form.get("password") != LOGIN_PASSWORD:
        return html_page(_key("login.aspx#failed"),
                         "<p>用户名或密码不正确，请重试。</p>" + _LOGIN_FORM)
    token = SESSIONS.start(user)
    return redirect(303, PORTAL_ROOT + "basic.aspx",
                    [_session_cookie(token, SESSION_MAX_AGE)])


def basic(req):
    user = SESSIONS.user(req.cookie(SESSION_COOKIE) or "")
    if user is None:
        return html_page(_key("basic.aspx#guest"),
                         "<p>未登录。请先<a href=\"login.aspx\">登录</a>。</p>")
    return html_page(_key("basic.aspx"),
                     "<p id=\"who\">已登录：%s</p><p>学校：示范高级中学</p>"
                     % escape(user))


def loginout(req):
    token = req.cookie(SESSION_COOKIE)
    if token:
        SESSIONS.end(token)
    return html_page(_key("loginout.aspx"), "<p>您已安全退出，欢迎再来。</p>",
                     headers=[_session_cookie("", 0)])


def showlist(req):
    return html_page(_key("showlist.aspx?c=303"), """<ul>
<li><a id="file" href="download.aspx?id=1">%s</a>（%d 字节）</li>
<li><a id="broken" href="download.aspx?id=broken">%s</a>（传输会中断）</li>
<li><a id="slow" href="download.aspx?id=slow">%s</a>（%d 字节，慢速）</li>
<li><a id="slow-broken" href="download.aspx?id=slow-broken">%s</a>（慢速，传输会在中途中断）</li>
</ul>""" % (escape(download.FILE_NAME), download.FILE_SIZE,
            escape(download.BROKEN_FILE_NAME), escape(download.SLOW_FILE_NAME),
            download.SLOW_SIZE, escape(download.SLOW_BROKEN_FILE_NAME)))


def download_file(req):
    which = req.query.get("id")
    if which == "1":
        name = download.FILE_NAME
    elif which == "broken":
        name = download.BROKEN_FILE_NAME
    elif which == "slow":
        return Response(200, download.body(download.SLOW_SIZE), [
            ("Content-Type", "application/octet-stream"),
            ("Content-Disposition", download.content_disposition(download.SLOW_FILE_NAME))],
            pace=download.SLOW_RATE)
    elif which == "slow-broken":
        return Response(200, download.body(download.SLOW_SIZE), [
            ("Content-Type", "application/octet-stream"),
            ("Content-Disposition", download.content_disposition(download.SLOW_BROKEN_FILE_NAME))],
            pace=download.SLOW_RATE, cut_after=download.SLOW_BROKEN_SENT)
    else:
        return not_found(req.path + "?id=" + (which or ""))
    data = download.body()
    return Response(200, data, [
        ("Content-Type", "application/octet-stream"),
        ("Content-Disposition", download.content_disposition(name))],
        cut_after=len(data) // 2 if which == "broken" else None)


def auto_download(req):
    # Linked from nowhere: a page that sends itself to the course file every
    # half second, with no input of the user.
    return html_page(_key("auto_download.aspx"),
                     "<p>本页每半秒自动下载一次课件。</p><script>setInterval(function () {"
                     " location.href = \"download.aspx?id=1\"; }, 500);</script>")


_UPLOAD_FORM = """<form method="post" action="upload.aspx"
 enctype="multipart/form-data">
<p><input type="file" name="file"></p>
<p><label>说明 <input name="note" size="20"></label></p>
<p><button type="submit">上 传</button></p>
</form>"""


def _uploaded_files(req):
    """(file name, size) of every file part of a multipart/form-data body."""
    match = re.search(r'boundary="?([^";]+)"?', req.headers.get("Content-Type", ""))
    if not match:
        return []
    files = []
    for part in req.body.split(b"--" + match.group(1).encode("ascii")):
        head, sep, data = part.partition(b"\r\n\r\n")
        if not sep:
            continue
        name = re.search(rb'filename="([^"]*)"', head)
        if name:
            # The part ends with the CRLF that precedes the next boundary.
            size = len(data) - 2 if data.endswith(b"\r\n") else len(data)
            files.append((name.group(1).decode("utf-8", "replace"), size))
    return files


def upload(req):
    if req.method != "POST":
        return html_page(_key("upload.aspx"),
                         "<p>选择要分享的文件。</p>" + _UPLOAD_FORM)
    files = _uploaded_files(req)
    lines = "".join("<li class=\"file\">%s（%d 字节）</li>" % (escape(n), s)
                    for n, s in files) or "<li>没有收到文件</li>"
    return html_page(_key("upload.aspx#received"),
                     "<p>已收到：</p><ul>%s</ul>" % lines)


def ph(req):
    rows = "".join("<li>%s　%d 次下载</li>" % row for row in [
        ("高一数学函数专题", 1280), ("高二化学实验视频", 964),
        ("高三英语阅读训练", 731), ("高中物理力学课件", 502)])
    return html_page(_key("ph.aspx"), "<ol>%s</ol>" % rows, charset="gbk")


def mima(req):
    note = "<p>已提交。</p>" if req.method == "POST" else ""
    return html_page(_key("mima.aspx"), note + """<form method="post"
 action="mima.aspx">
<p><label>原密码 <input name="old" type="password" size="16"></label></p>
<p><label>新密码 <input name="new" type="password" size="16"></label></p>
<p><button type="submit">修 改</button></p></form>""")


def reg(req):
    note = "<p>已提交。</p>" if req.method == "POST" else ""
    return html_page(_key("reg.aspx"), note + """<form method="post"
 action="reg.aspx">
<p><label>用户名 <input name="user" size="16"></label></p>
<p><label>学　校 <input name="school" size="16"></label></p>
<p><button type="submit">注 册</button></p></form>""")


def main(req):
    return html_page(_key("main.aspx"), """<p>欢迎使用 Velmaro 资源平台。</p>
<p><a href="showlist.aspx?c=303">云盘资源</a>　<a href="ph.aspx">今日排行</a>
　<a href="basic.aspx">个人信息</a></p>""")


ROUTES = {PORTAL_ROOT + page: handler for page, handler in {
    "login.aspx": login,
    "showlist.aspx": showlist,
    "download.aspx": download_file,
    "auto_download.aspx": auto_download,
    "upload.aspx": upload,
    "ph.aspx": ph,
    "basic.aspx": basic,
    "mima.aspx": mima,
    "reg.aspx": reg,
    "loginout.aspx": loginout,
    "main.aspx": main,
}.items()}
