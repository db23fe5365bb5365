#!/usr/bin/python3
"""A static file server on 127.0.0.1 for the web build's site folder.

    python3 tests/web/server.py DIR [PORT]

serves DIR until interrupted and prints its address. As a module, StaticServer serves one or
more folders (a second one under a path prefix, e.g. the scenario scripts under /scripts/), and
can be stopped and started again on the same port, as a site going offline and back.
"""

import http.server
import os
import posixpath
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",  # streaming compilation insists on it
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".data": "application/octet-stream",
    ".css": "text/css; charset=utf-8",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".ico": "image/x-icon",
    ".ogg": "audio/ogg",
    ".wav": "audio/wav",
    ".ttf": "font/ttf",
    ".txt": "text/plain; charset=utf-8",
    ".tfs": "text/plain; charset=utf-8",
}


class _Handler(http.server.SimpleHTTPRequestHandler):
    # HTTP/1.0: each connection closes after its answer, so a stop leaves no open one behind.
    protocol_version = "HTTP/1.0"
    mounts = ()  # (prefix, folder), longest prefix first
    quiet = True
    # Tests keep nothing in the browser's HTTP cache: with the server gone, only the service
    # worker can bring the page back (its own Cache Storage ignores this header). A player's
    # browser revalidates instead, so the service worker's copy costs no second download.
    cache_control = "no-store"

    def translate_path(self, path):
        # Dot segments go first, as a browser drops them: nothing above a folder is reachable.
        path = posixpath.normpath(urllib.parse.unquote(urllib.parse.urlsplit(path).path))
        path = "/" + path.lstrip("/")
        for prefix, folder in self.mounts:
            if path == prefix.rstrip("/") or path.startswith(prefix):
                return os.path.join(folder, *[p for p in path[len(prefix):].split("/") if p])
        return ""

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1].lower(), "application/octet-stream")

    def end_headers(self):
        self.send_header("Cache-Control", self.cache_control)
        super().end_headers()

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


class StaticServer:
    def __init__(self, root, port=0, mounts=None, quiet=True, cache_control="no-store"):
        """Serves `root` at / and each {prefix: folder} of `mounts` under its prefix."""
        table = {"/": os.path.abspath(root)}
        for prefix, folder in (mounts or {}).items():
            table["/" + prefix.strip("/") + "/"] = os.path.abspath(folder)
        self._handler = type("Handler", (_Handler,), {
            "mounts": tuple(sorted(table.items(), key=lambda kv: -len(kv[0]))),
            "quiet": quiet, "cache_control": cache_control})
        self.port = port
        self._httpd = None
        self._thread = None

    def start(self):
        """Starts serving; after a stop, on the same port as before."""
        # ThreadingHTTPServer binds with SO_REUSEADDR: a restart takes the same port at once.
        self._httpd = http.server.ThreadingHTTPServer(("127.0.0.1", self.port), self._handler)
        self.port = self._httpd.server_address[1]
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        if self._httpd:
            self._httpd.shutdown()
            self._httpd.server_close()
            self._thread.join()
            self._httpd = None

    @property
    def running(self):
        return self._httpd is not None

    def url(self, path="/"):
        return f"http://127.0.0.1:{self.port}/{path.lstrip('/')}"

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def main(argv):
    if len(argv) not in (2, 3) or not os.path.isdir(argv[1]):
        print("usage: server.py DIR [PORT]", file=sys.stderr)
        return 2
    server = StaticServer(argv[1], int(argv[2]) if len(argv) == 3 else 8000, quiet=False,
                          cache_control="no-cache")
    server.start()
    print(f"serving {os.path.abspath(argv[1])} at {server.url()}", flush=True)
    try:
        server._thread.join()
    except KeyboardInterrupt:
        pass
    finally:
        server.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
