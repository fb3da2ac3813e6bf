"""Pop-up scenarios under /gaozhong/personal/popup/ and the pages they open.

Each scenario page is one clickable area: a click anywhere in it opens its
pop-up.  Their relative addresses resolve against the pop-up folder of the
portal (a <base>), so a scenario still works when a test serves it in place
of another page, even one of the company site."""

import json
from html import escape

from demo import pages
from demo.pages import POPUP_ROOT
from demo.render import bare_page, html_page, redirect

STORM_SIZE = 300


def _js(value):
    """`value` as a JavaScript literal that is safe inside <script>."""
    return json.dumps(value, ensure_ascii=False).replace("</", "<\\/")


def _base(req):
    return "<base href=\"%s\">" % escape(req.portal_origin + POPUP_ROOT)


def _scenario(name, what, script, extra=""):
    """A scenario page that runs `script` (JavaScript) on a click anywhere."""
    def handler(req):
        return html_page(
            POPUP_ROOT + name,
            "<p>%s</p>%s<script>window.addEventListener(\"click\", "
            "function () { %s });</script>" % (what, extra, script),
            head=_base(req), main_attrs=" style=\"cursor:pointer\"")
    return handler


def _js_address():
    rgb = "rgb(%d,%d,%d)" % pages.colour(POPUP_ROOT + "js_open#ran")
    return ("javascript:void(document.title=%s,"
            "document.body.style.background=%s,"
            "fetch(\"/__event?type=js_ran&page=\"+"
            "encodeURIComponent(location.pathname)))"
            % (json.dumps("js_open#ran"), json.dumps(rgb)))


def onload_open(req):
    return html_page(
        POPUP_ROOT + "onload_open",
        "<p>本页载入后立即打开 target_b.aspx。</p><script>"
        "window.addEventListener(\"load\", function () {"
        " window.open(\"target_b.aspx\"); });</script>",
        head=_base(req))


def blank_link(req):
    # An empty link laid over the whole window takes every click.
    return html_page(
        POPUP_ROOT + "blank_link",
        "<p>点击任意处：target=_blank 链接到 target_c.aspx。</p>"
        "<a id=\"area\" target=\"_blank\" href=\"target_c.aspx\""
        " style=\"position:fixed;inset:0\"></a>",
        head=_base(req))


_POST_FIELDS = {"subject": "物理", "grade": "高二", "note": "弹窗表单"}

_POST_FORM = "<form id=\"f\" method=\"post\" target=\"_blank\" " \
    "action=\"target_post.aspx\" accept-charset=\"utf-8\">%s</form>" % "".join(
        "<input type=\"hidden\" name=\"%s\" value=\"%s\">" % (k, escape(v))
        for k, v in _POST_FIELDS.items())


def target_post(req):
    if req.method != "POST":
        return html_page(POPUP_ROOT + "target_post.aspx#get",
                         "<p>用 GET 打开，没有表单数据。</p>", head=_base(req))
    rows = "".join("<li>%s = %s</li>" % (escape(k), escape(v))
                   for k, v in req.form().items())
    return html_page(POPUP_ROOT + "target_post.aspx",
                     "<ul id=\"fields\">%s</ul>" % rows, head=_base(req))


def _target(name, text):
    def handler(req):
        return html_page(POPUP_ROOT + name, "<p>%s</p>" % text, head=_base(req))
    return handler


def target_frame(req):
    return html_page(
        POPUP_ROOT + "target_frame.aspx",
        "<iframe src=\"frame_inner.aspx\" width=\"420\" height=\"240\""
        " style=\"border:4px solid #fff\"></iframe>",
        head=_base(req))


def frame_inner(req):
    return html_page(POPUP_ROOT + "frame_inner.aspx",
                     "<p>我在框架里。</p>", head=_base(req), heading_px=28)


def target_n(req):
    n = req.query.get("n", "")
    return html_page(POPUP_ROOT + "target_n.aspx",
                     "<p id=\"n\" style=\"font-size:64px;margin:0\">%s</p>"
                     % escape(n), head=_base(req))


