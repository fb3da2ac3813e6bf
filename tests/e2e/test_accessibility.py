"""What a screen reader finds in the program, through a real accessibility
bus (at-spi) of the test's own: the frame, its buttons with their names and
places, in reading order, every control named, the location label and the
status bar; the buttons' "click" action doing what a mouse click does; the
status bar announcing the load; the location naming the section for the
keyboard, the reader and the pointer alike; the reopen button joining the
tree only while shown; Tab moving the reader's focus; the boxes' buttons in
Chinese. Runs under /usr/bin/python3, which has pyatspi."""

import re
import unittest

import main_window as mw
from accessibility_bus import module_bus
from harness import E2ETestCase, artifacts_root, pages

CATCHER = (763, 265, 97, 73)        # w2 inside Panel1, in client coordinates
SHOWCASE_PANE = (1, 153, 719, 476)  # w_show inside p_show


BUS = None
READER = None


def setUpModule():
    global BUS, READER
    BUS, READER = module_bus()


class AccessibleFrameCase(E2ETestCase):
    """One program run per class; `reader` and `app` for the tests."""

    desktop_env = {}        # more environment for the program

    @classmethod
    def setUpClass(cls):
        cls.program_env = dict(BUS.program_env, **cls.desktop_env)
        super().setUpClass()
        cls.reader = READER
        cls.app = cls.reader.application(cls.session.program.pid)

    def frame(self):
        return self.reader.find(self.app, role="frame")

    def on_screen(self, rect):
        """A client rectangle in screen coordinates."""
        x, y = self.session.program.to_root(rect[0], rect[1])
        return (x, y, rect[2], rect[3])

    def button(self, name):
        return self.reader.find(self.frame(), role="push button", name=name)

    def showing(self, obj):
        return self.reader.has_state(obj, self.reader.pyatspi.STATE_SHOWING)

    def location(self):
        """The location label, found by its place."""
        found = [o for o in self.reader.find_all(self.frame(), role="label")
                 if self.reader.extents(o) == self.on_screen(mw.LOCATION_LABEL)]
        self.assertEqual(len(found), 1, "the location label")
        return found[0]

    def wait_location(self, name, what):
        self.session.wait_until(lambda: self.reader.fresh(self.location()).name == name,
                                f"the location named {name!r} {what}")


class AccessibleTreeTest(AccessibleFrameCase):

    def test_tree_holds_the_frame_its_buttons_and_labels_in_place(self):
        reader = self.reader
        frame = self.frame()
        # The tree as a screen reader reads it, kept beside the test's reports.
        artifacts_root().mkdir(parents=True, exist_ok=True)
        (artifacts_root() / "accessible-tree.txt").write_text(reader.dump(self.app) + "\n",
                                                              "utf-8")
        self.assertEqual(frame.name, mw.TITLE)
        g = self.session.program.geometry()
        self.assertEqual(reader.extents(frame), (g.x, g.y, g.width, g.height))

        for button in mw.TAB_ORDER + mw.WINDOW_BUTTONS:
            with self.subTest(button=button.name):
                found = self.button(button.name)
                self.assertEqual(reader.extents(found), self.on_screen(button.rect))
                self.assertTrue(self.showing(found))
                self.assertIn("click", [found.queryAction().getName(i)
                                        for i in range(found.queryAction().nActions)])
        self.assertEqual(reader.find_all(frame, name=mw.REOPEN.name), [],
                         "the hidden reopen button is in the tree")

        status = reader.find(frame, role="status bar")
        # The location label, beside the status bar on the window's surface.
        surface = status.parent
        labels = [surface.getChildAtIndex(i) for i in range(surface.childCount)]
        labels = [o for o in labels if o.getRoleName() == "label"]
        self.assertEqual(len(labels), 1)
        self.assertEqual(reader.extents(labels[0]), self.on_screen(mw.LOCATION_LABEL))
        self.assertEqual(labels[0].name, labels[0].queryText().getText(0, -1))
        self.assertEqual(reader.extents(status), self.on_screen(mw.STATUS_LINE))
        self.assertEqual(status.name, "Velmaro--资源平台[ http://demo.velmaro.test ]")
        self.assertEqual(status.queryText().getText(0, -1), status.name)
        attributes = dict(a.split(":", 1) for a in status.getAttributes())
        self.assertEqual(attributes.get("live"), "polite")

        # The hidden catcher is never reported as showing.
        for obj in reader.find_all(frame):
            with self.subTest(object=obj.getRoleName()):
                if self.showing(obj):
                    self.assertNotEqual(reader.extents(obj), self.on_screen(CATCHER))

    def test_the_frame_reads_in_reading_order_and_names_every_control(self):
        reader = self.reader
        frame = self.frame()
        self.assertEqual(frame.childCount, 1)
        client = frame.getChildAtIndex(0)
        children = [reader.fresh(client.getChildAtIndex(i)) for i in range(client.childCount)]
        read = [(c.getRoleName(), c.name) for c in children]
        # The location's name is whatever the keyboard has named so far.
        location = next((name for role, name in read if role == "label"), None)
        self.assertEqual(read, [("push button", b.name) for b in reversed(mw.WINDOW_BUTTONS)]
                         + [("push button", b.name) for b in mw.TAB_ORDER[:-1]]
                         + [("label", location), ("panel", "展示页面"), ("panel", "栏目页面"),
                            ("panel", "教学装备展示"),
                            ("status bar", "Velmaro--资源平台[ http://demo.velmaro.test ]")])
        for i, child in enumerate(children):
            with self.subTest(child=child.name):
                self.assertEqual(child.getIndexInParent(), i)
        # Buttons and text fields, the find bars' included, say what they are for.
        for obj in reader.find_all(frame):
            with self.subTest(role=obj.getRoleName()):
                if obj.getRoleName() in ("push button", "text"):
                    self.assertNotEqual(obj.name.strip(), "", f"an unnamed {obj.getRoleName()}")
        self.assertEqual(len(reader.find_all(frame, role="text", name="查找")), 3,
                         "the find bar of each shown pane")

    def test_tab_moves_the_readers_focus_along_the_tiles(self):
        s = self.session
        focused = self.reader.pyatspi.STATE_FOCUSED
        self.reader.listen("object:state-changed:focused")
        for i, name in enumerate(["点此登陆", "云盘资源"]):
            with self.subTest(tab=i + 1):
                s.program.key("Tab")
                s.wait_until(lambda: self.reader.has_state(self.button(name), focused),
                             f"{name} focused")
                self.reader.wait_for_event(
                    lambda e: e[0] == "object:state-changed:focused" and e[1] == name,
                    f"the reader told that {name} has the focus")
        self.assertFalse(self.reader.has_state(self.button("点此登陆"), focused))


