"""Where things are in the main window and what colour they are drawn in,
in client coordinates, as the layout and the skin pictures place them.
Rectangles are (left, top, width, height); colours (r, g, b)."""

from dataclasses import dataclass

from harness import pages

OUTER_SIZE = (931, 683)
CLIENT_SIZE = (929, 681)
TITLE = "Velmaro资源平台"
WINDOW_COLOUR = (240, 240, 240)          # the button face: border, column 928, rows 678-680
WHITE = (255, 255, 255)

# The skin's bands.
EDGE_LINE = (36, 107, 137)               # rows 0 and 114
TITLE_BAND = (54, 178, 230)              # rows 1-113
TOOLBAR_TOP, TOOLBAR_BOTTOM = (245, 245, 245), (236, 236, 236)   # rows 115 and 148
TOOLBAR_LINE = (181, 181, 181)           # row 149
STATUS_LINE_SEPARATOR = (195, 205, 215)  # row 632
STATUS_BAND = (244, 245, 247)            # rows 633-676
BOTTOM_LINE = (152, 154, 153)            # row 677
LOGO_ORANGE = (245, 130, 32)
STATUS_TITLE_TEAL = (0, 71, 86)
STATUS_TEXT_TEAL = (0, 128, 128)         # the status line's font colour


def toolbar_colour(row):
    """The toolbar's shading, top to bottom over rows 115-148."""
    t = (row - 115) / (148 - 115)
    return tuple(round(a + (b - a) * t) for a, b in zip(TOOLBAR_TOP, TOOLBAR_BOTTOM))


@dataclass(frozen=True)
class Tile:
    name: str
    hint: str
    rect: tuple
    page: str            # under the portal root
    shown_as: str        # the key of the page the demo portal answers with
    icon: tuple          # the colour of the tile's icon in the skin
    columns: tuple       # where the tile is drawn (first, last)

    @property
    def centre(self):
        return centre(self.rect)

    @property
    def colour(self):
        return pages.colour(pages.PORTAL_ROOT + self.shown_as)


def _tile(name, hint, rect, page, icon, columns, shown_as=None):
    return Tile(name, hint, rect, page, shown_as or page, icon, columns)


TILES = [
    _tile("b1", "点此登陆", (32, 24, 73, 89), "login.aspx", (236, 98, 150), (29, 102)),
    _tile("b2", "云盘资源", (144, 24, 73, 89), "showlist.aspx?c=303", (246, 190, 34), (144, 218)),
    _tile("b3", "上传分享", (256, 24, 81, 89), "upload.aspx", (240, 98, 52), (259, 332)),
    _tile("b4", "今日排行", (376, 24, 73, 89), "ph.aspx", (204, 62, 176), (374, 447)),
    # Without a log-in the personal page is the guest's.
    _tile("b5", "个人信息", (488, 24, 73, 89), "basic.aspx", (44, 122, 222), (488, 561),
          shown_as="basic.aspx#guest"),
    _tile("b6", "修改密码", (605, 24, 73, 89), "mima.aspx", (28, 142, 214), (603, 677)),
    _tile("b7", "我要注册", (720, 24, 73, 81), "reg.aspx", (226, 52, 52), (718, 791)),
    _tile("b8", "点此退出", (832, 24, 71, 84), "loginout.aspx", (84, 84, 196), (832, 905)),
]
TILE = {t.name: t for t in TILES}

HOME = (8, 121, 34, 25)
HOME_PAGE = "main.aspx"
CLOSE = (903, 2, 21, 20)
MINIMISE = (879, 4, 20, 18)
LOCATION_LABEL = (280, 125, 377, 13)
STATUS_LINE = (8, 646, 697, 17)
STATUS_BAND_LEFT = (0, 633, 781, 44)     # the empty left part of the status band

MAIN_PANE = (2, 152, 720, 479)
OVERLAY = (0, 152, 721, 478)
SIDE_PANEL = (720, 152, 208, 479)
SIDE_PANE = (728, 203, 198, 428)         # clipped by the panel's bottom
CLOSE_MARK = (896, 152, 32, 39)          # btn_guanright, as far as the panel shows it
REOPEN_BUTTON = (886, 120, 40, 25)

