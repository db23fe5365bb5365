"""The web build's page in Chromium: play by touch and by mouse, the save across a reload, the
offline second visit, drawing on demand, and the scenario scripts against the headless program.

TENFOLD_SITE names the site folder (build-web/site); without it these tests are skipped.
TENFOLD_WEB_ARTEFACTS is where screenshots and the frame counts go (build-web/artefacts).
TENFOLD_BINARY is the native program the scenario snapshots are checked against (build/tenfold).

The scenario scripts are served from the site's own origin under /scripts/, straight from
tests/scenario/, so that ?script=/scripts/NAME.tfs fetches them as the page requires.
"""

import itertools
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import cdp  # noqa: E402
import server  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(HERE))
SITE = os.environ.get("TENFOLD_SITE")
ARTEFACTS = os.environ.get("TENFOLD_WEB_ARTEFACTS") or os.path.join(ROOT, "build-web",
                                                                     "artefacts")
BINARY = os.environ.get("TENFOLD_BINARY") or os.path.join(ROOT, "build", "tenfold")
SCENARIOS = os.path.join(ROOT, "tests", "scenario")

SEED = 1  # as CTest runs the scenario scripts
STORE_KEY = "tenfold.store"
# The tutorial marked as seen, as the scenario scripts do with prefs-set.
TUTORIAL_SEEN = {"version": 1, "entries": {"prefs_shown_tutorial": {"kind": "int", "value": 1}}}
# A held piece floats this many cells above the finger (Block::FINGER_OFFSET_Y), and this many
# above the mouse's pointer (Block::MOUSE_OFFSET_Y).
FINGER_LIFT = 3.5
MOUSE_LIFT = 1.0
DONE = re.compile(r"^tenfold: script done \(exit (\d+)\)$")

# --- the scenario snapshots, the page's against the headless program's ---

DEBRIS_KNOCK = "PlayParticleCollision"
# How many frames ran and when: a real-time run cannot match them.
UNCOMPARED = ("time", "frame", "presented", "log")
# Texts that count up to a score: a real-time snapshot may catch them at another step. Each must
# still be a whole number no higher than the field it counts up to, which is compared exactly.
COUNT_UPS = {("screens", "header", "scoreText"): "score",
             ("screens", "header", "highscoreText"): "highScore",
             ("screens", "gameOver", "currentScoreText"): "score"}


def _diff(want, got, path, want_root, got_root):
    name = ".".join(path)
    if path in COUNT_UPS and want != got:
        top = COUNT_UPS[path]
        if not all(isinstance(t, str) and t.isdigit() and int(t) <= root.get(top, -1)
                   for t, root in ((want, want_root), (got, got_root))):
            yield f"{name}: headless {want!r}, page {got!r}"
        return
    if isinstance(want, dict) and isinstance(got, dict):
        for key in sorted(set(want) | set(got)):
            if not path and key in UNCOMPARED + ("sounds",):
                continue
            if key not in got:
                yield f"{name + '.' if name else ''}{key}: missing on the page"
            elif key not in want:
                yield f"{name + '.' if name else ''}{key}: on the page only ({got[key]!r})"
            else:
                yield from _diff(want[key], got[key], path + (key,), want_root, got_root)
    elif want != got:
        yield f"{name}: headless {want!r}, page {got!r}"


def snapshot_differences(want, got):
    """What differs between two runs' snapshot lists, as lines; empty when they agree."""
    out = []
    if len(want) != len(got):
        out.append(f"{len(want)} snapshots headless, {len(got)} on the page")
    for i, (w, g) in enumerate(zip(want, got)):
        out += [f"snapshot {i + 1}: {d}" for d in _diff(w, g, (), w, g)]
    # A sound played next to a snapshot may land on either side of it; over the run the same
    # sounds must play in the same order. Debris knocks on the floor as often as its flight,
    # which follows the frames' real lengths and the platform's sine, lets it: some knocks must
    # sound where the headless run has any, but not as many.
    want_sounds, got_sounds = ([s for snap in run for s in snap.get("sounds", [])
                                if s != DEBRIS_KNOCK] for run in (want, got))
    knocks = [sum(s == DEBRIS_KNOCK for snap in run for s in snap.get("sounds", []))
              for run in (want, got)]
    if (knocks[0] > 0) != (knocks[1] > 0):
        out.append(f"debris knocks: headless {knocks[0]}, page {knocks[1]}")
    if want_sounds != got_sounds:
        i = next((i for i, (a, b) in enumerate(zip(want_sounds, got_sounds)) if a != b),
                 min(len(want_sounds), len(got_sounds)))
        out.append(f"sounds over the run, from the {i + 1}th on: headless {want_sounds[i:]},"
                   f" page {got_sounds[i:]}")
    return out


