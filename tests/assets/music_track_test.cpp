// The generated music track: its format and length, and that it drives the
// show's loudness test and gains through their whole range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "music_analysis.h"

namespace {

constexpr double kFramesPerSecond = 60.0;

// The analysis itself, on steady tones at bin centres, where the show's
// formulas can be worked out by hand.
struct ToneCase {
    const char* name;
    double amplitude_bin5, amplitude_bin16;
    bool loud;
    unsigned grey, red;
};

class AnalysisOfTones : public ::testing::TestWithParam<ToneCase> {};

TEST_P(AnalysisOfTones, GivesTheShowsReadings)
{
    const ToneCase& c = GetParam();
    std::vector<float> mono(44100);
    for (size_t n = 0; n < mono.size(); ++n) {
        const double t = 2.0 * std::numbers::pi * double(n) / 2048.0;
        mono[n] = static_cast<float>(c.amplitude_bin5 * std::sin(5 * t) + c.amplitude_bin16 * std::sin(16 * t));
    }
    EXPECT_NEAR(spectrum_at(mono, 1000)[5], c.amplitude_bin5 / 2, 1e-4);
    EXPECT_NEAR(spectrum_at(mono, 1000)[16], c.amplitude_bin16 / 2, 1e-4);
    // Half a second in, the smoothed bins have long settled.
    const FrameReading r = follow_track(mono, 44100, kFramesPerSecond).at(30);
    EXPECT_EQ(r.loud, c.loud);
    EXPECT_NEAR(double(r.grey), double(c.grey), 30.0);
    EXPECT_NEAR(double(r.red), double(c.red), 30.0);
}

INSTANTIATE_TEST_SUITE_P(
    Tones, AnalysisOfTones,
    ::testing::Values(
        // quiet: grey 15 f5 + 25 f16, red 9 f5 + 15 f16
        ToneCase{"soft_low_tone", 0.01, 0.0, false, 4915, 2949},
        ToneCase{"middle_tone_alone", 0.0, 0.04, false, 32767, 19660},
        // loud: grey 2 s5 + 4 s16, red 3 s5 + 5 s16
        ToneCase{"low_and_middle_tones", 0.04, 0.04, true, 7864, 10485},
        ToneCase{"silence", 0.0, 0.0, false, 0, 0},
        ToneCase{"half_scale_low_tone", 0.5, 0.0, true, 32767, 49151}),
    [](const auto& info) { return std::string(info.param.name); });

class MusicTrack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        track_ = new TrackInfo(read_track(OMBRIX_MUSIC_FILE));
        if (track_->opened) {
            readings_ = new std::vector<FrameReading>(follow_track(track_->mono, track_->rate, kFramesPerSecond));
        }
    }
    static void TearDownTestSuite()
    {
        delete track_;
        delete readings_;
        track_ = nullptr;
        readings_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(track_->opened) << "cannot open " << OMBRIX_MUSIC_FILE;
    }

    static TrackInfo* track_;
    static std::vector<FrameReading>* readings_;
};

TrackInfo* MusicTrack::track_ = nullptr;
std::vector<FrameReading>* MusicTrack::readings_ = nullptr;

// The longest stretch of consecutive readings for which `holds` is true, in seconds.
template <typename Predicate>
double longest_stretch(const std::vector<FrameReading>& readings, Predicate holds)
{
    size_t longest = 0, current = 0;
    for (const FrameReading& r : readings) {
        current = holds(r) ? current + 1 : 0;
        longest = std::max(longest, current);
    }
    return double(longest) / kFramesPerSecond;
}

template <typename Predicate>
double share(const std::vector<FrameReading>& readings, Predicate holds)
{
    return double(std::count_if(readings.begin(), readings.end(), holds)) / double(readings.size());
}

// Stretches of at least `seconds` in which `holds` is true throughout.
template <typename Predicate>
int stretches_of(const std::vector<FrameReading>& readings, double seconds, Predicate holds)
{
    const auto frames = static_cast<size_t>(seconds * kFramesPerSecond);
    int count = 0;
    size_t current = 0;
    for (const FrameReading& r : readings) {
        current = holds(r) ? current + 1 : 0;
        count += current == frames ? 1 : 0;
    }
    return count;
}

TEST_F(MusicTrack, IsStereoAt44100HzAndOutlastsTheShow)
{
    EXPECT_EQ(track_->rate, 44100);
    EXPECT_EQ(track_->channels, 2);
    EXPECT_GE(track_->seconds, 1100.0);
    EXPECT_NEAR(double(track_->mono.size()) / 44100.0, track_->seconds, 0.01);
}

TEST_F(MusicTrack, SoundsFromTheStartAndStaysBelowFullScale)
{
    // The first frames of the show already see music, and the decoded sound
    // never reaches full scale, where a player converting to 16 bits would
    // clip it (the mix is limited with headroom for the codec's overshoot).
    const std::vector<double> first_second = spectrum_at(track_->mono, 22050);
    double energy = 0.0;
    for (double m : first_second) {
        energy += m;
    }
    EXPECT_GT(energy, 0.05);
    const auto [low, high] = std::minmax_element(track_->mono.begin(), track_->mono.end());
    EXPECT_GT(*low, -1.0f);
    EXPECT_LT(*high, 1.0f);
}

