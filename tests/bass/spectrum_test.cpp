// The FFT behind BASS_DATA_FFT2048, against a direct DFT and against what the
// Hann window predicts for pure tones.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "platform/bass/spectrum/spectrum.h"

namespace {

using bass::kFftSize;
using bass::kSpectrumBins;

constexpr double kPi = 3.14159265358979323846;

// The magnitudes straight from the definition: periodic Hann window, DFT,
// |X[k]| * 2 / N.
std::vector<double> direct_dft(const std::vector<float>& samples) {
    // The direct sum costs kFftSize steps for each bin, so every cosine and sine is computed once
    // up front and looked up in the double loop.
    const size_t n = kFftSize;
    std::vector<double> cosines(n), sines(n), windowed(n);
    for (size_t i = 0; i < n; ++i) {
        cosines[i] = std::cos(2.0 * kPi * double(i) / double(n));
        sines[i] = std::sin(2.0 * kPi * double(i) / double(n));
        // The cosine table also shapes the window: weight 0 at i = 0 and 1 at i = n / 2. Dividing
        // by n, not n - 1, makes the window periodic, which keeps a bin-centred tone within three
        // bins.
        windowed[i] = double(samples[i]) * (0.5 - 0.5 * cosines[i]);
    }
    std::vector<double> magnitudes(kSpectrumBins);
    for (size_t k = 0; k < kSpectrumBins; ++k) {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < n; ++i) {
            // The angle repeats after n steps, so the index wraps into the tables: k = 3, i = n /
            // 2 gives 3n / 2, which wraps to n / 2.
            const size_t phase = (k * i) % n;
            re += windowed[i] * cosines[phase];
            im -= windowed[i] * sines[phase];
        }
        // With this scale a constant 1.0 gives 1 in bin 0, as the window sums to n / 2. A
        // full-scale sine splits between its positive and negative frequency and gives 0.5.
        magnitudes[k] = std::hypot(re, im) * 2.0 / double(n);
    }
    return magnitudes;
}

std::vector<float> analyse(const std::vector<float>& samples) {
    // One analyser serves all calls, so a result must not depend on the signal analysed before it.
    static bass::SpectrumAnalyser analyser;
    // The -1 marks bins that were not written: no magnitude can be negative, so such a bin fails
    // the comparison with the DFT and the lower bound of 0.
    std::vector<float> magnitudes(kSpectrumBins, -1.0f);
    analyser.analyse(samples.data(), magnitudes.data());
    return magnitudes;
}

std::vector<float> generate(const std::function<float(size_t)>& sample) {
    std::vector<float> samples(kFftSize);
    for (size_t i = 0; i < kFftSize; ++i) samples[i] = sample(i);
    return samples;
}

// `bin` counts cycles per block and may be fractional: 42.5 ends the block half a cycle off,
// between two bins.
std::function<float(size_t)> sine(double bin, double amplitude, double phase = 0.0) {
    return [=](size_t i) { return float(amplitude * std::sin(2.0 * kPi * bin * double(i) / kFftSize + phase)); };
}

std::function<float(size_t)> noise(unsigned seed, float amplitude) {
    // A std::function needs a copyable target, and the lambda's call operator is const. The shared
    // pointer satisfies both: copies advance one common engine, so each block generated continues
    // the sequence instead of repeating it.
    auto engine = std::make_shared<std::mt19937>(seed);
    return [=](size_t) { return std::uniform_real_distribution<float>(-amplitude, amplitude)(*engine); };
}

struct Signal {
    const char* name;
    std::function<float(size_t)> sample;
};

const std::vector<Signal>& signals() {
    static const std::vector<Signal> table = {
        {"sine at bin 1", sine(1, 1.0)},
        {"sine at bin 7, phase 1", sine(7, 1.0, 1.0)},
        {"sine at bin 511", sine(511, 0.7)},
        {"sine at bin 1000", sine(1000, 1.0, 0.3)},
        {"sine between bins 42 and 43", sine(42.5, 1.0)},
        {"two sines", [](size_t i) { return 0.5f * sine(5, 1.0)(i) + 0.4f * sine(161.25, 1.0)(i); }},
        {"noise", noise(1, 1.0f)},
        {"quiet noise", noise(2, 0.001f)},
        {"impulse", [](size_t i) { return i == 1000 ? 1.0f : 0.0f; }},
        {"DC", [](size_t) { return 1.0f; }},
        {"alternating full scale", [](size_t i) { return i % 2 ? -1.0f : 1.0f; }},
        {"square at bin 16", [](size_t i) { return (i / 64) % 2 ? -1.0f : 1.0f; }},
        {"silence", [](size_t) { return 0.0f; }},
    };
    return table;
}

