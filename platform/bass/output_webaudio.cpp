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
// The music keeps the show's time, the wall clock (performance.now()): the
// mixer frame due now is the time since the output opened, as on the null
// output. Each block carries the mixer frame it starts at, and the frame
// being heard is the one the worklet last reported, moved on by the time
// the audio output has played since. Where the sound does not flow (the
// context has not started or was suspended, the worklet ran dry, the page
// froze) the frame heard is the one due, the mixer renders up to it unheard
// (what was missed is skipped) and the worklet drops the blocks it still
// holds. Where the sound flows, each block is rendered to be heard when it
// is due: when the next one would be heard more than kLagLimitFrames late
// (a device slower than the clock, measured; the output's latency, learnt
// from what is heard), the frames between are skipped. So the picture, which follows
// the frame heard, is never held back by the sound, and the sound is heard
// where the show's clock is.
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

#include "platform/bass/mixer.h"
#include "platform/bass/output.h"

namespace bass {

namespace {

constexpr int kBlockFrames = 1024;     // per block posted: about 23 ms
constexpr int kQueuedFrames = 12288;   // rendered ahead of what is played: about 280 ms
constexpr int kLagLimitFrames = 1764;  // 40 ms: the sound further behind the frame due skips ahead

// Opens the graph; returns an id for the other calls, 0 when there is no
// audio worklet. `samples`: where each rendered block lies, interleaved
// int16.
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
        context: context, node: null, closed: false, openedAt: performance.now(),
        // The worklet's frames: posted to it, played; the mixer frame it
        // played at context time `time`, and the frames it held after it.
        posted: 0, played: 0, frame: null, time: 0, ahead: 0,
        underruns: 0, firstSoundAt: null, spare: [],
        // A flush (the worklet drops its blocks) is answered with the same epoch.
        epoch: 0, flushing: false,
        // The first mixer frame after the last skip; how far ahead of the
        // frame due the blocks go (the output's latency, learnt from what is
        // heard); the context's clock against the wall clock (a device may
        // run slow), measured from `speedFrom` on.
        skipAt: 0, extra: 0, speed: 1, speedFrom: null, live: false,
    };
    const flowing = () => audio.node !== null && !audio.closed && !audio.flushing && context.state === "running";
    // The mixer frame due now by the wall clock.
    const due = () => (performance.now() - audio.openedAt) * rate / 1000;
    // The mixer frame the worklet plays now, or null while it plays nothing of the mixer's.
    audio.liveFrame = () => {
        if (!flowing() || audio.frame === null) return null;
        const since = (Module["webAudioHeardTime"](audio) - audio.time) * rate;
        if (since >= audio.ahead) return null;  // run dry
        return audio.frame + Math.max(since, 0);
    };
    audio.heardFrame = () => {
        const live = audio.liveFrame();
        audio.live = live !== null;
        return live !== null ? live : due();
    };
    // The worklet drops what it holds (the mixer went on without it).
    audio.flush = () => {
        if (audio.flushing || !audio.node || audio.posted === audio.played) return;
        audio.flushing = true;
        audio.epoch += 1;
        audio.frame = null;
        audio.node.port.postMessage({flush: audio.epoch});
    };
    const skipTo = (frame) => Module["_bass_webaudio_skip_to"](output, frame);
    const measureSpeed = () => {
        const now = {context: context.currentTime, wall: performance.now() / 1000};
        const from = audio.speedFrom;
        if (from === null || now.wall - from.wall > 4) {
            audio.speedFrom = now;
        } else if (now.wall - from.wall >= 1) {
            audio.speed = Math.min(1.5, Math.max(0.5, (now.context - from.context) / (now.wall - from.wall)));
            audio.speedFrom = now;
        }
    };
    const post = () => {
        if (!flowing()) return;
        measureSpeed();
        const live = audio.liveFrame();
        if (live !== null && live >= audio.skipAt) {
            // Heard since the last skip: how far behind the frame due, beyond the limit.
            const behind = due() - live;
            if (Math.abs(behind) > lag_limit / 2) {
                audio.extra = Math.min(queued_frames, Math.max(0, audio.extra + behind / 2));
            }
        }
        skipTo(due());  // nothing while the sound is ahead of the clock
        // The next block is heard once what is queued has played: by then
        // this frame is due. Further on than the limit, the frames between are skipped.
        const target = due() + (audio.posted - audio.played) / audio.speed + audio.extra;
        const next = Module["_bass_webaudio_rendered"](output);
        if (target - next > lag_limit) audio.skipAt = skipTo(target);
        while (audio.posted - audio.played < queued_frames) {
            const frame = Module["_bass_webaudio_render"](output);
            const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + 2 * block_frames);
            const left = new Float32Array(audio.spare.pop() || new ArrayBuffer(4 * block_frames));
            const right = new Float32Array(audio.spare.pop() || new ArrayBuffer(4 * block_frames));
            for (let i = 0; i < block_frames; i++) {
                left[i] = pcm[2 * i] / 32768;
                right[i] = pcm[2 * i + 1] / 32768;
            }
            audio.node.port.postMessage({left: left, right: right, frame: frame}, [left.buffer, right.buffer]);
            audio.posted += block_frames;
        }
    };
    const report = (message) => {
        for (const buffer of message.spare) audio.spare.push(buffer);
        if (message.epoch !== audio.epoch) return;  // from before the last flush
        if (message.flushed) {
            audio.flushing = false;
            audio.posted = audio.played = message.played;
            audio.speedFrom = null;
            post();
            return;
        }
        audio.played = message.played;
        audio.frame = message.frame;
        audio.time = message.time;
        audio.ahead = message.ahead;
        audio.underruns = message.underruns;
        if (message.firstSound !== null) {
            audio.firstSoundAt = performance.now() + 1000 * (message.firstSound - Module["webAudioHeardTime"](audio));
        }
        post();
    };
    context.addEventListener("statechange", () => {
        audio.speedFrom = null;
        post();
    });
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

