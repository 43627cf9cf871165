// The sound device in the browser: an audio worklet (webaudio_worklet.js,
// copied beside the page) plays blocks of samples that the mixer
// renders on the page's main thread. The worklet reports each block it has
// played through; on each report the main thread renders blocks until
// kQueuedFrames lie ahead of what has been played, and posts them to the
// worklet with their buffers transferred (the worklet hands the buffers back
// for the next blocks). The rendering runs while the program waits in the
// platform (between frames, in the dialog), and decodes the streams as it
// goes (decoder_inline.cpp).
//
// The frame being heard follows the wall clock (performance.now()), as the
// null output's does, and is set by the worklet's reports while they come:
// the worklet's last reported position moved on by the time the audio
// output has played since. Where the sound does not flow (the context has
// not started or was suspended, the worklet ran dry, the page froze) the
// music goes on by the wall clock, silent, and the mixer renders up to it
// (what was missed is skipped). The wall clock is set once, by the first
// sound, so whenever the sound is more than kLagLimitFrames away from it,
// whether it comes back from a break, its device runs slow or runs fast, the
// worklet drops what it still holds and starts anew at the clock: with the
// block due now when it was behind, and after a silent wait for the clock to
// come to what was rendered when it was ahead. So the picture, which follows
// the frame heard, is never held back by the sound, and the music keeps the
// show's time.
//
// The context is the page's `Module.audioContext` when it made one (browsers
// start audio only from a user gesture, so the page resumes it on the click
// that starts the show); otherwise one is made here at the output rate.
// Browsers offer audio worklets only to secure pages (https, or the local
// machine): elsewhere no device opens, and the library plays on the null
// output, silent, with the picture still following the music.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/bass/mixing/mixer.h"
#include "platform/bass/outputs/output.h"

