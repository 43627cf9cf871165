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

    def __init__(self, executable=None, window_size=(1280, 1024), extra_flags=(), reduced_motion=False,
                 device_pixel_ratio=None):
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
        # A phone's screen: CSS pixels of window_size, each this many device pixels.
        if device_pixel_ratio:
            self.call("Emulation.setDeviceMetricsOverride", width=window_size[0], height=window_size[1],
                      deviceScaleFactor=device_pixel_ratio, mobile=True)

    def add_init_script(self, source):
        self.call("Page.addScriptToEvaluateOnNewDocument", source=source)

    def accessibility_tree(self):
        """The page's accessibility tree as the browser gives it to screen
        readers: [{role, name, checked, disabled, focusable}] of the nodes it
        does not ignore."""
        nodes = self.call("Accessibility.getFullAXTree")["nodes"]
        tree = []
        for node in nodes:
            if node.get("ignored"):
                continue
            properties = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
            tree.append({"role": node.get("role", {}).get("value"), "name": node.get("name", {}).get("value"),
                         "checked": properties.get("checked"), "disabled": bool(properties.get("disabled")),
                         "focusable": bool(properties.get("focusable"))})
        return tree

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

    KEYS = {  # key, code, windowsVirtualKeyCode, text
        "Escape": ("Escape", "Escape", 27, None),
        "Pause": ("Pause", "Pause", 19, None),
        "Enter": ("Enter", "Enter", 13, "\r"),
        "Tab": ("Tab", "Tab", 9, None),
        "Space": (" ", "Space", 32, " "),
    }

    def press(self, name, shift=False):
        key, code, vk, text = self.KEYS[name]
        common = dict(key=key, code=code, windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk,
                      modifiers=8 if shift else 0)
        if text:
            common["text"] = text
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
