"""Every page the demo servers answer with, and the colour that fills it.

A screenshot of a pane tells which page it shows by this solid background
colour alone, so each entry has its own colour, saturated and far from white,
grey and the skin's colours.

Keys are page addresses as the program or a test asks for them (path, plus
the query where the query picks the page).  A page that looks different by
state or method has a second entry whose key adds a fragment, which no
browser ever sends to a server:

    login.aspx#failed        log-in refused
    basic.aspx#guest         personal page without a valid session
    upload.aspx#received     answer to an upload
    target_post.aspx#get     the form target asked for with GET
    js_open#ran              what the javascript: address paints
    data_open#data           the data: page
    blank_open#written       what is written into the address-less pop-up

The key "404" is the page for unknown addresses.
"""

PORTAL_ROOT = "/gaozhong/personal/"
POPUP_ROOT = PORTAL_ROOT + "popup/"
PANE_ROOT = PORTAL_ROOT + "pane/"
FAILURE_ROOT = PORTAL_ROOT + "failure/"
STALL_ROOT = PORTAL_ROOT + "stall/"
LOGIN_ROOT = PORTAL_ROOT + "login/"
SITE_ROOT = "/company/client/"
HOSTILE_ROOT = SITE_ROOT + "hostile/"
NOT_FOUND = "404"

_P, _X, _S, _K, _F = PORTAL_ROOT, POPUP_ROOT, SITE_ROOT, PANE_ROOT, FAILURE_ROOT
_H, _L = STALL_ROOT, LOGIN_ROOT

# address -> (heading, background (r, g, b))
PAGES = {
    # portal, the nine section and home pages
    _P + "login.aspx": ("用户登录", (255, 0, 0)),
    _P + "login.aspx#failed": ("登录失败", (0, 255, 255)),
    _P + "showlist.aspx?c=303": ("云盘资源", (0, 0, 128)),
    _P + "upload.aspx": ("上传分享", (128, 255, 0)),
    _P + "upload.aspx#received": ("上传完成", (255, 64, 255)),
    _P + "ph.aspx": ("今日排行", (0, 128, 0)),
    _P + "basic.aspx": ("个人信息", (64, 64, 255)),
    _P + "basic.aspx#guest": ("未登录", (64, 192, 128)),
    _P + "mima.aspx": ("修改密码", (255, 192, 64)),
    _P + "reg.aspx": ("我要注册", (192, 0, 128)),
    _P + "loginout.aspx": ("已退出登录", (128, 64, 0)),
    _P + "main.aspx": ("资源平台首页", (0, 255, 0)),
    # a page that downloads by itself (linked from nowhere)
    _P + "auto_download.aspx": ("自动下载页", (192, 64, 96)),
    # pop-up scenarios: each page is one big clickable area
    _X + "click_open": ("点击打开弹窗", (0, 0, 255)),
    _X + "onload_open": ("载入即弹窗", (0, 128, 255)),
    _X + "blank_link": ("新窗口链接", (128, 0, 64)),
    _X + "post_form": ("表单提交到新窗口", (128, 0, 192)),
    _X + "iframe": ("打开框架页", (192, 128, 0)),
    _X + "redirect": ("打开重定向页", (0, 64, 192)),
    _X + "js_open": ("打开 javascript: 地址", (0, 192, 64)),
    _X + "file_open": ("打开 file: 地址", (0, 255, 128)),
    _X + "data_open": ("打开 data: 地址", (64, 192, 0)),
    _X + "blank_open": ("打开空白窗口并写入", (64, 255, 64)),
    _X + "storm": ("弹窗风暴（300 个）", (64, 255, 192)),
    _X + "alert_open": ("打开会弹出对话框的窗口", (0, 128, 64)),
    _X + "popup_burst": ("一次点击打开 50 个弹窗", (0, 128, 192)),
    # pop-up targets
    _X + "target_a.aspx": ("弹窗目标 A", (128, 192, 64)),
    _X + "target_b.aspx": ("弹窗目标 B", (192, 0, 255)),
    _X + "target_c.aspx": ("弹窗目标 C", (255, 64, 128)),
    _X + "target_d.aspx": ("弹窗目标 D（重定向后）", (255, 255, 0)),
    _X + "target_post.aspx": ("收到表单", (192, 64, 192)),
    _X + "target_post.aspx#get": ("表单目标（GET）", (192, 255, 64)),
    _X + "target_frame.aspx": ("框架外层页", (255, 0, 192)),
    _X + "frame_inner.aspx": ("框架内层页", (64, 0, 128)),
    _X + "target_n.aspx": ("弹窗编号页", (64, 0, 192)),
    _X + "target_alert.aspx": ("有对话框的弹窗", (0, 64, 255)),
    _X + "js_open#ran": ("javascript 已执行", (64, 128, 0)),
    _X + "data_open#data": ("data 页面", (128, 0, 0)),
    _X + "blank_open#written": ("写入的页面", (128, 0, 128)),
    # the panes' browser keys
    _K + "find.aspx": ("查找", (0, 192, 160)),
    _K + "find_hidden.aspx": ("查找：有隐藏的文字", (64, 192, 64)),
    _K + "zoom.aspx": ("缩放", (0, 0, 192)),
    _K + "keeps_keys.aspx": ("页面自己的快捷键", (192, 160, 64)),
    _K + "prints.aspx": ("打印本页", (0, 192, 0)),
    # broken answers and links no pane shows (own_500 answers with status 500)
    _F + "own_error#500": ("服务器自己的出错页", (160, 96, 255)),
    _F + "outside_links": ("打不开的地址", (255, 127, 192)),
    _F + "tel_clicks": ("一次点击拨五个号码", (128, 192, 0)),
    # pages that hold their web process hostage
    _H + "busy.aspx": ("脚本死循环", (96, 32, 160)),
    _H + "alerts.aspx": ("对话框接连不断", (160, 96, 32)),
    _H + "leave-spin.aspx": ("离开时死循环", (112, 240, 112)),
    _H + "memory.aspx": ("内存无限增长", (32, 96, 224)),
    _H + "gzip_bomb.aspx": ("解压炸弹", (240, 144, 112)),
    HOSTILE_ROOT + "leaves_to_file.aspx": ("转到本机文件", (96, 128, 224)),
    # log-in pages a saved password must not go into: one with a frame of
    # another origin and a form it hides, and a look-alike on another host
    _L + "framed.aspx": ("登录（含框架）", (240, 240, 112)),
    _L + "lookalike.aspx": ("仿冒的登录页", (120, 248, 248)),
    # company site
    _S + "res_main.aspx?c=303": ("教学装备展示", (128, 64, 192)),
    _S + "res_main.aspx": ("装备展示·再会", (128, 128, 0)),
    _S + "res_right.aspx": ("装备推荐", (192, 0, 64)),
    _S + "res_popup.aspx": ("装备详情弹窗", (192, 64, 0)),
    NOT_FOUND: ("页面不存在", (192, 192, 0)),
}


def colour(key):
    """The background colour of the page with this key."""
    return PAGES[key][1]


def title(key):
    """The heading of the page with this key."""
    return PAGES[key][0]
