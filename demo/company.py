"""The demo company site under /company/client/: showcase and side panel.

A click anywhere on these pages opens a site pop-up, so a test can check
that pop-ups of the showcase and side-panel panes never reach the main pane."""

from demo.pages import SITE_ROOT
from demo.render import html_page

_OPEN_POPUP = ("<script>window.addEventListener(\"click\", function () {"
               " window.open(\"res_popup.aspx\"); });</script>")


def res_main(req):
    if req.query.get("c") == "303":
        key, text = "res_main.aspx?c=303", "实验器材、多媒体教室、创客空间整体方案。"
    else:
        key, text = "res_main.aspx", "感谢使用，期待您再次登录。"
    return html_page(SITE_ROOT + key,
                     "<p>%s</p><p>点击任意处查看装备详情（新窗口）。</p>%s"
                     % (text, _OPEN_POPUP),
                     main_attrs=" style=\"cursor:pointer\"")


def res_right(req):
    # The side-panel pane is 198 pixels wide: short lines, a small heading.
    return html_page(SITE_ROOT + "res_right.aspx", """<style>
main{padding:8px 10px}li{margin:0}ul{padding-left:18px;margin:0}</style>
<ul><li>物理实验箱</li><li>化学通风橱</li><li>生物显微镜</li>
<li>交互式白板</li></ul><p>点击查看详情</p>%s""" % _OPEN_POPUP,
                     heading_px=24, main_attrs=" style=\"cursor:pointer\"")


def res_popup(req):
    return html_page(SITE_ROOT + "res_popup.aspx", "<p>由公司网站页面打开。</p>")


ROUTES = {
    SITE_ROOT + "res_main.aspx": res_main,
    SITE_ROOT + "res_right.aspx": res_right,
    SITE_ROOT + "res_popup.aspx": res_popup,
}
