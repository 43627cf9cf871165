// Any Vorbis channel layout folded into interleaved stereo.
#pragma once

#include <cstddef>

namespace bass {

// planes: `channels` arrays of `frames` samples, in Vorbis channel order.
// Mono plays on both sides; layouts of 3 to 8 channels fold their left,
// right and centre speakers into the two sides (LFE left out); other counts
// keep their first two channels.
void downmix_to_stereo(float* const* planes, int channels, size_t frames, float* stereo);

}  // namespace bass