def scenarios_with_states():
    names = []
    for name in sorted(os.listdir(SCENARIOS)):
        if name.endswith(".tfs"):
            with open(os.path.join(SCENARIOS, name)) as f:
                if any(line.split("#")[0].split()[:1] == ["state"] for line in f):
                    names.append(name)
    return names


def headless_run(name):
    """The native program's exit status and snapshots for one scenario script."""
    with tempfile.TemporaryDirectory() as cwd:  # where its shots land
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
        run = subprocess.run([BINARY, "--headless", "--seed", str(SEED), "--script",
                              os.path.join(SCENARIOS, name)], cwd=cwd, env=env,
                             capture_output=True, text=True, timeout=300)
    return run.returncode, [json.loads(line) for line in run.stdout.splitlines() if line]


class SnapshotComparison(unittest.TestCase):
    """The comparison itself: what a real-time run may move, and what it may not."""

    def snap(self, **fields):
        base = {"frame": 10, "time": 0.5, "state": "Playing", "score": 603, "highScore": 603,
                "board": [".........."] * 10, "sounds": [], "log": [],
                "screens": {"header": {"scoreText": "603", "highscoreText": "603"}}}
        for path, value in fields.items():
            *parents, last = path.split("__")
            node = base
            for p in parents:
                node = node[p]
            node[last] = value
        return base

    def test_cases(self):
        same = []
        cases = [
            ("frames, time and log", [self.snap()],
             [self.snap(frame=19, time=0.9, log=["x"], presented=4)], same),
            ("a count-up caught at another step", [self.snap(screens__header__scoreText="241")],
             [self.snap(screens__header__scoreText="261")], same),
            ("a sound on the other side of a snapshot",
             [self.snap(sounds=["A", "B"]), self.snap()],
             [self.snap(sounds=["A"]), self.snap(sounds=["B"])], same),
            ("another score", [self.snap()], [self.snap(score=600)], ["score"]),
            ("a count-up past its score", [self.snap(screens__header__scoreText="241")],
             [self.snap(screens__header__scoreText="700")], ["screens.header.scoreText"]),
            ("a board cell", [self.snap()], [self.snap(board=["W........."] + [".........."] * 9)],
             ["board"]),
            ("a sound missing", [self.snap(sounds=["A"])], [self.snap()], ["sounds over the run"]),
            ("fewer debris knocks", [self.snap(sounds=["PlayParticleCollision"] * 3)],
             [self.snap(sounds=["PlayParticleCollision"])], same),
            ("no debris knock at all", [self.snap(sounds=["PlayParticleCollision"])],
             [self.snap()], ["debris knocks"]),
            ("a field missing", [self.snap(placing=False)], [self.snap()], ["placing"]),
            ("a snapshot missing", [self.snap(), self.snap()], [self.snap()], ["2 snapshots"]),
        ]
        for name, want, got, found in cases:
            with self.subTest(name):
                lines = snapshot_differences(want, got)
                self.assertEqual(len(lines), len(found), lines)
                for line, part in zip(lines, found):
                    self.assertIn(part, line)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


