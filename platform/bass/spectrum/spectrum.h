// The magnitude spectrum that BASS_ChannelGetData hands out: a 2048-point FFT
// of a Hann-windowed block of mono samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace bass {

constexpr size_t kFftSize = 2048;
constexpr size_t kSpectrumBins = kFftSize / 2;

// Magnitudes are scaled so that a full-scale sine at the centre of bin k
// gives 0.5 in bin k (and 0.25 in its two neighbours, as the Hann window
// spreads it); no input in -1..1 takes a bin above 1.
class SpectrumAnalyser {
public:
    SpectrumAnalyser();

    // samples: kFftSize values, oldest first. magnitudes: kSpectrumBins values
    // for the frequencies k / kFftSize times the sample rate.
    void analyse(const float* samples, float* magnitudes);

private:
    static constexpr size_t kHalf = kFftSize / 2;  // the real FFT runs as a complex one of this size

    std::array<float, kFftSize> window_;
    // The twiddles of each butterfly stage, one stage after the other: for a
    // stage of span 2h, e^(-pi i j / h) for j < h, starting at index h - 1.
    std::array<float, kHalf> stage_cos_;
    std::array<float, kHalf> stage_sin_;
    std::array<float, kHalf> split_cos_;  // e^(-2 pi i k / kFftSize), k < kHalf
    std::array<float, kHalf> split_sin_;
    std::array<uint16_t, kHalf> bit_reversed_;
    std::array<float, kHalf> re_;
    std::array<float, kHalf> im_;
};

}  // namespace bass
