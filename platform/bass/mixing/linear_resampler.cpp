/*
 * Interpolates between the last input frame used up, kept in last_, and the next frame offered, so
 * a stream can arrive in pieces of different sizes. position_ and last_ carry over from one call
 * to the next. Equal rates bypass this state and copy frames straight through.
 */
#include "platform/bass/mixing/linear_resampler.h"

#include <algorithm>

namespace bass {

LinearResampler::LinearResampler(unsigned from_rate, unsigned to_rate)
    : step_(double(from_rate) / double(to_rate)) {
    reset();
}

void LinearResampler::reset() {
    position_ = 0.0;
    primed_ = false;
    last_[0] = last_[1] = 0.0f;
}

size_t LinearResampler::process(const float* in, size_t in_frames, size_t* consumed, float* out,
                                size_t out_capacity, size_t* consumed_at) {
    size_t used = 0;
    size_t written = 0;
    if (step_ == 1.0) {
        written = std::min(in_frames, out_capacity);
        std::copy(in, in + 2 * written, out);
        if (consumed_at) {
            for (size_t j = 0; j < written; ++j) consumed_at[j] = j + 1;
        }
        *consumed = written;
        return written;
    }
    if (!primed_ && in_frames > 0) {
        last_[0] = in[0];
        last_[1] = in[1];
        primed_ = true;
        used = 1;
    }
    // Each output frame reads in[used] as its right neighbour without using it up. With step_ 2.0,
    // position_ goes from 0 to 2 after an output, and two passes then take one frame each before
    // the next.
    while (written < out_capacity && used < in_frames) {
        if (position_ >= 1.0) {
            last_[0] = in[2 * used];
            last_[1] = in[2 * used + 1];
            ++used;
            position_ -= 1.0;
            continue;
        }
        const float t = static_cast<float>(position_);
        out[2 * written] = last_[0] + (in[2 * used] - last_[0]) * t;
        out[2 * written + 1] = last_[1] + (in[2 * used + 1] - last_[1]) * t;
        if (consumed_at) consumed_at[written] = used;
        ++written;
        position_ += step_;
    }
    *consumed = used;
    return written;
}

}  // namespace bass
