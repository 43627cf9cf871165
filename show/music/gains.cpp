/*
 * Turns the music's spectrum into the two brightness factors of a frame. smooth_spectrum folds the
 * current spectrum into a running average, and compute_gains weighs current and averaged bins
 * together, so a frame's fetch and smoothing belong before its gains.
 */
#include "show/music/gains.h"

#include "show/music/music.h"

SmoothedSpectrum smoothed_spectrum;

namespace {

constexpr float kSmoothing = 0.5f;
constexpr double kLoudThreshold = 0.01;
constexpr double kSaturation = 1.0;
constexpr double kScale = 65535.0;
constexpr int kSmoothedBins[] = {5, 10, 16, 20};

uint32_t to_gain(double raw, float brightness)
{
    const double g = raw * brightness;
    if (g > kSaturation) {
        return 65535;
    }
    // Rounds down: 0.5 becomes 32767.
    return static_cast<uint32_t>(g * kScale);
}

}  // namespace

void smooth_spectrum()
{
    for (const int k : kSmoothedBins) {
        // Half old, half new: from 0, a steady 0.08 gives 0.04, 0.06, then 0.07.
        const double average = (static_cast<double>(smoothed_spectrum.bins[k]) + spectrum.bins[k]) * kSmoothing;
        smoothed_spectrum.bins[k] = static_cast<float>(average);
    }
}

FrameGains compute_gains(float brightness)
{
    const float* f = spectrum.bins;
    const float* s = smoothed_spectrum.bins;
    double grey = 0.0;
    double red = 0.0;
    // The averaged bin picks the formula, so one loud frame fades out over several; quiet music
    // uses two current bins with larger weights.
    if (static_cast<double>(s[5]) > kLoudThreshold) {
        grey = (static_cast<double>(f[161]) + f[141]) * 10 + (static_cast<double>(f[55]) + f[55]) +
               4 * static_cast<double>(s[20]) + 4 * static_cast<double>(s[16]) + (static_cast<double>(s[5]) + s[5]);
        red = 4 * static_cast<double>(f[123]) + (static_cast<double>(f[55]) + f[55]) + 5 * static_cast<double>(s[16]) +
              10 * static_cast<double>(s[10]) + 3 * static_cast<double>(s[5]);
    } else {
        grey = 25 * static_cast<double>(f[16]) + 15 * static_cast<double>(f[5]);
        red = 15 * static_cast<double>(f[16]) + 9 * static_cast<double>(f[5]);
    }
    return FrameGains{to_gain(grey, brightness), to_gain(red, brightness)};
}
