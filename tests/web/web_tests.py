#!/usr/bin/env python3
"""The show in a web page, tested in a headless browser (Chromium or Firefox)
against the page as `python3 -m http.server` serves it (no special headers,
under a sub-path), and against ombrix-capture's frames.

Usage: web_tests.py --browser chromium|firefox --site build/web/bin
       --capture build/release/bin/ombrix-capture [--keep DIR] [unittest options]

--keep writes the screenshots and canvas pictures there (else a temporary
folder that is removed)."""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser as browsers  # noqa: E402
import png  # noqa: E402
from site_server import ShapedSite, StaticSite  # noqa: E402

FRAME_WIDTH, FRAME_HEIGHT = 1280, 1024
# The show window's picture in the frame: 800 x 564 at columns 241-1040, rows 247-810.
WINDOW_LEFT, WINDOW_TOP, WINDOW_WIDTH, WINDOW_HEIGHT = 241, 247, 800, 564
COUNTER_TOP = 969  # the frame counter's rows run from here to the bottom
MUSIC_FILE = "brumlin121004-skavremix.ogg"
# axe-core, installed with npm by scripts/install-deps.sh (tests/web/package.json).
AXE_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "node_modules", "axe-core", "axe.min.js")
# Where the tests' server puts the site: a static host's sub-folder.
SUB_PATH = "shows/ombrix/"

options = None  # set in main()


def canvas_rgb(browser):
    """The show canvas's pixels as RGB bytes, row by row."""
    encoded = browser.evaluate("""(() => {
        const canvas = document.getElementById('screen');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const rgb = new Uint8Array(canvas.width * canvas.height * 3);
        for (let i = 0, j = 0; i < data.length; i += 4, j += 3) {
            rgb[j] = data[i]; rgb[j + 1] = data[i + 1]; rgb[j + 2] = data[i + 2];
        }
        let text = '';
        for (let at = 0; at < rgb.length; at += 32768) text += String.fromCharCode.apply(null, rgb.subarray(at, at + 32768));
        return [canvas.width, canvas.height, btoa(text)];
    })()""")
    width, height, data = encoded
    return width, height, base64.b64decode(data)


def save_canvas(browser, path):
    """Keeps a PNG of the canvas for a person to look at."""
    url = browser.evaluate("document.getElementById('screen').toDataURL('image/png')")
    with open(path, "wb") as out:
        out.write(base64.b64decode(url.split(",", 1)[1]))
    return path


def region_stats(rgb, width, left, top, right, bottom):
    """(non-black pixels, mean of all channels) of columns left..right-1, rows top..bottom-1."""
    lit, total = 0, 0
    for y in range(top, bottom):
        row = rgb[(y * width + left) * 3:(y * width + right) * 3]
        total += sum(row)
        lit += sum(1 for x in range(0, len(row), 3) if row[x] or row[x + 1] or row[x + 2])
    count = (right - left) * (bottom - top)
    return lit, total / (3 * count)


def outside_window_lit(rgb, width, height, bottom):
    """Non-black pixels outside the window area, in rows 0..bottom-1."""
    lit = 0
    for y in range(bottom):
        row = rgb[y * width * 3:(y + 1) * width * 3]
        for x in range(width):
            if WINDOW_TOP <= y < WINDOW_TOP + WINDOW_HEIGHT and WINDOW_LEFT <= x < WINDOW_LEFT + WINDOW_WIDTH:
                continue
            if row[3 * x] or row[3 * x + 1] or row[3 * x + 2]:
                lit += 1
    return lit


def dialog_control_point(browser, text):
    """The middle of the dialog's control with this text, where the page drew it."""
    point = browser.evaluate(f"""(() => {{
        const control = ombrixPage.dialogControls.find((c) => c.text === {json.dumps(text)});
        if (!control) return null;
        const box = document.getElementById('dialog').getBoundingClientRect();
        const [width, height, clientX, clientY] = ombrixPage.dialogSize;
        const scale = box.width / width;
        return [box.left + (clientX + control.x + control.width / 2) * scale,
                box.top + (clientY + control.y + control.height / 2) * scale];
    }})()""")
    if point is None:
        raise AssertionError(f"the dialog has no control {text!r}")
    return point


def click_dialog_control(browser, text):
    browser.click(*dialog_control_point(browser, text))


class PageTest(unittest.TestCase):
    site = None

    @classmethod
    def setUpClass(cls):
        cls.site = StaticSite(options.site, SUB_PATH)

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def open_page(self, query="", window_size=(1280, 1024), site=None, reduced_motion=False,
                  device_pixel_ratio=None, init_script=None, fake_microphone=None):
        browser = browsers.launch(options.browser, window_size, reduced_motion=reduced_motion,
                                  device_pixel_ratio=device_pixel_ratio, fake_microphone=fake_microphone)
        self.addCleanup(browser.close)
        self.addCleanup(lambda: self.report_console(browser))
        if init_script:
            browser.add_init_script(init_script)
        browser.navigate((site or self.site).url + query)
        return browser

    def site_without_music(self):
        """The site as a host that lacks its music file serves it."""
        folder = tempfile.mkdtemp(prefix="ombrix-site-")
        self.addCleanup(shutil.rmtree, folder, True)
        for name in os.listdir(options.site):
            if name != MUSIC_FILE:
                os.symlink(os.path.abspath(os.path.join(options.site, name)), os.path.join(folder, name))
        return self.serve(StaticSite(folder))

    def assert_show_lit(self, browser, name):
        _, _, rgb = canvas_rgb(browser)
        save_canvas(browser, self.keep(name))
        _, mean = region_stats(rgb, FRAME_WIDTH, WINDOW_LEFT, WINDOW_TOP, WINDOW_LEFT + WINDOW_WIDTH,
                               WINDOW_TOP + WINDOW_HEIGHT)
        self.assertGreater(mean, 8, "the show is dark")

    def serve(self, site):
        self.addCleanup(site.close)
        return site

    def keep(self, name):
        return os.path.join(options.keep, f"{options.browser}-{name}")

    def report_console(self, browser):
        failed = any(error for _, error in self._outcome.errors if error) if hasattr(self._outcome, "errors") else False
        if failed or os.environ.get("OMBRIX_WEB_TEST_VERBOSE"):
            for line in browser.console_messages()[-40:]:
                print("  page console:", line, file=sys.stderr)

    def wait_for_warning(self, browser):
        browser.wait_for("window.ombrixPage && document.getElementById('warning') && "
                         "!document.getElementById('warning').hidden", timeout=30,
                         what="the photosensitivity warning")

    def wait_for_dialog(self, browser, gentle=False, tap=False):
        """Answers the photosensitivity warning (as made unless gentle; a click,
        or a tap with a finger), then waits for the settings dialog."""
        self.wait_for_warning(browser)
        choice = "#watch-gently" if gentle else "#watch-as-made"
        if tap:
            browser.tap_element(choice)
        else:
            browser.click_element(choice)
        browser.wait_for("window.ombrixPage && ombrixPage.state === 'dialog'", timeout=90,
                         what="the settings dialog")
        self.assertFalse(browser.evaluate("document.getElementById('dialog').hidden"), "dialog not shown")
        texts = browser.evaluate("ombrixPage.dialogControls.map((c) => c.text)")
        self.assertEqual(sorted(texts), sorted(["OK", "sound", "fullscreen", "loop", "brighter",
                                                "drovnikari.vs.plenumtessel - untitled zentrix intro"]))

    def counter_lit(self, browser):
        width, height, rgb = canvas_rgb(browser)
        return region_stats(rgb, width, 0, COUNTER_TOP, width, height)[0]

    def wait_for_counter(self, browser):
        deadline = time.time() + 10
        while not self.counter_lit(browser) and time.time() < deadline:
            time.sleep(0.3)
        self.assertGreater(self.counter_lit(browser), 0, "Pause did not turn the frame counter on")

    def wait_for_sound(self, browser):
        """The audio worklet has played a second and the context runs."""
        browser.wait_for("ombrixPage.audio() && ombrixPage.audio().played > 44100", timeout=20,
                         what="a second played by the audio worklet")
        self.assertEqual(browser.evaluate("ombrixPage.audio().state"), "running")


