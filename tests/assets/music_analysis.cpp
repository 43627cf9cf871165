/*
 * Decodes an Ogg Vorbis track to mono and works out what its spectrum gives at chosen moments.
 * read_track supplies samples for the other two functions. spectrum_at runs a whole transform at
 * one position, while follow_track steps through the track at a frame rate and turns eight bins
 * into grey and red gains. Both use the same window and scaling, so their bin values agree up to
 * rounding. follow_track carries smoothed values from frame to frame, so its readings depend on
 * order.
 */
#include "music_analysis.h"

#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include <vorbis/vorbisfile.h>

namespace {

// Has to stay a power of two, because both the bit reversal and the doubling butterfly lengths
// rely on it.
constexpr size_t kPoints = 2048;

// Radix-2 FFT with the Hann window and the twiddle factors worked out once.
class Transform {
public:
    Transform() : window_(kPoints), twiddles_(kPoints / 2)
    {
        for (size_t n = 0; n < kPoints; ++n) {
            window_[n] = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * double(n) / double(kPoints)));
        }
        for (size_t k = 0; k < kPoints / 2; ++k) {
            twiddles_[k] = std::polar(1.0, -2.0 * std::numbers::pi * double(k) / double(kPoints));
        }
    }

    std::vector<double> magnitudes(const std::vector<float>& mono, size_t first) const
    {
        std::vector<std::complex<double>> a(kPoints);
        for (size_t n = 0; n < kPoints; ++n) {
            // Storing in bit-reversed order lets the butterflies work in place and leave the bins
            // in natural order. Positions past the end of the track count as silence.
            a[reverse(n)] = (first + n < mono.size() ? mono[first + n] : 0.0) * window_[n];
        }
        for (size_t length = 2; length <= kPoints; length <<= 1) {
            // The twiddles are tabulated for the full length, so shorter stages step through them:
            // length 2 has a stride of 1024, length 2048 a stride of 1.
            const size_t stride = kPoints / length;
            for (size_t i = 0; i < kPoints; i += length) {
                for (size_t k = 0; k < length / 2; ++k) {
                    const std::complex<double> u = a[i + k], v = a[i + k + length / 2] * twiddles_[k * stride];
                    a[i + k] = u + v;
                    a[i + k + length / 2] = u - v;
                }
            }
        }
        std::vector<double> out(kPoints / 2);
        for (size_t k = 0; k < kPoints / 2; ++k) {
            // The Hann window halves the sum, so with this scaling a full-scale sine centred on a
            // bin reads about 0.5, not 1.
            out[k] = std::abs(a[k]) * 2.0 / double(kPoints);
        }
        return out;
    }

private:
    static size_t reverse(size_t n)
    {
        // Moves the lowest bit to the top of the 11-bit index: 1 becomes 1024 and 3 becomes 1536.
        size_t r = 0;
        for (size_t bit = 1; bit < kPoints; bit <<= 1) {
            r = (r << 1) | ((n & bit) ? 1 : 0);
        }
        return r;
    }

    std::vector<double> window_;
    std::vector<std::complex<double>> twiddles_;
};

const Transform& transform()
{
    static const Transform instance;
    return instance;
}

unsigned gain_of(double raw)
{
    // Limits the gain to 16 bits before converting; a raw value of 0.5 gives 32767, as the
    // fraction is dropped.
    return raw > 1.0 ? 65535u : static_cast<unsigned>(raw * 65535.0);
}

}  // namespace

TrackInfo read_track(const std::string& path)
{
    TrackInfo track;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        return track;
    }
    track.opened = true;
    const vorbis_info* info = ov_info(&file, -1);
    track.rate = info->rate;
    track.channels = info->channels;
    track.seconds = ov_time_total(&file, -1);
    float** pcm = nullptr;
    int section = 0;
    long got = 0;
    // Zero marks the end of the track and a negative result an error; either ends the reading with
    // the samples gathered so far.
    while ((got = ov_read_float(&file, &pcm, 4096, &section)) > 0) {
        for (long i = 0; i < got; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < track.channels; ++c) {
                sum += pcm[c][i];
            }
            // The mean of the channels, not their sum, keeps mono at the level of the source.
            track.mono.push_back(sum / static_cast<float>(track.channels));
        }
    }
    ov_clear(&file);
    return track;
}

