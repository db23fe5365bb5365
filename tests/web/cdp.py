"""A small DevTools protocol client for Debian's Chromium, over --remote-debugging-pipe.

Chromium reads commands on its fd 3 and writes replies and events on its fd 4, each message
one JSON text ended by a NUL byte. Pages are attached with flatten=true, so every page command
goes down the one pipe tagged with the id attachToTarget gave it.
"""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM = os.environ.get("TENFOLD_CHROMIUM", "/usr/bin/chromium")

# WebGL in a headless Chromium with no GPU: ANGLE on SwiftShader, the CPU's own Vulkan.
WEBGL_FLAGS = ("--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader")

BASE_FLAGS = (
    "--headless=new",
    "--no-sandbox",  # we run as root
    "--remote-debugging-pipe",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--mute-audio",
    # A page in a tab that is not in front must still run its frames and timers.
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
)

# The keys key() knows: DOM key, DOM code, Windows virtual key code.
KEYS = {
    "Escape": ("Escape", "Escape", 27),
    "Enter": ("Enter", "Enter", 13),
    "Backspace": ("Backspace", "Backspace", 8),
    "F11": ("F11", "F11", 122),
    "Space": (" ", "Space", 32),
}


class ProtocolError(Exception):
    """Chromium answered a command with an error."""


class JavascriptError(Exception):
    """An evaluated expression threw, or its promise was rejected."""


class NavigationError(Exception):
    """A navigation failed (net::ERR_...)."""


