/*
 * Folds planar samples into interleaved stereo with a fixed table of weights chosen by channel
 * count. Each side is divided by the sum of its weights, which keeps the level within that of the
 * input channels.
 */
#include "platform/bass/mixing/stereo_downmix.h"

namespace bass {

namespace {

struct SpeakerWeights {
    float left;
    float right;
};

constexpr SpeakerWeights L{1.0f, 0.0f};
constexpr SpeakerWeights R{0.0f, 1.0f};
constexpr SpeakerWeights C{0.5f, 0.5f};
constexpr SpeakerWeights LFE{0.0f, 0.0f};

// The Vorbis channel orders for 3 to 8 channels; side and rear speakers
// count as left or right.
constexpr SpeakerWeights kLayouts[6][8] = {
    {L, C, R},
    {L, R, L, R},
    {L, C, R, L, R},
    {L, C, R, L, R, LFE},
    {L, C, R, L, R, C, LFE},
    {L, C, R, L, R, L, R, LFE},
};

}  // namespace

void downmix_to_stereo(float* const* planes, int channels, size_t frames, float* stereo) {
    if (channels == 1) {
        for (size_t i = 0; i < frames; ++i) stereo[2 * i] = stereo[2 * i + 1] = planes[0][i];
        return;
    }
    // Plain stereo takes this path too, so planes must hold at least two arrays here.
    if (channels < 3 || channels > 8) {
        for (size_t i = 0; i < frames; ++i) {
            stereo[2 * i] = planes[0][i];
            stereo[2 * i + 1] = planes[1][i];
        }
        return;
    }
    const SpeakerWeights* layout = kLayouts[channels - 3];
    // With three channels each side totals 1 + 0.5 = 1.5, so left is two thirds of the left
    // speaker and one third of the centre.
    float left_total = 0.0f, right_total = 0.0f;
    for (int c = 0; c < channels; ++c) {
        left_total += layout[c].left;
        right_total += layout[c].right;
    }
    for (size_t i = 0; i < frames; ++i) {
        float left = 0.0f, right = 0.0f;
        for (int c = 0; c < channels; ++c) {
            left += planes[c][i] * layout[c].left;
            right += planes[c][i] * layout[c].right;
        }
        stereo[2 * i] = left / left_total;
        stereo[2 * i + 1] = right / right_total;
    }
}

}  // namespace bass
