"""Tests of the demo servers, run as a user of demo/serve would.

    python3 -m unittest demo/test_demo.py      (from the checkout's root)
"""

import http.client
import itertools
import math
import os
import queue
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import struct
import unittest
import urllib.error
import urllib.request
import zlib
from urllib.parse import quote, unquote

from demo import download, pages
from demo.pages import POPUP_ROOT, PORTAL_ROOT, SITE_ROOT, STALL_ROOT
from demo.portal import LOGIN_PASSWORD

SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "serve")
# Only guards against a hung server; no test measures time.
WAIT = 60


class Serve:
    """demo/serve running as a child process, its log read line by line."""

    def __init__(self, *ports):
        self.proc = subprocess.Popen(
            [sys.executable, SERVE, *map(str, ports)],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
            encoding="utf-8")
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def next_line(self):
        return self.lines.get(timeout=WAIT)

    def start(self):
        first = self.next_line()
        word, portal, site = first.split()
        assert word == "ports", first
        self.port = {"portal": int(portal), "site": int(site)}
        assert self.next_line() == "ready"
        return self

    def stop(self, sig=signal.SIGTERM):
        self.proc.send_signal(sig)
        code = self.proc.wait(timeout=WAIT)
        self.proc.stdout.close()
        self.proc.stderr.close()
        return code


class _NoRedirect(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args):
        return None


_OPENER = urllib.request.build_opener(_NoRedirect)


GZIP_BOMB = STALL_ROOT + "gzip_bomb.aspx"


def background(key):
    return "background:rgb(%d,%d,%d)" % pages.colour(key)


class DemoServersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.serve = Serve(0, 0).start()

    @classmethod
    def tearDownClass(cls):
        cls.serve.stop()

    def fetch(self, path, server="portal", data=None, headers=None):
        """Status, headers and body of one request, and the log line it
        caused (None for the test controls, which are not logged)."""
        url = "http://127.0.0.1:%d%s" % (self.serve.port[server], path)
        request = urllib.request.Request(url, data=data, headers=headers or {})
        try:
            with _OPENER.open(request, timeout=WAIT) as reply:
                status, head, body = reply.status, reply.headers, reply.read()
        except urllib.error.HTTPError as error:
            status, head, body = error.code, error.headers, error.read()
            error.close()
        line = None if path.startswith("/__demo/") else self.serve.next_line()
        return status, head, body, line

    def page(self, path, server="portal", **kw):
        status, head, body, _ = self.fetch(path, server, **kw)
        return status, head, body.decode("utf-8")

    def assertShows(self, body, key):
        self.assertIn(background(key), body)
        self.assertIn("<h1>%s</h1>" % pages.title(key), body)

    def test_each_request_is_one_log_line(self):
        form = "user=%s&password=x" % quote("张三")
        cases = [
            ("portal", PORTAL_ROOT + "main.aspx", None,
             "portal GET /gaozhong/personal/main.aspx 0"),
            ("portal", PORTAL_ROOT + "login.aspx", form.encode(),
             "portal POST /gaozhong/personal/login.aspx %d" % len(form)),
            ("site", SITE_ROOT + "res_main.aspx?c=303", None,
             "site GET /company/client/res_main.aspx?c=303 0"),
            ("portal", "/__event?type=mousedown&button=2&page=/x", None,
             "portal GET /__event?type=mousedown&button=2&page=/x 0"),
            ("site", "/nowhere?a=1", None, "site GET /nowhere?a=1 0"),
        ]
        for server, path, data, expected in cases:
            with self.subTest(path=path):
                self.assertEqual(self.fetch(path, server, data)[3], expected)

    def test_controls_are_not_logged(self):
        self.fetch("/__demo/reset")
        self.fetch("/__demo/reset", "site")
        # The next line in the log belongs to the next ordinary request.
        self.assertEqual(self.fetch(PORTAL_ROOT + "ph.aspx")[3],
                         "portal GET /gaozhong/personal/ph.aspx 0")

    def test_every_page_has_its_colour_heading_and_event_report(self):
        # Pages that a plain GET without a session shows in another state.
        plain_get_shows = {
            PORTAL_ROOT + "basic.aspx": PORTAL_ROOT + "basic.aspx#guest",
            POPUP_ROOT + "target_post.aspx": POPUP_ROOT + "target_post.aspx#get",
        }
        for key in pages.PAGES:
            if "#" in key or key == pages.NOT_FOUND or key == GZIP_BOMB:
                continue
            server = "site" if key.startswith(SITE_ROOT) else "portal"
            with self.subTest(page=key):
                status, head, raw, _ = self.fetch(key, server)
                self.assertEqual(status, 200)
                charset = head.get_content_charset()
                body = raw.decode(charset)
                self.assertIn('<meta charset="%s">' % charset, body)
                self.assertShows(body, plain_get_shows.get(key, key))
                for event in ("mousedown", "mouseup", "contextmenu",
                              "auxclick", "keydown", "wheel", "/__event?"):
                    self.assertIn(event, body)

    def test_the_gzip_bomb_is_small_and_unpacks_to_2_gb_of_its_page(self):
        status, head, packed, _ = self.fetch(GZIP_BOMB)
        self.assertEqual((status, head["Content-Encoding"]), (200, "gzip"))
        self.assertLess(len(packed), 8 << 20)
        unpacker = zlib.decompressobj(31)
        start = unpacker.decompress(packed, 64 << 10)
        self.assertShows(start.decode("utf-8", "replace"), GZIP_BOMB)
        # The last eight bytes: the whole stream's CRC and unpacked length
        # (modulo 4 GiB), which the unpacker checks at its end.
        crc, size = struct.unpack("<II", packed[-8:])
        self.assertEqual(size >> 20, 2047)
        length, check = 0, 0
        data = start
        while data:
            length += len(data)
            check = zlib.crc32(data, check)
            data = unpacker.decompress(unpacker.unconsumed_tail, 64 << 20)
        self.assertTrue(unpacker.eof)
        self.assertEqual((length, check), (size, crc))

    def test_unknown_pages_are_404_on_both_servers(self):
        for server, path in [("portal", PORTAL_ROOT + "nope.aspx"),
                             ("portal", SITE_ROOT + "res_right.aspx"),
                             ("site", PORTAL_ROOT + "main.aspx")]:
            with self.subTest(server=server, path=path):
                status, _, body = self.page(path, server)
                self.assertEqual(status, 404)
                self.assertShows(body, pages.NOT_FOUND)

    def test_colours_tell_pages_apart(self):
        # White, greys and the skin's own blues, teal and orange.
        avoid = [(255, 255, 255), (240, 240, 240), (128, 128, 128), (0, 0, 0),
                 (54, 178, 230), (36, 107, 137), (0, 128, 128),
                 (233, 101, 62), (104, 193, 225)]
        colours = {key: rgb for key, (_, rgb) in pages.PAGES.items()}
        for (a, ca), (b, cb) in itertools.combinations(colours.items(), 2):
            self.assertGreater(math.dist(ca, cb), 50, (a, b))
        for key, rgb in colours.items():
            self.assertGreaterEqual(max(rgb) - min(rgb), 128, key)
            for other in avoid:
                self.assertGreater(math.dist(rgb, other), 60, (key, other))

    def test_log_in_sets_a_lasting_cookie_and_log_out_ends_the_session(self):
        login = PORTAL_ROOT + "login.aspx"
        basic = PORTAL_ROOT + "basic.aspx"

        def form(password):
            return ("user=%s&password=%s" % (quote("张三"), password)).encode()

        status, head, body, _ = self.fetch(login, data=form("wrong"))
        self.assertEqual(status, 200)
        self.assertIsNone(head["Set-Cookie"])
        self.assertShows(body.decode(), PORTAL_ROOT + "login.aspx#failed")

        status, head, _, _ = self.fetch(login, data=form(LOGIN_PASSWORD))
        self.assertEqual(status, 303)
        self.assertEqual(head["Location"], basic)
        cookie = head["Set-Cookie"]
        attributes = [part.strip() for part in cookie.split(";")]
        for wanted in ("Max-Age=604800", "Path=/", "HttpOnly"):
            self.assertIn(wanted, attributes)
        session = {"Cookie": attributes[0]}

        _, _, body = self.page(basic, headers=session)
        self.assertShows(body, basic)
        self.assertIn("已登录：张三", body)
        _, _, body = self.page(basic)
        self.assertShows(body, basic + "#guest")
        self.assertIn("未登录", body)

        _, head, _, _ = self.fetch(PORTAL_ROOT + "loginout.aspx", headers=session)
        self.assertIn("Max-Age=0", head["Set-Cookie"])
        # A client that kept the old cookie is logged out all the same.
        _, _, body = self.page(basic, headers=session)
        self.assertShows(body, basic + "#guest")

    def test_ranking_page_is_sent_in_gbk(self):
        _, head, raw, _ = self.fetch(PORTAL_ROOT + "ph.aspx")
        self.assertEqual(head["Content-Type"], "text/html; charset=gbk")
        self.assertIn("今日排行", raw.decode("gbk"))
        with self.assertRaises(UnicodeDecodeError):
            raw.decode("utf-8")

    def test_download_sends_the_file_under_its_chinese_name(self):
        _, _, body = self.page(PORTAL_ROOT + "showlist.aspx?c=303")
        self.assertIn('href="download.aspx?id=1"', body)
        status, head, data, _ = self.fetch(PORTAL_ROOT + "download.aspx?id=1")
        self.assertEqual(status, 200)
        self.assertEqual(head["Content-Type"], "application/octet-stream")
        self.assertEqual(int(head["Content-Length"]), download.FILE_SIZE)
        self.assertEqual(data, download.body())
        self.assertEqual(data[:4], bytes([3, 10, 17, 24]))
        disposition = head["Content-Disposition"]
        self.assertTrue(disposition.startswith("attachment;"))
        encoded = disposition.split("filename*=UTF-8''")[1]
        self.assertEqual(unquote(encoded), "高中物理课件.pdf")

    def test_broken_downloads_break_off_where_they_should(self):
        # (file id, announced length, bytes sent before the connection drops)
        cases = [("broken", download.FILE_SIZE, download.FILE_SIZE // 2),
                 ("slow-broken", download.SLOW_SIZE, download.SLOW_BROKEN_SENT)]
        for file_id, size, sent in cases:
            with self.subTest(file_id):
                conn = http.client.HTTPConnection("127.0.0.1", self.serve.port["portal"],
                                                  timeout=WAIT)
                conn.request("GET", PORTAL_ROOT + "download.aspx?id=" + file_id)
                reply = conn.getresponse()
                self.assertEqual(int(reply.headers["Content-Length"]), size)
                with self.assertRaises(http.client.IncompleteRead) as caught:
                    reply.read()
                self.assertEqual(caught.exception.partial, download.body(size)[:sent])
                conn.close()
                self.serve.next_line()

    def test_upload_reports_the_file_received(self):
        boundary = "----demoBoundary"
        content = b"\x00\x01line\r\n--not-a-boundary\r\n" * 100
        body = (("--%s\r\nContent-Disposition: form-data; name=\"file\"; "
                 "filename=\"作业.txt\"\r\nContent-Type: text/plain\r\n\r\n"
                 % boundary).encode() + content +
                ("\r\n--%s\r\nContent-Disposition: form-data; name=\"note\""
                 "\r\n\r\n说明\r\n--%s--\r\n" % (boundary, boundary)).encode())
        status, _, page = self.page(
            PORTAL_ROOT + "upload.aspx", data=body,
            headers={"Content-Type": "multipart/form-data; boundary=" + boundary})
        self.assertEqual(status, 200)
        self.assertShows(page, PORTAL_ROOT + "upload.aspx#received")
        self.assertIn("作业.txt（%d 字节）" % len(content), page)

    def test_pop_up_targets_and_redirect(self):
        target = POPUP_ROOT + "target_post.aspx"
        _, _, body = self.page(target, data="subject=%E7%89%A9%E7%90%86".encode())
        self.assertShows(body, target)
        self.assertIn("subject = 物理", body)
        _, _, body = self.page(target)
        self.assertShows(body, target + "#get")

        status, head, _, _ = self.fetch(POPUP_ROOT + "redirect.aspx")
        self.assertEqual(status, 302)
        self.assertEqual(head["Location"], "http://127.0.0.1:%d%starget_d.aspx"
                         % (self.serve.port["portal"], POPUP_ROOT))

        _, _, body = self.page(POPUP_ROOT + "storm")
        self.assertIn("i <= 300", body)
        _, _, body = self.page(POPUP_ROOT + "target_n.aspx?n=17")
        self.assertIn(">17</p>", body)

    def test_headers_control_gives_the_latest_request_headers(self):
        path = PORTAL_ROOT + "main.aspx"
        self.fetch(path, headers={"Cache-Control": "no-cache", "Pragma": "no-cache"})
        status, _, body = self.page("/__demo/headers?path=" + quote(path))
        self.assertEqual(status, 200)
        self.assertIn("Cache-Control: no-cache\n", body)
        self.assertIn("Pragma: no-cache\n", body)
        status, _, _ = self.page("/__demo/headers?path=" + quote(PORTAL_ROOT + "never.aspx"))
        self.assertEqual(status, 404)

    def test_serve_one_page_in_place_of_another(self):
        main = PORTAL_ROOT + "main.aspx"
        showcase = SITE_ROOT + "res_main.aspx"
        cases = [
            # server, requested, control path=, control as=, expected page
            ("portal", main, main, POPUP_ROOT + "click_open",
             POPUP_ROOT + "click_open"),
            # A pop-up scenario behind a site page still opens portal pages.
            ("site", SITE_ROOT + "res_right.aspx", SITE_ROOT + "res_right.aspx",
             POPUP_ROOT + "storm", POPUP_ROOT + "storm"),
            # An override of an address with a query leaves the bare path be.
            ("site", showcase, showcase + "?c=303", SITE_ROOT + "res_popup.aspx",
             showcase),
            ("site", showcase + "?c=303", showcase + "?c=303",
             SITE_ROOT + "res_popup.aspx", SITE_ROOT + "res_popup.aspx"),
        ]
        for server, requested, path, served, expected in cases:
            with self.subTest(requested=requested, served=served):
                status, _, reply, _ = self.fetch(
                    "/__demo/serve?path=%s&as=%s" % (quote(path), quote(served)),
                    server)
                self.assertEqual(status, 200)
                _, _, body, line = self.fetch(requested, server)
                self.assertShows(body.decode(), expected)
                self.assertEqual(line, "%s GET %s 0" % (server, requested))
        _, _, body = self.page(SITE_ROOT + "res_right.aspx", "site")
        self.assertIn('<base href="http://127.0.0.1:%d%s">'
                      % (self.serve.port["portal"], POPUP_ROOT), body)

        self.fetch("/__demo/reset")
        _, _, body = self.page(main)
        self.assertShows(body, main)
        _, _, body = self.page(showcase + "?c=303", "site")
        self.assertShows(body, showcase + "?c=303")

        status = self.fetch("/__demo/serve?path=" + quote(main))[0]
        self.assertEqual(status, 400)


class ServeProcessTest(unittest.TestCase):
    def test_stops_cleanly_on_sigterm_and_ctrl_c(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=sig.name):
                serve = Serve(0, 0).start()
                self.assertNotEqual(serve.port["portal"], serve.port["site"])
                self.assertEqual(serve.stop(sig), 0)

    def test_sessions_in_a_file_outlive_a_restart(self):
        """./run restarts the servers; a log-in kept in the sessions file
        still holds afterwards, and a log-out ends it for good."""
        basic = PORTAL_ROOT + "basic.aspx"
        form = ("user=%s&password=%s" % (quote("李四"), LOGIN_PASSWORD)).encode()

        def request(serve, path, **kw):
            url = "http://127.0.0.1:%d%s" % (serve.port["portal"], path)
            req = urllib.request.Request(url, **kw)
            with _OPENER.open(req, timeout=WAIT) as reply:
                return reply.headers, reply.read().decode("utf-8")

        with tempfile.TemporaryDirectory() as folder:
            sessions = os.path.join(folder, "sessions.json")
            serve = Serve("--sessions", sessions, 0, 0).start()
            try:
                req = urllib.request.Request(
                    "http://127.0.0.1:%d%slogin.aspx" % (serve.port["portal"], PORTAL_ROOT),
                    data=form)
                try:
                    _OPENER.open(req, timeout=WAIT)
                    self.fail("log-in did not redirect")
                except urllib.error.HTTPError as answer:
                    cookie = {"Cookie": answer.headers["Set-Cookie"].split(";")[0]}
                    answer.close()
            finally:
                self.assertEqual(serve.stop(), 0)
            for run in ("after a restart", "after log-out and a restart"):
                with self.subTest(run):
                    serve = Serve("--sessions", sessions, 0, 0).start()
                    try:
                        _, body = request(serve, basic, headers=cookie)
                        if run == "after a restart":
                            self.assertIn("已登录：李四", body)
                            request(serve, PORTAL_ROOT + "loginout.aspx", headers=cookie)
                        else:
                            self.assertIn("未登录", body)
                    finally:
                        self.assertEqual(serve.stop(), 0)

    def test_a_busy_port_is_refused_with_a_message(self):
        with socket.socket() as busy:
            busy.bind(("127.0.0.1", 0))
            busy.listen()
            serve = Serve(busy.getsockname()[1], 0)
            code = serve.proc.wait(timeout=WAIT)
            message = serve.proc.stderr.read()
            serve.proc.stdout.close()
            serve.proc.stderr.close()
        self.assertEqual(code, 1)
        self.assertIn("cannot listen", message)


if __name__ == "__main__":
    unittest.main()