TEST(SpectrumAnalyser, MatchesADirectDft) {
    for (const Signal& signal : signals()) {
        SCOPED_TRACE(signal.name);
        // Generated once for both transforms, since a second call would draw different noise.
        const std::vector<float> samples = generate(signal.sample);
        const std::vector<double> expected = direct_dft(samples);
        const std::vector<float> actual = analyse(samples);
        for (size_t k = 0; k < kSpectrumBins; ++k) {
            ASSERT_NEAR(actual[k], expected[k], 2e-5) << "bin " << k;
        }
    }
}

TEST(SpectrumAnalyser, EveryBinStaysWithinZeroAndOne) {
    for (const Signal& signal : signals()) {
        SCOPED_TRACE(signal.name);
        for (float magnitude : analyse(generate(signal.sample))) {
            ASSERT_GE(magnitude, 0.0f);
            // There is no tolerance here, although the DC signal reaches the limit itself in bin
            // 0.
            ASSERT_LE(magnitude, 1.0f);
        }
    }
}

// A full-scale sine at the centre of bin k: 0.5 in bin k; the Hann window
// spreads a quarter into each neighbour and nothing further.
TEST(SpectrumAnalyser, FullScaleSineAtABinCentreGivesHalfWithHannNeighbours) {
    // Starting at 2 keeps the tone's mirror image at -k from overlapping the neighbours: for k = 1
    // both would land in bin 0.
    for (size_t k : {2u, 5u, 16u, 55u, 123u, 141u, 161u, 700u, 1021u}) {
        for (double phase : {0.0, 0.9, 2.5}) {
            SCOPED_TRACE(testing::Message() << "bin " << k << ", phase " << phase);
            const std::vector<float> magnitudes = analyse(generate(sine(double(k), 1.0, phase)));
            EXPECT_NEAR(magnitudes[k], 0.5f, 0.005f);
            EXPECT_NEAR(magnitudes[k - 1], 0.25f, 1e-4f);
            EXPECT_NEAR(magnitudes[k + 1], 0.25f, 1e-4f);
            for (size_t other = 0; other < kSpectrumBins; ++other) {
                // Skips k - 1, k and k + 1; for k = 5 those are bins 4, 5 and 6.
                if (other + 1 < k || other > k + 1) {
                    ASSERT_LT(magnitudes[other], 1e-4f) << "bin " << other;
                }
            }
        }
    }
}

// Halfway between two bins, the window's response gives each of them
// 8 / (3 pi) of half the amplitude.
TEST(SpectrumAnalyser, SineBetweenBinsSplitsAsTheHannWindowPredicts) {
    const std::vector<float> magnitudes = analyse(generate(sine(100.5, 1.0)));
    // This comes to about 0.424, against 0.5 for a tone at a bin centre.
    const float expected = float(0.5 * 8.0 / (3.0 * kPi));
    EXPECT_NEAR(magnitudes[100], expected, 0.002f);
    EXPECT_NEAR(magnitudes[101], expected, 0.002f);
}

TEST(SpectrumAnalyser, ScalesWithTheAmplitude) {
    for (double amplitude : {1.0, 0.5, 0.125, 1.0 / 1024}) {
        const std::vector<float> magnitudes = analyse(generate(sine(55, amplitude)));
        // The fixed part of the tolerance dominates for quiet tones: at 1/1024 the expected value
        // is about 0.00049, give or take 0.00001.
        EXPECT_NEAR(magnitudes[55], 0.5 * amplitude, 1e-5 + 1e-4 * amplitude) << amplitude;
    }
}

}  // namespace
