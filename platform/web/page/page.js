// The page around the show: loads the program, then downloads the music while
// the program starts and shows its dialog (handing each piece to it as it
// arrives, with the progress in view), scales the frame to the window, shows the show's controls on a
// tap or click, offers full screen, starts the audio on the user's first
// gesture and says when the show has ended.
//
// The page needs no special server: any static host serves it, at its root
// or under a sub-path (every file is named relative to the page).
//
// The program's platform backend (platform/web) talks to `window.ombrixPage`:
// it draws the frames and the settings dialog (dialog.js) through it, takes
// the user's keys, clicks and focus changes from its queue, takes the music's
// bytes (platform/web/music_download.cpp), and reports the show's state.
//
// Test switches in the query string (for the browser tests; a user never
// needs them):
//   clock=N      the show's clock starts at N ms and moves on by one frame
//                period per present (platform/common/virtual_clock.h); the
//                program starts once all of the music is there, so every
//                frame is that of every run on that clock
//   fps=F        that frame period is 1000/F ms (default 60)
//   hold=N       stop after presenting frame N (numbered from 0 by
//                presents) and keep it on the canvas
"use strict";

(() => {
  const MUSIC_FILE = "brumlin121004-skavremix.ogg";
  const PROGRAM_SCRIPT = "ombrix-web.js";
  const OUTPUT_RATE = 44100;
  const CONTROLS_SHOWN_MS = 4000;
  const NOTICE_SHOWN_MS = 12000;
  const MUSIC_DONE_SHOWN_MS = 3000;
  // The program waits for the music's first bytes before its dialog: a
  // download that brings nothing for this long is given up.
  const MUSIC_STALLED_MS = 15000;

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

  let noticeTimer = 0;
  function showNotice(text) {
    const notice = element("notice");
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, NOTICE_SHOWN_MS);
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
    // When the settings dialog was first shown, and when it closed (OK).
    dialogShownAt: 0,
    dialogClosedAt: 0,
    test: null,
    canvas: canvas,

    fail(reason) {
      this.state = "failed";
      element("failed-reason").textContent = reason;
      element("controls").hidden = true;
      showPanel("failed");
      leaveFullscreen();
    },

    // The backend's calls.

    dialogShown() {
      this.state = "dialog";
      if (!this.dialogShownAt) this.dialogShownAt = performance.now();
      showPanel(null);
      canvas.focus();
    },

    dialogClosed() {
      if (!this.dialogClosedAt) this.dialogClosedAt = performance.now();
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
      element("controls").hidden = true;
      canvas.style.visibility = "hidden";
      showPanel("ended");
      leaveFullscreen();
    },

    // The audio context is made while the program downloads (the first one
    // takes most of a second in some browsers); browsers let it start only
    // after a user gesture: the first
    // click, tap or key press (the dialog's OK) resumes it.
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
        Module.audioContext.resume().catch(() => {});
      }
    },

    // The audio library's outputs (platform/bass/outputs/output_webaudio.cpp): what
    // the audio worklet has played, render quanta it found empty, and when
    // the first sound was heard.
    audio() {
      const outputs = ((window.Module && Module.webAudioOutputs) || []).filter((output) => output);
      const output = outputs[outputs.length - 1];
      if (!output) return null;
      return {played: output.played, underruns: output.underruns, firstSoundAt: output.firstSoundAt,
              state: output.context.state};
    },
  };
  window.ombrixPage = page;

  // --- input: what the backend takes in its pumps -----------------------------

  const EVENT_KEY = 1, EVENT_FOCUS = 2, EVENT_POINTER = 3;
  const KEY_ESCAPE = 1, KEY_PAUSE = 2;
  const KEY_CODES = {Escape: KEY_ESCAPE, Pause: KEY_PAUSE, Enter: 3, NumpadEnter: 3, Tab: 4, Space: 5};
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

  // A key pressed and let go at once, as a quick tap on the keyboard.
  function pressKey(code) {
    if (!takesInput()) return;
    queueInput(EVENT_KEY, code, 1, 0);
    queueInput(EVENT_KEY, code, 0, 0);
  }

  // --- the screen: the canvas is the desktop --------------------------------------

  const screen = canvas.getContext("2d", {alpha: false});
  let picture = null;     // ImageData over the program's pixels, as last presented
  let pictureAt = 0;      // where they lie in the program's memory
  let scaling = null;     // canvas for pictures that do not fill their window

  page.setScreenSize = (width, height) => {
    canvas.width = width;
    canvas.height = height;
    screen.fillStyle = "#000";
    screen.fillRect(0, 0, width, height);
  };

  // `memory` (an ArrayBuffer) holds the RGBA pixels at byte `at`: the
  // ImageData is a view of them, made anew only when they move.
  page.showPicture = (memory, at, width, height, x, y, w, h) => {
    if (!picture || picture.data.buffer !== memory || pictureAt !== at || picture.width !== width ||
        picture.height !== height) {
      picture = new ImageData(new Uint8ClampedArray(memory, at, 4 * width * height), width, height);
      pictureAt = at;
    }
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
  // A touch counts as a gesture once the finger is lifted.
  for (const type of ["pointerdown", "pointerup", "touchend", "keydown"]) {
    window.addEventListener(type, () => page.unlockAudio(), {capture: true});
  }

  // --- full screen and the show's controls -------------------------------------------

  // Full screen: the stage (frame, panels and controls) fills the screen. The
  // Escape key stays the show's own where the browser can lock it (holding
  // Escape leaves full screen).
  function leaveFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  }
  async function enterFullscreen() {
    try {
      await element("stage").requestFullscreen({navigationUI: "hide"});
      if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock(["Escape"]);
    } catch (error) {
      console.warn("full screen refused:", error);
    }
    canvas.focus();
  }

  // A tap or click on the show shows its controls for a few seconds: Pause
  // (the counter), End (as Escape) and Full screen, for screens without keys.
  const controls = element("controls");
  let controlsTimer = 0;
  function showControls() {
    if (page.state !== "show") return;
    controls.hidden = false;
    clearTimeout(controlsTimer);
    controlsTimer = setTimeout(() => { controls.hidden = true; }, CONTROLS_SHOWN_MS);
  }
  canvas.addEventListener("pointerdown", showControls);
  const onControl = (id, action) => element(id).addEventListener("click", (event) => {
    event.stopPropagation();
    action();
    showControls();
  });
  onControl("control-pause", () => pressKey(KEY_PAUSE));
  onControl("control-end", () => pressKey(KEY_ESCAPE));
  onControl("control-fullscreen", () => (document.fullscreenElement ? leaveFullscreen() : enterFullscreen()));

  // --- the music: downloaded while the program starts ----------------------------------

  const megabytes = (bytes) => (bytes / 1048576).toFixed(1);
  let musicCompleted = null;
  const musicComplete = new Promise((resolve) => { musicCompleted = resolve; });

  // The download, and its bytes on their way into the program.
  const music = {
    total: null,       // bytes, once the server has said (Content-Length)
    received: 0,
    chunks: [],        // arrived, not yet handed over
    done: false,       // all of it has arrived
    failure: null,     // why the download stopped short
    delivering: false, // the program takes the bytes
    target: 0,         // where they go in the program's memory
    handedOver: 0,
    ended: false,      // the program was told that no more will come
    waiters: [],       // the program, waiting for more
    stallTimer: 0,
    stalled: null,     // why the download was given up
    aborter: new AbortController(),

    // The program's calls (platform/web/music_download.cpp).
    startDelivery() {
      this.delivering = true;
      this.deliver();
    },
    nextDelivery() {
      clearTimeout(this.stallTimer);
      this.stallTimer = setTimeout(() => {
        this.stalled = `no part of it came for ${MUSIC_STALLED_MS / 1000} s`;
        this.aborter.abort();
      }, MUSIC_STALLED_MS);
      return new Promise((resolve) => this.waiters.push(resolve));
    },

    // Hands over what has arrived, and the end once there is one.
    deliver() {
      if (!this.delivering || this.ended) return;
      const finished = this.done || this.failure !== null;
      // The size: announced, or known at the end (no file at all comes to nothing).
      if (!this.target && (this.total !== null || this.done || (this.failure !== null && this.received > 0))) {
        this.target = Module._ombrix_music_reserve(this.total ?? this.received);
        if (!this.target) {
          this.failure = this.failure || "no memory for it";
          this.chunks = [];
          this.endDelivery();
          return;
        }
      }
      if (this.target) {
        for (const chunk of this.chunks) {
          const room = (this.total ?? this.received) - this.handedOver;
          const piece = chunk.length <= room ? chunk : chunk.subarray(0, room);
          Module.HEAPU8.set(piece, this.target + this.handedOver);
          this.handedOver += piece.length;
          Module._ombrix_music_add(piece.length);
        }
        this.chunks = [];
      }
      if (finished) this.endDelivery();
      this.wake();
    },
    endDelivery() {
      this.ended = true;
      Module._ombrix_music_end();
      this.wake();
    },
    wake() {
      clearTimeout(this.stallTimer);
      const waiters = this.waiters;
      this.waiters = [];
      for (const resolve of waiters) resolve();
    },

    showProgress() {
      const progress = element("music-progress");
      const status = element("music-status");
      if (this.total) {
        progress.max = this.total;
        progress.value = this.received;
        status.textContent = `Music: ${megabytes(this.received)} of ${megabytes(this.total)} MB`;
      } else {
        progress.removeAttribute("value");
        status.textContent = `Music: ${megabytes(this.received)} MB`;
      }
    },

    finish(failure) {
      if (failure) {
        this.failure = failure;
        element("music").classList.add("failed");
        element("music-status").textContent = `Music: stopped at ${megabytes(this.received)} MB`;
        showNotice(this.received === 0
          ? `The music could not be loaded: ${failure}. The show runs silent.`
          : `The music stopped loading after ${megabytes(this.received)}` +
            (this.total ? ` of ${megabytes(this.total)}` : "") +
            ` MB: ${failure}. The show goes on silent after the part that arrived.`);
      } else {
        this.done = true;
        this.showProgress();
        setTimeout(() => { element("music").hidden = true; }, MUSIC_DONE_SHOWN_MS);
      }
      this.deliver();
      musicCompleted();
    },

    async download() {
      let response;
      try {
        response = await fetch(MUSIC_FILE, {signal: this.aborter.signal});
      } catch (error) {
        return this.finish(this.stalled || `${MUSIC_FILE} could not be fetched (${error.message})`);
      }
      if (!response.ok) return this.finish(`${MUSIC_FILE}: HTTP ${response.status} ${response.statusText}`.trim());
      const length = response.headers.get("Content-Length");
      // A compressed response announces its compressed length.
      if (length !== null && !response.headers.get("Content-Encoding")) this.total = Number(length);
      this.showProgress();
      if (!response.body) {
        const bytes = new Uint8Array(await response.arrayBuffer());
        this.arrived(bytes);
        return this.finish(null);
      }
      const reader = response.body.getReader();
      try {
        for (;;) {
          const {done, value} = await reader.read();
          if (done) break;
          this.arrived(value);
        }
      } catch (error) {
        return this.finish(this.stalled || `the connection failed (${error.message})`);
      }
      if (this.total !== null && this.received < this.total) return this.finish("the connection closed early");
      return this.finish(null);
    },

    arrived(bytes) {
      this.chunks.push(bytes);
      this.received += bytes.length;
      this.showProgress();
      this.deliver();
    },
  };
  page.music = music;

  // What the audio library says about the sound device.
  function onAudioProblem(problem) {
    showNotice(problem === "insecure"
      ? "No sound: browsers play sound from pages like this one only over https (or from this computer)."
      : "No sound: the audio worklet could not be loaded.");
  }

  function start() {
    try {
      page.test = parseTestSwitches();
    } catch (error) {
      page.fail(error.message);
      return;
    }
    window.Module = {
      canvas: canvas,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => page.fail(`The program stopped with an error: ${what}`),
      audioProblem: onAudioProblem,
      preRun: [() => {
        // Once the program has come: on a slow network the program's
        // download would share the line with the music's.
        music.download();
        // With the test clock every frame must be that of every run on the
        // same clock: the program starts once all of the music is there.
        if (!page.test.virtualClock) return;
        Module.addRunDependency("music");
        musicComplete.then(() => Module.removeRunDependency("music"));
      }],
    };
    const script = document.createElement("script");
    script.src = PROGRAM_SCRIPT;
    script.onerror = () => page.fail(`${PROGRAM_SCRIPT} could not be loaded.`);
    document.body.appendChild(script);
    page.makeAudioContext();
  }

  // After dialog.js has added the dialog's view.
  document.addEventListener("DOMContentLoaded", start);
})();
