"""The portal log-in remembered in the desktop's secret store, end to end:
a GNOME Keyring daemon on the test's own D-Bus session, unlocked with a test
password; the program's bar read and clicked as a user would (its buttons
found through the screen reader's view, pressed with the pointer); what the
keyring holds read back with secret-tool; what the portal got from its log.
"""

import os
import re
import tempfile
import unittest
from pathlib import Path

import main_window as mw
from harness import E2ETestCase, pages
from keyring_bus import KEYRING_PASSWORD, KeyringBus

PASSWORD = "123456"            # the demo portal's
LOGIN = re.escape(pages.PORTAL_ROOT + "login.aspx")
BASIC = re.escape(pages.PORTAL_ROOT + "basic.aspx")
PAGE_SPOT = (600, 560)          # empty page below the demo log-in form

BUS = None
READER = None


def setUpModule():
    global BUS, READER
    BUS = KeyringBus(keyring=True).start()
    unittest.addModuleCleanup(BUS.stop)
    READER = BUS.reader()
    unittest.addModuleCleanup(READER.close)


class LoginCase(E2ETestCase):
    def origin(self):
        return "http://127.0.0.1:%d" % self.session.demo.portal_port

    def open_login_page(self):
        self.open_login_page_of(mw.portal_colour("login.aspx"))

    def open_login_page_of(self, colour):
        s = self.session
        mark = s.demo.mark()
        s.program.click(*mw.TILE["b1"].centre)
        s.demo.wait_for(LOGIN, server="portal", method="GET", since=mark)
        s.wait_for_colour(*PAGE_SPOT, colour, what="the log-in page in the main pane")

    def log_in(self, user=None, password=None):
        """Types into the log-in form (the user name, then the password,
        each only when given) and submits it; returns the log's mark."""
        s = self.session
        s.program.click(*PAGE_SPOT)
        s.program.key("Tab")
        if user is not None:
            s.program.key("ctrl+a")
            s.program.type(user)
        s.program.key("Tab")
        if password is not None:
            s.program.key("ctrl+a")
            s.program.type(password)
        mark = s.demo.mark()
        s.program.key("Return")
        s.demo.wait_for(LOGIN, server="portal", method="POST", since=mark)
        return mark


