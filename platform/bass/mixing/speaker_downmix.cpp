/*
 * Gives each channel a left and a right weight and folds interleaved frames into stereo as a
 * weighted average. wave_speakers fills the weights that downmix_interleaved reads; mono and
 * stereo input are copied without them.
 */
#include "platform/bass/mixing/speaker_downmix.h"

namespace bass {

namespace {

constexpr Speaker L{1.0f, 0.0f};
constexpr Speaker R{0.0f, 1.0f};
constexpr Speaker C{0.5f, 0.5f};
constexpr Speaker LFE{0.0f, 0.0f};

// Row channels - 1 holds the order for that many channels; the unused tail of a row is zero.
constexpr Speaker kDefaultOrder[kMaxDownmixChannels][kMaxDownmixChannels] = {
    {C},
    {L, R},
    {L, R, C},
    {L, R, L, R},
    {L, R, C, L, R},
    {L, R, C, LFE, L, R},
    {L, R, C, LFE, C, L, R},
    {L, R, C, LFE, L, R, L, R},
};

// The speakers of the mask's bits: front left, right, centre, LFE, back
// left, right, front left and right of centre, back centre, side left and
// right, top centre, top front left, centre, right, top back left, centre,
// right.
constexpr Speaker kMaskSpeakers[18] = {L, R, C, LFE, L, R, L, R, C, L, R, C, L, C, R, L, C, R};

}  // namespace

void wave_speakers(int channels, uint32_t mask, Speaker* speakers) {
    int named = 0;
    float left = 0.0f, right = 0.0f;
    for (int bit = 0; bit < 18; ++bit) {
        if (!(mask & (1u << bit)) || named == channels) continue;
        speakers[named++] = kMaskSpeakers[bit];
        left += kMaskSpeakers[bit].left;
        right += kMaskSpeakers[bit].right;
    }
    // The mask counts only if it names exactly as many speakers as there are channels and gives
    // both sides some weight, since the downmix divides by those totals. Mask 0x3 with six
    // channels names two and falls back to the default row; so does 0x1 with one channel, where
    // the right side would be 0.
    if (named == channels && left > 0.0f && right > 0.0f && channels == __builtin_popcount(mask & 0x3FFFF)) return;
    for (int c = 0; c < channels; ++c) speakers[c] = kDefaultOrder[channels - 1][c];
}

void downmix_interleaved(const float* in, int channels, size_t frames, const Speaker* speakers, float* stereo) {
    if (channels == 1) {
        for (size_t i = 0; i < frames; ++i) stereo[2 * i] = stereo[2 * i + 1] = in[i];
        return;
    }
    if (channels == 2) {
        for (size_t i = 0; i < 2 * frames; ++i) stereo[i] = in[i];
        return;
    }
    // For L R C LFE L R each side totals 1 + 0.5 + 0 + 1 = 2.5, so six channels at 1.0 come out as
    // 1.0 rather than 2.5.
    float left_total = 0.0f, right_total = 0.0f;
    for (int c = 0; c < channels; ++c) {
        left_total += speakers[c].left;
        right_total += speakers[c].right;
    }
    for (size_t i = 0; i < frames; ++i) {
        const float* frame = in + size_t(channels) * i;
        float left = 0.0f, right = 0.0f;
        for (int c = 0; c < channels; ++c) {
            left += frame[c] * speakers[c].left;
            right += frame[c] * speakers[c].right;
        }
        stereo[2 * i] = left / left_total;
        stereo[2 * i + 1] = right / right_total;
    }
}

}  // namespace bass