class ShowTest(PageTest):
    def test_dialog_ok_show_pause_and_escape(self):
        browser = self.open_page(window_size=(1600, 900))
        self.wait_for_dialog(browser)
        # A plain static server, no cross-origin isolation, the page in a sub-folder.
        self.assertFalse(browser.evaluate("window.crossOriginIsolated"))
        self.assertEqual(browser.evaluate("location.pathname"), "/" + SUB_PATH)
        browser.screenshot(self.keep("dialog.png"))

        click_dialog_control(browser, "OK")
        browser.wait_for("ombrixPage.state === 'show'", timeout=20, what="the show to start after OK")
        self.assertTrue(browser.evaluate("document.getElementById('dialog').hidden"), "dialog still shown")
        # The music plays through the audio worklet, started by the click on OK.
        self.wait_for_sound(browser)
        time.sleep(2)

        width, height, rgb = canvas_rgb(browser)
        save_canvas(browser, self.keep("show.png"))
        self.assertEqual((width, height), (FRAME_WIDTH, FRAME_HEIGHT))
        lit, mean = region_stats(rgb, width, WINDOW_LEFT, WINDOW_TOP, WINDOW_LEFT + WINDOW_WIDTH,
                                 WINDOW_TOP + WINDOW_HEIGHT)
        self.assertGreater(lit, WINDOW_WIDTH * WINDOW_HEIGHT // 2, "the window area is mostly black")
        self.assertGreater(mean, 8, "the panorama is not lit")
        self.assertEqual(outside_window_lit(rgb, width, height, COUNTER_TOP), 0, "pixels lit outside the window")
        counter_lit, _ = region_stats(rgb, width, 0, COUNTER_TOP, width, height)
        self.assertEqual(counter_lit, 0, "the frame counter shows before Pause")

        # The frame fills the page's height with its own shape, black at the sides.
        browser.screenshot(self.keep("page.png"))
        with open(self.keep("page.png"), "rb") as shot_file:
            shot_width, shot_height, shot = png.read_rgb(shot_file.read())
        shown_width = round(shot_height * FRAME_WIDTH / FRAME_HEIGHT)
        margin = (shot_width - shown_width) // 2
        self.assertGreater(margin, 100)
        side_lit, _ = region_stats(shot, shot_width, 0, 0, margin - 2, shot_height)
        self.assertEqual(side_lit, 0, "the page is not black beside the frame")
        scale = shot_height / FRAME_HEIGHT
        lit, _ = region_stats(shot, shot_width, margin + round(WINDOW_LEFT * scale) + 4, round(WINDOW_TOP * scale) + 4,
                              margin + round((WINDOW_LEFT + WINDOW_WIDTH) * scale) - 4,
                              round((WINDOW_TOP + WINDOW_HEIGHT) * scale) - 4)
        self.assertGreater(lit, 0, "the scaled window area is black on the page")

        browser.press("Pause")
        self.wait_for_counter(browser)
        save_canvas(browser, self.keep("counter.png"))

        # A click on the show brings its controls; full screen from there.
        self.assertTrue(browser.evaluate("document.getElementById('controls').hidden"))
        browser.click(800, 450)
        browser.wait_for("!document.getElementById('controls').hidden", timeout=5, what="the show's controls")
        browser.screenshot(self.keep("controls.png"))
        # Headless Firefox refuses full screen to its window, which never has
        # the focus: there the test sees the page ask for it.
        browser.evaluate("""(() => {
            const request = Element.prototype.requestFullscreen;
            Element.prototype.requestFullscreen = function (...args) {
                window.fullscreenAskedFor = this.id;
                return request.apply(this, args);
            };
        })()""")
        browser.click_element("#control-fullscreen")
        browser.wait_for("window.fullscreenAskedFor === 'stage'", timeout=5, what="the page to ask for full screen")
        granted = options.browser != "firefox"
        if granted:
            browser.wait_for("document.fullscreenElement && document.fullscreenElement.id === 'stage'", timeout=5,
                             what="full screen")
        browser.press("Escape")
        browser.wait_for("ombrixPage.state === 'ended'", timeout=10, what="the show to end after Escape")
        self.assertEqual(browser.evaluate("ombrixPage.exitStatus"), 0)
        if granted:
            browser.wait_for("!document.fullscreenElement", timeout=5, what="the page to leave full screen")
        self.assertFalse(browser.evaluate("document.getElementById('ended').hidden"))
        text = browser.evaluate("document.getElementById('ended').innerText")
        self.assertIn("The show has ended", text)
        self.assertIn("reload the page", text)
        browser.screenshot(self.keep("ended.png"))

    def test_escape_in_the_dialog_leaves(self):
        browser = self.open_page()
        self.wait_for_dialog(browser)
        browser.press("Escape")
        browser.wait_for("ombrixPage.state === 'ended'", timeout=10, what="the page to end after Escape")
        self.assertEqual(browser.evaluate("ombrixPage.exitStatus"), 1)
        text = browser.evaluate("document.getElementById('ended').innerText")
        self.assertIn("not started", text)
        # The keys go on from "Start again".
        self.assertEqual(browser.evaluate("document.activeElement.textContent"), "Start again")
        self.assertIn("reload the page", text)

    def test_enter_in_the_dialog_starts_the_show(self):
        browser = self.open_page()
        self.wait_for_dialog(browser)
        browser.press("Enter")
        browser.wait_for("ombrixPage.state === 'show' && ombrixPage.frames > 3", timeout=20,
                         what="the show to start after Enter")


class WarningTest(PageTest):
    def test_the_warning_comes_first_and_the_choice_reaches_the_program(self):
        size = os.path.getsize(os.path.join(options.site, MUSIC_FILE))
        for reduced_motion, gentle in ((False, False), (True, True)):
            with self.subTest(reduced_motion=reduced_motion):
                # About 3 MB/s: the music takes a few seconds, behind the warning.
                site = self.serve(ShapedSite(options.site, rate=3_000_000))
                browser = self.open_page(site=site, reduced_motion=reduced_motion)
                self.wait_for_warning(browser)
                self.assertIn("flashes", browser.evaluate("document.getElementById('warning').innerText"))
                browser.screenshot(self.keep(f"warning-reduced-motion-{reduced_motion}.png"))
                # Focus starts on watching gently; it is shown preselected to a
                # viewer who asks for reduced motion.
                self.assertEqual(browser.evaluate("document.activeElement.id"), "watch-gently")
                self.assertEqual(browser.evaluate("document.activeElement.classList.contains('preselected')"),
                                 reduced_motion)
                self.assertTrue(browser.evaluate("document.getElementById('loading').hidden"),
                                "the loading panel shows over the warning")
                # The music downloads behind the warning, its progress in view.
                browser.wait_for("ombrixPage.music.received > 0", timeout=60, what="the music's first bytes")
                self.assertFalse(browser.evaluate("document.getElementById('music').hidden"),
                                 "the music's progress is not shown with the warning")
                # The program waits for the choice, however long the music has been loaded.
                browser.wait_for("ombrixPage.music.done", timeout=60, what="the whole music")
                self.assertEqual(browser.evaluate("[document.getElementById('music-progress').value, "
                                                  "document.getElementById('music-progress').max]"), [size, size])
                time.sleep(2)
                self.assertEqual(browser.evaluate("ombrixPage.state"), "loading")
                self.assertIsNone(browser.evaluate("ombrixPage.gentle"))
                self.assertTrue(browser.evaluate("document.getElementById('dialog').hidden"))
                if reduced_motion and options.browser != "firefox":
                    # Enter takes the preselected choice.
                    browser.press("Enter")
                elif reduced_motion:
                    # Headless Firefox's window never has the focus: the page
                    # sees the keys, but the browser does not press the
                    # focused button for them. There the test clicks it.
                    browser.click_element("#watch-gently")
                else:
                    browser.click_element("#watch-as-made")
                browser.wait_for("ombrixPage.state === 'dialog'", timeout=60, what="the settings dialog")
                self.assertEqual(browser.evaluate("ombrixPage.gentle"), gentle)
                self.assertTrue(browser.evaluate("document.getElementById('warning').hidden"))


class TouchTest(PageTest):
    """On a touch screen without keys: taps start the show and work its controls."""

    def tap_control(self, browser, selector):
        """Taps a control, after a tap on the show if they have gone meanwhile."""
        if browser.evaluate("document.getElementById('controls').hidden"):
            browser.tap(400, 300)
            browser.wait_for("!document.getElementById('controls').hidden", timeout=5, what="the controls")
        browser.tap_element(selector)

    def test_taps_start_the_show_and_work_its_controls(self):
        browser = self.open_page(window_size=(800, 1000))
        self.wait_for_dialog(browser, tap=True)
        point = dialog_control_point(browser, "OK")
        browser.tap(*point)
        browser.wait_for("ombrixPage.state === 'show'", timeout=20, what="the show to start after a tap on OK")
        self.wait_for_sound(browser)

        controls_shown = "!document.getElementById('controls').hidden"
        browser.tap(400, 300)
        browser.wait_for(controls_shown, timeout=5, what="the controls after a tap on the show")
        browser.screenshot(self.keep("touch-controls.png"))
        # They go away by themselves, and come back on the next tap.
        browser.wait_for("!(" + controls_shown + ")", timeout=15, what="the controls to go away")
        browser.tap(400, 300)
        browser.wait_for(controls_shown, timeout=5, what="the controls after another tap")

        self.assertEqual(self.counter_lit(browser), 0, "the frame counter shows before Pause")
        self.tap_control(browser, "#control-pause")
        self.wait_for_counter(browser)
        self.tap_control(browser, "#control-end")
        browser.wait_for("ombrixPage.state === 'ended'", timeout=10, what="the show to end after End")
        self.assertEqual(browser.evaluate("ombrixPage.exitStatus"), 0)
        self.assertTrue(browser.evaluate("document.getElementById('controls').hidden"))


class CaptureComparisonTest(PageTest):
    """With the clock made virtual, frame N in the page is ombrix-capture's frame N."""

    CASES = [  # clock start, fps, frame, gentle
        (123456, 30, 150, False),
        (123456, 30, 150, True),  # the smoothing on the same clock readings
        (4294967295 - 2000, 60, 200, False),  # the clock wraps during the show
        (0, 1, 1105, False),  # past the show's end: the five-second busy wait, then the show again
        (0, 1, 262, True),  # gently in the red stretch: nearly every pixel's green and blue at red's floor
    ]
    # The music in other formats, made from the show's own with ffmpeg (its
    # first 8 seconds): the page's decoders (built from Debian's sources by
    # scripts/build-decoders.sh) and the native build's (Debian's libraries)
    # give the same spectrum, so the same frames.
    FORMATS = [  # name, ffmpeg's options
        ("mp3", ["-c:a", "libmp3lame", "-b:a", "160k"]),
        ("flac", ["-c:a", "flac", "-sample_fmt", "s16"]),
    ]

    def check_frame(self, clock, fps, frame, gentle, name, site=None, music=None):
        out = os.path.join(options.keep, f"capture-{name}")
        subprocess.run([options.capture, "--clock-start", str(clock), "--fps", str(fps), "--from", str(frame),
                        "--duration", "1", "--out", out] + (["--gentle"] if gentle else []) +
                       (["--music", music] if music else []),
                       check=True, cwd=options.music_dir, stdout=subprocess.DEVNULL)
        with open(os.path.join(out, f"frame-{frame:06d}.png"), "rb") as frame_file:
            expected = png.read_rgb(frame_file.read())

        browser = self.open_page(f"?clock={clock}&fps={fps}&hold={frame}", site=site)
        self.wait_for_dialog(browser, gentle=gentle)
        click_dialog_control(browser, "OK")
        browser.wait_for("ombrixPage.state === 'held'", timeout=180, what=f"frame {frame}")
        self.assertEqual(browser.evaluate("ombrixPage.frames"), frame + 1)
        width, height, rgb = canvas_rgb(browser)
        save_canvas(browser, self.keep(f"page-{name}.png"))
        self.assertEqual((width, height), expected[:2])
        _, mean = region_stats(rgb, width, WINDOW_LEFT, WINDOW_TOP, WINDOW_LEFT + WINDOW_WIDTH,
                               WINDOW_TOP + WINDOW_HEIGHT)
        self.assertGreater(mean, 8, "compare a lit frame")
        if rgb != expected[2]:
            differing = sum(1 for i in range(0, len(rgb), 3) if rgb[i:i + 3] != expected[2][i:i + 3])
            self.fail(f"frame {frame}: {differing} pixels differ from ombrix-capture's")

    def test_frames_equal_the_capture(self):
        for clock, fps, frame, gentle in self.CASES:
            with self.subTest(clock=clock, fps=fps, frame=frame, gentle=gentle):
                way = "gentle" if gentle else "as-made"
                self.check_frame(clock, fps, frame, gentle, f"{clock}-{fps}-{frame}-{way}")

    def test_mp3_and_flac_music_give_the_capture_frames(self):
        ffmpeg = shutil.which("ffmpeg")
        self.assertIsNotNone(ffmpeg, "ffmpeg is needed to make the music files (scripts/install-deps.sh --all)")
        for name, codec in self.FORMATS:
            with self.subTest(format=name):
                folder = tempfile.mkdtemp(prefix=f"ombrix-site-{name}-")
                self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
                music = os.path.join(folder, f"music.{name}")
                subprocess.run([ffmpeg, "-v", "error", "-i", os.path.join(options.music_dir, MUSIC_FILE),
                                "-t", "8", "-map_metadata", "-1"] + codec + ["-y", music], check=True)
                # The site with this file's bytes under the music's name: the
                # audio library tells the format by the content.
                site_folder = os.path.join(folder, "site")
                os.mkdir(site_folder)
                for file in os.listdir(options.site):
                    if file != MUSIC_FILE:
                        os.symlink(os.path.abspath(os.path.join(options.site, file)), os.path.join(site_folder, file))
                shutil.copyfile(music, os.path.join(site_folder, MUSIC_FILE))
                site = self.serve(StaticSite(site_folder, SUB_PATH))
                self.check_frame(123456, 30, 150, False, f"{name}-123456-30-150", site=site, music=music)


class LoadingTest(PageTest):
    """The music downloads while the program starts; without it the show runs silent."""

    def music_size(self):
        return os.path.getsize(os.path.join(options.site, MUSIC_FILE))

    def test_the_dialog_comes_while_the_music_downloads_and_it_plays_before_the_end(self):
        # About 1 MB/s, shared by the program and the music.
        site = self.serve(ShapedSite(options.site, rate=1_000_000))
        browser = self.open_page(site=site)
        self.wait_for_dialog(browser)
        size = self.music_size()
        self.assertLess(browser.evaluate("ombrixPage.music.received"), size, "the dialog waited for the music")
        self.assertFalse(browser.evaluate("document.getElementById('music').hidden"))
        browser.screenshot(self.keep("dialog-downloading.png"))

        click_dialog_control(browser, "OK")
        browser.wait_for("ombrixPage.audio() && ombrixPage.audio().firstSoundAt !== null", timeout=20,
                         what="the first sound")
        self.assertLess(browser.evaluate("ombrixPage.music.received"), size, "the sound waited for all of the music")
        self.assertIn("Music:", browser.evaluate("document.getElementById('music').innerText"))
        browser.screenshot(self.keep("show-downloading.png"))

        browser.wait_for("ombrixPage.music.done", timeout=60, what="the whole music")
        self.assertEqual(browser.evaluate("document.getElementById('music-progress').value"), size)
        self.assertEqual(browser.evaluate("document.getElementById('music-progress').max"), size)
        browser.wait_for("document.getElementById('music').hidden", timeout=10, what="the progress to go")

    def test_without_its_music_the_show_runs_silent_and_the_page_says_why(self):
        browser = self.open_page(site=self.site_without_music())
        self.wait_for_dialog(browser)
        browser.wait_for("!document.getElementById('notice').hidden", timeout=10, what="the notice")
        text = browser.evaluate("document.getElementById('notice').innerText")
        for part in (MUSIC_FILE, "404", "runs silent"):
            self.assertIn(part, text)
        browser.screenshot(self.keep("notice-no-music.png"))
        click_dialog_control(browser, "OK")
        browser.wait_for("ombrixPage.state === 'show' && ombrixPage.frames > 30", timeout=20,
                         what="the show to run without music")

    def test_a_download_that_never_comes_is_given_up_and_the_show_runs_silent(self):
        browser = self.open_page(site=self.serve(ShapedSite(options.site, stall=[MUSIC_FILE])))
        self.wait_for_dialog(browser)
        text = browser.evaluate("document.getElementById('notice').innerText")
        for part in ("could not be loaded", "no part of it came", "runs silent"):
            self.assertIn(part, text)

    def test_a_download_that_breaks_off_half_way_says_so_and_the_show_goes_on(self):
        site = self.serve(ShapedSite(options.site, cut={MUSIC_FILE: self.music_size() // 3}))
        browser = self.open_page(site=site)
        self.wait_for_dialog(browser)
        browser.wait_for("!document.getElementById('notice').hidden", timeout=30, what="the notice")
        text = browser.evaluate("document.getElementById('notice').innerText")
        self.assertIn("stopped loading after", text)
        self.assertIn(f" of {self.music_size() / 1048576:.1f} MB", text)
        self.assertIn("silent after the part that arrived", text)
        browser.screenshot(self.keep("notice-broken-off.png"))
        click_dialog_control(browser, "OK")
        # What arrived plays.
        browser.wait_for("ombrixPage.state === 'show' && ombrixPage.frames > 30", timeout=20, what="the show")
        self.wait_for_sound(browser)
        self.assertIsNotNone(browser.evaluate("ombrixPage.audio().firstSoundAt"))


OUTPUT_RATE = 44100  # the audio library's output frames a second

# An audio context that the browser never lets run until the test allows it,
# as where the browser blocks audio or no sound device answers.
SOUND_BLOCKED = """
    const Native = window.AudioContext;
    window.AudioContext = class extends Native {
        constructor(...args) {
            super(...args);
            if (!window.soundAllowed) super.suspend();
        }
        resume() { return window.soundAllowed ? super.resume() : new Promise(() => {}); }
    };
"""


class SoundTest(PageTest):
    """The show's music keeps the show's time whatever the sound does: by the
    wall clock where the sound does not flow, and heard from where the show
    is when it flows again."""

    def music_at(self, browser):
        """(performance.now() in ms, the output frame the music is at)."""
        return browser.evaluate("(() => { const a = ombrixPage.audio(); return [a.at, a.music]; })()")

    def wait_until_heard(self, browser):
        """The sound flows, and has flowed for a while."""
        browser.wait_for("ombrixPage.audio() && ombrixPage.audio().heard !== null", timeout=20,
                         what="the sound to flow")
        time.sleep(1.5)

    def assert_in_step(self, browser, reference):
        """What is heard now is where the music was going from `reference`
        (music_at) by the wall clock, the show's clock."""
        lags = []
        for _ in range(7):  # the median over a second and a half: one reading moves with the reports
            at, heard = browser.evaluate("(() => { const a = ombrixPage.audio(); return [a.at, a.heard]; })()")
            if heard is not None:  # None: the worklet's report is late (a busy machine)
                lags.append((reference[1] + (at - reference[0]) * OUTPUT_RATE / 1000 - heard) / OUTPUT_RATE)
            time.sleep(0.25)
        self.assertGreaterEqual(len(lags), 3, "no sound flows")
        lag = sorted(lags)[len(lags) // 2]
        print(f"\n{options.browser}: the music heard is {lag:.3f} s behind the show's clock ({len(lags)} readings)")
        self.assertLess(abs(lag), 0.1, f"the music heard is {lag:.3f} s behind the show's clock ({lags})")

    def sound_off_shown(self, browser):
        return browser.evaluate("!document.getElementById('sound-off').hidden")

    def test_sound_that_never_starts_leaves_the_show_lit_and_is_said_until_turned_on(self):
        browser = self.open_page(init_script=SOUND_BLOCKED)
        self.wait_for_dialog(browser)
        click_dialog_control(browser, "OK")
        browser.wait_for("ombrixPage.state === 'show'", timeout=20, what="the show")
        browser.wait_for("!document.getElementById('sound-off').hidden", timeout=10,
                         what="the notice that sound is off")
        self.assertIn("Sound is off", browser.evaluate("document.getElementById('sound-off').innerText"))
        self.assertEqual(browser.evaluate("ombrixPage.audio().state"), "suspended")
        self.assertIsNone(browser.evaluate("ombrixPage.audio().heard"))
        # The music goes on by the wall clock, and the picture follows it.
        time.sleep(1)
        self.assert_show_lit(browser, "sound-off-show.png")
        browser.screenshot(self.keep("sound-off.png"))

        reference = self.music_at(browser)
        browser.evaluate("window.soundAllowed = true")
        browser.click_element("#sound-on")
        self.wait_until_heard(browser)
        browser.wait_for("document.getElementById('sound-off').hidden", timeout=5, what="the notice to go")
        self.assert_in_step(browser, reference)

    def test_after_ten_seconds_suspended_the_music_is_heard_where_the_show_is(self):
        browser = self.open_page()
        self.wait_for_dialog(browser)
        click_dialog_control(browser, "OK")
        browser.wait_for("ombrixPage.state === 'show'", timeout=20, what="the show")
        self.wait_for_sound(browser)
        self.wait_until_heard(browser)
        time.sleep(1)
        reference = self.music_at(browser)
        self.assert_in_step(browser, reference)

        browser.evaluate("Module.audioContext.suspend()")
        time.sleep(5)
        self.assertTrue(self.sound_off_shown(browser), "no notice that sound is off")
        self.assert_show_lit(browser, "suspended-show.png")
        time.sleep(5)
        browser.evaluate("Module.audioContext.resume()")
        self.wait_until_heard(browser)
        browser.wait_for("document.getElementById('sound-off').hidden", timeout=5, what="the notice to go")
        self.assert_in_step(browser, reference)


# The dialog's geometry on the page, its accessible controls and what they mirror.
DIALOG_GEOMETRY = """(() => {
    const canvas = document.getElementById('dialog');
    const box = canvas.getBoundingClientRect();
    const [width, height, clientX, clientY] = ombrixPage.dialogSize;
    const targets = [...document.querySelectorAll('#dialog-controls .dialog-control')].map((node) => {
        const r = node.getBoundingClientRect();
        return {text: node.textContent, left: r.left, top: r.top, width: r.width, height: r.height};
    });
    return {canvas: [canvas.width, canvas.height], box: [box.left, box.top, box.width, box.height],
            size: [width, height, clientX, clientY], targets, controls: ombrixPage.dialogControls};
})()"""

# Blocks of scale x scale device pixels of the dialog that are not one colour.
MIXED_BLOCKS = """(() => {
    const canvas = document.getElementById('dialog');
    const scale = canvas.width / ombrixPage.dialogSize[0];
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let mixed = 0;
    for (let top = 0; top < canvas.height; top += scale) {
        for (let left = 0; left < canvas.width; left += scale) {
            const first = (top * canvas.width + left) * 4;
            let same = true;
            for (let y = top; y < top + scale && same; y++) {
                for (let x = left; x < left + scale; x++) {
                    const at = (y * canvas.width + x) * 4;
                    if (data[at] !== data[first] || data[at + 1] !== data[first + 1] || data[at + 2] !== data[first + 2]) {
                        same = false;
                        break;
                    }
                }
            }
            if (!same) mixed += 1;
        }
    }
    return mixed;
})()"""

# The accessible controls over the dialog: [caption, kind, checked, disabled].
DIALOG_MIRROR = """[...document.querySelectorAll('#dialog-controls .dialog-control, #dialog-controls p')].map((node) => {
    const input = node.querySelector('input');
    const kind = input ? 'checkbox' : node.tagName === 'BUTTON' ? 'button' : 'text';
    return [node.textContent, kind, input ? input.checked : null, input ? input.disabled : node.disabled || false];
})"""

CHECKED, DISABLED = 1, 2


def model_state(browser, text):
    """(checked, disabled) of the dialog model's control with this text, as last drawn."""
    flags = browser.evaluate(f"ombrixPage.dialogControls.find((c) => c.text === {json.dumps(text)}).flags")
    return bool(flags & CHECKED), bool(flags & DISABLED)


class DialogAccessTest(PageTest):
    """The dialog for phones, keyboards and screen readers."""

    def test_on_a_phone_the_dialog_is_whole_pixels_enlarged_with_large_targets(self):
        for ratio in (1, 3):
            with self.subTest(device_pixel_ratio=ratio):
                browser = self.open_page(window_size=(390, 844), device_pixel_ratio=ratio)
                self.wait_for_dialog(browser, tap=True)
                self.assertEqual(browser.evaluate("devicePixelRatio"), ratio)
                geometry = browser.evaluate(DIALOG_GEOMETRY)
                width, height = geometry["size"][:2]
                scale = geometry["canvas"][0] // width
                # The largest whole scale (in device pixels) that fits the smaller side.
                self.assertEqual(geometry["canvas"], [width * scale, height * scale])
                self.assertEqual(scale, max(1, 390 * ratio // width))
                self.assertAlmostEqual(geometry["box"][2], width * scale / ratio, delta=0.5)
                self.assertLessEqual(geometry["box"][2], 390)
                # Pixels of scale 1, enlarged.
                self.assertEqual(browser.evaluate(MIXED_BLOCKS), 0, "the dialog's pixels are not whole blocks")
                browser.screenshot(self.keep(f"dialog-phone-{ratio}x.png"))
                # Every target a finger can aim at: 24 x 24 CSS pixels at least, over what it mirrors.
                self.assertEqual(sorted(t["text"] for t in geometry["targets"]),
                                 sorted(["OK", "sound", "fullscreen", "loop", "brighter"]))
                for target in geometry["targets"]:
                    self.assertGreaterEqual(min(target["width"], target["height"]), 24 - 0.01, target)
                    x, y = dialog_control_point(browser, target["text"])
                    self.assertTrue(target["left"] <= x <= target["left"] + target["width"] and
                                    target["top"] <= y <= target["top"] + target["height"], target)
                # A tap on the drawn check box works the dialog, and the mirror follows.
                before = model_state(browser, "loop")[0]
                browser.tap(*dialog_control_point(browser, "loop"))
                browser.wait_for(f"!!(ombrixPage.dialogControls.find((c) => c.text === 'loop').flags & 1) !== "
                                 f"{json.dumps(before)}", timeout=5, what="loop to change")
                self.assertIn(["loop", "checkbox", not before, False], browser.evaluate(DIALOG_MIRROR))

    def test_the_dialog_is_mirrored_for_screen_readers_in_step_both_ways(self):
        browser = self.open_page()
        self.wait_for_dialog(browser)
        mirror = browser.evaluate(DIALOG_MIRROR)
        for text in ("loop", "brighter"):
            checked, disabled = model_state(browser, text)
            self.assertIn([text, "checkbox", checked, disabled], mirror)
        self.assertIn(["OK", "button", None, False], mirror)
        self.assertIn(["drovnikari.vs.plenumtessel - untitled zentrix intro", "text", None, False], mirror)
        # A screen reader's click on the check box (no pointer) toggles the dialog's.
        for text in ("loop", "brighter"):
            before = model_state(browser, text)[0]
            browser.evaluate(f"[...document.querySelectorAll('#dialog-controls label')]"
                             f".find((n) => n.textContent === {json.dumps(text)}).querySelector('input').click()")
            browser.wait_for(f"!!(ombrixPage.dialogControls.find((c) => c.text === {json.dumps(text)}).flags & 1) "
                             f"!== {json.dumps(before)}", timeout=5, what=f"{text} to change")
            self.assertIn([text, "checkbox", not before, False], browser.evaluate(DIALOG_MIRROR))
        # A click on the drawn one: the mirror follows the dialog.
        before = model_state(browser, "brighter")[0]
        click_dialog_control(browser, "brighter")
        browser.wait_for(f"!!(ombrixPage.dialogControls.find((c) => c.text === 'brighter').flags & 1) !== "
                         f"{json.dumps(before)}", timeout=5, what="brighter to change")
        self.assertIn(["brighter", "checkbox", not before, False], browser.evaluate(DIALOG_MIRROR))
        if options.browser == "chromium":
            # What a screen reader gets.
            tree = browser.accessibility_tree()
            named = {(node["role"], node["name"]): node for node in tree}
            for text in ("loop", "brighter"):
                self.assertIn(("checkbox", text), named)
                self.assertEqual(named[("checkbox", text)]["checked"] == "true", model_state(browser, text)[0])
            self.assertIn(("button", "OK"), named)
            self.assertTrue(any("zentrix" in (node["name"] or "") for node in tree), "no credit line")
            self.assertNotIn(("canvas", "Settings"), named)
        # A screen reader's click on OK starts the show.
        browser.evaluate("document.querySelector('#dialog-controls button').click()")
        browser.wait_for("ombrixPage.state === 'show'", timeout=20, what="the show after OK")

    def test_the_keyboard_in_the_warning_and_the_dialog(self):
        # Headless Firefox's window never has the focus: the page sees the
        # keys, but the browser does not press the focused button or check
        # box for them. There the test clicks where the key would press.
        presses = options.browser != "firefox"
        browser = self.open_page()
        self.wait_for_warning(browser)
        active = "document.activeElement.id"
        self.assertEqual(browser.evaluate(active), "watch-gently")
        # Tab stays on the two choices.
        for expected in ("watch-as-made", "watch-gently", "watch-as-made"):
            browser.press("Tab")
            self.assertEqual(browser.evaluate(active), expected)
        browser.press("Tab", shift=True)
        self.assertEqual(browser.evaluate(active), "watch-gently")
        if presses:
            browser.press("Enter")
        else:
            browser.click_element("#watch-gently")
        browser.wait_for("ombrixPage.state === 'dialog'", timeout=90, what="the settings dialog")
        self.assertTrue(browser.evaluate("ombrixPage.gentle"))

        focused = "document.activeElement.closest('.dialog-control') ? " \
                  "document.activeElement.closest('.dialog-control').textContent : null"
        start = browser.evaluate(focused)
        self.assertIn(start, ("loop", "brighter", "OK"))
        visited = [start]
        for _ in range(3):
            browser.press("Tab")
            visited.append(browser.evaluate(focused))
        self.assertEqual(visited[3], start, "Tab does not go round the dialog")
        self.assertEqual(sorted(visited[:3]), ["OK", "brighter", "loop"], "Tab does not reach every control")
        browser.press("Tab", shift=True)
        self.assertEqual(browser.evaluate(focused), visited[2])
        # A clearly visible focus frame (headless Firefox's window never has
        # the focus, so nothing there matches :focus).
        if presses:
            frame = browser.evaluate("(() => { const s = getComputedStyle(document.activeElement"
                                     ".closest('.dialog-control').querySelector('.focus-frame'));"
                                     " return [s.outlineStyle, parseFloat(s.outlineWidth)]; })()")
            self.assertEqual(frame[0], "solid")
            self.assertGreaterEqual(frame[1], 3)
        browser.screenshot(self.keep("dialog-focus.png"))
        # Space works the focused check box.
        while browser.evaluate(focused) != "loop":
            browser.press("Tab")
        before = model_state(browser, "loop")[0]
        if presses:
            browser.press("Space")
        else:
            browser.evaluate("document.activeElement.click()")
        browser.wait_for(f"!!(ombrixPage.dialogControls.find((c) => c.text === 'loop').flags & 1) !== "
                         f"{json.dumps(before)}", timeout=5, what="Space to change loop")
        browser.press("Enter")
        browser.wait_for("ombrixPage.state === 'show'", timeout=20, what="the show after Enter")

    def axe_violations(self, browser):
        if not browser.evaluate("!!window.axe"):
            with open(AXE_SCRIPT) as script:
                source = script.read()
            browser.evaluate(f"(() => {{ const s = document.createElement('script'); s.textContent = "
                             f"{json.dumps(source)}; document.head.append(s); return true; }})()")
        return browser.evaluate("axe.run(document, {resultTypes: ['violations']}).then((r) => r.violations.map("
                                "(v) => [v.id, v.help, v.nodes.map((n) => n.target.join(' '))]))")

    def test_axe_finds_nothing_in_the_warning_the_dialog_and_the_ended_page(self):
        browser = self.open_page()
        self.wait_for_warning(browser)
        self.assertEqual(self.axe_violations(browser), [], "the warning")
        browser.click_element("#watch-gently")
        browser.wait_for("ombrixPage.state === 'dialog'", timeout=90, what="the settings dialog")
        self.assertEqual(self.axe_violations(browser), [], "the dialog")
        click_dialog_control(browser, "OK")
        browser.wait_for("ombrixPage.state === 'show'", timeout=20, what="the show")
        browser.press("Escape")
        browser.wait_for("ombrixPage.state === 'ended'", timeout=10, what="the end")
        self.assertEqual(self.axe_violations(browser), [], "the ended page")


class YourMusicTest(PageTest):
    """The viewer's own music file: chosen, dropped, read in the page alone."""

    song = None

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # A short piece by the project's own composer, Ogg Vorbis.
        cls.song = os.path.join(options.keep, "your-song.ogg")
        if not os.path.exists(cls.song):
            subprocess.run([os.path.join(options.music_dir, "ombrix-make-music"), "--seconds", "20", cls.song],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The same piece as MP3, as most people's music is.
        cls.song_mp3 = os.path.join(options.keep, "your-song.mp3")
        if not os.path.exists(cls.song_mp3):
            subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", cls.song, "-c:a", "libmp3lame",
                            "-b:a", "192k", cls.song_mp3], check=True)

    def give_file(self, browser, name, data, how):
        """The viewer picks (`pick`) or drops (`drop`) a file of these bytes."""
        browser.evaluate(f"""(() => {{
            const bytes = Uint8Array.from(atob({json.dumps(base64.b64encode(data).decode())}), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            transfer.items.add(new File([bytes], {json.dumps(name)}));
            if ({json.dumps(how)} === 'drop') {{
                document.getElementById('stage').dispatchEvent(
                    new DragEvent('drop', {{bubbles: true, cancelable: true, dataTransfer: transfer}}));
            }} else {{
                const input = document.querySelector('.music-file');
                input.files = transfer.files;
                input.dispatchEvent(new Event('change', {{bubbles: true}}));
            }}
            return true;
        }})()""")

    def song_bytes(self, path=None):
        with open(path or self.song, "rb") as song:
            return song.read()

    def test_your_music_plays_on_a_site_without_its_own(self):
        for how, path in (("pick", self.song), ("drop", self.song_mp3), ("pick", self.song_mp3)):
            name = os.path.basename(path)
            with self.subTest(how=how, file=name):
                browser = self.open_page(site=self.site_without_music())
                self.wait_for_warning(browser)
                self.give_file(browser, name, self.song_bytes(path), how)
                self.wait_for_dialog(browser)
                self.assertIn(f"Your music: {name}", browser.evaluate("document.getElementById('music').innerText"))
                self.assertTrue(browser.evaluate("document.getElementById('notice').hidden"),
                                browser.evaluate("document.getElementById('notice').innerText"))
                browser.screenshot(self.keep(f"your-music-dialog-{how}-{name}.png"))
                click_dialog_control(browser, "OK")
                browser.wait_for("ombrixPage.state === 'show'", timeout=20, what="the show")
                self.wait_for_sound(browser)
                time.sleep(2)
                self.assert_show_lit(browser, f"your-music-show-{how}-{name}.png")

    def test_a_file_it_cannot_play_is_said_and_the_show_runs_silent(self):
        browser = self.open_page()
        self.wait_for_warning(browser)
        self.give_file(browser, "notes.txt", b"These are not the notes you are looking for.\n" * 400, "drop")
        browser.click_element("#watch-gently")
        browser.wait_for("ombrixPage.state === 'dialog'", timeout=90, what="the settings dialog")
        browser.wait_for("!document.getElementById('notice').hidden", timeout=10, what="the notice")
        text = browser.evaluate("document.getElementById('notice').innerText")
        for part in ("notes.txt", "cannot be played", "runs silent"):
            self.assertIn(part, text)
        browser.screenshot(self.keep("your-music-refused.png"))
        click_dialog_control(browser, "OK")
        browser.wait_for("ombrixPage.state === 'show' && ombrixPage.frames > 30", timeout=20, what="the show")

    def test_a_file_chosen_after_the_warning_starts_the_page_again_with_it(self):
        browser = self.open_page()
        self.wait_for_dialog(browser)
        self.give_file(browser, "your-song.ogg", self.song_bytes(), "drop")
        # The warning and its choice come first again.
        browser.wait_for("window.ombrixPage && ombrixPage.state === 'loading' && "
                         "!document.getElementById('warning').hidden", timeout=30, what="the warning again")
        self.wait_for_dialog(browser, gentle=True)
        self.assertIn("Your music: your-song.ogg", browser.evaluate("document.getElementById('music').innerText"))
        click_dialog_control(browser, "OK")
        self.wait_for_sound(browser)
        # Kept for that one start only.
        browser.evaluate("location.reload()")
        self.wait_for_dialog(browser)
        self.assertNotIn("your-song", browser.evaluate("document.getElementById('music').innerText"))


class SiteTest(unittest.TestCase):
    """The build's folder is the site to publish, and nothing else."""

    SITE_FILES = {"index.html", "page.css", "page.js", "music.js", "dialog.js", "warning.css", "warning.js", "listen.js", "ombrix-web.js",
                  "ombrix-web.wasm", "webaudio_worklet.js", "LICENSES.txt", MUSIC_FILE}

    def test_the_folder_holds_the_site_alone_with_no_build_paths(self):
        self.assertEqual(set(os.listdir(options.site)), self.SITE_FILES)
        repository = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
        for name in self.SITE_FILES - {MUSIC_FILE}:
            with open(os.path.join(options.site, name), "rb") as site_file:
                self.assertNotIn(repository.encode(), site_file.read(), name)


class ListenTest(PageTest):
    """"Listen (microphone)": the show's picture follows a fake microphone."""

    def start_private_sound_server(self):
        """A PulseAudio daemon of the test's own (Firefox's fake microphone
        needs a server), as tests/live/private_pulse.sh starts it."""
        if not shutil.which("pulseaudio"):
            self.skipTest("pulseaudio is missing")
        folder = tempfile.mkdtemp(prefix="ombrix-pulse-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        runtime = os.path.join(folder, "runtime")
        os.makedirs(runtime, mode=0o700)
        saved = {name: os.environ.get(name) for name in ("XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_RUNTIME_PATH")}
        os.environ.update(XDG_RUNTIME_DIR=runtime, PULSE_SERVER=f"unix:{runtime}/native",
                          PULSE_RUNTIME_PATH=os.path.join(runtime, "pulse"))

        def restore():
            for name, value in saved.items():
                if value is None:
                    os.environ.pop(name, None)
                else:
                    os.environ[name] = value
        self.addCleanup(restore)
        server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "-L", f"module-native-protocol-unix socket={runtime}/native auth-anonymous=1",
             "-L", "module-null-sink sink_name=desk"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def stop():
            server.terminate()
            server.wait(timeout=10)
        self.addCleanup(stop)
        deadline = time.time() + 20
        while subprocess.run(["pactl", "info"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode:
            if time.time() > deadline or server.poll() is not None:
                self.fail("the private PulseAudio daemon did not answer")
            time.sleep(0.2)

    def noise_file(self):
        """Ten seconds of a 345 Hz tone (bin 16 of the show's spectrum, which
        lights the picture on its own, as Firefox's fake tone) in white noise,
        stereo 16-bit at 44.1 kHz."""
        import math
        import random
        import struct
        import wave
        path = os.path.join(options.keep, "fake-microphone.wav")
        generator = random.Random(27)
        with wave.open(path, "wb") as out:
            out.setnchannels(2)
            out.setsampwidth(2)
            out.setframerate(44100)
            samples = [int((0.3 * math.sin(2 * math.pi * 345 * (i // 2) / 44100) + generator.uniform(-0.1, 0.1))
                           * 32767) for i in range(2 * 44100 * 10)]
            out.writeframes(struct.pack(f"<{len(samples)}h", *samples))
        return path

    def test_listen_plays_from_the_fake_microphone_lit(self):
        if options.browser == "firefox":
            self.start_private_sound_server()
        browser = self.open_page(fake_microphone=self.noise_file())
        self.wait_for_warning(browser)
        browser.click_element("#listen")
        self.assertTrue(browser.evaluate("document.getElementById('listen').checked"))
        browser.click_element("#watch-as-made")
        browser.wait_for("ombrixPage.state === 'dialog'", timeout=90, what="the settings dialog")
        self.assertEqual(browser.evaluate("[ombrixPage.listening.state, ombrixPage.listening.reason]"), ["on", ""])
        click_dialog_control(browser, "OK")
        browser.wait_for("ombrixPage.state === 'show'", timeout=20, what="the show to start after OK")
        browser.wait_for("ombrixPage.listening.pushed > 44100", timeout=20, what="a second from the microphone")
        deadline = time.time() + 20
        while True:
            width, _, rgb = canvas_rgb(browser)
            lit, mean = region_stats(rgb, width, WINDOW_LEFT, WINDOW_TOP, WINDOW_LEFT + WINDOW_WIDTH,
                                     WINDOW_TOP + WINDOW_HEIGHT)
            if mean > 8 or time.time() > deadline:
                break
            time.sleep(0.5)
        save_canvas(browser, self.keep("listening.png"))
        self.assertGreater(mean, 8, "the panorama is not lit by the microphone (its samples' peak: "
                           f"{browser.evaluate('ombrixPage.listening.peak')})")
        self.assertFalse(browser.evaluate("document.getElementById('listen-notice').hidden"))

    def test_without_a_secure_page_it_says_why_and_plays_the_music(self):
        # The tests' server is on 127.0.0.1, a secure origin: the page is told otherwise.
        browser = self.open_page()
        self.wait_for_warning(browser)
        browser.evaluate("Object.defineProperty(window, 'isSecureContext', {value: false}), true")
        browser.click_element("#listen")
        browser.click_element("#watch-as-made")
        browser.wait_for("ombrixPage.state === 'dialog'", timeout=90, what="the settings dialog")
        self.assertEqual(browser.evaluate("ombrixPage.listening.state"), "refused")
        self.assertIn("secure page", browser.evaluate("document.getElementById('listen-notice').textContent"))


def main():
    global options
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--browser", required=True, choices=browsers.BROWSERS)
    parser.add_argument("--site", required=True, help="the web build's bin/ folder")
    parser.add_argument("--capture", required=True, help="a native ombrix-capture")
    parser.add_argument("--keep", help="folder for screenshots and canvas pictures")
    options, rest = parser.parse_known_args()
    for path, what in ((os.path.join(options.site, "ombrix-web.wasm"), "the web build"),
                       (os.path.join(options.site, MUSIC_FILE), "the web build's music"),
                       (options.capture, "ombrix-capture"),
                       (AXE_SCRIPT, "axe-core")):
        if not os.path.exists(path):
            how = "install it with scripts/install-deps.sh" if path == AXE_SCRIPT else "build it first"
            sys.exit(f"web_tests: {path} is missing ({what}): {how}")
    options.capture = os.path.abspath(options.capture)
    options.music_dir = os.path.dirname(options.capture)
    if not os.path.exists(os.path.join(options.music_dir, MUSIC_FILE)):
        sys.exit(f"web_tests: ombrix-capture needs {MUSIC_FILE} beside it in {options.music_dir}")
    cleanup = None
    if options.keep:
        os.makedirs(options.keep, exist_ok=True)
    else:
        options.keep = cleanup = tempfile.mkdtemp(prefix="ombrix-web-tests-")
    try:
        unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
    finally:
        if cleanup:
            shutil.rmtree(cleanup, ignore_errors=True)


if __name__ == "__main__":
    main()
