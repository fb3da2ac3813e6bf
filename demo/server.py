"""The HTTP side of the demo servers: request log, test controls, dispatch.

Both servers run in one process and share one table of page overrides, so a
test can make any address of either server answer with any page."""

import socket
import sys
import threading
import time
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from demo import (company, failures, hostile_site, login_pages, pages, pane_pages, popups, portal,
                  stall_pages)
from demo.render import Request, Response, not_found

ROUTES = {**portal.ROUTES, **popups.ROUTES, **pane_pages.ROUTES, **failures.ROUTES, **stall_pages.ROUTES,
          **company.ROUTES, **hostile_site.ROUTES, **login_pages.ROUTES}


class DemoState:
    """What both servers share: the request log and the page overrides."""

    def __init__(self, out=sys.stdout):
        self._out = out
        self._log_lock = threading.Lock()
        self._log_broken = False
        self._overrides_lock = threading.Lock()
        self._overrides = {}      # requested address -> address served
        self._headers = {}        # address -> headers of its latest request
        self.portal_port = None

    def log(self, line):
        with self._log_lock:
            if self._log_broken:
                return
            try:
                self._out.write(line + "\n")
                self._out.flush()
            except (OSError, ValueError) as error:
                # Whoever read the log has gone; keep serving the pages.
                self._log_broken = True
                print("demo/serve: request log lost: %s" % error, file=sys.stderr)

    def override(self, path, served):
        with self._overrides_lock:
            self._overrides[path] = served

    def remember_headers(self, address, headers):
        with self._overrides_lock:
            self._headers[address] = "".join("%s: %s\n" % item for item in headers.items())

    def headers_of(self, address):
        with self._overrides_lock:
            return self._headers.get(address)

    def reset(self):
        with self._overrides_lock:
            self._overrides.clear()

    def served_for(self, address, path):
        """The page `address` answers with: an override of the exact address,
        else one of its path (whatever the query), else None."""
        with self._overrides_lock:
            return self._overrides.get(address) or self._overrides.get(path)


class DemoServer(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 256     # a pop-up storm opens hundreds of requests

    def __init__(self, port, name, prefix, state):
        self.name, self.prefix, self.state = name, prefix, state
        super().__init__(("127.0.0.1", port), DemoHandler)

    @property
    def port(self):
        return self.server_address[1]


class DemoHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "DemoPortal/1.0"
    timeout = 60                 # idle keep-alive connections

    def do_GET(self):
        self._serve()

    do_POST = do_HEAD = do_GET

    def log_request(self, code="-", size="-"):
        pass                     # the one-line log of _serve replaces it

    def log_message(self, format, *args):
        sys.stderr.write("%s: %s\n" % (self.server.name, format % args))

    def _serve(self):
        body = self._read_body()
        if body is None:
            return
        state = self.server.state
        url = urlsplit(self.path)
        if url.path.startswith("/__demo/"):
            self._send(self._control(url))
            return
        state.log("%s %s %s %d" % (self.server.name, self.command, self.path,
                                   len(body)))
        state.remember_headers(self.path, self.headers)
        if url.path == "/__event":
            self._send(Response(204))
            return
        served = state.served_for(self.path, url.path)
        if served:
            url = urlsplit(served)
        elif not url.path.startswith(self.server.prefix):
            self._send(not_found(url.path))
            return
        route = ROUTES.get(url.path)
        if route is None:
            self._send(not_found(url.path))
            return
        request = Request(
            self.command, url.path,
            {k: v[0] for k, v in parse_qs(url.query).items()},
            body, self.headers, self._portal_origin())
        try:
            response = route(request)
        except Exception:
            traceback.print_exc()
            response = Response(500, "内部错误\n".encode(),
                                [("Content-Type", "text/plain; charset=utf-8")])
        self._send(response)

    def _read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            self.send_error(411, "send a Content-Length")
            return None
        try:
            length = int(self.headers.get("Content-Length") or 0)
        except ValueError:
            self.send_error(400, "bad Content-Length")
            return None
        return self.rfile.read(length) if length > 0 else b""

    def _portal_origin(self):
        host = self.headers.get("Host", "127.0.0.1").rsplit(":", 1)[0]
        return "http://%s:%d" % (host or "127.0.0.1", self.server.state.portal_port)

    def _control(self, url):
        state = self.server.state
        query = {k: v[0] for k, v in parse_qs(url.query).items()}
        if url.path == "/__demo/serve":
            path, served = query.get("path", ""), query.get("as", "")
            if not (path.startswith("/") and served.startswith("/")):
                return _text(400, "need path=/... and as=/...\n")
            state.override(path, served)
            return _text(200, "ok\n")
        if url.path == "/__demo/headers":
            headers = state.headers_of(query.get("path", ""))
            if headers is None:
                return _text(404, "no request for that address yet\n")
            return _text(200, headers)
        if url.path == "/__demo/reset":
            state.reset()
            return _text(200, "ok\n")
        return _text(404, "unknown control\n")

    def _send(self, response):
        body = response.body
        if response.hang_up:
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        try:
            self.send_response(response.status)
            for name, value in response.headers:
                self.send_header(name, value)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            if self.command == "HEAD":
                return
            sent = body if response.cut_after is None else body[:response.cut_after]
            if response.pace:
                chunk = max(1, response.pace // 20)
                for start in range(0, len(sent), chunk):
                    self.wfile.write(sent[start:start + chunk])
                    self.wfile.flush()
                    time.sleep(chunk / response.pace)
            else:
                self.wfile.write(sent)
            if response.cut_after is None:
                return
            # A transfer that breaks off: part of the body, then the
            # connection ends before the promised length.
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
        except (BrokenPipeError, ConnectionResetError) as error:
            self.close_connection = True
            self.log_message("client left during %s %s: %s",
                             self.command, self.path, error)


def _text(status, text):
    return Response(status, text.encode(),
                    [("Content-Type", "text/plain; charset=utf-8")])


def make_servers(portal_port, site_port, out=sys.stdout, sessions_file=None):
    """Bind the portal and the company site on loopback (port 0: any free
    port).  Raises OSError when a port cannot be had.  With `sessions_file`
    the portal keeps its log-in sessions in that file."""
    if sessions_file:
        portal.SESSIONS.keep_in(sessions_file)
    state = DemoState(out)
    portal_server = DemoServer(portal_port, "portal", pages.PORTAL_ROOT, state)
    try:
        site_server = DemoServer(site_port, "site", pages.SITE_ROOT, state)
    except OSError:
        portal_server.server_close()
        raise
    state.portal_port = portal_server.port
    return portal_server, site_server