class RememberedPasswordTest(LoginCase):
    program_env = None

    @classmethod
    def setUpClass(cls):
        cls.program_env = BUS.program_env
        super().setUpClass()
        READER.listen("object:property-change:accessible-name", "object:state-changed:showing")

    def app(self):
        return READER.application(self.session.program.pid)

    def buttons(self, *names):
        found = {}
        for name in names:
            found.update({name: o for o in READER.find_all(self.app(), role="push button", name=name)
                          if READER.has_state(o, READER.pyatspi.STATE_SHOWING)})
        return found

    def bar_said(self, since, *texts):
        """Which of `texts` the bar has said since event `since`."""
        READER.pump(0.05)
        return [e for e in READER.events[since:]
                if e[2] == "label" and (e[3] if e[3] is not None else e[1]) in texts]

    def wait_for_button(self, name):
        return self.session.wait_until(lambda: self.buttons(name).get(name),
                                       f"the bar's button {name}")

    def press(self, button):
        x, y, w, h = READER.extents(button)
        self.session.program.move_root(x + w // 2, y + h // 2)
        self.session.program.press()
        self.session.program.release()

    def test_offer_save_fill_update_and_forget(self):
        s = self.session
        origin = self.origin()
        with self.subTest("the offer, nothing stored before 记住"):
            self.open_login_page()
            mark = self.log_in("teacher1", PASSWORD)
            s.demo.wait_for(BASIC, server="portal", since=mark)
            remember = self.wait_for_button("记住")
            self.assertEqual(set(self.buttons("记住", "不记住", "此账号不再询问")),
                             {"记住", "不记住", "此账号不再询问"})
            self.assertIsNone(BUS.lookup(origin, "teacher1"))
            self.press(remember)
            s.wait_until(lambda: BUS.lookup(origin, "teacher1") == PASSWORD,
                         "the password in the keyring")

        with self.subTest("filled in after a restart, not submitted"):
            s.start_program()
            restart = s.demo.mark()
            self.open_login_page()
            self.wait_for_button("忘记此密码")
            # Not submitted by the program: only the user's Enter does.
            self.assertEqual(s.demo.requests(LOGIN, server="portal", method="POST",
                                             since=restart), [])
            mark = self.log_in()          # both fields as the program filled them
            s.demo.wait_for(BASIC, server="portal", since=mark)
            # The same password again: no question.
            s.wait_for_colour(*PAGE_SPOT, mw.portal_colour("basic.aspx"), what="basic.aspx")
            self.assertEqual(self.buttons("记住", "更新"), {})

        with self.subTest("a wrong password: no offer"):
            self.open_login_page()
            self.wait_for_button("忘记此密码")
            shown_since = len(READER.events)
            mark = self.log_in(password="wrong-password")
            # The portal answers with its log-in page, which is filled in
            # again; an offer (to update) would be asked by then.
            s.wait_for_colour(*PAGE_SPOT, mw.portal_colour("login.aspx#failed"),
                              what="the log-in page again")
            self.wait_for_button("忘记此密码")
            self.assertEqual(s.demo.requests(BASIC, server="portal", since=mark), [])
            self.assertEqual(BUS.lookup(origin, "teacher1"), PASSWORD)
            # Until the next page, which drops any answer still on its way,
            # no offer came up at any moment.
            next_page = len(READER.events)
            self.open_login_page()
            s.wait_until(lambda: self.bar_said(next_page, "已填入保存的密码"),
                         "the note on the next page")
            self.assertEqual(self.bar_said(shown_since, "是否更新保存的密码？", "是否记住此账号的密码？"),
                             [])

        with self.subTest("a changed password asks to update"):
            # On the log-in page still: the password changed since it was kept.
            BUS.store(origin, "teacher1", "old-password")
            mark = self.log_in(password=PASSWORD)
            s.demo.wait_for(BASIC, server="portal", since=mark)
            self.press(self.wait_for_button("更新"))
            s.wait_until(lambda: BUS.lookup(origin, "teacher1") == PASSWORD,
                         "the new password in the keyring")

        with self.subTest("logging out keeps it, 忘记此密码 removes it"):
            mark = s.demo.mark()
            s.program.click(*mw.TILE["b8"].centre)
            s.demo.wait_for(re.escape(pages.PORTAL_ROOT + "loginout.aspx"), server="portal",
                            since=mark)
            self.assertEqual(BUS.lookup(origin, "teacher1"), PASSWORD)
            self.open_login_page()
            self.press(self.wait_for_button("忘记此密码"))
            s.wait_until(lambda: BUS.lookup(origin, "teacher1") is None,
                         "the password gone from the keyring")

        with self.subTest("此账号不再询问"):
            self.open_login_page()
            mark = self.log_in("teacher2", PASSWORD)
            s.demo.wait_for(BASIC, server="portal", since=mark)
            self.press(self.wait_for_button("此账号不再询问"))
            self.open_login_page()
            mark = self.log_in("teacher2", PASSWORD)
            s.demo.wait_for(BASIC, server="portal", since=mark)
            # Asked about another account, never again about this one.
            self.open_login_page()
            mark = self.log_in("teacher3", PASSWORD)
            s.demo.wait_for(BASIC, server="portal", since=mark)
            self.wait_for_button("不记住")
            self.assertIsNone(BUS.lookup(origin, "teacher2"))

        with self.subTest("the passwords are in none of the program's files or its output"):
            home = Path(s.program.home)
            output = s.program.output()
            for secret in (PASSWORD, KEYRING_PASSWORD, "old-password"):
                self.assertNotIn(secret, output)
                self.assertNotIn(secret, " ".join(open(f"/proc/{s.program.pid}/cmdline").read().split("\0")))
                self.assertNotIn(secret.encode(), open(f"/proc/{s.program.pid}/environ", "rb").read())
            for path in home.rglob("*"):
                if path.is_file() and path.name != "output.txt":
                    data = path.read_bytes()
                    for secret in (PASSWORD, KEYRING_PASSWORD, "old-password"):
                        self.assertNotIn(secret.encode(), data, f"found in {path}")


    def fields_reports(self, form, since):
        return [r for r in self.session.demo.requests(r"/__event\?type=fields.*", since=since)
                if f"form={form}&" in r.target]

    def test_fills_only_the_portals_own_shown_form(self):
        s = self.session
        BUS.store(self.origin(), "teacher5", PASSWORD)
        self.addCleanup(s.demo.reset)
        with self.subTest("not into a frame of another origin, nor a field the page hides"):
            s.demo.serve(pages.PORTAL_ROOT + "login.aspx", pages.LOGIN_ROOT + "framed.aspx")
            mark = s.demo.mark()
            s.program.click(*mw.TILE["b1"].centre)
            s.wait_for_colour(*PAGE_SPOT, pages.colour(pages.LOGIN_ROOT + "framed.aspx"),
                              what="the log-in page with a frame")
            self.wait_for_button("忘记此密码")
            # The page's own shown form took the password; reports of every
            # form made after it say so, or that the others stayed empty.
            filled = s.wait_until(lambda: [r for r in self.fields_reports("top", mark)
                                           if "password=set" in r.target],
                                  "the shown form's report of its password")[0]
            for form in ("hidden", "lookalike"):
                with self.subTest(form=form):
                    later = s.wait_until(
                        lambda: [r for r in self.fields_reports(form, filled.index)],
                        f"a report of the {form} form after the filling")
                    self.assertTrue(all("password=empty" in r.target for r in later), later)
                    self.assertEqual([r for r in self.fields_reports(form, mark)
                                      if "password=set" in r.target], [])

        with self.subTest("not into a page a redirect took to another host"):
            s.demo.serve(pages.PORTAL_ROOT + "login.aspx", pages.LOGIN_ROOT + "redirect.aspx")
            self.open_login_page_of(pages.colour(pages.LOGIN_ROOT + "lookalike.aspx"))
            mark = s.demo.mark()
            # Its form reports five times (a second) with the password empty:
            # a filling would have come at once, as on the page above.
            reports = s.wait_until(lambda: self.fields_reports("lookalike", mark)[4:],
                                   "the look-alike's reports")
            self.assertTrue(all("password=empty" in r.target for r in reports), reports)
            self.assertEqual(self.buttons("忘记此密码"), {})

    def test_with_several_accounts_typing_a_name_fills_its_password(self):
        s = self.session
        BUS.store(self.origin(), "teacher7", PASSWORD)
        BUS.store(self.origin(), "teacher6", "another-password")   # newest: filled first
        self.open_login_page()
        self.wait_for_button("忘记此密码")
        mark = self.log_in(user="teacher7")   # the password as the program fills it for the name
        s.demo.wait_for(BASIC, server="portal", since=mark)


class AdministratorSwitchTest(LoginCase):
    """offer=false in the machine's file: no offer, for any account."""

    @classmethod
    def setUpClass(cls):
        cls._folder = tempfile.TemporaryDirectory(prefix="velmaro-switch-")
        cls.addClassCleanup(cls._folder.cleanup)
        switch = os.path.join(cls._folder.name, "passwords.conf")
        Path(switch).write_text("[passwords]\noffer=false\n", encoding="utf-8")
        cls.program_env = dict(BUS.program_env, VELMARO_TEST_PASSWORDS_CONF=switch)
        super().setUpClass()

    def test_no_offer_when_switched_off(self):
        s = self.session
        self.open_login_page()
        mark = self.log_in("teacher9", PASSWORD)
        s.demo.wait_for(BASIC, server="portal", since=mark)
        # The log says why no offer comes once the program has decided.
        s.wait_until(lambda: "不提供记住密码：本机已关闭" in s.program.output(),
                     "the log line about the switch")
        app = READER.application(s.program.pid)
        self.assertEqual([o for o in READER.find_all(app, role="push button", name="记住")], [])


class NoSecretStoreTest(LoginCase):
    """A session without any secret store: no offer, no box, one log line."""

    keyring = False
    reason = "没有运行的密钥环服务"

    @classmethod
    def setUpClass(cls):
        cls.bus = KeyringBus(keyring=cls.keyring).start()
        cls.addClassCleanup(cls.bus.stop)
        cls.prepare(cls.bus)
        cls.program_env = cls.bus.program_env
        super().setUpClass()

    @classmethod
    def prepare(cls, bus):
        pass

    def test_no_offer_and_no_box(self):
        s = self.session
        self.open_login_page()
        mark = self.log_in("teacher1", PASSWORD)
        s.demo.wait_for(BASIC, server="portal", since=mark)
        line = s.wait_until(
            lambda: [l for l in s.program.output().splitlines() if "不提供记住密码" in l],
            "the log line that says why")
        self.assertEqual(len(line), 1, line)
        self.assertIn(self.reason, line[0])
        s.wait_for_colours([(x, y, mw.portal_colour("basic.aspx")) for x, y in
                            [(20, 620), (360, 620), (700, 620)]],
                           what="no bar at the pane's foot")
        self.assertTrue(s.program.alive())
        output = s.program.output()
        self.assertNotIn(PASSWORD, output)
        self.assertNotIn("CRITICAL", output)


class LockedSecretStoreTest(NoSecretStoreTest):
    """A keyring that stays locked: the same as none."""

    keyring = True
    reason = "密钥环保持锁定"

    @classmethod
    def prepare(cls, bus):
        bus.store("http://unrelated.example", "someone", "unrelated-secret")   # makes the keyring
        bus.lock_all()


if __name__ == "__main__":
    unittest.main()