class AccessibleActionsTest(AccessibleFrameCase):

    def test_click_on_a_tile_opens_its_page_and_the_status_bar_speaks(self):
        s, reader = self.session, self.reader
        reader.listen("object:text-changed:insert")
        status = reader.find(self.frame(), role="status bar")
        mark = s.demo.mark()
        self.assertTrue(reader.click(self.button("云盘资源")))
        s.demo.wait_for(re.escape(pages.PORTAL_ROOT + "showlist.aspx?c=303"), server="portal",
                        method="GET", since=mark)
        for text in ("状态：正在加载...", "状态：加载完成！"):
            reader.wait_for_event(
                lambda e, text=text: e[0] == "object:text-changed:insert" and e[2] == "status bar"
                and e[3] == text, f"the status bar announcing {text}")
        s.wait_until(lambda: reader.fresh(status).name == "状态：加载完成！",
                     "the status bar's name follows its text")
        # The pointer is nowhere near the tile; the location names it all the same.
        self.wait_location("云盘资源", "after the reader's click")
        # The tile's handler ran whole: the showcase gave way, and its pane is
        # no longer reported as showing.
        s.wait_for_colours([(x, y, mw.TILE["b2"].colour) for x, y in mw.MAIN_PANE_SAMPLES])
        showing = [d.name for d in reader.find_all(self.frame(), role="document web")
                   if self.showing(d)]
        self.assertNotIn(pages.title(pages.SITE_ROOT + "res_main.aspx?c=303"), showing)

    def test_reopen_button_is_in_the_tree_only_while_shown(self):
        s, reader = self.session, self.reader
        reader.click(self.button("关闭教学装备展示"))
        reopen = s.wait_until(lambda: reader.find_all(self.frame(), "push button", mw.REOPEN.name),
                              "the reopen button in the tree")[0]
        self.assertEqual(reader.extents(reopen), self.on_screen(mw.REOPEN.rect))
        self.assertTrue(self.showing(reopen))
        # The closed side panel, with its close, has left the tree.
        s.wait_until(lambda: not reader.find_all(self.frame(), "push button", "关闭教学装备展示"),
                     "the side panel's close gone from the tree")
        reader.click(reopen)
        s.wait_until(lambda: not reader.find_all(self.frame(), "push button", mw.REOPEN.name),
                     "the reopen button gone from the tree")
        s.wait_until(lambda: self.showing(self.button("关闭教学装备展示")),
                     "the side panel's close showing again")
        s.wait_for_colours([(x, y, mw.site_colour("res_right.aspx"))
                            for x, y in mw.SIDE_PANE_SAMPLES], what="the side panel back")


