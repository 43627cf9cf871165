// Interleaved channels of the WAVE/FLAC speaker order (or a WAVE channel
// mask) folded into interleaved stereo: each speaker counts as left, right,
// centre (both) or nothing (LFE).
#pragma once

#include <cstddef>
#include <cstdint>

namespace bass {

struct Speaker {
    float left;
    float right;
};

constexpr int kMaxDownmixChannels = 8;

// The speakers of `channels` (1..8) channels: in the order of the set bits
// of a WAVE channel mask when it names as many speakers, else in the
// default WAVE order (also FLAC's): L R C LFE BL BR SL SR, with 3 L R C,
// 4 L R BL BR, 5 L R C BL BR, 7 L R C LFE BC SL SR.
void wave_speakers(int channels, uint32_t mask, Speaker* speakers);

// `frames` frames of `channels` interleaved samples into stereo.
void downmix_interleaved(const float* in, int channels, size_t frames, const Speaker* speakers, float* stereo);

}  // namespace bass
