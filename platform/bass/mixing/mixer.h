// The streams of the open device, mixed into the output's samples. Outputs
// pull rendered frames from here on their own thread; the library's calls
// change the streams in between, under the same lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/bass/mixing/channel.h"
#include "platform/bass/spectrum/spectrum.h"
#include "platform/bass/threads.h"

namespace bass {

class Output;

class Mixer {
public:
    Mixer();

    // Renders the next `frames` output frames as interleaved stereo int16.
    // `wait`: let the decoders catch up rather than play a gap (for outputs
    // that are not real time).
    void render(int16_t* stereo, size_t frames, bool wait);

    // Output frames rendered since reset().
    int64_t rendered_frames() const;

    // Back to no streams, full volume and frame 0 (a device opens or closes).
    void reset();

    void add(uint32_t handle, std::unique_ptr<Channel> channel);
    bool play(uint32_t handle, bool restart);
    bool stop(uint32_t handle);
    void stop_all();
    void set_volume(float gain);

    // The spectrum of `handle` at the frame `output` is playing now: false
    // for an unknown handle; zeros while the stream is silent.
    bool spectrum(uint32_t handle, const Output& output, float* magnitudes);

private:
    mutable Mutex mutex_;
    std::map<uint32_t, std::unique_ptr<Channel>> channels_;
    float gain_ = 1.0f;
    int64_t rendered_ = 0;
    std::unique_ptr<float[]> mix_;  // kRenderChunk stereo frames
    SpectrumAnalyser analyser_;
    float window_samples_[kFftSize];
};

}  // namespace bass