# The side panel's header picture, drawn at client (724, 150).
HEADER_TITLE = (789, 170, 111, 13)
HEADER_TITLE_COLOUR = (233, 101, 62)
HEADER_SEPARATOR = (104, 193, 225)       # client row 201
HEADER_LEFT_LINE = (218, 218, 218)       # client columns 724-725

# The reopen button's picture, drawn at client (886, 120).
REOPEN_FACE = (241, 241, 241)
REOPEN_LIST_GLYPH = (892, 125, 14, 13)
REOPEN_LIST_COLOUR = (96, 110, 128)
REOPEN_TRIANGLE = (913, 130, 7, 5)
REOPEN_TRIANGLE_COLOUR = (56, 56, 56)

# What the panels show of themselves around their children, the showcase
# and the side panel open: the button face, and the raised edge (light top
# and left, dark bottom and right) where no child covers it. The main pane
# (columns 2-721) lies over the side panel's left edge.
PANEL_SHADOW = (160, 160, 160)
PANEL_FACES = [
    ("side panel face left of its picture", (722, 153, 2, 476), WINDOW_COLOUR),
    ("side panel face under its picture, left of its pane", (722, 629, 6, 1), WINDOW_COLOUR),
    ("side panel face under its picture, right of its pane", (926, 629, 1, 1), WINDOW_COLOUR),
    ("side panel top edge", (722, 152, 2, 1), WHITE),
    ("side panel bottom edge", (722, 630, 6, 1), PANEL_SHADOW),
    ("side panel right edge", (927, 629, 1, 2), PANEL_SHADOW),
    ("showcase left edge", (0, 153, 1, 476), WHITE),
    ("showcase right edge", (720, 152, 1, 478), PANEL_SHADOW),
    ("showcase bottom edge", (0, 629, 720, 1), PANEL_SHADOW),
]

# A point of each picture the frame draws its buttons on (the title band,
# the toolbar, the side panel's header): all there once the frame is drawn.
FRAME_DRAWN = [(5, 50, TITLE_BAND), (5, 131, toolbar_colour(131)), (800, 201, HEADER_SEPARATOR)]

# Where a pane's page shows its plain colour: the demo pages write their
# heading and text in the upper part, so these lie below it.
MAIN_PANE_SAMPLES = [(20, 560), (360, 600), (715, 450)]
SIDE_PANE_SAMPLES = [(735, 560), (900, 610)]


def site_colour(page):
    return pages.colour(pages.SITE_ROOT + page)


def portal_colour(page):
    return pages.colour(pages.PORTAL_ROOT + page)


def centre(rect):
    left, top, width, height = rect
    return (left + width // 2, top + height // 2)


# The toolbar's hot-spots besides Home, and the side panel's close hot-spot
# (its rectangle as the layout gives it, partly above the panel's top).
BACK = (56, 120, 36, 25)
FORWARD = (106, 120, 33, 25)
REFRESH = (685, 120, 36, 25)
SIDE_PANEL_CLOSE = (896, 150, 34, 41)


@dataclass(frozen=True)
class Button:
    name: str            # what a screen reader calls it: its hint, or its own name
    rect: tuple


# The frame's buttons in the order Tab visits them (the reopen button only
# while the side panel is closed, in its place before the panel's close).
TAB_ORDER = ([Button(t.hint, t.rect) for t in TILES] + [
    Button("返回首页", HOME), Button("前一页", BACK), Button("后一页", FORWARD),
    Button("刷新本页", REFRESH), Button("关闭教学装备展示", SIDE_PANEL_CLOSE)])
REOPEN = Button("显示教学装备", REOPEN_BUTTON)
# The title bar's buttons: a screen reader's, not on the Tab round.
WINDOW_BUTTONS = [Button("关闭", CLOSE), Button("最小化", MINIMISE)]
