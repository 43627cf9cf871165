// What every format's stream must be for the library to play it, and the
// guard on decoded samples, shared by the formats (the Vorbis reader keeps
// its own, older checks with the same limits).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bass {

// The stream's history for the spectrum grows with the rate: beyond the
// highest rate audio is made at, a file is refused rather than let it ask
// for gigabytes.
constexpr uint32_t kMaxStreamRate = 384000;
// Channels a file may have where the format names their speakers.
constexpr int kMaxSpeakerChannels = 8;

// Why a stream of `channels` channels at `rate` Hz cannot be played (empty
// when it can).
inline std::string stream_refusal(int channels, uint64_t rate, int max_channels = kMaxSpeakerChannels) {
    if (channels <= 0) return "damaged (no channels)";
    if (channels > max_channels) {
        return std::to_string(channels) + " channels are not supported (at most " + std::to_string(max_channels) + ")";
    }
    if (rate == 0 || rate > kMaxStreamRate) {
        return "a sample rate of " + std::to_string(rate) + " Hz is not supported (at most " +
               std::to_string(kMaxStreamRate) + ")";
    }
    return {};
}

// Decoded samples beyond this are damage, not music: clipped, so that
// everything after the decoder (mixing, the spectrum) stays finite; samples
// that are not finite are silence.
constexpr float kMaxDecodedSample = 8.0f;

inline void guard_samples(float* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const float x = samples[i];
        samples[i] = std::isfinite(x) ? std::clamp(x, -kMaxDecodedSample, kMaxDecodedSample) : 0.0f;
    }
}

}  // namespace bass