TEST_F(MusicTrack, LoudAndQuietStretchesTakeTurns)
{
    const auto loud = [](const FrameReading& r) { return r.loud; };
    const auto quiet = [](const FrameReading& r) { return !r.loud; };
    const double loud_share = share(*readings_, loud);
    std::printf("loud share %.3f, quiet share %.3f, quiet stretches of 5 s: %d, loud stretches of 5 s: %d\n",
                loud_share, 1.0 - loud_share, stretches_of(*readings_, 5.0, quiet),
                stretches_of(*readings_, 5.0, loud));
    EXPECT_GT(loud_share, 0.4);
    EXPECT_LT(loud_share, 0.9);
    // Whole passages of each kind, spread over the track.
    EXPECT_GE(stretches_of(*readings_, 5.0, quiet), 8);
    EXPECT_GE(stretches_of(*readings_, 5.0, loud), 8);
}

struct GainCase {
    const char* name;
    unsigned FrameReading::*gain;
};

class MusicGains : public MusicTrack, public ::testing::WithParamInterface<GainCase> {};

TEST_P(MusicGains, MoveThroughTheirRangeWithoutSticking)
{
    const unsigned FrameReading::*gain = GetParam().gain;
    const auto dark = [gain](const FrameReading& r) { return r.*gain == 0; };
    const auto saturated = [gain](const FrameReading& r) { return r.*gain == 65535; };
    const auto middle = [gain](const FrameReading& r) { return r.*gain > 8192 && r.*gain < 57344; };
    std::printf("%s gain: at 0 %.3f (longest %.1f s), at 65535 %.3f (longest %.1f s), in the middle %.3f\n",
                GetParam().name, share(*readings_, dark), longest_stretch(*readings_, dark),
                share(*readings_, saturated), longest_stretch(*readings_, saturated), share(*readings_, middle));
    EXPECT_LT(share(*readings_, dark), 0.1);
    EXPECT_LT(share(*readings_, saturated), 0.15);
    EXPECT_LT(longest_stretch(*readings_, dark), 4.0);
    EXPECT_LT(longest_stretch(*readings_, saturated), 4.0);
    EXPECT_GT(share(*readings_, middle), 0.5);
}

// The value below which `share` of the readings' gains lie.
unsigned percentile(const std::vector<FrameReading>& readings, const unsigned FrameReading::*gain, double share)
{
    std::vector<unsigned> gains;
    for (const FrameReading& r : readings) {
        gains.push_back(r.*gain);
    }
    const size_t at = std::min(gains.size() - 1, static_cast<size_t>(share * double(gains.size())));
    std::nth_element(gains.begin(), gains.begin() + static_cast<std::ptrdiff_t>(at), gains.end());
    return gains[at];
}

// The gains pulse with the music: a gain held near one value in the middle
// would pass the shares above and still leave the picture flat.
TEST_P(MusicGains, SpreadOverTheirRange)
{
    const unsigned FrameReading::*gain = GetParam().gain;
    const unsigned p5 = percentile(*readings_, gain, 0.05);
    const unsigned p25 = percentile(*readings_, gain, 0.25);
    const unsigned p75 = percentile(*readings_, gain, 0.75);
    const unsigned p95 = percentile(*readings_, gain, 0.95);
    std::printf("%s gain percentiles 5/25/50/75/95: %u %u %u %u %u\n", GetParam().name, p5, p25,
                percentile(*readings_, gain, 0.5), p75, p95);
    EXPECT_GE(p75 - p25, 8192u) << "the middle half of the frames spans an eighth of the range";
    EXPECT_GE(p95 - p5, 32768u) << "nine frames in ten span half of it";
}

INSTANTIATE_TEST_SUITE_P(GreyAndRed, MusicGains,
                         ::testing::Values(GainCase{"grey", &FrameReading::grey}, GainCase{"red", &FrameReading::red}),
                         [](const auto& info) { return std::string(info.param.name); });

// With brighter off the show looks alive: the grey picture at around a
// third to a half of full gain for half the show, seldom dark (quiet breaks
// may be, the opening seconds not), seldom saturated.
TEST_F(MusicTrack, KeepsTheGreyPictureBrightButSeldomSaturated)
{
    const std::vector<FrameReading>& r = *readings_;
    const unsigned median = percentile(r, &FrameReading::grey, 0.5);
    const double dark = share(r, [](const FrameReading& f) { return f.grey < 8000; });
    const double saturated = share(r, [](const FrameReading& f) { return f.grey == 65535; });
    std::printf("grey: median %u, under 8000 %.3f, saturated %.3f\n", median, dark, saturated);
    EXPECT_GE(median, 20000u);
    EXPECT_LE(median, 32000u);
    EXPECT_LE(dark, 0.10);
    EXPECT_LE(saturated, 0.02);

    // The first five seconds (after the first quarter second, in which the
    // smoothing settles) are lit most of the time.
    const std::vector<FrameReading> opening(r.begin() + 15, r.begin() + 5 * 60);
    const double opening_dark = share(opening, [](const FrameReading& f) { return f.grey < 8000; });
    std::printf("grey in the first five seconds: under 8000 %.3f, median %u\n", opening_dark,
                percentile(opening, &FrameReading::grey, 0.5));
    EXPECT_LE(opening_dark, 0.2);
}

}  // namespace
