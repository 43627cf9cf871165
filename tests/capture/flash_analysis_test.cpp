// The flash analysis on small synthetic sequences whose answers are known
// from the three-flashes rule, and the report made of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/capture/flash_analysis.h"
#include "platform/capture/flash_report.h"

namespace capture {
namespace {

// 256 x 192: the 10 degree field is 85.25 x 64 pixels, a quarter of it 1364.
constexpr int kWidth = 256;
constexpr int kHeight = 192;
constexpr int kFps = 60;
constexpr int kFieldArea = 85 * 64;

struct Colour {
    uint8_t r, g, b;
};
constexpr Colour kBlack = {0, 0, 0};
constexpr Colour kWhite = {255, 255, 255};
constexpr Colour kRed = {255, 0, 0};
// sRGB 127 is linear 0.2122, as near as a grey comes to pure red's luminance 0.2126.
constexpr Colour kGreyAsBrightAsRed = {127, 127, 127};

struct Patch {
    int x, y, width, height;
};
constexpr Patch kWhole = {0, 0, kWidth, kHeight};

// A patch of about `share` of the field, square, with its top left at x, y.
Patch share_of_field(double share, int x, int y)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(share * kFieldArea)));
    return {x, y, side, side};
}

// On for the first half of each period of a square wave at `hertz`, at frame n.
bool square_wave(int n, int hertz)
{
    return (n * 2 * hertz / kFps) % 2 == 0;
}

RgbImage picture(Colour background, Colour colour, const std::vector<Patch>& patches)
{
    RgbImage image{kWidth, kHeight, std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 3)};
    for (int i = 0; i < kWidth * kHeight; ++i) {
        image.rgb[3 * i] = background.r;
        image.rgb[3 * i + 1] = background.g;
        image.rgb[3 * i + 2] = background.b;
    }
    for (const Patch& patch : patches) {
        for (int y = patch.y; y < patch.y + patch.height; ++y) {
            for (int x = patch.x; x < patch.x + patch.width; ++x) {
                uint8_t* p = image.rgb.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
                p[0] = colour.r;
                p[1] = colour.g;
                p[2] = colour.b;
            }
        }
    }
    return image;
}

// Patches flipping between two colours at `hertz` on a black background.
std::function<RgbImage(int)> flip(Colour on, Colour off, int hertz, std::vector<Patch> patches = {kWhole})
{
    return [=](int n) { return picture(kBlack, square_wave(n, hertz) ? on : off, patches); };
}

// A strong red (sRGB R 200) whose green and blue drift between 72 and 80 at
// `hertz`, across the edge of saturation (R >= 4 (G + B) in linear light at
// 76): its (R - G - B) x 320 moves by 8 of the 20 a red transition needs,
// but strictly read it drops to 0 and back at each crossing.
std::function<RgbImage(int)> saturation_drift(int hertz)
{
    return [=](int n) {
        const double phase = 2.0 * 3.14159265358979 * hertz * n / kFps;
        const auto level = static_cast<uint8_t>(std::lround(76.0 + 4.0 * std::sin(phase)));
        return picture({200, level, level}, kBlack, {});
    };
}

// The most flashes within any one second of `seconds` of frames at 60 fps.
FlashCounts most_flashes(const std::function<RgbImage(int)>& frame, int seconds)
{
    FlashAnalysis analysis(kWidth, kHeight, kFps);
    FlashCounts most;
    for (int n = 0; n < seconds * kFps; ++n) {
        const RgbImage image = frame(n);
        const FlashCounts counts = analysis.add_frame(image.rgb.data(), n * 1000 / kFps);
        most.general = std::max(most.general, counts.general);
        most.red = std::max(most.red, counts.red);
        most.red_strict = std::max(most.red_strict, counts.red_strict);
    }
    return most;
}