std::vector<double> spectrum_at(const std::vector<float>& mono, size_t first)
{
    return transform().magnitudes(mono, first);
}

std::vector<FrameReading> follow_track(const std::vector<float>& mono, long rate, double fps)
{
    // Only eight bins enter the show's formulas; projecting each frame onto
    // them directly is much faster than a whole transform per frame.
    static constexpr std::array<int, 8> kBins = {5, 10, 16, 20, 55, 123, 141, 161};
    std::vector<std::array<float, kPoints>> cosines(kBins.size()), sines(kBins.size());
    for (size_t b = 0; b < kBins.size(); ++b) {
        for (size_t n = 0; n < kPoints; ++n) {
            const double window = 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * double(n) / double(kPoints)));
            const double angle = 2.0 * std::numbers::pi * double(kBins[b]) * double(n) / double(kPoints);
            cosines[b][n] = static_cast<float>(window * std::cos(angle));
            sines[b][n] = static_cast<float>(window * std::sin(angle));
        }
    }
    std::vector<FrameReading> readings;
    std::array<float, kPoints> samples{};
    float s5 = 0, s10 = 0, s16 = 0, s20 = 0;
    const auto frames = static_cast<size_t>(double(mono.size()) / double(rate) * fps);
    for (size_t frame = 0; frame < frames; ++frame) {
        // Worked out from the frame number each time, so rounding does not build up. At 44100 Hz
        // and 60 frames a second, frame 1 starts at sample 735.
        const auto first = static_cast<size_t>(double(frame) / fps * double(rate));
        for (size_t n = 0; n < kPoints; ++n) {
            samples[n] = first + n < mono.size() ? mono[first + n] : 0.0f;
        }
        std::array<double, kBins.size()> m{};
        for (size_t b = 0; b < kBins.size(); ++b) {
            float re = 0.0f, im = 0.0f;
            for (size_t n = 0; n < kPoints; ++n) {
                re += samples[n] * cosines[b][n];
                im += samples[n] * sines[b][n];
            }
            // Same scaling as in Transform::magnitudes. The sign of the sine part does not matter,
            // because it is squared.
            m[b] = std::sqrt(double(re) * re + double(im) * im) * 2.0 / double(kPoints);
        }
        const double f5 = m[0], f10 = m[1], f16 = m[2], f20 = m[3], f55 = m[4], f123 = m[5], f141 = m[6],
                     f161 = m[7];
        // Each frame moves halfway to the new value: a steady 0.08 gives 0.04, 0.06, 0.07. This
        // runs in quiet frames too, so the smoothed values are current when the track gets loud.
        s5 = static_cast<float>((s5 + static_cast<float>(f5)) * 0.5);
        s10 = static_cast<float>((s10 + static_cast<float>(f10)) * 0.5);
        s16 = static_cast<float>((s16 + static_cast<float>(f16)) * 0.5);
        s20 = static_cast<float>((s20 + static_cast<float>(f20)) * 0.5);
        FrameReading reading;
        reading.loud = s5 > 0.01;
        if (reading.loud) {
            reading.grey = gain_of((f161 + f141) * 10 + 2 * f55 + 4.0 * s20 + 4.0 * s16 + 2.0 * s5);
            reading.red = gain_of(4 * f123 + 2 * f55 + 5.0 * s16 + 10.0 * s10 + 3.0 * s5);
        } else {
            // Quiet frames use the unsmoothed bins, and red is 0.6 of grey before the limit, since
            // 15/25 and 9/15 are equal.
            reading.grey = gain_of(25 * f16 + 15 * f5);
            reading.red = gain_of(15 * f16 + 9 * f5);
        }
        readings.push_back(reading);
    }
    return readings;
}
