// "Listen (microphone)": a third source of the show's sound beside its own
// music, chosen with the warning's choice. The microphone's samples, taken
// at 44.1 kHz by a small audio worklet, go to the program, whose audio
// library takes their spectrum as it takes the music's (the same window and
// bins; platform/bass/live/pushed_samples.h); nothing is played back. When
// the microphone cannot be had (not a secure page, refused, none there) the
// page says why and the show plays its own music.
//
// ombrixPage.listening: {state: "off" | "starting" | "on" | "refused",
// reason, pushed (frames handed to the program), peak (the largest sample of
// the last frames handed over)}; the program asks for the
// state after the viewing choice (platform/web/listening.cpp), which waits
// until the microphone has opened or failed.
"use strict";

(() => {
  const page = window.ombrixPage;
  const RATE = 44100;
  const BATCH = 512;  // frames the worklet gathers before posting them (about 12 ms)
  const listening = {state: "off", reason: "", pushed: 0, peak: 0, context: null, stream: null};
  page.listening = listening;

  const choices = document.querySelector("#warning .warning-choices");
  const option = document.createElement("label");
  option.id = "listen-option";
  option.innerHTML = `<input type="checkbox" id="listen"> Listen (microphone): the picture follows what
    the microphone hears instead of the show's music (nothing is played back; it flashes the same)`;
  choices.after(option);
  const notice = document.createElement("p");
  notice.id = "listen-notice";
  notice.hidden = true;
  // As the page's own notice (#notice in page.css), at the bottom.
  Object.assign(notice.style, {position: "absolute", bottom: "1em", left: "50%", transform: "translateX(-50%)",
    maxWidth: "40em", margin: "0", padding: "0.6em 1em", background: "#222", color: "#ddd",
    border: "1px solid #666", borderRadius: "0.3em", textAlign: "center"});
  option.style.display = "block";
  option.style.marginTop = "1em";
  document.getElementById("stage").appendChild(notice);

  function say(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  // The worklet that hands each batch of the microphone's frames to the page.
  const TAP = `
    class Tap extends AudioWorkletProcessor {
      constructor() { super(); this.left = new Float32Array(${BATCH}); this.right = new Float32Array(${BATCH}); this.used = 0; }
      process(inputs) {
        const input = inputs[0];
        if (!input || input.length === 0) return true;
        const left = input[0], right = input[1] || input[0];
        for (let i = 0; i < left.length; i++) {
          this.left[this.used] = left[i];
          this.right[this.used] = right[i];
          if (++this.used === ${BATCH}) {
            this.port.postMessage([this.left, this.right], [this.left.buffer, this.right.buffer]);
            this.left = new Float32Array(${BATCH});
            this.right = new Float32Array(${BATCH});
            this.used = 0;
          }
        }
        return true;
      }
    }
    registerProcessor("ombrix-listen-tap", Tap);`;

  function handOver([left, right]) {
    if (!window.Module || !Module._ombrix_listen_push) return;
    const frames = Math.min(left.length, Module._ombrix_listen_capacity());
    const samples = new Float32Array(Module.HEAPU8.buffer, Module._ombrix_listen_buffer(), 2 * frames);
    let peak = 0;
    for (let i = 0; i < frames; i++) {
      samples[2 * i] = left[i];
      samples[2 * i + 1] = right[i];
      peak = Math.max(peak, Math.abs(left[i]), Math.abs(right[i]));
    }
    listening.peak = peak;
    Module._ombrix_listen_push(frames);
    listening.pushed += frames;
  }

  function why(error) {
    switch (error && error.name) {
      case "NotAllowedError":
      case "SecurityError":
        return "the microphone was refused";
      case "NotFoundError":
      case "OverconstrainedError":
        return "there is no microphone";
      case "NotReadableError":
        return "the microphone is in use or cannot be read";
      default:
        return (error && error.message) || String(error);
    }
  }

  async function start() {
    listening.state = "starting";
    // Made at once, within the viewer's click, so that it may start.
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!window.isSecureContext || !navigator.mediaDevices || !navigator.mediaDevices.getUserMedia || !Context) {
      throw {message: "listening needs a secure page (https, or this machine) in a browser that offers the microphone"};
    }
    const context = new Context({sampleRate: RATE});
    listening.context = context;
    try {
      const stream = await navigator.mediaDevices.getUserMedia(
        {audio: {echoCancellation: false, noiseSuppression: false, autoGainControl: false}});
      listening.stream = stream;
      const tapSource = URL.createObjectURL(new Blob([TAP], {type: "text/javascript"}));
      await context.audioWorklet.addModule(tapSource);
      URL.revokeObjectURL(tapSource);
      const tap = new AudioWorkletNode(context, "ombrix-listen-tap", {numberOfOutputs: 1});
      tap.port.onmessage = (event) => handOver(event.data);
      const silent = new GainNode(context, {gain: 0});  // pulls the tap; nothing is heard
      context.createMediaStreamSource(stream).connect(tap);
      tap.connect(silent).connect(context.destination);
      if (context.state === "suspended") await context.resume();
    } catch (error) {
      context.close().catch(() => {});
      listening.context = null;
      throw error;
    }
  }

  const chosen = page.viewingChoice;
  page.viewingChoice = chosen.then(async (gentle) => {
    if (!document.getElementById("listen").checked) return gentle;
    try {
      await start();
      listening.state = "on";
      say("Listening to the microphone.");
    } catch (error) {
      listening.state = "refused";
      listening.reason = why(error);
      say(`Cannot listen: ${listening.reason}. The show plays its own music.`);
    }
    return gentle;
  });
})();