// The mixer went on without the worklet: what it holds is stale.
EM_JS(void, webaudio_skipped, (int id), { Module["webAudioOutputs"][id].flush(); });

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

    // Where the sound does not flow: renders, unheard, up to the frame due,
    // and the worklet drops what it holds.
    void catch_up() override {
        if (skip_to(webaudio_heard_frame(id_))) webaudio_skipped(id_);
    }

    // Renders, unheard, up to mixer frame `frame`; true when it rendered any.
    bool skip_to(double frame) {
        int64_t rendered = mixer_.rendered_frames();
        if (!(frame > double(rendered))) return false;
        const int64_t due = int64_t(std::floor(frame));
        while (rendered < due) {
            const size_t frames = size_t(std::min<int64_t>(due - rendered, int64_t(kRenderChunk)));
            mixer_.render(discard_.get(), frames, false);
            rendered += int64_t(frames);
        }
        return true;
    }

    // Renders the next block into samples_; returns the mixer frame it starts at.
    int64_t render() {
        const int64_t first = mixer_.rendered_frames();
        mixer_.render(samples_.get(), kBlockFrames, false);
        return first;
    }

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

extern "C" EMSCRIPTEN_KEEPALIVE double bass_webaudio_render(void* output) {
    return double(static_cast<bass::WebAudioOutput*>(output)->render());
}

extern "C" EMSCRIPTEN_KEEPALIVE double bass_webaudio_rendered(void* output) {
    return double(static_cast<bass::WebAudioOutput*>(output)->rendered_frames());
}

// Renders, unheard, up to mixer frame `frame`; returns the frames rendered.
extern "C" EMSCRIPTEN_KEEPALIVE double bass_webaudio_skip_to(void* output, double frame) {
    auto* web_output = static_cast<bass::WebAudioOutput*>(output);
    web_output->skip_to(frame);
    return double(web_output->rendered_frames());
}