namespace bass {

namespace {

constexpr int kBlockFrames = 1024;    // per block posted: about 23 ms
constexpr int kQueuedFrames = 12288;  // rendered ahead of what is played: about 280 ms
constexpr int kLagLimitFrames = 2205;  // 50 ms: the sound further behind the clock starts anew

// Opens the graph; returns an id for the other calls, 0 when there is no
// audio worklet. `samples`: where each rendered block lies, interleaved
// int16. Mixer frames (the output's timeline) are the worklet's frames moved
// on by `base`, which is set anew each time the worklet starts anew.
EM_JS(int, webaudio_open, (void* output, int rate, int block_frames, int queued_frames, int lag_limit,
                           int16_t* samples), {
    const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context) return 0;
    let context = Module["audioContext"];
    try {
        if (!context) context = Module["audioContext"] = new Context({sampleRate: rate});
    } catch (error) {
        console.warn("Web Audio unavailable:", error);
        return 0;
    }
    if (!context.audioWorklet) {
        if (Module["audioProblem"]) Module["audioProblem"]("insecure");
        return 0;
    }
    const audio = {
        context: context, node: null, closed: false,
        // The worklet's frames: posted to it, played (before context time playedAt), still queued.
        posted: 0, played: 0, playedAt: 0, queued: 0, reported: false,
        underruns: 0, firstSoundAt: null, spare: [],
        // Mixer frame = base + worklet frame, once `mapped`. A flush (the
        // worklet drops its blocks) is answered with the same epoch.
        base: 0, mapped: false, epoch: 0, flushing: false,
        // The clock: mixer frame clockFrame is due at clockAt (performance.now()),
        // and the frames after it by the wall clock; `anchored` once the first
        // sound has set it; `waiting` while the sound waits for it.
        clockFrame: 0, clockAt: performance.now(), live: false, anchored: false, waiting: false,
    };
    const flowing = () => audio.node !== null && !audio.closed && !audio.flushing && context.state === "running";
    // The mixer frame the worklet plays now, or null while it plays nothing of the mixer's.
    audio.liveFrame = () => {
        if (!flowing() || !audio.mapped || !audio.reported) return null;
        const heard = audio.played + (Module["webAudioHeardTime"](audio) - audio.playedAt) * rate;
        if (heard >= audio.played + audio.queued) return null;  // run dry
        return audio.base + Math.max(heard, audio.played);
    };
    // The worklet drops what it holds; the next block posted is the one due then.
    audio.flush = () => {
        if (audio.flushing || !audio.node) return;
        audio.flushing = true;
        audio.mapped = false;
        audio.epoch += 1;
        audio.node.port.postMessage({flush: audio.epoch});
    };
    // The music's frame by the wall clock: the show's time.
    audio.clockNow = () => audio.clockFrame + (performance.now() - audio.clockAt) * rate / 1000;
    audio.heardFrame = () => {
        const live = audio.liveFrame();
        const clock = audio.clockNow();
        if (live === null) {
            audio.live = false;
            return clock;
        }
        // The first sound sets the clock, once: after that no device that runs
        // slow or fast (nor a restart of the worklet) moves it.
        if (!audio.anchored) {
            audio.anchored = true;
            audio.clockFrame = live;
            audio.clockAt = performance.now();
            audio.live = true;
            return live;
        }
        if (Math.abs(clock - live) < lag_limit) {
            audio.live = true;
            return live;
        }
        // Behind the clock (flowing again after a break, a slow device) or
        // ahead of it (a fast device): the worklet starts anew at the clock.
        audio.live = false;
        audio.flush();
        return clock;
    };
    const post = () => {
        if (!flowing()) return;
        if (!audio.mapped) {
            // Renders up to the clock where the mixer is behind it; where it
            // is ahead (the device ran fast), the sound waits, silent, until
            // the clock has come to what was rendered.
            const rendered = Module["_bass_webaudio_catch_up"](output);
            const early = rendered - audio.clockNow();
            if (early > lag_limit / 2) {
                if (!audio.waiting) {
                    audio.waiting = true;
                    setTimeout(() => { audio.waiting = false; post(); }, 1000 * (early - lag_limit / 4) / rate);
                }
                return;
            }
            audio.base = rendered - audio.posted;
            audio.mapped = true;
        }
        while (audio.posted - audio.played < queued_frames) {
            Module["_bass_webaudio_render"](output);
            const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + 2 * block_frames);
            const left = new Float32Array(audio.spare.pop() || new ArrayBuffer(4 * block_frames));
            const right = new Float32Array(audio.spare.pop() || new ArrayBuffer(4 * block_frames));
            for (let i = 0; i < block_frames; i++) {
                left[i] = pcm[2 * i] / 32768;
                right[i] = pcm[2 * i + 1] / 32768;
            }
            audio.node.port.postMessage({left: left, right: right}, [left.buffer, right.buffer]);
            audio.posted += block_frames;
        }
    };
    const report = (message) => {
        for (const buffer of message.spare) audio.spare.push(buffer);
        if (message.epoch !== audio.epoch) return;  // from before the last flush
        if (message.flushed) {
            audio.flushing = false;
            audio.posted = message.played;
            audio.played = message.played;
            audio.queued = 0;
            audio.reported = false;
            post();
            return;
        }
        audio.played = message.played;
        audio.playedAt = message.time;
        audio.queued = message.queued;
        audio.underruns = message.underruns;
        audio.reported = true;
        if (message.firstSound !== null) {
            audio.firstSoundAt = performance.now() + 1000 * (message.firstSound - Module["webAudioHeardTime"](audio));
        }
        post();
    };
    context.addEventListener("statechange", post);
    const module = Module["audioWorkletModule"] ||
        (Module["audioWorkletModule"] = context.audioWorklet.addModule(locateFile("webaudio_worklet.js")));
    module.then(() => {
        if (audio.closed) return;
        audio.node = new AudioWorkletNode(context, "ombrix-output",
                                          {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2]});
        audio.node.port.onmessage = (event) => report(event.data);
        audio.node.connect(context.destination);
        post();
    }, (error) => {
        console.warn("the audio worklet did not load:", error);
        if (Module["audioProblem"]) Module["audioProblem"]("worklet");
    });
    const table = Module["webAudioOutputs"] || (Module["webAudioOutputs"] = [null]);
    table.push(audio);
    return table.length - 1;
});

