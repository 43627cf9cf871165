"""A small client of WebDriver BiDi over its WebSocket, on the standard
library alone: start a headless Firefox (Debian's firefox-esr) with a fresh
profile, open a page, evaluate script, perform keys, clicks and touches,
take screenshots."""

import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

from browser import Browser
from websocket import ProtocolError, WebSocket

# The machine has no sound card: Firefox plays to a mock audio device, whose
# clock runs as a real one's would (Chromium has its own fake device).
PROFILE_PREFERENCES = {
    "media.cubeb.force_mock_context": True,
    "browser.shell.checkDefaultBrowser": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
}

# WebDriver's code points for the keys the tests press.
KEYS = {"Escape": "\ue00c", "Pause": "\ue00b", "Enter": "\ue007", "Tab": "\ue004", "Space": " "}
SHIFT = "\ue008"


class Firefox(Browser):
    """A headless Firefox with one browsing context, driven over WebDriver BiDi."""

    name = "firefox"

    def __init__(self, executable=None, window_size=(1280, 1024), reduced_motion=False, extra_prefs=None,
                 device_pixel_ratio=None):
        executable = executable or shutil.which("firefox-esr") or shutil.which("firefox")
        if not executable:
            raise ProtocolError("firefox-esr is not installed: run scripts/install-deps.sh --all")
        self.profile = tempfile.mkdtemp(prefix="ombrix-firefox-")
        with open(os.path.join(self.profile, "user.js"), "w") as prefs:
            # A viewer who asked the system for reduced motion.
            preferences = dict(PROFILE_PREFERENCES, **({"ui.prefersReducedMotion": 1} if reduced_motion else {}))
            preferences.update(extra_prefs or {})
            for name, value in preferences.items():
                prefs.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.stderr = open(os.path.join(self.profile, "stderr.txt"), "w+")
        self.process = subprocess.Popen(
            [executable, "--headless", "--no-remote", "--remote-debugging-port=0", "--profile", self.profile,
             "about:blank"], stdout=subprocess.DEVNULL, stderr=self.stderr)
        url = None
        deadline = time.time() + 60
        while url is None:
            if self.process.poll() is not None or time.time() > deadline:
                self.close()
                raise ProtocolError("firefox did not start WebDriver BiDi:\n" + self._stderr_tail())
            time.sleep(0.1)
            found = re.search(r"WebDriver BiDi listening on (ws://\S+)\n", self._stderr_tail())
            url = found.group(1) if found else None
        self.ws = WebSocket(url.rstrip("/") + "/session")
        self.next_id = 0
        self.events = []
        self.call("session.new", capabilities={})
        self.call("session.subscribe", events=["log.entryAdded"])
        self.context = self.call("browsingContext.getTree")["contexts"][0]["context"]
        self.call("browsingContext.setViewport", context=self.context,
                  viewport={"width": window_size[0], "height": window_size[1]},
                  **({"devicePixelRatio": device_pixel_ratio} if device_pixel_ratio else {}))

    def add_init_script(self, source):
        self.call("script.addPreloadScript", functionDeclaration=f"() => {{ {source} }}")

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == my_id:
                if message.get("type") == "error":
                    raise ProtocolError(f"{method}: {message.get('error')}: {message.get('message')}")
                return message.get("result", {})
            if message.get("type") == "event":
                self.events.append(message)

    def evaluate(self, expression):
        # The value comes back as JSON text, so that it reads as Chromium's does.
        wrapped = f"(async () => JSON.stringify(await ({expression})))()"
        result = self.call("script.evaluate", expression=wrapped, target={"context": self.context},
                           awaitPromise=True, resultOwnership="none")
        if result.get("type") == "exception":
            details = result["exceptionDetails"]
            raise ProtocolError(f"script failed: {details.get('text')}\n  in: {expression[:200]}")
        value = result["result"]
        return json.loads(value["value"]) if value.get("type") == "string" else None

    def console_messages(self):
        return [f"{event['params'].get('level')}: {event['params'].get('text')}"
                for event in self.events if event.get("method") == "log.entryAdded"]

    def navigate(self, url):
        self.call("browsingContext.navigate", context=self.context, url=url, wait="none")

    def _pointer(self, kind, x, y):
        self.call("input.performActions", context=self.context, actions=[{
            "type": "pointer", "id": kind, "parameters": {"pointerType": kind},
            "actions": [{"type": "pointerMove", "x": round(x), "y": round(y)},
                        {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}])
        self.call("input.releaseActions", context=self.context)

    def press(self, name, shift=False):
        key = KEYS[name]
        actions = [{"type": "keyDown", "value": key}, {"type": "keyUp", "value": key}]
        if shift:
            actions = [{"type": "keyDown", "value": SHIFT}] + actions + [{"type": "keyUp", "value": SHIFT}]
        self.call("input.performActions", context=self.context, actions=[{
            "type": "key", "id": "keyboard", "actions": actions}])

    def click(self, x, y):
        self._pointer("mouse", x, y)

    def tap(self, x, y):
        self._pointer("touch", x, y)

    def screenshot(self, path):
        data = self.call("browsingContext.captureScreenshot", context=self.context)["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))
