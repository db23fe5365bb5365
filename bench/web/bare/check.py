#!/usr/bin/env python3
"""Loads a built bare page in headless Chromium and runs check.html against it.

    check.py PAGE_DIR [SCREENSHOT.png]

Serves PAGE_DIR on 127.0.0.1, drives Chromium over --remote-debugging-pipe (no packages needed)
and prints one line per check; exits non-zero when one fails. Besides check.html's own checks:
the page logs "bare: ok" and throws nothing.
"""
import base64
import fcntl
import functools
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

# WebGL without a GPU: SwiftShader, which this Chromium takes only with
# --enable-unsafe-swiftshader (--use-gl=swiftshader alone gives no WebGL).
CHROMIUM_FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--use-gl=swiftshader",
                  "--enable-unsafe-swiftshader", "--window-size=390,1000"]
# Only a bound on a page that hangs; no check depends on it.
GIVE_UP_SECONDS = 60


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Browser:
    """Chromium's DevTools protocol over the pipe: JSON messages ended by a NUL byte."""

    def __init__(self, profile):
        to_chrome_r, self.to_chrome = os.pipe()
        self.from_chrome, from_chrome_w = os.pipe()
        # The pipe must be fds 3 and 4 in Chromium: copies above both are moved there.
        hi_r = fcntl.fcntl(to_chrome_r, fcntl.F_DUPFD, 10)
        hi_w = fcntl.fcntl(from_chrome_w, fcntl.F_DUPFD, 10)

        def fds():
            os.dup2(hi_r, 3)
            os.dup2(hi_w, 4)

        self.proc = subprocess.Popen(
            ["chromium", *CHROMIUM_FLAGS, "--remote-debugging-pipe",
             "--user-data-dir=" + profile, "about:blank"],
            preexec_fn=fds, close_fds=False, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        for fd in {to_chrome_r, from_chrome_w, hi_r, hi_w}:
            os.close(fd)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def read(self):
        while b"\0" not in self.buffer:
            chunk = os.read(self.from_chrome, 65536)
            if not chunk:
                raise RuntimeError("Chromium closed the pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        os.write(self.to_chrome, json.dumps(message).encode() + b"\0")
        while True:
            reply = self.read()
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def close(self):
        self.proc.kill()
        self.proc.wait()


def console_lines(events):
    for event in events:
        if event.get("method") == "Runtime.consoleAPICalled":
            args = event["params"]["args"]
            yield " ".join(str(a.get("value", a.get("description", ""))) for a in args)


def exceptions(events):
    for event in events:
        if event.get("method") == "Runtime.exceptionThrown":
            details = event["params"]["exceptionDetails"]
            yield details.get("exception", {}).get("description", details.get("text", ""))


def run(url, screenshot, browser):
    target = browser.call("Target.createTarget", url="about:blank")["targetId"]
    session = browser.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
    browser.call("Runtime.enable", session)
    browser.call("Page.enable", session)
    browser.call("Page.navigate", session, url=url)
    deadline = time.monotonic() + GIVE_UP_SECONDS
    while True:
        value = browser.call("Runtime.evaluate", session, expression="window.checked ?? null",
                             returnByValue=True)["result"].get("value")
        if value is not None:
            lines = value.splitlines()
            break
        # A page that threw while loading never gets to its first frame.
        if any(exceptions(browser.events)):
            lines = ["not ok: the page threw before its checks were done"]
            break
        if time.monotonic() > deadline:
            lines = [f"not ok: the checks were not done after {GIVE_UP_SECONDS} s"]
            break
        time.sleep(0.25)
    if screenshot:
        shot = browser.call("Page.captureScreenshot", session, format="png")
        with open(screenshot, "wb") as f:
            f.write(base64.b64decode(shot["data"]))
    return lines


def check(page_dir, screenshot):
    handler = functools.partial(Quiet, directory=page_dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/check.html"
    with tempfile.TemporaryDirectory() as profile:
        browser = Browser(profile)
        # Ends a browser that stops answering; the polls above end everything else sooner.
        timer = threading.Timer(GIVE_UP_SECONDS + 30, browser.close)
        timer.start()
        try:
            lines = run(url, screenshot, browser)
        except (RuntimeError, OSError) as e:
            lines = [f"not ok: the check did not finish: {e}"]
        finally:
            timer.cancel()
            browser.close()
            server.shutdown()
    logged = list(console_lines(browser.events))
    lines.append(("ok: " if "bare: ok" in logged else "not ok: ") +
                 'the page logs "bare: ok" once everything loaded')
    thrown = list(exceptions(browser.events))
    lines.append(("ok: " if not thrown else "not ok: ") + "the page throws nothing" +
                 "".join("\n  " + t.splitlines()[0] for t in thrown if t))
    return lines


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    lines = check(os.path.abspath(sys.argv[1]), sys.argv[2] if len(sys.argv) == 3 else None)
    print("\n".join(lines))
    failed = sum(1 for line in lines if line.startswith("not ok"))
    passed = sum(1 for line in lines if line.startswith("ok"))
    print(f"bare page: {passed} passed, {failed} failed")
    sys.exit(1 if failed or not passed else 0)


if __name__ == "__main__":
    main()
