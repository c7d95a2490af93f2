#!/usr/bin/env python3
"""A fixture web site on 127.0.0.1 for the end-to-end tests.

It serves the files of a site folder and logs every request (method, path, query, User-Agent,
Referer). A file `routes.json` in the site folder gives special answers; its keys are a path with
its query ("/find?q=alien") or a path alone ("/find"), tried in that order, and each value is an
object with any of:

  "status": 404                     answer with this status (default 200)
  "file": "pages/a.html"            body from this file of the site folder
  "body": "text"                    body from this text (UTF-8 unless "encoding" says otherwise)
  "encoding": "latin-1"             how "body" is turned into bytes
  "content_type": "text/html; charset=ISO-8859-1"
  "redirect": "/other"              answer 302 with this Location
  "redirect_chain": 16              answer 302 to the same path with "hop=N" counting down to 0,
                                    then serve the route's body or file
  "drop": true                      close the connection without an answer
  "size": 1048576                   a body of this many bytes
  "cut_short": 40                   announce the whole body's length, send only this many bytes of
                                    it and close the connection
  "headers": {"X-Name": "value"}
  "times": 1, "then": {...}         answer as this route for the first `times` requests (since the
                                    log was last cleared), then as the route "then"

Without a route a request is served from the site folder ("/" gives "index.html"); an unknown
path is a 404. Run it from the command line to look at a site in a browser:

  python3 tests/fixture_server.py SITE_DIR [--port N]
"""
import argparse
import json
import mimetypes
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import parse_qsl, urlencode, urlsplit

DEFAULT_TYPES = {".html": "text/html; charset=utf-8", ".htm": "text/html; charset=utf-8",
                 ".xml": "text/xml; charset=utf-8", ".txt": "text/plain; charset=utf-8"}


class FixtureServer:
    """Serves SITE_DIR on 127.0.0.1 in a background thread; `requests` lists what came in."""

    def __init__(self, site_dir, port=0):
        self.site = Path(site_dir).resolve()
        self.requests = []
        self._served = {}
        self._lock = threading.Lock()
        server = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                server._answer(self)

        self._httpd = ThreadingHTTPServer(("127.0.0.1", port), Handler)
        self._httpd.daemon_threads = True
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)

    @property
    def url(self):
        return f"http://127.0.0.1:{self._httpd.server_address[1]}/"

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        self._httpd.shutdown()
        self._httpd.server_close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def clear_log(self):
        with self._lock:
            self.requests.clear()
            self._served.clear()

    def _routes(self):
        f = self.site / "routes.json"
        return json.loads(f.read_text(encoding="utf-8")) if f.exists() else {}

    def _answer(self, h):
        parts = urlsplit(h.path)
        with self._lock:
            self.requests.append({"method": h.command, "path": parts.path, "query": parts.query,
                                  "user_agent": h.headers.get("User-Agent"),
                                  "referer": h.headers.get("Referer")})
        routes = self._routes()
        key = parts.path + ("?" + parts.query if parts.query else "")
        if key not in routes:
            key = parts.path
        route = routes.get(key)
        if route is None:
            return self._serve_file(h, parts.path)
        if "then" in route:
            with self._lock:
                served = self._served[key] = self._served.get(key, 0) + 1
            if served > route.get("times", 1):
                route = route["then"]
        if route.get("drop"):
            h.close_connection = True
            h.connection.shutdown(2)
            return
        if "redirect_chain" in route:
            query = dict(parse_qsl(parts.query, keep_blank_values=True))
            hop = int(query.pop("hop", route["redirect_chain"]))
            if hop > 0:
                query["hop"] = str(hop - 1)
                return self._send(h, 302, b"", "text/plain", {"Location": parts.path + "?" + urlencode(query)})
        if "redirect" in route:
            return self._send(h, 302, b"", "text/plain", {"Location": route["redirect"]})
        if "file" in route:
            body = (self.site / route["file"]).read_bytes()
            ctype = route.get("content_type") or self._type_of(route["file"])
        elif "size" in route:
            body = (b"0123456789abcdef" * (route["size"] // 16 + 1))[: route["size"]]
            ctype = route.get("content_type", "application/octet-stream")
        else:
            body = route.get("body", "").encode(route.get("encoding", "utf-8"))
            ctype = route.get("content_type", "text/html; charset=utf-8")
        if "cut_short" in route:
            h.close_connection = True
            self._send(h, route.get("status", 200), body, ctype, route.get("headers", {}), route["cut_short"])
            h.wfile.flush()
            h.connection.shutdown(2)
            return
        self._send(h, route.get("status", 200), body, ctype, route.get("headers", {}))

    def _serve_file(self, h, path):
        rel = path.lstrip("/") or "index.html"
        target = (self.site / rel).resolve()
        if self.site not in target.parents or not target.is_file():
            return self._send(h, 404, b"not found", "text/plain")
        self._send(h, 200, target.read_bytes(), self._type_of(rel))

    @staticmethod
    def _type_of(name):
        suffix = Path(name).suffix.lower()
        return DEFAULT_TYPES.get(suffix) or mimetypes.guess_type(name)[0] or "application/octet-stream"

    @staticmethod
    def _send(h, status, body, ctype, headers=None, sent=None):
        h.send_response(status)
        h.send_header("Content-Type", ctype)
        h.send_header("Content-Length", str(len(body)))
        for k, v in (headers or {}).items():
            h.send_header(k, v)
        h.end_headers()
        h.wfile.write(body if sent is None else body[:sent])


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("site")
    ap.add_argument("--port", type=int, default=8080)
    args = ap.parse_args()
    server = FixtureServer(args.site, args.port)
    print(f"serving {server.site} at {server.url}", flush=True)
    try:
        server._httpd.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
