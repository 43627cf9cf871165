// Converts a stereo stream from its own rate to the output rate by linear
// interpolation, fed in pieces.
#pragma once

#include <cstddef>

namespace bass {

class LinearResampler {
public:
    LinearResampler(unsigned from_rate, unsigned to_rate);

    // Reads frames from `in` (interleaved stereo) and writes up to `out_capacity`
    // frames to `out`. Returns the frames written; *consumed receives the
    // input frames used up. Input left over must be offered again.
    // consumed_at (optional, out_capacity entries): for each frame written, the
    // input frames of this call used up by then; the last of those is the
    // frame that output frame starts from.
    size_t process(const float* in, size_t in_frames, size_t* consumed, float* out, size_t out_capacity,
                   size_t* consumed_at = nullptr);

    // Forgets the stream so far (after a seek).
    void reset();

private:
    double step_;       // input frames per output frame
    double position_;   // next output, in input frames after last_
    bool primed_;
    float last_[2];
};

}  // namespace bass
