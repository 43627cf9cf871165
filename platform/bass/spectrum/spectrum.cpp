#include "platform/bass/spectrum/spectrum.h"

#include <algorithm>
#include <cmath>

namespace bass {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

constexpr unsigned bits_of(size_t n) {
    unsigned bits = 0;
    while ((size_t{1} << bits) < n) ++bits;
    return bits;
}

}  // namespace

SpectrumAnalyser::SpectrumAnalyser() {
    // Periodic Hann window: its sum is exactly kFftSize / 2.
    for (size_t n = 0; n < kFftSize; ++n) {
        window_[n] = static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * double(n) / double(kFftSize)));
    }
    for (size_t half = 1; half < kHalf; half *= 2) {
        for (size_t j = 0; j < half; ++j) {
            stage_cos_[half - 1 + j] = static_cast<float>(std::cos(kTwoPi * double(j) / double(2 * half)));
            stage_sin_[half - 1 + j] = static_cast<float>(-std::sin(kTwoPi * double(j) / double(2 * half)));
        }
    }
    for (size_t k = 0; k < kHalf; ++k) {
        split_cos_[k] = static_cast<float>(std::cos(kTwoPi * double(k) / double(kFftSize)));
        split_sin_[k] = static_cast<float>(-std::sin(kTwoPi * double(k) / double(kFftSize)));
    }
    constexpr unsigned bits = bits_of(kHalf);
    for (size_t n = 0; n < kHalf; ++n) {
        size_t reversed = 0;
        for (unsigned b = 0; b < bits; ++b) {
            if (n & (size_t{1} << b)) reversed |= size_t{1} << (bits - 1 - b);
        }
        bit_reversed_[n] = static_cast<uint16_t>(reversed);
    }
}

void SpectrumAnalyser::analyse(const float* samples, float* magnitudes) {
    // Pack the windowed real block as kHalf complex values (even samples real,
    // odd samples imaginary), in bit-reversed order for the in-place FFT.
    for (size_t n = 0; n < kHalf; ++n) {
        const size_t to = bit_reversed_[n];
        re_[to] = samples[2 * n] * window_[2 * n];
        im_[to] = samples[2 * n + 1] * window_[2 * n + 1];
    }

    // Radix-2 decimation in time; the first stage's twiddles are all 1.
    for (size_t a = 0; a < kHalf; a += 2) {
        const float br = re_[a + 1], bi = im_[a + 1];
        re_[a + 1] = re_[a] - br;
        im_[a + 1] = im_[a] - bi;
        re_[a] += br;
        im_[a] += bi;
    }
    for (size_t half = 2; half < kHalf; half *= 2) {
        const float* stage_cos = stage_cos_.data() + half - 1;
        const float* stage_sin = stage_sin_.data() + half - 1;
        for (size_t start = 0; start < kHalf; start += 2 * half) {
            for (size_t j = 0; j < half; ++j) {
                const float wr = stage_cos[j];
                const float wi = stage_sin[j];
                const size_t a = start + j;
                const size_t b = a + half;
                const float vr = re_[b] * wr - im_[b] * wi;
                const float vi = re_[b] * wi + im_[b] * wr;
                re_[b] = re_[a] - vr;
                im_[b] = im_[a] - vi;
                re_[a] += vr;
                im_[a] += vi;
            }
        }
    }

    // Split into the spectrum of the real block:
    // X[k] = E[k] + W^k O[k], E = (Z[k] + conj Z[-k]) / 2, O = (Z[k] - conj Z[-k]) / 2i.
    constexpr float scale = 2.0f / float(kFftSize);
    for (size_t k = 0; k < kHalf; ++k) {
        const size_t mirror = (kHalf - k) & (kHalf - 1);
        const float zr = re_[k], zi = im_[k];
        const float mr = re_[mirror], mi = -im_[mirror];  // conj Z[-k]
        const float er = 0.5f * (zr + mr), ei = 0.5f * (zi + mi);
        const float dr = 0.5f * (zr - mr), di = 0.5f * (zi - mi);
        const float or_ = di, oi = -dr;  // (d) / i
        const float wr = split_cos_[k], wi = split_sin_[k];
        const float xr = er + or_ * wr - oi * wi;
        const float xi = ei + or_ * wi + oi * wr;
        magnitudes[k] = std::min(1.0f, std::sqrt(xr * xr + xi * xi) * scale);
    }
}

}  // namespace bass