class Browser:
    def __init__(self, chromium=CHROMIUM, flags=()):
        self._profile = tempfile.mkdtemp(prefix="tenfold-chromium-")
        to_chrome_r, self._to_chrome = os.pipe()
        self._from_chrome, from_chrome_w = os.pipe()

        def place_pipes():
            # Whatever numbers os.pipe() gave, the child must see them as fds 3 and 4.
            a, b = os.dup(to_chrome_r), os.dup(from_chrome_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        args = [chromium, *BASE_FLAGS, *WEBGL_FLAGS, f"--user-data-dir={self._profile}", *flags,
                "about:blank"]
        self._log = open(os.path.join(self._profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self._log,
                                        stderr=self._log, pass_fds=(3, 4),
                                        preexec_fn=place_pipes)
        os.close(to_chrome_r)
        os.close(from_chrome_w)

        self._lock = threading.Condition()
        self._next_id = 0
        self._replies = {}
        self._events = []  # (seq, page id, method, params)
        self._seq = 0
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        try:
            self.version = self.send("Browser.getVersion")
        except (ProtocolError, TimeoutError) as e:
            self.close()
            raise ProtocolError(f"{chromium} did not start: {e}\n{self._log_tail}") from None
        self.pages = []

    def _read(self):
        buffer = b""
        while True:
            try:
                chunk = os.read(self._from_chrome, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._lock:
                    self._closed = True
                    self._lock.notify_all()
                return
            buffer += chunk
            *messages, buffer = buffer.split(b"\0")
            with self._lock:
                for raw in messages:
                    message = json.loads(raw)
                    if "id" in message:
                        self._replies[message["id"]] = message
                    else:
                        self._seq += 1
                        self._events.append((self._seq, message.get("sessionId"),
                                             message["method"], message.get("params", {})))
                self._lock.notify_all()

    def send(self, method, params=None, via=None, timeout=30):
        with self._lock:
            if self._closed:
                raise ProtocolError(f"{method}: the browser has gone")
            self._next_id += 1
            msg_id = self._next_id
        message = {"id": msg_id, "method": method, "params": params or {}}
        if via:
            message["sessionId"] = via
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self._to_chrome, data):]
        deadline = time.monotonic() + timeout
        with self._lock:
            while msg_id not in self._replies:
                left = deadline - time.monotonic()
                if self._closed:
                    raise ProtocolError(f"{method}: the browser has gone")
                if left <= 0:
                    raise TimeoutError(f"{method}: no answer in {timeout} s")
                self._lock.wait(left)
            reply = self._replies.pop(msg_id)
        if "error" in reply:
            raise ProtocolError(f"{method}: {reply['error'].get('message')} "
                                f"{reply['error'].get('data', '')}".rstrip())
        return reply.get("result", {})

    def mark(self):
        """The number of the last event seen: wait_event(after=mark) looks only past it."""
        with self._lock:
            return self._seq

    def events(self, via=None, method=None, after=0):
        with self._lock:
            return [(seq, params) for seq, s, m, params in self._events
                    if seq > after and (via is None or s == via)
                    and (method is None or m == method)]

    def wait_event(self, method, via=None, after=0, match=None, timeout=30):
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for seq, s, m, params in self._events:
                    if seq > after and m == method and (via is None or s == via) \
                            and (match is None or match(params)):
                        return params
                left = deadline - time.monotonic()
                if left <= 0 or self._closed:
                    raise TimeoutError(f"no {method} in {timeout} s")
                self._lock.wait(left)

    def new_page(self, beside=None):
        """A tab. On its own it gets a browser context of its own: its own storage, cache and
        service workers, as a first visit has. Beside another page it shares that page's, as a
        second visit of the same browser does."""
        own = beside is None
        context = self.send("Target.createBrowserContext")["browserContextId"] if own \
            else beside.context
        target = self.send("Target.createTarget",
                           {"url": "about:blank", "browserContextId": context})["targetId"]
        attached = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})
        page = Page(self, target, attached["sessionId"], context, own)
        self.pages.append(page)
        return page

    def close(self):
        if not os.path.isdir(self._profile):
            return
        try:
            if self.process.poll() is None:
                self.send("Browser.close", timeout=5)
        except (ProtocolError, TimeoutError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for fd in (self._to_chrome, self._from_chrome):
            try:
                os.close(fd)
            except OSError:
                pass
        self._log.close()
        with open(self._log.name, "rb") as f:  # for a start that failed
            self._log_tail = f.read()[-2000:].decode(errors="replace")
        shutil.rmtree(self._profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _remote_text(obj):
    if "value" in obj:
        v = obj["value"]
        return v if isinstance(v, str) else json.dumps(v)
    return obj.get("description", obj.get("type", ""))


class Page:
    def __init__(self, browser, target, via, context, owns_context):
        self.browser = browser
        self.target = target
        self.via = via
        self.context = context
        self._owns_context = owns_context
        self.touch = False
        self._mouse_buttons = 0
        self.send("Page.enable")
        self.send("Runtime.enable")

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, via=self.via, timeout=timeout)

    # --- loading ---

    def navigate(self, url, timeout=30):
        mark = self.browser.mark()
        result = self.send("Page.navigate", {"url": url}, timeout=timeout)
        if result.get("errorText"):
            raise NavigationError(f"{url}: {result['errorText']}")
        self.browser.wait_event("Page.loadEventFired", self.via, mark, timeout=timeout)

    def reload(self, timeout=30):
        mark = self.browser.mark()
        self.send("Page.reload")
        self.browser.wait_event("Page.loadEventFired", self.via, mark, timeout=timeout)

    def on_new_document(self, source):
        """Runs the script in every document this page loads, before the page's own."""
        return self.send("Page.addScriptToEvaluateOnNewDocument",
                         {"source": source})["identifier"]

    # --- script ---

    def evaluate(self, expression, await_promise=True, timeout=30):
        result = self.send("Runtime.evaluate", {
            "expression": expression, "awaitPromise": await_promise, "returnByValue": True,
            "userGesture": True}, timeout=timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            exc = details.get("exception", {})
            raise JavascriptError(exc.get("description") or exc.get("value")
                                  or details.get("text", "exception"))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=10, interval=0.05):
        """Polls until the expression (a promise is awaited) is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        last = None
        while True:
            try:
                value = self.evaluate(expression, timeout=max(1, timeout))
                if value:
                    return value
                last = repr(value)
            except JavascriptError as e:
                last = str(e).splitlines()[0]
            if time.monotonic() >= deadline:
                raise TimeoutError(f"{expression!r} not true in {timeout} s (last: {last})")
            time.sleep(interval)

    # --- console ---

    def console(self, after=0):
        """The console lines logged since the mark, as text."""
        return [" ".join(_remote_text(a) for a in params.get("args", []))
                for _, params in self.browser.events(self.via, "Runtime.consoleAPICalled",
                                                     after)]

    def errors(self, after=0):
        """Uncaught exceptions the page threw since the mark."""
        out = []
        for _, params in self.browser.events(self.via, "Runtime.exceptionThrown", after):
            d = params["exceptionDetails"]
            out.append(d.get("exception", {}).get("description") or d.get("text", ""))
        return out

    def wait_for_console(self, test, after=0, timeout=30):
        """The first console line since the mark for which test(line) holds."""
        def match(params):
            return test(" ".join(_remote_text(a) for a in params.get("args", [])))
        params = self.browser.wait_event("Runtime.consoleAPICalled", self.via, after,
                                         match, timeout)
        return " ".join(_remote_text(a) for a in params.get("args", []))

    # --- devices; set before navigating, so the page sees the device it starts on ---

    def phone(self):
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True,
            "screenWidth": 390, "screenHeight": 844,
            "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        self.touch = True

    def desktop(self):
        self.send("Emulation.setDeviceMetricsOverride", {
            "width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False,
            "screenWidth": 1280, "screenHeight": 720})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.touch = False

    # --- input, in CSS pixels of the page ---

    def touch_down(self, x, y):
        self.send("Input.dispatchTouchEvent", {"type": "touchStart",
                                               "touchPoints": [{"x": x, "y": y, "id": 1}]})

    def touch_move(self, x, y):
        self.send("Input.dispatchTouchEvent", {"type": "touchMove",
                                               "touchPoints": [{"x": x, "y": y, "id": 1}]})

    def touch_up(self):
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def mouse_down(self, x, y):
        # A real mouse gets there before it presses: pages (SDL's among them) take a press
        # where the last move left the pointer.
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y,
                                               "button": "none", "buttons": 0})
        self._mouse_buttons = 1
        self.send("Input.dispatchMouseEvent", {"type": "mousePressed", "x": x, "y": y,
                                               "button": "left", "buttons": 1, "clickCount": 1})

    def mouse_move(self, x, y):
        self.send("Input.dispatchMouseEvent", {
            "type": "mouseMoved", "x": x, "y": y, "buttons": self._mouse_buttons,
            "button": "left" if self._mouse_buttons else "none"})

    def mouse_up(self, x, y):
        self._mouse_buttons = 0
        self.send("Input.dispatchMouseEvent", {"type": "mouseReleased", "x": x, "y": y,
                                               "button": "left", "buttons": 0, "clickCount": 1})

    def drag(self, points, touch=None, step_ms=16, steps=12, hold_ms=0):
        """Presses at the first point, moves through the others in `steps` moves a leg, one
        every step_ms, and lets go at the last (after hold_ms there)."""
        touch = self.touch if touch is None else touch
        down, move = (self.touch_down, self.touch_move) if touch else \
            (self.mouse_down, self.mouse_move)
        (x, y), rest = points[0], points[1:]
        down(x, y)
        # Paced by the clock: each dispatch itself takes about a frame, as Chromium answers
        # once the page has had the event.
        due = time.monotonic()
        for nx, ny in rest:
            for i in range(1, steps + 1):
                due += step_ms / 1000
                time.sleep(max(0, due - time.monotonic()))
                move(x + (nx - x) * i / steps, y + (ny - y) * i / steps)
            x, y = nx, ny
        time.sleep(max(step_ms, hold_ms) / 1000)
        if touch:
            self.touch_up()
        else:
            self.mouse_up(x, y)

    def tap(self, point, touch=None, hold_ms=60):
        touch = self.touch if touch is None else touch
        x, y = point
        if touch:
            self.touch_down(x, y)
            time.sleep(hold_ms / 1000)
            self.touch_up()
        else:
            self.mouse_down(x, y)
            time.sleep(hold_ms / 1000)
            self.mouse_up(x, y)

    def key(self, name):
        key, code, vk = KEYS[name]
        common = {"key": key, "code": code, "windowsVirtualKeyCode": vk,
                  "nativeVirtualKeyCode": vk}
        self.send("Input.dispatchKeyEvent", {"type": "rawKeyDown", **common})
        self.send("Input.dispatchKeyEvent", {"type": "keyUp", **common})

    # --- pictures ---

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path

    # --- service worker ---

    def wait_service_worker(self, timeout=30):
        """Waits until a service worker is active for this page's scope."""
        self.evaluate(
            "Promise.race([navigator.serviceWorker.ready.then(r => r.active.state),"
            f" new Promise((_, no) => setTimeout(() => no(new Error('no active service worker"
            f" in {timeout} s')), {int(timeout * 1000)}))])", timeout=timeout + 5)

    def close(self):
        try:
            self.browser.send("Target.closeTarget", {"targetId": self.target}, timeout=10)
            if self._owns_context:
                self.browser.send("Target.disposeBrowserContext",
                                  {"browserContextId": self.context}, timeout=10)
        except (ProtocolError, TimeoutError):
            pass
        if self in self.browser.pages:
            self.browser.pages.remove(self)
