"""What the web tests and the benchmark ask of a browser, whichever it is:
headless Chromium over its DevTools protocol (cdp.py) or Firefox over
WebDriver BiDi (bidi.py), each the system's own package and a fresh profile.

Every browser here: navigate(url), evaluate(expression) -> its JSON value
(promises awaited), console_messages(), press(key, shift=False) for
"Escape", "Pause", "Enter", "Tab", "Space", click(x, y) with the mouse and
tap(x, y) with a finger (CSS pixels of the page), add_init_script(source)
run in every page before its own scripts, screenshot(path) of the page as
PNG, close(). Chromium's also gives accessibility_tree()."""

import json
import shutil
import subprocess
import time

from websocket import ProtocolError  # noqa: F401 (raised by both clients)

BROWSERS = ("chromium", "firefox")


class Browser:
    """A browser process of our own (`process`, its `stderr` file and its
    `profile` folder) driven over a WebSocket (`ws`)."""
    name = None

    def _stderr_tail(self):
        self.stderr.flush()
        self.stderr.seek(0)
        return self.stderr.read()[-4000:]

    def close(self):
        if getattr(self, "ws", None):
            self.ws.close()
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.stderr.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def wait_for(self, expression, timeout=30.0, what=None):
        """Polls `expression` until it is truthy; returns its value."""
        deadline = time.time() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.time() > deadline:
                raise ProtocolError(f"{self.name}: timed out after {timeout:.0f} s waiting for {what or expression}")
            time.sleep(0.05)

    def element_centre(self, selector):
        return self.evaluate(
            f"(() => {{ const r = document.querySelector({json.dumps(selector)}).getBoundingClientRect();"
            f" return [r.left + r.width / 2, r.top + r.height / 2]; }})()")

    def settled_centre(self, selector, timeout=10.0):
        """The element's centre once the layout holds it still (the same in
        two readings 100 ms apart): a page still loading moves its panels
        (a notice shown, a font come), and a click aimed before that lands
        beside the element."""
        deadline = time.time() + timeout
        centre = self.element_centre(selector)
        while True:
            time.sleep(0.1)
            again = self.element_centre(selector)
            if again == centre or time.time() > deadline:
                return again
            centre = again

    def click_element(self, selector):
        self.click(*self.settled_centre(selector))

    def tap_element(self, selector):
        self.tap(*self.settled_centre(selector))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def launch(name, window_size=(1280, 1024), reduced_motion=False, device_pixel_ratio=None, fake_microphone=None):
    """A new headless browser of this name (one of BROWSERS) with one page;
    with reduced_motion its pages see `prefers-reduced-motion: reduce`; with
    device_pixel_ratio a phone's screen of window_size CSS pixels; with
    fake_microphone (a WAV file) getUserMedia gives a fake microphone without
    asking: Chromium's plays that file, Firefox's its own tone (at 345 Hz, bin
    16 of the show's spectrum, which lights the picture alone), which needs a
    sound server."""
    if name == "chromium":
        import cdp
        flags = ["--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream",
                 f"--use-file-for-fake-audio-capture={fake_microphone}"] if fake_microphone else []
        return cdp.Chromium(window_size=window_size, reduced_motion=reduced_motion, extra_flags=flags,
                            device_pixel_ratio=device_pixel_ratio)
    if name == "firefox":
        import bidi
        prefs = {"media.navigator.streams.fake": True, "media.navigator.permission.disabled": True,
                 "media.navigator.audio.fake_frequency": 345} if fake_microphone else {}
        return bidi.Firefox(window_size=window_size, reduced_motion=reduced_motion, extra_prefs=prefs,
                            device_pixel_ratio=device_pixel_ratio)
    raise ValueError(f"unknown browser {name!r}: one of {', '.join(BROWSERS)}")
