// The sound device in the browser: a Web Audio script processor on the page's
// main thread pulls frames from the mixer whenever the audio graph needs its
// next buffer, and the audio context's output clock tells which frame is
// being heard.
//
// The context is the page's `Module.audioContext` when it made one (browsers
// start audio only from a user gesture, so the page makes it on the click
// that starts the show); otherwise one is made here at the output rate.
#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "platform/bass/mixer.h"
#include "platform/bass/output.h"
#include "platform/bass/vorbis_source.h"

namespace bass {

namespace {

constexpr int kBufferFrames = 4096;  // per callback; about 93 ms

// Opens the graph; returns an id for the other calls, 0 when there is no
// Web Audio.
EM_JS(int, webaudio_open, (void* output, int rate, int frames, int16_t* samples), {
    const Ctor = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Ctor) return 0;
    let context = Module["audioContext"];
    try {
        if (!context) context = Module["audioContext"] = new Ctor({sampleRate: rate});
        if (context.state === "suspended") context.resume();
    } catch (error) {
        console.warn("Web Audio unavailable:", error);
        return 0;
    }
    const node = context.createScriptProcessor(frames, 0, 2);
    const audio = {context: context, node: node, firstFrame: 0, playbackTime: -1};
    node.onaudioprocess = (event) => {
        // The frames rendered now start playing at event.playbackTime.
        audio.firstFrame = Module["_bass_webaudio_render"](output);
        audio.playbackTime = event.playbackTime;
        const left = event.outputBuffer.getChannelData(0);
        const right = event.outputBuffer.getChannelData(1);
        const pcm = HEAP16.subarray(samples >> 1, (samples >> 1) + 2 * frames);
        for (let i = 0; i < frames; i++) {
            left[i] = pcm[2 * i] / 32768;
            right[i] = pcm[2 * i + 1] / 32768;
        }
    };
    node.connect(context.destination);
    const table = Module["webAudioOutputs"] || (Module["webAudioOutputs"] = [null]);
    table.push(audio);
    return table.length - 1;
});

EM_JS(void, webaudio_close, (int id), {
    const audio = Module["webAudioOutputs"][id];
    Module["webAudioOutputs"][id] = null;
    audio.node.onaudioprocess = null;
    audio.node.disconnect();
});

// The output frame reaching the listener now, from the last callback's
// first frame and start time; -1 before the first callback.
EM_JS(double, webaudio_heard_frame, (int id, int rate), {
    const audio = Module["webAudioOutputs"][id];
    if (audio.playbackTime < 0) return -1;
    const context = audio.context;
    let heardTime = context.currentTime - (context.outputLatency || 0);
    if (context.getOutputTimestamp) {
        const stamp = context.getOutputTimestamp();
        if (stamp.contextTime > 0) heardTime = stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    }
    return audio.firstFrame + (heardTime - audio.playbackTime) * rate;
});

class WebAudioOutput : public Output {
public:
    explicit WebAudioOutput(Mixer& mixer) : mixer_(mixer), samples_(new int16_t[2 * kBufferFrames]) {}

    ~WebAudioOutput() override {
        if (id_ != 0) webaudio_close(id_);
    }

    bool open() {
        id_ = webaudio_open(this, int(kOutputRate), kBufferFrames, samples_.get());
        return id_ != 0;
    }

    int64_t heard_frames(int64_t rendered) const override {
        const double heard = webaudio_heard_frame(id_, int(kOutputRate));
        if (!(heard > 0.0)) return 0;
        return std::clamp<int64_t>(int64_t(std::floor(heard)), 0, rendered);
    }

    // Renders the next buffer into samples_; returns the frame it starts at.
    double render() {
        const int64_t first = mixer_.rendered_frames();
        mixer_.render(samples_.get(), kBufferFrames, false);
        return double(first);
    }

private:
    Mixer& mixer_;
    std::unique_ptr<int16_t[]> samples_;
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
    return static_cast<bass::WebAudioOutput*>(output)->render();
}
