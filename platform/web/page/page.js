// The page around the show: loads the music (with a progress bar) and the
// program, scales the frame to the window, offers full screen, starts the
// audio on the user's first gesture and says when the show has ended.
//
// The program's platform backend (platform/web) talks to `window.ombrixPage`:
// it draws the frames and the settings dialog (dialog.js) through it, takes
// the user's keys, clicks and focus changes from its queue, and reports the
// show's state.
//
// Test switches in the query string (for the browser tests; a user never
// needs them):
//   clock=N      the show's clock starts at N ms and moves on by one frame
//                period per present (platform/common/virtual_clock.h)
//   fps=F        that frame period is 1000/F ms (default 60)
//   hold=N       stop after presenting frame N (numbered from 0 by
//                presents) and keep it on the canvas
"use strict";

(() => {
  const MUSIC_FILE = "brumlin121004-skavremix.ogg";
  const PROGRAM_SCRIPT = "ombrix-web.js";
  const OUTPUT_RATE = 44100;

  const element = (id) => document.getElementById(id);
  const canvas = element("screen");

  function showPanel(id) {
    for (const panel of document.querySelectorAll(".panel")) panel.hidden = panel.id !== id;
  }

  function parseTestSwitches() {
    const query = new URLSearchParams(location.search);
    const number = (name) => {
      if (!query.has(name)) return null;
      const value = Number(query.get(name));
      if (!Number.isInteger(value) || value < 0 || value > 0xFFFFFFFF) {
        throw new Error(`bad test switch ${name}=${query.get(name)}`);
      }
      return value;
    };
    const clock = number("clock");
    const fps = number("fps");
    if (fps === 0) throw new Error("bad test switch fps=0");
    return {
      virtualClock: clock !== null || fps !== null,
      clockStart: clock ?? 0,
      // (clock is a 32-bit millisecond count)
      fps: fps ?? 60,
      holdAtFrame: number("hold"),
    };
  }

  const page = {
    // loading, dialog, show, ended, failed; held when a test stopped at a frame
    state: "loading",
    // Frames presented so far, and the time of the first and the last.
    frames: 0,
    firstFrameAt: 0,
    lastFrameAt: 0,
    exitStatus: null,
    loadStartedAt: performance.now(),
    loadedAt: 0,
    test: null,
    canvas: canvas,

    fail(reason) {
      this.state = "failed";
      element("failed-reason").textContent = reason;
      element("fullscreen").hidden = true;
      showPanel("failed");
      leaveFullscreen();
    },

    // The backend's calls.

    dialogShown() {
      this.state = "dialog";
      if (!this.loadedAt) this.loadedAt = performance.now();
      showPanel(null);
      canvas.focus();
    },

    showStarted() {
      this.state = "show";
      showPanel(null);
      canvas.focus();
    },

    framePresented() {
      const now = performance.now();
      if (this.frames === 0) this.firstFrameAt = now;
      this.lastFrameAt = now;
      this.frames += 1;
    },

    showEnded(status) {
      if (this.state === "ended" || this.state === "failed") return;
      this.state = "ended";
      this.exitStatus = status;
      const reasons = {
        0: "",
        1: "The settings dialog was left without starting the show.",
        2: "The audio library reported the wrong version.",
      };
      element("ended-title").textContent = status === 1 ? "The show was not started" : "The show has ended";
      const reason = element("ended-reason");
      reason.textContent = reasons[status] ?? `The program ended with status ${status}.`;
      reason.hidden = !reason.textContent;
      element("fullscreen").hidden = true;
      canvas.style.visibility = "hidden";
      showPanel("ended");
      leaveFullscreen();
    },

    // The audio context is made while the files load (making one takes a
    // while); browsers let it start only after a user gesture: the first
    // click or key press (the dialog's OK) resumes it.
    makeAudioContext() {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context || !window.Module || Module.audioContext) return;
      try {
        Module.audioContext = new Context({sampleRate: OUTPUT_RATE});
      } catch (error) {
        console.warn("no audio:", error);
      }
    },

    unlockAudio() {
      this.makeAudioContext();
      if (window.Module && Module.audioContext && Module.audioContext.state === "suspended") {
        Module.audioContext.resume();
      }
    },
  };
  window.ombrixPage = page;

  // --- input: what the backend takes in its pumps -----------------------------

  const EVENT_KEY = 1, EVENT_FOCUS = 2, EVENT_POINTER = 3;
  const KEY_CODES = {Escape: 1, Pause: 2, Enter: 3, NumpadEnter: 3, Tab: 4, Space: 5};
  const inputQueue = [];
  let inputWaiter = null;

  function queueInput(kind, what, a, b) {
    inputQueue.push({kind, what, a, b});
    if (inputWaiter) {
      const wake = inputWaiter;
      inputWaiter = null;
      wake();
    }
  }

  page.takeInput = () => inputQueue.shift() || null;

  page.waitForInput = (timeoutMs) => new Promise((resolve) => {
    if (inputQueue.length) {
      resolve();
      return;
    }
    const timer = setTimeout(() => {
      inputWaiter = null;
      resolve();
    }, timeoutMs);
    inputWaiter = () => {
      clearTimeout(timer);
      resolve();
    };
  });

  const takesInput = () => (page.state === "dialog" || page.state === "show") && element("message").hidden;

  // For the dialog's view (dialog.js): the pointer over the dialog.
  page.takesInput = takesInput;
  page.queuePointer = (action, x, y) => queueInput(EVENT_POINTER, action, x, y);

  function onKey(event, down) {
    if (!takesInput()) return;
    const code = KEY_CODES[event.code] ?? 0;
    if (code) event.preventDefault();  // no scrolling, focus moves or page shortcuts
    if (!event.repeat) queueInput(EVENT_KEY, code, down ? 1 : 0, event.shiftKey ? 1 : 0);
  }
  window.addEventListener("keydown", (event) => onKey(event, true));
  window.addEventListener("keyup", (event) => onKey(event, false));
  window.addEventListener("blur", () => { if (takesInput()) queueInput(EVENT_FOCUS, 0, 0, 0); });
  window.addEventListener("focus", () => { if (takesInput()) queueInput(EVENT_FOCUS, 1, 0, 0); });

  // --- the screen: the canvas is the desktop --------------------------------------

  const screen = canvas.getContext("2d", {alpha: false});
  let picture = null;     // ImageData of the last presented size
  let scaling = null;     // canvas for pictures that do not fill their window

  page.setScreenSize = (width, height) => {
    canvas.width = width;
    canvas.height = height;
    screen.fillStyle = "#000";
    screen.fillRect(0, 0, width, height);
  };

  page.showPicture = (rgba, width, height, x, y, w, h) => {
    if (!picture || picture.width !== width || picture.height !== height) picture = new ImageData(width, height);
    picture.data.set(rgba);
    if (width === w && height === h) {
      screen.putImageData(picture, x, y);
      return;
    }
    if (!scaling) scaling = document.createElement("canvas");
    if (scaling.width !== width || scaling.height !== height) {
      scaling.width = width;
      scaling.height = height;
    }
    scaling.getContext("2d").putImageData(picture, 0, 0);
    const scale = Math.min(w / width, h / height);
    const shownWidth = Math.round(width * scale), shownHeight = Math.round(height * scale);
    screen.fillStyle = "#000";
    screen.fillRect(x, y, w, h);
    screen.drawImage(scaling, x + Math.floor((w - shownWidth) / 2), y + Math.floor((h - shownHeight) / 2),
                     shownWidth, shownHeight);
  };

  page.clearScreenArea = (x, y, w, h) => {
    screen.fillStyle = "#000";
    screen.fillRect(x, y, w, h);
  };

  page.setCursorVisible = (visible) => {
    element("stage").style.cursor = visible ? "" : "none";
  };

  // --- message boxes ------------------------------------------------------------------

  page.showMessage = (caption, text) => new Promise((resolve) => {
    element("message-caption").textContent = caption;
    element("message-text").textContent = text;
    showPanel("message");
    const ok = element("message-ok");
    ok.focus();
    ok.addEventListener("click", () => {
      showPanel(null);
      resolve();
    }, {once: true});
  });

  for (const button of document.querySelectorAll(".again")) {
    button.addEventListener("click", () => location.reload());
  }
  for (const type of ["pointerdown", "keydown"]) {
    window.addEventListener(type, () => page.unlockAudio(), {capture: true});
  }

  // Full screen: the stage (frame and panels) fills the screen. The Escape
  // key stays the show's own where the browser can lock it (holding Escape
  // leaves full screen).
  function leaveFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }
  element("fullscreen").addEventListener("click", async () => {
    try {
      await element("stage").requestFullscreen({navigationUI: "hide"});
      if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock(["Escape"]);
    } catch (error) {
      console.warn("full screen refused:", error);
    }
    canvas.focus();
  });

  async function fetchWithProgress(url, onProgress) {
    let response;
    try {
      response = await fetch(url);
    } catch (error) {
      throw new Error(`${url} could not be loaded (${error.message}).`);
    }
    if (!response.ok) throw new Error(`${url} could not be loaded: HTTP ${response.status} ${response.statusText}.`);
    const total = Number(response.headers.get("Content-Length")) || 0;
    if (!response.body) {
      const bytes = new Uint8Array(await response.arrayBuffer());
      onProgress(bytes.length, bytes.length);
      return bytes;
    }
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      onProgress(received, total);
    }
    if (total && received !== total) throw new Error(`${url} was cut short (${received} of ${total} bytes).`);
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  function start() {
    try {
      page.test = parseTestSwitches();
    } catch (error) {
      page.fail(error.message);
      return;
    }
    if (!window.crossOriginIsolated) {
      page.fail("The page needs shared memory for its audio thread, which the browser allows only to a " +
                "cross-origin isolated page. Serve it with platform/web/serve.py (it sends the headers this needs).");
      return;
    }

    const progress = element("loading-progress");
    const status = element("loading-status");
    const megabytes = (bytes) => (bytes / 1048576).toFixed(1);
    const music = fetchWithProgress(MUSIC_FILE, (received, total) => {
      if (total) {
        progress.max = total;
        progress.value = received;
        status.textContent = `Loading the music… ${megabytes(received)} of ${megabytes(total)} MB`;
      } else {
        progress.removeAttribute("value");
        status.textContent = `Loading the music… ${megabytes(received)} MB`;
      }
    });
    music.then(() => { status.textContent = "Starting the program…"; },
               (error) => page.fail(error.message));

    window.Module = {
      canvas: canvas,
      locateFile: (path) => path,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => page.fail(`The program stopped with an error: ${what}`),
      preRun: [() => {
        // main() waits until the music lies in the program's folder.
        Module.addRunDependency("music");
        music.then((bytes) => {
          Module.FS.writeFile("/" + MUSIC_FILE, bytes);
          Module.removeRunDependency("music");
        }, () => {});
      }],
    };
    page.makeAudioContext();
    const script = document.createElement("script");
    script.src = PROGRAM_SCRIPT;
    script.onerror = () => page.fail(`${PROGRAM_SCRIPT} could not be loaded.`);
    document.body.appendChild(script);
  }

  // After dialog.js has added the dialog's view.
  document.addEventListener("DOMContentLoaded", start);
})();