def target_alert(req):
    # Only the pop-up window itself (it has an opener) puts up the dialogs,
    # and reports what they answered.
    return html_page(
        POPUP_ROOT + "target_alert.aspx",
        "<p>作为弹窗打开时显示 alert、confirm 和 prompt。</p><script>"
        "if (window.opener) { alert(\"提示\"); var c = confirm(\"确定吗？\");"
        " var p = prompt(\"请输入\", \"默认\");"
        " fetch(\"/__event?type=answered&key=\" + encodeURIComponent(c + \",\" + p) +"
        " \"&page=\" + encodeURIComponent(location.pathname)); }</script>",
        head=_base(req))


def redirect_page(req):
    return redirect(302, req.portal_origin + POPUP_ROOT + "target_d.aspx")


ROUTES = {POPUP_ROOT + name: handler for name, handler in {
    "click_open": _scenario(
        "click_open", "点击任意处：window.open('target_a.aspx')。",
        "window.open(\"target_a.aspx\");"),
    "onload_open": onload_open,
    "blank_link": blank_link,
    "post_form": _scenario(
        "post_form", "点击任意处：表单以 POST 提交到新窗口 target_post.aspx。",
        "document.getElementById(\"f\").submit();", _POST_FORM),
    "iframe": _scenario(
        "iframe", "点击任意处：打开含框架的 target_frame.aspx。",
        "window.open(\"target_frame.aspx\");"),
    "redirect": _scenario(
        "redirect", "点击任意处：打开 redirect.aspx，它转到 target_d.aspx。",
        "window.open(\"redirect.aspx\");"),
    "js_open": _scenario(
        "js_open", "点击任意处：window.open 一个 javascript: 地址。",
        "window.open(%s);" % _js(_js_address())),
    "file_open": _scenario(
        "file_open", "点击任意处：window.open('file:///etc/hostname')。",
        "window.open(\"file:///etc/hostname\");"),
    "data_open": _scenario(
        "data_open", "点击任意处：window.open 一个 data:text/html 页面。",
        "window.open(\"data:text/html;charset=utf-8,\" + "
        "encodeURIComponent(%s));" % _js(bare_page(POPUP_ROOT + "data_open#data"))),
    "blank_open": _scenario(
        "blank_open", "点击任意处：window.open() 不带地址，再 document.write。",
        "var w = window.open(); if (w) { w.document.write(%s); "
        "w.document.close(); }" % _js(bare_page(POPUP_ROOT + "blank_open#written"))),
    "storm": _scenario(
        "storm", "点击任意处：连续打开 %d 个弹窗 target_n.aspx?n=1…%d。"
        % (STORM_SIZE, STORM_SIZE),
        "for (var i = 1; i <= %d; i++) window.open(\"target_n.aspx?n=\" + i);"
        % STORM_SIZE),
    "alert_open": _scenario(
        "alert_open", "点击任意处：打开 target_alert.aspx，它作为弹窗时弹出对话框。",
        "window.open(\"target_alert.aspx\");"),
    "popup_burst": _scenario(
        "popup_burst", "点击任意处：连续打开 50 个弹窗。",
        "for (var i = 1; i <= 50; i++) window.open(\"target_n.aspx?n=\" + i);"),
    "target_alert.aspx": target_alert,
    "target_a.aspx": _target("target_a.aspx", "由 click_open 打开。"),
    "target_b.aspx": _target("target_b.aspx", "由 onload_open 打开。"),
    "target_c.aspx": _target("target_c.aspx", "由 blank_link 打开。"),
    "target_d.aspx": _target("target_d.aspx", "redirect.aspx 转到这里。"),
    "target_post.aspx": target_post,
    "target_frame.aspx": target_frame,
    "frame_inner.aspx": frame_inner,
    "target_n.aspx": target_n,
    "redirect.aspx": redirect_page,
}.items()}