class AccessibleLocationTest(AccessibleFrameCase):
    """The location label names the section for every way of reaching one."""

    def test_the_location_follows_the_keyboard_the_reader_and_the_pointer(self):
        s, reader = self.session, self.reader
        s.program.move_root(0, 0)
        self.assertEqual(self.location().name, "")
        # The keyboard names each tile it reaches, as hovering does.
        for tile in ("b1", "b2"):
            s.program.key("Tab")
            self.wait_location(mw.TILE[tile].hint, f"with {tile} focused")
        mark = s.demo.mark()
        s.program.key("Return")
        s.demo.wait_for(re.escape(pages.PORTAL_ROOT + mw.TILE["b2"].page), server="portal",
                        method="GET", since=mark)
        self.assertEqual(reader.fresh(self.location()).name, "云盘资源")
        # Enter took the keyboard into the page; the reader brings it back.
        self.assertTrue(self.button("上传分享").queryComponent().grabFocus())
        self.wait_location("上传分享", "with b3 focused")
        # Past the last tile, on the toolbar, it names the open section again.
        for _ in range(5):
            s.program.key("Tab")
        self.wait_location("点此退出", "with b8 focused")
        s.program.key("Tab")
        self.wait_location("云盘资源", "with the keyboard on 返回首页")

        # The reader's click on a tile.
        mark = s.demo.mark()
        self.assertTrue(reader.click(self.button("今日排行")))
        s.demo.wait_for(re.escape(pages.PORTAL_ROOT + mw.TILE["b4"].page), server="portal",
                        method="GET", since=mark)
        self.wait_location("今日排行", "after the reader's click")

        # The pointer: a tile's name while over it; straight from it into the
        # page (it crossed the background on the way) the open section.
        s.program.move(*mw.TILE["b3"].centre)
        self.wait_location("上传分享", "with the pointer on b3")
        s.program.move(360, 400)
        self.wait_location("今日排行", "with the pointer in the page")


class FindBoxTest(AccessibleFrameCase):
    """Ctrl+F opens the find box in the pane that has the keys, and the box
    stays whole inside that pane, the narrow side panel's included."""

    SIDE_PAGE = pages.PORTAL_ROOT + "main.aspx"

    @classmethod
    def setUpClass(cls):
        cls.program_env = dict(BUS.program_env)
        cls.start_program = False
        E2ETestCase.setUpClass.__func__(cls)
        # A side panel page that a click does not turn into a pop-up.
        cls.session.demo.serve(pages.SITE_ROOT + "res_right.aspx", cls.SIDE_PAGE)
        cls.session.start_program()
        cls.reader = READER
        cls.app = cls.reader.application(cls.session.program.pid)

    def inside(self, obj, rect):
        x, y, w, h = self.reader.extents(obj)
        left, top, width, height = self.on_screen(rect)
        return left <= x and top <= y and x + w <= left + width and y + h <= top + height

    def focus_side_panel(self):
        self.session.program.click(*mw.SIDE_PANE_SAMPLES[1])

    def focused_find_field(self):
        focused = self.reader.pyatspi.STATE_FOCUSED
        found = [o for o in self.reader.find_all(self.frame(), role="text", name="查找")
                 if self.reader.has_state(o, focused)]
        return found[0] if len(found) == 1 else None

    def test_the_find_box_opens_in_the_pane_with_the_keys_and_fits_it(self):
        s, reader = self.session, self.reader
        s.wait_for_colours([(x, y, pages.colour(self.SIDE_PAGE)) for x, y in mw.SIDE_PANE_SAMPLES],
                           what="the side panel's page")
        # A click into the side panel, then a tile: the keys follow the tile.
        self.focus_side_panel()
        mark = s.demo.mark()
        s.program.click(*mw.TILE["b2"].centre)
        s.demo.wait_for(re.escape(pages.PORTAL_ROOT + mw.TILE["b2"].page), server="portal",
                        method="GET", since=mark)
        s.program.move_root(0, 0)
        s.program.key("ctrl+f")
        field = s.wait_until(self.focused_find_field, "a find field with the keys")
        self.assertTrue(self.inside(field, mw.MAIN_PANE), "the main pane's find box")
        s.program.key("Escape")

        # In the side panel itself, the box takes rows enough to stay inside.
        self.focus_side_panel()
        s.program.key("ctrl+f")
        field = s.wait_until(self.focused_find_field, "the side panel's find field")
        s.program.type("zzzz")
        count = s.wait_until(lambda: reader.find_all(self.frame(), role="label", name="没有找到"),
                             "没有找到 in the side panel")[0]
        buttons = [reader.find(field.parent.parent, role="push button", name=n)
                   for n in ("上一个", "下一个", "×")]
        for part in [field, count] + buttons:
            with self.subTest(part=part.name):
                s.wait_until(lambda part=part: self.inside(part, mw.SIDE_PANE),
                             f"{part.name} inside the side panel")
        s.program.key("Escape")


class BoxButtonsTest(AccessibleFrameCase):
    """On a Chinese desktop, whether or not the toolkit's translations are
    installed, the boxes answer in the program's own words."""

    desktop_env = {"LANG": "zh_CN.UTF-8", "LC_ALL": "zh_CN.UTF-8"}

    def test_the_right_button_box_answers_in_chinese(self):
        s, reader = self.session, self.reader
        s.program.click(*mw.centre(SHOWCASE_PANE), button=3)
        box = s.wait_until(lambda: reader.find_all(self.app, role="dialog"), "the box")[0]
        buttons = [b.name for b in reader.find_all(box, role="push button")]
        self.assertEqual(buttons, ["确定"])
        s.program.key("Return")
        s.wait_until(lambda: not reader.find_all(self.app, role="dialog"), "the box closed")


if __name__ == "__main__":
    unittest.main()
