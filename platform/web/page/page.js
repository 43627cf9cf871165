// The page around the show: loads the program, then downloads the music while
// the program starts and shows its dialog (handing each piece to it as it
// arrives, with the progress in view), or takes the viewer's own music file
// instead, scales the frame to the window, shows the show's controls on a
// tap or click, offers full screen, starts the audio on the user's first
// gesture, says when the sound is off and offers to turn it on, and says when
// the show has ended.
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
  const PROGRAM_SCRIPT = "ombrix-web.js";
  const OUTPUT_RATE = 44100;
  const CONTROLS_SHOWN_MS = 4000;
  const NOTICE_SHOWN_MS = 12000;
  // Sound that has not flowed for this long while the show runs is said to be off.
  const SOUND_OFF_AFTER_MS = 3000;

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
  const showNotice = (text) => {
    const notice = element("notice");
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, NOTICE_SHOWN_MS);
  };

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
    showNotice: showNotice,

    fail(reason) {
      this.state = "failed";
      element("your-music").hidden = false;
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
      element("your-music").hidden = true;
      setTimeout(() => { if (this.music.done) element("music").hidden = true; }, NOTICE_SHOWN_MS);
      canvas.focus();
      watchSound();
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
      element("sound-off").hidden = true;
      element("your-music").hidden = false;
      showPanel("ended");
      element("ended").querySelector(".again").focus();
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
      if (window.Module && Module.audioContext && !["running", "closed"].includes(Module.audioContext.state)) {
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
      // live: the worklet plays the mixer's frames now; heard: that frame
      // (null when the music goes by the wall clock), at performance.now() `at`.
      // music: the frame the show's music is at, by the sound or the wall clock.
      return {played: output.played, underruns: output.underruns, firstSoundAt: output.firstSoundAt,
              state: output.context.state, heard: output.liveFrame(), music: output.heardFrame(),
              at: performance.now()};
    },
  };
  window.ombrixPage = page;

  // --- input: what the backend takes in its pumps -----------------------------

  const EVENT_KEY = 1, EVENT_FOCUS = 2, EVENT_POINTER = 3;
  const KEY_ESCAPE = 1, KEY_PAUSE = 2, KEY_TAB = 4, KEY_SPACE = 5;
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
    // In the dialog, Tab and Space belong to its accessible controls (dialog.js).
    if ((code === KEY_TAB || code === KEY_SPACE) && page.dialogHasFocus()) return;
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
  for (const type of ["pointerdown", "pointerup", "touchend", "keydown", "click"]) {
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


  // --- the sound: said when it is off ---------------------------------------------------

  // Whatever the sound does, the show goes on with its music by the wall
  // clock (platform/bass/output_webaudio.cpp). Sound that has not flowed for
  // a while is said to be off; a tap, click or key (or the notice's button)
  // turns it on, and the music is heard from where the show is.
  const soundOutput = () => {
    const outputs = ((window.Module && Module.webAudioOutputs) || []).filter((output) => output);
    return outputs[outputs.length - 1] || null;
  };
  let soundOffSince = null;
  function watchSound() {
    const notice = element("sound-off");
    if (page.state !== "show") {
      notice.hidden = true;
      return;
    }
    const output = soundOutput();
    const now = performance.now();
    if (!output || output.liveFrame() !== null) {
      soundOffSince = null;
      notice.hidden = true;
    } else {
      soundOffSince = soundOffSince ?? now;
      if (now - soundOffSince >= SOUND_OFF_AFTER_MS) notice.hidden = false;
    }
    setTimeout(watchSound, 250);
  }
  element("sound-on").addEventListener("click", () => page.unlockAudio());

  // What the audio library says about the sound device.
  function onAudioProblem(problem) {
    showNotice(problem === "insecure"
      ? "No sound: browsers play sound from pages like this one only over https (or from this computer)."
      : "No sound: the audio worklet could not be loaded.");
    element("sound-on").hidden = true;  // nothing to turn on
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
      printErr: (text) => {
        console.warn(text);
        // The audio library's line for music it cannot play (platform/bass/music_file.h).
        const refused = /^ombrix-web: music file [^:]*: (.*); the show runs without music$/.exec(text);
        if (refused) page.music.refused(refused[1]);
      },
      onAbort: (what) => page.fail(`The program stopped with an error: ${what}`),
      audioProblem: onAudioProblem,
      preRun: [() => {
        // Once the program has come: on a slow network the program's
        // download would share the line with the music's.
        page.music.start();
        // With the test clock every frame must be that of every run on the
        // same clock: the program starts once all of the music is there.
        if (!page.test.virtualClock) return;
        Module.addRunDependency("music");
        page.musicComplete.then(() => Module.removeRunDependency("music"));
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