EM_JS(void, webaudio_close, (int id), {
    const audio = Module["webAudioOutputs"][id];
    audio.closed = true;
    if (audio.node) {
        audio.node.port.postMessage({stop: true});
        audio.node.disconnect();
    }
});

// The mixer frame being heard now (see above).
EM_JS(double, webaudio_heard_frame, (int id), { return Module["webAudioOutputs"][id].heardFrame(); });

// The mixer skipped frames the worklet never got: it starts anew.
EM_JS(void, webaudio_skipped, (int id), {
    const audio = Module["webAudioOutputs"][id];
    if (audio.mapped) audio.flush();
});

// The context time of the sample the listener hears now.
EM_JS(void, webaudio_define_heard_time, (), {
    Module["webAudioHeardTime"] = (audio) => {
        const context = audio.context;
        if (context.getOutputTimestamp) {
            const stamp = context.getOutputTimestamp();
            if (stamp.contextTime > 0) return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
        }
        return context.currentTime - (context.outputLatency || context.baseLatency || 0);
    };
});

class WebAudioOutput : public Output {
public:
    explicit WebAudioOutput(Mixer& mixer)
        : mixer_(mixer), samples_(new int16_t[2 * kBlockFrames]), discard_(new int16_t[2 * kRenderChunk]) {}

    ~WebAudioOutput() override {
        if (id_ != 0) webaudio_close(id_);
    }

    bool open() {
        webaudio_define_heard_time();
        id_ = webaudio_open(this, int(kOutputRate), kBlockFrames, kQueuedFrames, kLagLimitFrames, samples_.get());
        return id_ != 0;
    }

    int64_t heard_frames(int64_t rendered) const override {
        const double heard = webaudio_heard_frame(id_);
        if (!(heard > 0.0)) return 0;
        return std::clamp<int64_t>(int64_t(std::floor(heard)), 0, rendered);
    }

    // Renders, unheard, up to the frame being heard when the sound has fallen
    // behind it (or never started).
    void catch_up() override {
        const double heard = webaudio_heard_frame(id_);
        int64_t rendered = mixer_.rendered_frames();
        if (!(heard > double(rendered))) return;
        const int64_t due = int64_t(std::floor(heard));
        while (rendered < due) {
            const size_t frames = size_t(std::min<int64_t>(due - rendered, int64_t(kRenderChunk)));
            mixer_.render(discard_.get(), frames, false);
            rendered += int64_t(frames);
        }
        webaudio_skipped(id_);
    }

    // Renders the next block into samples_.
    void render() { mixer_.render(samples_.get(), kBlockFrames, false); }

    int64_t rendered_frames() const { return mixer_.rendered_frames(); }

private:
    Mixer& mixer_;
    std::unique_ptr<int16_t[]> samples_;
    std::unique_ptr<int16_t[]> discard_;
    int id_ = 0;
};

}  // namespace

std::unique_ptr<Output> open_device_output(Mixer& mixer) {
    auto output = std::make_unique<WebAudioOutput>(mixer);
    if (!output->open()) return nullptr;
    return output;
}

}  // namespace bass

extern "C" EMSCRIPTEN_KEEPALIVE void bass_webaudio_render(void* output) {
    static_cast<bass::WebAudioOutput*>(output)->render();
}

// Before the worklet starts anew: the mixer rendered up to the frame due
// now; returns the frames rendered.
extern "C" EMSCRIPTEN_KEEPALIVE double bass_webaudio_catch_up(void* output) {
    auto* web_output = static_cast<bass::WebAudioOutput*>(output);
    web_output->catch_up();
    return double(web_output->rendered_frames());
}
