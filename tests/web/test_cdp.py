"""The browser driver and the file server themselves, against a page that records its input."""

import os
import shutil
import struct
import sys
import tempfile
import unittest
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import server  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", head[16:24])


@unittest.skipUnless(os.access(cdp.CHROMIUM, os.X_OK), f"no browser at {cdp.CHROMIUM}")
class Driver(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = server.StaticServer(FIXTURE).start()
        cls.browser = cdp.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    def open(self, device):
        page = self.browser.new_page()
        self.addCleanup(page.close)
        getattr(page, device)()
        page.navigate(self.server.url("input.html"))
        return page

    def test_a_drag_reaches_the_page_as_its_device_gives_it(self):
        # Touch: fractional client coordinates; the mouse's are whole CSS pixels, and the mouse
        # moves to where it presses first, as a real one does.
        cases = [("phone", ["touchstart", "touchmove", "touchmove", "touchend"], True),
                 ("desktop", ["mousemove", "mousedown", "mousemove", "mousemove", "mouseup",
                              "click"], False)]
        for device, types, touch in cases:
            with self.subTest(device):
                page = self.open(device)
                self.assertEqual(page.evaluate("touchAtLoad"), touch)
                page.drag([(100, 200), (150.5, 300.5)], steps=2)
                seen = page.evaluate("seen")
                self.assertEqual([e["type"] for e in seen], types)
                self.assertEqual((seen[0]["x"], seen[0]["y"]), (100, 200))
                want = (150.5, 300.5) if touch else (150, 300)
                last_move = max(i for i, t in enumerate(types) if t.endswith("move"))
                self.assertEqual((seen[last_move]["x"], seen[last_move]["y"]), want)
                self.assertEqual((seen[-1]["x"], seen[-1]["y"]), want)
                if touch:
                    self.assertEqual([e["touches"] for e in seen], [1, 1, 1, 0])
                else:
                    self.assertEqual([e["buttons"] for e in seen[:5]], [0, 1, 1, 1, 0])

    def test_devices_set_the_viewport_and_the_screenshot_has_its_device_pixels(self):
        out = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, out)
        for device, viewport, pixels in [("phone", [390, 844, 3], (1170, 2532)),
                                         ("desktop", [1280, 720, 1], (1280, 720))]:
            with self.subTest(device):
                page = self.open(device)
                self.assertEqual(page.evaluate("[innerWidth, innerHeight, devicePixelRatio]"),
                                 viewport)
                self.assertEqual(png_size(page.screenshot(os.path.join(out, device + ".png"))),
                                 pixels)

    def test_tap_and_key(self):
        page = self.open("phone")
        page.tap((20, 30))
        page.key("Escape")
        seen = page.evaluate("seen")
        self.assertEqual([e["type"] for e in seen], ["touchstart", "touchend", "keydown", "keyup"])
        self.assertEqual((seen[2]["key"], seen[2]["code"], seen[2]["keyCode"]),
                         ("Escape", "Escape", 27))

    def test_evaluate_awaits_and_reports_what_the_page_threw(self):
        page = self.open("desktop")
        self.assertEqual(page.evaluate("new Promise(r => setTimeout(() => r({a: [1]}), 50))"),
                         {"a": [1]})
        self.assertIsNone(page.evaluate("undefined"))
        with self.assertRaisesRegex(cdp.JavascriptError, "no such thing"):
            page.evaluate("Promise.reject(new Error('no such thing'))")
        with self.assertRaisesRegex(cdp.JavascriptError, "ReferenceError"):
            page.evaluate("nothing.here")
        with self.assertRaisesRegex(TimeoutError, "not true"):
            page.wait_for("false", timeout=0.3)

    def test_console_lines_are_kept_and_waited_for(self):
        page = self.open("desktop")
        mark = self.browser.mark()
        page.evaluate("setTimeout(() => console.log('late', 2, JSON.stringify({x: 1})), 200);"
                      " console.log('first')")
        self.assertEqual(page.wait_for_console(lambda s: s.startswith("late"), mark, timeout=5),
                         'late 2 {"x":1}')
        self.assertEqual(page.console(mark), ["first", 'late 2 {"x":1}'])

    def test_webgl_works_headless(self):
        page = self.open("desktop")
        self.assertTrue(page.evaluate(
            "!!document.createElement('canvas').getContext('webgl2')"
            " && !!document.createElement('canvas').getContext('webgl')"))

    def test_isolated_pages_start_with_storage_of_their_own(self):
        first = self.open("desktop")
        first.evaluate("localStorage.setItem('k', 'v')")
        self.assertEqual(first.evaluate("localStorage.getItem('k')"), "v")
        self.assertIsNone(self.open("desktop").evaluate("localStorage.getItem('k')"))

    def test_a_failed_navigation_raises(self):
        page = self.browser.new_page()
        self.addCleanup(page.close)
        dead = server.StaticServer(FIXTURE).start()
        dead.stop()
        with self.assertRaisesRegex(cdp.NavigationError, "ERR_CONNECTION_REFUSED"):
            page.navigate(dead.url("input.html"))


class Server(unittest.TestCase):
    def setUp(self):
        self.site = tempfile.mkdtemp()
        self.extra = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.site)
        self.addCleanup(shutil.rmtree, self.extra)
        for name in ["index.html", "game.js", "game.wasm", "manifest.webmanifest", "game.data"]:
            with open(os.path.join(self.site, name), "w") as f:
                f.write(name)
        with open(os.path.join(self.extra, "a.tfs"), "w") as f:
            f.write("state\n")

    def get(self, url):
        with urllib.request.urlopen(url, timeout=5) as r:
            return r.headers["Content-Type"], r.headers["Cache-Control"], r.read()

    def test_types_mounts_and_a_restart_on_the_same_port(self):
        s = server.StaticServer(self.site, mounts={"/scripts/": self.extra}).start()
        self.addCleanup(s.stop)
        for path, kind in [("/", "text/html"), ("/game.js", "text/javascript"),
                           ("/game.wasm", "application/wasm"),
                           ("/manifest.webmanifest", "application/manifest+json"),
                           ("/game.data", "application/octet-stream"),
                           ("/scripts/a.tfs", "text/plain")]:
            with self.subTest(path):
                got, cache, _ = self.get(s.url(path))
                self.assertEqual(got.split(";")[0], kind)
                self.assertEqual(cache, "no-store")
        self.assertEqual(self.get(s.url("/scripts/../scripts/a.tfs"))[2], b"state\n")
        with self.assertRaises(urllib.error.HTTPError):
            self.get(s.url("/%2e%2e/%2e%2e/etc/hostname"))
        port = s.port
        s.stop()
        with self.assertRaises(urllib.error.URLError):
            self.get(s.url("/"))
        s.start()
        self.assertEqual(s.port, port)
        self.assertEqual(self.get(s.url("/game.wasm"))[2], b"game.wasm")


if __name__ == "__main__":
    unittest.main()
