// Where the mixed samples go. One output is open between BASS_Init and
// BASS_Free; it pulls frames from the mixer and knows which frame is being
// heard.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/bass/bass_output.h"

namespace bass {

// Every output plays interleaved stereo at this rate, whatever the streams' own.
constexpr unsigned kOutputRate = 44100;

class Mixer;

class Output {
public:
    virtual ~Output() = default;

    // The output frame being heard now, given that `rendered` frames have
    // been rendered (the difference is the output's latency).
    virtual int64_t heard_frames(int64_t rendered) const = 0;

    // Outputs without a device thread render up to their clock here; the
    // library calls this before every change to the streams.
    virtual void catch_up() {}
};

// The platform's sound device, pulling from `mixer` on its own thread; null
// when no device opens. (One per platform: SDL audio, waveOut, or none.)
std::unique_ptr<Output> open_device_output(Mixer& mixer);

// No sound; the position follows a monotonic clock started now.
std::unique_ptr<Output> make_null_output(Mixer& mixer);

// No sound; the position is set from outside, and everything rendered goes
// to a sink.
class VirtualOutput : public Output {
public:
    explicit VirtualOutput(Mixer& mixer);
    ~VirtualOutput() override;

    int64_t heard_frames(int64_t rendered) const override;

    // Renders up to `ms` after the output opened and hands the samples to
    // `sink` (if any). Earlier times than the last are ignored.
    void advance_to_ms(double ms, SampleSink sink, void* user);

private:
    Mixer& mixer_;
    std::unique_ptr<int16_t[]> buffer_;
};

}  // namespace bass
