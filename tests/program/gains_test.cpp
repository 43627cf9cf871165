#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>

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

struct ThresholdCase {
    const char* name;
    float smoothed_bin_5;
    bool loud;
};

class GainsThresholdTest : public ProgramTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(GainsThresholdTest, LoudOnlyAboveOneHundredth)
{
    const ThresholdCase& c = GetParam();
    // Averaging a value with itself keeps it exactly.
    smoothed_spectrum.bins[5] = c.smoothed_bin_5;
    spectrum.bins[5] = std::isnan(c.smoothed_bin_5) ? 0.0f : c.smoothed_bin_5;
    spectrum.bins[16] = 1.0f / 128;
    const FrameGains gains = next_frame(1.0f);
    // Quiet reads f[16] with weight 25, loud reads s[16] (1/256 here) with weight 4.
    const double f5 = spectrum.bins[5];
    const double s5 = smoothed_spectrum.bins[5];
    const double quiet_grey = 25.0 / 128 + 15 * f5;
    const double loud_grey = 4.0 / 256 + (s5 + s5);
    const double expected = c.loud ? loud_grey : quiet_grey;
    EXPECT_EQ(gains.grey, static_cast<uint32_t>(expected * 65535.0));
}

INSTANTIATE_TEST_SUITE_P(
    Gains, GainsThresholdTest,
    ::testing::Values(ThresholdCase{"nearest_float_to_a_hundredth_is_quiet", 0.01f, false},
                      ThresholdCase{"next_float_up_is_loud", std::nextafter(0.01f, 1.0f), true},
                      ThresholdCase{"next_float_down_is_quiet", std::nextafter(0.01f, 0.0f), false},
                      ThresholdCase{"not_a_number_is_quiet", std::numeric_limits<float>::quiet_NaN(), false}),
    [](const ::testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.name); });

TEST(GainsThreshold, NearestFloatToAHundredthLiesBelowIt)
{
    EXPECT_EQ(0.01f, 0.0099999998f);
    EXPECT_LT(static_cast<double>(0.01f), 0.01);
    EXPECT_EQ(std::nextafter(0.01f, 1.0f), 0.0100000007f);
}

// One bin at a time on top of a loud or quiet base: its weight in each gain.
struct WeightCase {
    const char* name;
    bool loud;
    int bin;
    bool smoothed;  // the bin reaches the gains through the smoothing
    double grey_weight;
    double red_weight;
};

class GainsWeightTest : public ProgramTest, public ::testing::WithParamInterface<WeightCase> {};

TEST_P(GainsWeightTest, EachBinCountsWithItsWeight)
{
    const WeightCase& c = GetParam();
    // Loud base: f[5] = 1/8 gives s[5] = 1/16; quiet base: f[5] = 1/64 gives s[5] = 1/128.
    const float f5 = c.loud ? 1.0f / 8 : 1.0f / 64;
    const double s5 = f5 / 2.0;
    const double base_grey = c.loud ? 2 * s5 : 15 * static_cast<double>(f5);
    const double base_red = c.loud ? 3 * s5 : 9 * static_cast<double>(f5);
    const float value = 1.0f / 64;
    spectrum.bins[5] = f5;
    if (c.bin != 5) {
        spectrum.bins[c.bin] = value;
    }
    const double seen = c.bin == 5 ? 0.0 : (c.smoothed ? value / 2.0 : value);
    const FrameGains gains = next_frame(1.0f);
    EXPECT_EQ(gains.grey, static_cast<uint32_t>((base_grey + c.grey_weight * seen) * 65535.0));
    EXPECT_EQ(gains.red, static_cast<uint32_t>((base_red + c.red_weight * seen) * 65535.0));
}

INSTANTIATE_TEST_SUITE_P(
    Gains, GainsWeightTest,
    ::testing::Values(WeightCase{"loud_base", true, 5, true, 0, 0},
                      WeightCase{"loud_bin_161", true, 161, false, 10, 0},
                      WeightCase{"loud_bin_141", true, 141, false, 10, 0},
                      WeightCase{"loud_bin_55", true, 55, false, 2, 2},
                      WeightCase{"loud_bin_123", true, 123, false, 0, 4},
                      WeightCase{"loud_smoothed_bin_20", true, 20, true, 4, 0},
                      WeightCase{"loud_smoothed_bin_16", true, 16, true, 4, 5},
                      WeightCase{"loud_smoothed_bin_10", true, 10, true, 0, 10},
                      WeightCase{"quiet_base", false, 5, false, 0, 0},
                      WeightCase{"quiet_bin_16", false, 16, false, 25, 15},
                      WeightCase{"quiet_ignores_bin_161", false, 161, false, 0, 0},
                      WeightCase{"quiet_ignores_bin_55", false, 55, false, 0, 0},
                      WeightCase{"quiet_ignores_bin_10", false, 10, false, 0, 0}),
    [](const ::testing::TestParamInfo<WeightCase>& info) { return std::string(info.param.name); });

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
