#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "show/music/gains.h"
#include "show/music/music.h"
#include "program_test.h"

namespace {

using GainsTest = ProgramTest;

FrameGains next_frame(float brightness)
{
    smooth_spectrum();
    return compute_gains(brightness);
}

TEST_F(GainsTest, WorkedExampleQuietThenLoud)
{
    spectrum.bins[5] = 1.0f / 64;
    spectrum.bins[16] = 1.0f / 128;

    const FrameGains first = next_frame(1.0f);
    EXPECT_EQ(smoothed_spectrum.bins[5], 1.0f / 128);
    EXPECT_EQ(first.grey, 28159u);
    EXPECT_EQ(first.red, 16895u);

    const FrameGains second = next_frame(1.0f);
    EXPECT_EQ(smoothed_spectrum.bins[5], 3.0f / 256);
    EXPECT_EQ(smoothed_spectrum.bins[16], 3.0f / 512);
    EXPECT_EQ(second.grey, 3071u);
    EXPECT_EQ(second.red, 4223u);
}

TEST_F(GainsTest, WorkedExampleBrighter)
{
    spectrum.bins[5] = 1.0f / 64;
    spectrum.bins[16] = 1.0f / 128;
    const FrameGains first = next_frame(2.0f);
    EXPECT_EQ(first.grey, 56319u);
    EXPECT_EQ(first.red, 33791u);
}

TEST_F(GainsTest, SilenceGivesZeroGains)
{
    for (int frame = 0; frame < 3; ++frame) {
        const FrameGains gains = next_frame(2.0f);
        EXPECT_EQ(gains.grey, 0u);
        EXPECT_EQ(gains.red, 0u);
    }
}

// Worked examples on either side of the loudness test, the smoothed bin 5
// above 1/100. Loud, grey = 10 (f161 + f141) + 2 f55 + 4 s20 + 4 s16 + 2 s5
// and red = 4 f123 + 2 f55 + 5 s16 + 10 s10 + 3 s5; quiet, grey = 25 f16 +
// 15 f5 and red = 15 f16 + 9 f5; each times 65535, rounded down. The
// smoothed bins s start at their value before the frame, here 0 unless given.
struct WorkedCase {
    const char* name;
    std::vector<std::pair<int, float>> bins;  // the frame's spectrum
    float smoothed_bin_5;
    uint32_t grey;
    uint32_t red;
};

class GainsWorkedTest : public ProgramTest, public ::testing::WithParamInterface<WorkedCase> {};

TEST_P(GainsWorkedTest, GiveTheseGains)
{
    const WorkedCase& c = GetParam();
    smoothed_spectrum.bins[5] = c.smoothed_bin_5;
    for (const auto& [bin, value] : c.bins) {
        spectrum.bins[bin] = value;
    }
    const FrameGains gains = next_frame(1.0f);
    EXPECT_EQ(gains.grey, c.grey);
    EXPECT_EQ(gains.red, c.red);
}

const float kHundredth = 0.01f;  // the nearest float, a little below 1/100
const float kAboveAHundredth = std::nextafter(0.01f, 1.0f);

INSTANTIATE_TEST_SUITE_P(
    Gains, GainsWorkedTest,
    ::testing::Values(
        // s5 1/16, s20 1/64, s16 1/128, s10 1/32: grey 150/512, red 79/128.
        WorkedCase{"loud_every_bin_with_its_weight",
                   {{5, 1.0f / 8}, {10, 1.0f / 16}, {16, 1.0f / 64}, {20, 1.0f / 32}, {55, 1.0f / 128},
                    {123, 1.0f / 64}, {141, 1.0f / 512}, {161, 1.0f / 256}},
                   0.0f, 19199, 40447},
        // s5 1/128: grey 25/256 + 15/64 = 85/256, red 15/256 + 9/64 = 51/256;
        // the bins only the loud gains read change nothing.
        WorkedCase{"quiet_bins_5_and_16_alone",
                   {{5, 1.0f / 64}, {16, 1.0f / 256}, {10, 0.5f}, {55, 0.5f}, {123, 0.5f}, {161, 0.5f}},
                   0.0f, 21759, 13055},
        // s5 stays at the float nearest 1/100, not above it: 15 and 9 times it.
        WorkedCase{"a_hundredth_is_quiet", {{5, kHundredth}}, kHundredth, 9830, 5898},
        // The next float up is loud: 2 and 3 times it.
        WorkedCase{"the_next_float_up_is_loud", {{5, kAboveAHundredth}}, kAboveAHundredth, 1310, 1966},
        // A smoothed bin that is not a number fails the test: 25/128 and 15/128.
        WorkedCase{"not_a_number_is_quiet", {{16, 1.0f / 128}}, std::numeric_limits<float>::quiet_NaN(), 12799,
                   7679}),
    [](const ::testing::TestParamInfo<WorkedCase>& info) { return std::string(info.param.name); });

TEST_F(GainsTest, NoOtherBinChangesAGain)
{
    const std::set<int> read_bins = {5, 10, 16, 20, 55, 123, 141, 161};
    spectrum.bins[5] = 0.1f;
    spectrum.bins[16] = 0.01f;
    spectrum.bins[161] = 0.01f;
    spectrum.bins[123] = 0.02f;
    SmoothedSpectrum smoothed_before = smoothed_spectrum;
    const FrameGains baseline = next_frame(1.0f);
    const SmoothedSpectrum smoothed_after = smoothed_spectrum;
    for (int bin = 0; bin < 1024; ++bin) {
        if (read_bins.count(bin) != 0) {
            continue;
        }
        const float saved = spectrum.bins[bin];
        spectrum.bins[bin] = 1000.0f;
        smoothed_spectrum = smoothed_before;
        const FrameGains gains = next_frame(1.0f);
        ASSERT_EQ(gains.grey, baseline.grey) << "bin " << bin;
        ASSERT_EQ(gains.red, baseline.red) << "bin " << bin;
        ASSERT_EQ(std::memcmp(&smoothed_spectrum, &smoothed_after, sizeof smoothed_after), 0) << "bin " << bin;
        spectrum.bins[bin] = saved;
    }
}

struct SaturationCase {
    const char* name;
    float bin_16;  // quiet: grey 25 x, red 15 x
    float brightness;
    uint32_t grey;
    uint32_t red;
};

class GainsSaturationTest : public ProgramTest, public ::testing::WithParamInterface<SaturationCase> {};

TEST_P(GainsSaturationTest, GainsStopAtTheirLimit)
{
    const SaturationCase& c = GetParam();
    spectrum.bins[16] = c.bin_16;
    const FrameGains gains = next_frame(c.brightness);
    EXPECT_EQ(gains.grey, c.grey);
    EXPECT_EQ(gains.red, c.red);
}

INSTANTIATE_TEST_SUITE_P(
    Gains, GainsSaturationTest,
    ::testing::Values(
        // 25/32 and 15/32 stay below 1.
        SaturationCase{"below_the_limit", 1.0f / 32, 1.0f, 51199, 30719},
        // Doubled, 50/32 saturates and 30/32 does not.
        SaturationCase{"brighter_passes_the_limit", 1.0f / 32, 2.0f, 65535, 61439},
        // 25/16 and 15/16.
        SaturationCase{"above_one", 1.0f / 16, 1.0f, 65535, 61439},
        SaturationCase{"far_above", 100.0f, 1.0f, 65535, 65535}),
    [](const ::testing::TestParamInfo<SaturationCase>& info) { return std::string(info.param.name); });

TEST_F(GainsTest, SmoothingAveragesEachFrameWithTheLast)
{
    const float inputs[] = {0.5f, 0.0f, 0.25f};
    const float expected_bin_10[] = {0.25f, 0.125f, 0.1875f};
    for (int frame = 0; frame < 3; ++frame) {
        for (const int bin : {5, 10, 16, 20}) {
            spectrum.bins[bin] = inputs[frame];
        }
        smooth_spectrum();
        for (const int bin : {5, 10, 16, 20}) {
            EXPECT_EQ(smoothed_spectrum.bins[bin], expected_bin_10[frame]) << "frame " << frame << " bin " << bin;
        }
    }
}

TEST_F(GainsTest, ComputingGainsChangesNeitherSpectrum)
{
    spectrum.bins[5] = 0.3f;
    spectrum.bins[77] = 0.7f;
    smooth_spectrum();
    const Spectrum spectrum_before = spectrum;
    const SmoothedSpectrum smoothed_before = smoothed_spectrum;
    compute_gains(2.0f);
    EXPECT_EQ(std::memcmp(&spectrum, &spectrum_before, sizeof spectrum), 0);
    EXPECT_EQ(std::memcmp(&smoothed_spectrum, &smoothed_before, sizeof smoothed_spectrum), 0);
}

}  // namespace