@unittest.skipUnless(SITE, "TENFOLD_SITE is not set: no web build's site folder to test")
class WebPage(unittest.TestCase):
    maxDiff = None  # boards are shown whole

    @classmethod
    def setUpClass(cls):
        if not os.path.isfile(os.path.join(SITE, "index.html")):
            raise unittest.SkipTest(f"no index.html in TENFOLD_SITE ({SITE})")
        os.makedirs(ARTEFACTS, exist_ok=True)
        cls.server = server.StaticServer(SITE, mounts={"/scripts/": SCENARIOS}).start()
        cls.browser = cdp.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.stop()

    # --- opening the page, and points on it ---

    def open(self, device="phone", query=f"?seed={SEED}", tutorial_seen=True, beside=None):
        """A first visit (or, beside a page, a second one) at that size, ready and playing."""
        page = self.browser.new_page(beside=beside)
        self.addCleanup(page.close)
        getattr(page, device)()  # before the page loads: it looks for touch as it starts
        if tutorial_seen:
            # Only into an empty store: a reload must find the game's own save.
            page.on_new_document(
                f"try {{ if (!localStorage.getItem('{STORE_KEY}')) localStorage.setItem("
                f"'{STORE_KEY}', {json.dumps(json.dumps(TUTORIAL_SEEN))}); }} catch (e) {{}}")
        self.mark = self.browser.mark()
        page.navigate(self.server.url("/" + query), timeout=60)
        self.wait_playing(page)
        return page

    def wait_playing(self, page):
        try:
            page.wait_for("!!(window.tenfold && window.tenfold.ready)", timeout=60)
            page.evaluate("tenfold.ready.then(() => true)", timeout=60)
            page.wait_for("tenfold.state().state === 'Playing'", timeout=30)
        except (TimeoutError, cdp.JavascriptError) as e:
            self.fail(f"{e}\npage errors: {page.errors(self.mark)}\n"
                      f"console: {page.console(self.mark)[-20:]}")

    def snap(self, page):
        return page.evaluate("tenfold.state()")

    def screen(self, page, world):
        p = page.evaluate(f"(w => tenfold.toScreen(w.x, w.y))({world})")
        return p["x"], p["y"]

    def slot(self, page, i):
        return self.screen(page, f"tenfold.slotPoint({i})")

    def drop_point(self, page):
        """Where the finger or the mouse lets go for the piece to land about the middle of the
        board."""
        lift = FINGER_LIFT if page.touch else MOUSE_LIFT
        return self.screen(page, f"(() => {{ const a = tenfold.cellPoint(4, 4),"
                                 f" b = tenfold.cellPoint(4, 5);"
                                 f" return {{x: a.x, y: a.y - {lift} * (b.y - a.y)}}; }})()")

    def drop(self, page, slot=0):
        before = self.snap(page)
        self.assertEqual(before["board"], [".........."] * 10, "a fresh game's board is empty")
        self.assertIsNotNone(before["tray"][slot])
        # Held still at the end, so that the piece, which trails the finger, is over the cell.
        page.drag([self.slot(page, slot), self.drop_point(page)], hold_ms=400)
        try:
            # The score rises as the piece lands; the cells are the board's once the placement
            # has ended.
            page.wait_for(f"(s => s.score > {before['score']} && !s.placing)(tenfold.state())",
                          timeout=10)
        except TimeoutError:
            self.fail(f"no drop: {json.dumps(self.snap(page)['board'])}")
        return before, self.snap(page)

    # --- play ---

    def test_a_piece_dragged_onto_the_board_drops_and_scores(self):
        for device in ("phone", "desktop"):
            with self.subTest(device):
                page = self.open(device)
                before, after = self.drop(page)
                cells = len(before["tray"][0]["cells"])
                self.assertEqual(sum(len(r) - r.count(".") for r in after["board"]), cells)
                self.assertGreaterEqual(after["score"], before["score"] + cells)
                self.assertIsNone(after["tray"][0], "the slot is empty until the tray refills")
                shot = page.screenshot(os.path.join(ARTEFACTS, f"{device}.png"))
                self.assertEqual(png_size(shot), {"phone": (1170, 2532),
                                                  "desktop": (1280, 720)}[device])

    def test_a_tap_on_a_slot_drops_nothing(self):
        for device in ("phone", "desktop"):
            with self.subTest(device):
                page = self.open(device)
                before = self.snap(page)
                page.tap(self.slot(page, 1))
                time.sleep(1.5)  # time for a wrong drop to show
                after = self.snap(page)
                for field in ("board", "tray", "score"):
                    self.assertEqual(after[field], before[field], field)

    def test_escape_opens_the_quit_panel_whose_quit_saves_and_starts_the_page_afresh(self):
        page = self.open("desktop")
        _, played = self.drop(page)
        page.key("Escape")
        page.wait_for("tenfold.state().screens.quit.state === 'SHOWING'", timeout=5)
        origin = page.evaluate("performance.timeOrigin")
        quit = page.evaluate("tenfold.buttonAt('QuitButton')")
        page.tap((quit["x"], quit["y"]))
        page.wait_for(f"performance.timeOrigin !== {origin}", timeout=30)
        self.wait_playing(page)
        resumed = self.snap(page)
        for field in ("board", "tray", "score"):
            self.assertEqual(resumed[field], played[field], field)

    def test_a_reload_resumes_the_board_the_tray_and_the_score(self):
        page = self.open()
        _, played = self.drop(page)
        page.reload(timeout=60)
        self.wait_playing(page)
        resumed = self.snap(page)
        for field in ("board", "tray", "score"):
            self.assertEqual(resumed[field], played[field], field)

    def test_storage_refused_or_full_plays_on_with_the_saving_off_notice(self):
        # No storage at all (switched off, or refused to the page), and storage that fills up
        # during play, as a private window's or a full disk's would.
        refused = ("Object.defineProperty(window, 'localStorage', {get() {"
                   " throw new DOMException('denied', 'SecurityError'); }});")
        fills = ("(() => { const set = Storage.prototype.setItem;"
                 " Storage.prototype.setItem = function (k, v) {"
                 f" if (k === '{STORE_KEY}' && window.full)"
                 " throw new DOMException('full', 'QuotaExceededError');"
                 " return set.call(this, k, v); }; })();")
        for name, script, text in (("refused", refused, "progress will not be kept"),
                                   ("full", fills, "cannot be saved for now")):
            with self.subTest(name):
                page = self.open()
                page.on_new_document(script)
                page.reload(timeout=60)
                self.wait_playing(page)
                if name == "full":
                    page.evaluate("window.full = true")
                    self.drop(page)
                    # The page saves as it is hidden, and plays on as it comes back.
                    page.evaluate("window.dispatchEvent(new PageTransitionEvent('pagehide')),"
                                  " window.dispatchEvent(new PageTransitionEvent('pageshow',"
                                  " {persisted: true}))")
                page.wait_for("tenfold.state().screens.notice.visible", timeout=10)
                self.assertIn(text, page.evaluate("tenfold.state().screens.notice.text"))
                self.assertEqual(self.snap(page)["state"], "Playing")

    def test_a_second_tab_is_refused_while_the_first_plays(self):
        first = self.open()
        second = self.browser.new_page(beside=first)
        self.addCleanup(second.close)
        second.navigate(self.server.url("/"), timeout=60)
        second.wait_for("document.getElementById('failed').style.display === 'block'", timeout=30)
        self.assertIn("another tab", second.evaluate("document.getElementById('failed').textContent"))
        self.assertEqual(self.snap(first)["state"], "Playing")

    def test_a_second_visit_loads_with_the_server_gone(self):
        first = self.open()
        try:
            first.wait_service_worker()
        except cdp.JavascriptError as e:
            self.fail(e)
        self.server.stop()
        # The first visit ends, and lets go of the game, before the second begins.
        first.navigate("about:blank")
        try:
            try:
                second = self.open(beside=first)
            except cdp.NavigationError as e:
                self.fail(f"the second visit did not load offline: {e}")
            self.assertEqual(self.snap(second)["state"], "Playing")
            second.screenshot(os.path.join(ARTEFACTS, "offline.png"))
        finally:
            self.server.start()

    def test_nothing_is_drawn_at_rest_and_a_drag_draws(self):
        page = self.open()
        presented = "tenfold.state().presented"
        # Start-up animations first: wait until nothing has been drawn for half a second.
        deadline = time.monotonic() + 20
        last, since = page.evaluate(presented), time.monotonic()
        while time.monotonic() - since < 0.5:
            self.assertLess(time.monotonic(), deadline, "the page never comes to rest")
            time.sleep(0.1)
            now = page.evaluate(presented)
            if now != last:
                last, since = now, time.monotonic()
        time.sleep(3)
        self.assertEqual(page.evaluate(presented), last, "frames drawn at rest")

        x, y = self.slot(page, 0)
        page.touch_down(x, y)
        start, t0 = page.evaluate(presented), time.monotonic()
        for i in range(60):  # about a second of a finger going up and down
            time.sleep(max(0, t0 + (i + 1) / 60 - time.monotonic()))
            page.touch_move(x, y - 30 * (10 - abs(i % 20 - 10)))
        end, t1 = page.evaluate(presented), time.monotonic()
        page.touch_move(x, y)
        page.touch_up()
        rate = (end - start) / (t1 - t0)
        with open(os.path.join(ARTEFACTS, "frames.txt"), "w") as f:
            f.write(f"phone, finger dragging: {end - start} frames in {t1 - t0:.2f} s,"
                    f" {rate:.1f} a second\n")
        print(f"\nframes while dragging: {rate:.1f} a second", file=sys.stderr)
        self.assertGreater(end, start, "no frame drawn while dragging")

    # --- the scenario scripts ---

    def test_scenario_scripts_print_the_headless_programs_snapshots(self):
        if not os.access(BINARY, os.X_OK):
            self.skipTest(f"no native program at {BINARY} (TENFOLD_BINARY) to compare with")
        # Each at both sizes: the layout differs, the game must not.
        for name, device in itertools.product(scenarios_with_states(), ("phone", "desktop")):
            with self.subTest(f"{name} ({device})"):
                status, want = headless_run(name)
                page = self.browser.new_page()
                self.addCleanup(page.close)
                getattr(page, device)()
                mark = self.browser.mark()
                page.navigate(self.server.url(f"/?seed={SEED}&script=/scripts/{name}"),
                              timeout=60)
                try:
                    done = page.wait_for_console(DONE.match, mark, timeout=240)
                except TimeoutError:
                    self.fail(f"no end line; errors: {page.errors(mark)};"
                              f" console: {page.console(mark)[-10:]}")
                lines = page.console(mark)
                got = [json.loads(s) for s in lines[:lines.index(done)] if s.startswith("{")]
                page.close()
                self.assertEqual(int(DONE.match(done).group(1)), status, "exit status")
                differences = snapshot_differences(want, got)
                if differences:
                    self.fail("\n".join(differences))


if __name__ == "__main__":
    unittest.main()
