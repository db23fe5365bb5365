#!/usr/bin/python3
"""Frames of the web page in headless Chromium, beside a bare SDL page built the same way.

    bench/web/frames.py GAME_SITE BARE_SITE [--seconds S]

bench/web/frames.sh builds both (build-web/site and build-web/bare-page) and runs this. For each page, at 390 x 844 with
touch (or at 1280 x 720 with the mouse): the frames presented in S seconds at rest (the goal:
none), then the frame rate while a finger drags for S seconds, beside the display's rate (the
bare page's animation-frame callbacks in the same span; the goal: within 5 % of it). Prints one
line a page and a verdict.
"""

import argparse
import math
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "web"))
import cdp  # noqa: E402
import server  # noqa: E402

# Counts the display's frames for a span, without drawing anything itself.
DISPLAY_COUNTER = """
(() => { window.__displayFrames = 0; window.__counting = true;
  const tick = () => { if (!window.__counting) return; window.__displayFrames++;
    requestAnimationFrame(tick); };
  requestAnimationFrame(tick); })()
"""

SKIP_TUTORIAL = ("if (!localStorage.getItem('tenfold.store')) localStorage.setItem('tenfold.store',"
                 " JSON.stringify({version: 1, entries: {prefs_shown_tutorial:"
                 " {kind: 'int', value: 1}}}))")


class GamePage:
    name = "game"
    presented = "tenfold.state().presented"

    def open(self, page, url):
        page.on_new_document(SKIP_TUTORIAL)
        page.navigate(url)
        page.wait_for("window.tenfold && tenfold.state() && tenfold.state().state === 'Playing'",
                      timeout=60)
        # The start's fades and the tray's entry are over.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            a = page.evaluate(self.presented)
            time.sleep(0.5)
            if page.evaluate(self.presented) == a:
                break

    def path(self, page):
        slot = next(i for i, t in enumerate(page.evaluate("tenfold.state().tray")) if t)
        start = page.evaluate(f"(p => tenfold.toScreen(p.x, p.y))(tenfold.slotPoint({slot}))")
        middle = page.evaluate("(p => tenfold.toScreen(p.x, p.y))(tenfold.cellPoint(4, 4))")
        return (start["x"], start["y"]), (middle["x"], middle["y"])


class BarePage:
    name = "bare SDL"
    presented = "window.bare.presented"

    def open(self, page, url):
        page.navigate(url)
        page.wait_for("window.bare && window.bare.presented > 0", timeout=60)
        # Its libraries (SDL2_ttf, SDL2_image, SDL2_mixer) have each loaded their file.
        page.wait_for_console(lambda text: text == "bare: ok", timeout=30)
        time.sleep(1)

    def path(self, page):
        return (195, 600), (195, 300)


def measure(browser, kind, url, seconds, device):
    page = browser.new_page()
    getattr(page, device)()
    kind.open(page, url)
    rest0 = page.evaluate(kind.presented)
    time.sleep(seconds)
    at_rest = page.evaluate(kind.presented) - rest0

    (x0, y0), (x1, y1) = kind.path(page)
    down, move = (page.touch_down, page.touch_move) if page.touch else \
        (page.mouse_down, page.mouse_move)
    down(x0, y0)
    time.sleep(0.1)
    page.evaluate(DISPLAY_COUNTER)
    drawn0 = page.evaluate(kind.presented)
    start = time.monotonic()
    # Round and round between the slot and the board, a move a display frame.
    while time.monotonic() - start < seconds:
        phase = (time.monotonic() - start) * 2 * math.pi / 1.5
        f = (1 - math.cos(phase)) / 2
        move(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f)
    elapsed = time.monotonic() - start
    drawn = page.evaluate(kind.presented) - drawn0
    display = page.evaluate("window.__counting = false, window.__displayFrames")
    if page.touch:
        page.touch_up()
    else:
        page.mouse_up(x1, y1)
    page.close()
    return at_rest, drawn / elapsed, display / elapsed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game_site")
    parser.add_argument("bare_site")
    parser.add_argument("--seconds", type=float, default=3.0)
    parser.add_argument("--device", choices=("phone", "desktop"), default="phone")
    args = parser.parse_args()
    with server.StaticServer(args.game_site) as game, server.StaticServer(args.bare_site) as bare, \
            cdp.Browser() as browser:
        # The display's rate comes from the bare page, whose frames cost nearly nothing: a page
        # that falls behind also slows its own animation-frame callbacks.
        results = {}
        for kind, site in ((BarePage(), bare), (GamePage(), game)):
            results[kind.name] = measure(browser, kind, site.url(), args.seconds, args.device)
        display = results["bare SDL"][2]
        print(f"{'page':10} {'at rest':>16} {'dragging':>14} {'of display':>11}")
        for name, (at_rest, rate, _) in results.items():
            print(f"{name:10} {at_rest:>4} frames/{args.seconds:g} s {rate:>9.1f} fps"
                  f" {rate / display:>10.1%}")
        at_rest, rate, _ = results["game"]
        print(f"display: {display:.1f} Hz")
        ok = at_rest == 0 and rate >= 0.95 * display
    print("goals met" if ok else "goals NOT met")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
