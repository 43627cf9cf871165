"""A small client of Chromium's DevTools protocol over its WebSocket, on the
standard library alone: start a headless Chromium, open a page, evaluate
script, dispatch keys, clicks and touches, take screenshots."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

from browser import Browser
from websocket import ProtocolError, WebSocket

CHROMIUM_FLAGS = [
    "--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--mute-audio", "--disable-dev-shm-usage", "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
]


class Chromium(Browser):
    """A headless Chromium with one page target, driven over DevTools."""

    name = "chromium"

    def __init__(self, executable=None, window_size=(1280, 1024), extra_flags=(), reduced_motion=False):
        executable = executable or shutil.which("chromium") or shutil.which("chromium-browser")
        if not executable:
            raise ProtocolError("chromium is not installed: run scripts/install-deps.sh --all")
        self.profile = tempfile.mkdtemp(prefix="ombrix-chromium-")
        self.stderr = open(os.path.join(self.profile, "stderr.txt"), "w+")
        flags = CHROMIUM_FLAGS + [f"--user-data-dir={self.profile}",
                                  f"--window-size={window_size[0]},{window_size[1]}"] + list(extra_flags)
        self.process = subprocess.Popen([executable] + flags + ["about:blank"],
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)
        # Chromium chose the port; it writes it and the browser's path into
        # this file, which is complete once both lines are there.
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 60
        while len(lines := self._read_lines(port_file)) < 2:
            if self.process.poll() is not None or time.time() > deadline:
                self.close()
                raise ProtocolError("chromium did not start its DevTools server:\n" + self._stderr_tail())
            time.sleep(0.1)
        port = lines[0]
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=30))
        page = next(t for t in targets if t.get("type") == "page")
        self.ws = WebSocket(page["webSocketDebuggerUrl"])
        self.next_id = 0
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")
        # A touch screen, so that touches come to the page as on a phone.
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        # A viewer who asked the system for reduced motion.
        if reduced_motion:
            self.call("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])

    @staticmethod
    def _read_lines(path):
        try:
            with open(path) as file:
                return file.read().split()
        except FileNotFoundError:
            return []

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == my_id:
                if "error" in message:
                    raise ProtocolError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise ProtocolError(f"script failed: {text}\n  in: {expression[:200]}")
        return result["result"].get("value")

    def console_messages(self):
        out = []
        for event in self.events:
            if event["method"] == "Runtime.consoleAPICalled":
                out.append(" ".join(str(a.get("value", a.get("description", ""))) for a in event["params"]["args"]))
            elif event["method"] == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                out.append("exception: " + str(details.get("exception", {}).get("description", details.get("text"))))
        return out

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    KEYS = {  # key, code, windowsVirtualKeyCode
        "Escape": ("Escape", "Escape", 27),
        "Pause": ("Pause", "Pause", 19),
        "Enter": ("Enter", "Enter", 13),
    }

    def press(self, name):
        key, code, vk = self.KEYS[name]
        common = dict(key=key, code=code, windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)
        if name == "Enter":
            common["text"] = "\r"
        self.call("Input.dispatchKeyEvent", type="keyDown", **common)
        common.pop("text", None)
        self.call("Input.dispatchKeyEvent", type="keyUp", **common)

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def tap(self, x, y):
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))