TEST(FlashAnalysis, KnownSequencesGiveTheirFlashesASecond)
{
    struct Case {
        const char* name;
        std::function<RgbImage(int)> frame;
        int general, red, red_strict;
    };
    const Case cases[] = {
        {"2 Hz full-area flash", flip(kWhite, kBlack, 2), 2, 0, 0},
        {"3 Hz full-area flash", flip(kWhite, kBlack, 3), 3, 0, 0},
        {"4 Hz full-area flash", flip(kWhite, kBlack, 4), 4, 0, 0},
        {"10 Hz over 15 % of the field", flip(kWhite, kBlack, 10, {share_of_field(0.15, 100, 60)}), 0, 0, 0},
        {"10 Hz over 40 % of the field", flip(kWhite, kBlack, 10, {share_of_field(0.40, 100, 60)}), 10, 0, 0},
        {"two 15 % patches a field apart", flip(kWhite, kBlack, 10,
                                                 {share_of_field(0.15, 0, 0), share_of_field(0.15, 210, 150)}),
         0, 0, 0},
        {"two 15 % patches in one field", flip(kWhite, kBlack, 10,
                                                {share_of_field(0.15, 100, 60), share_of_field(0.15, 140, 60)}),
         10, 0, 0},
        {"slow red fade", [](int n) {
             const auto level = static_cast<uint8_t>(std::min(255, n * 255 / (2 * kFps)));
             return picture({level, 0, 0}, kBlack, {});
         }, 0, 0, 0},
        {"saturated red flip at 10 Hz", flip(kRed, kBlack, 10), 10, 10, 10},
        {"grey and red of equal luminance at 10 Hz", flip(kGreyAsBrightAsRed, kRed, 10), 0, 10, 10},
        {"grey and pink of equal luminance at 10 Hz: pink is no saturated red", flip({180, 180, 180}, {255, 150, 150}, 10),
         0, 0},
        {"white and 0.87 at 10 Hz: the darker state is not below 0.8", flip(kWhite, {240, 240, 240}, 10), 0, 0, 0},
        {"white and 0.75 at 10 Hz", flip(kWhite, {225, 225, 225}, 10), 10, 0, 0},
        {"changes under 0.1 at 10 Hz", flip({150, 150, 150}, {160, 160, 160}, 10), 0, 0, 0},
        {"dim red flips by less than 20", flip({60, 0, 0}, kBlack, 10), 0, 0, 0},
        {"red drifting across the edge of saturation at 5 Hz: only the strict reading sees it", saturation_drift(5),
         0, 0, 5},
        {"... and at 1 Hz, slow enough for both", saturation_drift(1), 0, 0, 1},
    };
    for (const Case& c : cases) {
        const FlashCounts most = most_flashes(c.frame, 3);
        EXPECT_EQ(most.general, c.general) << c.name;
        EXPECT_EQ(most.red, c.red) << c.name;
        EXPECT_EQ(most.red_strict, c.red_strict) << c.name;
    }
}

TEST(FlashAnalysis, AFlashCountsWithinTheSecondsThatHoldItsTwoTransitions)
{
    // One white frame in black: one flash, gone from the count a second later.
    FlashAnalysis analysis(kWidth, kHeight, kFps);
    const RgbImage black = picture(kBlack, kBlack, {});
    const RgbImage white = picture(kBlack, kWhite, {kWhole});
    std::vector<int> counts;
    for (int n = 0; n < 3 * kFps; ++n) {
        counts.push_back(analysis.add_frame((n == 30 ? white : black).rgb.data(), n * 1000 / kFps).general);
    }
    EXPECT_EQ(counts[30], 0) << "half a flash";
    EXPECT_EQ(counts[31], 1);
    EXPECT_EQ(counts[89], 1) << "the second from frame 30 on";
    EXPECT_EQ(counts[90], 0);
}

TEST(FlashReport, SecondsGetTheirMostFlashesAndTheRunItsVerdictAndFile)
{
    const std::string csv = (std::filesystem::path(testing::TempDir()) / "flash-report.csv").string();
    FlashReport report(kFps, csv);
    ASSERT_TRUE(report.open());
    // 4 Hz for two seconds, then still; a busy wait of three seconds after frame 239.
    for (int n = 0; n < 5 * kFps; ++n) {
        const RgbImage image = picture(kBlack, n < 2 * kFps && square_wave(n, 4) ? kWhite : kBlack, {kWhole});
        const int64_t time_ms = n * 1000 / kFps + (n >= 4 * kFps ? 3000 : 0);
        report.add_frame(image, 100 + n, time_ms);
    }
    ASSERT_TRUE(report.finish());
    EXPECT_FALSE(report.passed());

    std::ifstream file(csv);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(),
              "second,first_frame,general_flashes,red_flashes,strict_red_flashes\n"
              "0,100,3,0,0\n"  // the first picture is no transition: 7 in the first second
              "1,160,4,0,0\n"
              "2,220,3,0,0\n"
              "3,280,0,0,0\n"
              "4,,0,0,0\n"
              "5,,0,0,0\n"
              "6,,0,0,0\n"
              "7,340,0,0,0\n");
    const std::string summary = report.summary();
    EXPECT_NE(summary.find("8 s, 300 frames from frame 100 at 60 fps"), std::string::npos) << summary;
    EXPECT_NE(summary.find("general     flashes a second: most 4, median 0, more than 3 in 12.5 % of the seconds"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("FAIL"), std::string::npos) << summary;

    // Strictly read red alone fails a run.
    FlashReport strict(kFps, "");
    const std::function<RgbImage(int)> drift = saturation_drift(5);
    for (int n = 0; n < 2 * kFps; ++n) {
        strict.add_frame(drift(n), n, n * 1000 / kFps);
    }
    EXPECT_FALSE(strict.passed());
    const std::string strict_summary = strict.summary();
    EXPECT_NE(strict_summary.find("red         flashes a second: most 0"), std::string::npos) << strict_summary;
    EXPECT_NE(strict_summary.find("red strict  flashes a second: most 5"), std::string::npos) << strict_summary;

    EXPECT_EQ(FlashReport(kFps, "").summary(), "flash report: no frames were analysed\n");
    FlashReport unwritable(kFps, "/nonexistent-folder/report.csv");
    EXPECT_FALSE(unwritable.open());
    EXPECT_NE(unwritable.error().find("/nonexistent-folder/report.csv"), std::string::npos);
}

}  // namespace
}  // namespace capture
