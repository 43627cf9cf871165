// The gentle smoothing of presented pictures on its own: in time, not in
// frames, and true to every pixel layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/emulated/gentle_kernels.h"
#include "platform/emulated/gentle_presentation.h"

namespace emulated {
namespace {

// A surface's pixel memory with padded rows, filled with one pixel value
// (little-endian, bytes_per_pixel bytes).
struct Memory {
    Memory(int width, int height, int bits_per_pixel, uint32_t value)
        : width(width), height(height), bits_per_pixel(bits_per_pixel),
          pitch(width * ((bits_per_pixel + 7) / 8) + 12), bytes(static_cast<size_t>(pitch) * height)
    {
        const int size = (bits_per_pixel + 7) / 8;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int i = 0; i < size; ++i) {
                    bytes[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * size + i] =
                        static_cast<uint8_t>(value >> (8 * i));
                }
            }
        }
    }
    Pixels pixels() const { return {bytes.data(), width, height, pitch, bits_per_pixel}; }

    int width, height, bits_per_pixel, pitch;
    std::vector<uint8_t> bytes;
};

uint32_t first_pixel(const Pixels& shown)
{
    uint32_t value = 0;
    std::memcpy(&value, shown.data, static_cast<size_t>((shown.bits_per_pixel + 7) / 8));
    return value;
}

TEST(GentlePresentation, AStepComesThroughAlikeAtEveryFrameRate)
{
    // The clock readings of a virtual clock at each rate: whole milliseconds.
    for (const int fps : {30, 60, 75, 144}) {
        SCOPED_TRACE(fps);
        const Memory black(1, 1, 32, 0x00000000);
        const Memory white(1, 1, 32, 0x00FFFFFF);
        GentleSmoothing smoothing;
        Rect region;
        EXPECT_EQ(first_pixel(smoothing.smooth(black.pixels(), {0, 0, 1, 1}, 5000, region)), 0u)
            << "the first picture passes as it is";
        for (int frame = 1; frame <= 2 * fps; ++frame) {
            const uint32_t now = 5000 + static_cast<uint32_t>(frame * 1000 / fps);
            const uint32_t shown = first_pixel(smoothing.smooth(white.pixels(), {0, 0, 1, 1}, now, region));
            const double t = (now - 5000.0) / kGentleStageTimeConstantMs;
            const double expected = 255.0 * (1.0 - std::exp(-t) * (1.0 + t));  // two stages in series
            ASSERT_NEAR(static_cast<double>(shown & 0xFF), expected, 1.5) << "at " << now - 5000 << " ms";
            ASSERT_EQ(shown & 0xFF, (shown >> 16) & 0xFF);
        }
    }
}

TEST(GentlePresentation, TheStepsRoundAsTheProcessorsRoundingMultipliesDo)
{
    // Vector builds of the rows must give these, bit for bit.
    struct Case {
        int32_t difference, share, product, step;
    };
    const Case cases[] = {
        {0, 32767, 0, 0},
        {32640, 32767, 32639, 32639},     // the largest move
        {-32640, 32767, -32639, -32639},
        {1, 16384, 1, 1},                 // a half rounds up
        {-1, 16384, 0, -1},               // ... upwards for a fall too; the step still moves
        {3, 5461, 0, 1},                  // rounds to nothing: one unit towards the target
        {-3, 5461, 0, -1},
        {1000, 1000, 31, 31},             // 30.52 to the nearest
        {-1000, 1000, -31, -31},
        {200, 12055, 74, 74},             // the largest lag, (1/e of a stage)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.difference << " x " << c.share);
        EXPECT_EQ(gentle_product(c.difference, c.share), c.product);
        EXPECT_EQ(gentle_step(c.difference, c.share), c.step);
    }
    // The shares: nothing after no time, the lag's peak one time constant on, the old picture gone at last.
    EXPECT_EQ(gentle_shares(0).towards, 0);
    EXPECT_EQ(gentle_shares(0).lag, 0);
    // (The decay in whole milliseconds, (1 - 1/T)^ms, is a little faster than exp(-ms/T).)
    EXPECT_NEAR(gentle_shares(kGentleStageTimeConstantMs).lag, 32768 * std::exp(-1.0), 40);
    EXPECT_NEAR(gentle_shares(16).towards, 32768 * (1 - std::exp(-16.0 / kGentleStageTimeConstantMs)), 20);
    EXPECT_EQ(gentle_shares(100000).towards, 32767);
    EXPECT_EQ(gentle_shares(100000).lag, 0);
}

TEST(GentlePresentation, FastFlickerIsCutToAFewLevelsAtEveryFrameRate)
{
    // Black and white at about 5 Hz (whole frames each way), in the 3 to 10
    // Hz where flashes matter most: two stages in series leave about 1.6 %
    // of it (about +-2.6 levels); one stage of the same response would leave
    // four times as much.
    for (const int fps : {30, 60, 75, 144}) {
        SCOPED_TRACE(fps);
        const Memory black(1, 1, 32, 0x00000000);
        const Memory white(1, 1, 32, 0x00FFFFFF);
        GentleSmoothing smoothing;
        Rect region;
        int lowest = 255, highest = 0;
        for (int frame = 0; frame < 10 * fps; ++frame) {
            const uint32_t now = static_cast<uint32_t>(frame * 1000 / fps);
            const bool on = (frame / ((fps + 5) / 10)) % 2 == 1;
            const uint32_t shown =
                first_pixel(smoothing.smooth((on ? white : black).pixels(), {0, 0, 1, 1}, now, region)) & 0xFF;
            if (now >= 5000) {
                lowest = std::min(lowest, static_cast<int>(shown));
                highest = std::max(highest, static_cast<int>(shown));
            }
        }
        EXPECT_LE(highest - lowest, 7);
        EXPECT_NEAR((highest + lowest) / 2.0, 127.5, 3.0);
    }
}

TEST(GentlePresentation, EachLayoutKeepsItsChannelsApartAndReachesAStillPictureExactly)
{
    struct Case {
        int bits_per_pixel;
        uint32_t from, to;  // pixel values as the surface holds them
        std::vector<int> shifts, widths;  // of the channels to check
    };
    const Case cases[] = {
        // (Every still picture with green and blue above red's floor.)
        {32, 0xFF10E040, 0x00F07090, {0, 8, 16, 24}, {8, 8, 8, 8}},
        {24, 0x10E040, 0xF07090, {0, 8, 16}, {8, 8, 8}},
        {16, 0x07E0, 0xFB3F, {0, 5, 11}, {5, 6, 5}},  // green only -> red and blue, green at red's floor
        {15, 0x03FF, 0x7C00 | 0x01A0 | 0x0D, {0, 5, 10}, {5, 5, 5}},  // green and blue -> red, at its floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits_per_pixel);
        // A 3 x 2 region one pixel in from the top left of a larger surface.
        const Memory from(5, 4, c.bits_per_pixel, c.from);
        const Memory to(5, 4, c.bits_per_pixel, c.to);
        const Rect inside = {1, 1, 3, 2};
        GentleSmoothing smoothing;
        Rect region;
        smoothing.smooth(from.pixels(), inside, 0, region);

        // A response time later every channel is 63 % of the way, on its own.
        const Pixels once = smoothing.smooth(to.pixels(), inside, kGentleResponseMs, region);
        EXPECT_EQ(region.x, 0);
        EXPECT_EQ(region.width, 3);
        EXPECT_EQ(region.height, 2);
        EXPECT_EQ(once.bits_per_pixel, c.bits_per_pixel);
        const uint32_t shown = first_pixel(once);
        for (size_t i = 0; i < c.shifts.size(); ++i) {
            const uint32_t mask = (1u << c.widths[i]) - 1;
            const double a = (c.from >> c.shifts[i]) & mask;
            const double b = (c.to >> c.shifts[i]) & mask;
            EXPECT_NEAR((shown >> c.shifts[i]) & mask, a + (b - a) * (1.0 - std::exp(-1.0)), 1.0) << "channel " << i;
        }

        // Held still, the picture comes through to the last bit, in every pixel.
        Pixels still = once;
        for (uint32_t now = kGentleResponseMs; now < 20000; now += 16) {
            still = smoothing.smooth(to.pixels(), inside, now, region);
        }
        const int bytes = (c.bits_per_pixel + 7) / 8;
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(std::memcmp(still.data + static_cast<size_t>(y) * still.pitch,
                                  to.bytes.data() + static_cast<size_t>(y + 1) * to.pitch + bytes, 3 * bytes), 0)
                << "row " << y;
        }
    }
}

TEST(GentlePresentation, TimeWithoutAClockReadingChangesNothingAndANewSizeStartsAfresh)
{
    const Memory black(4, 2, 32, 0x00000000);
    const Memory white(4, 2, 32, 0x00FFFFFF);
    GentleSmoothing smoothing;
    Rect region;
    smoothing.smooth(black.pixels(), {0, 0, 4, 2}, 100, region);
    EXPECT_EQ(first_pixel(smoothing.smooth(white.pixels(), {0, 0, 4, 2}, 100, region)), 0u)
        << "a present at the same reading adds nothing";
    EXPECT_EQ(first_pixel(smoothing.smooth(white.pixels(), {0, 0, 2, 2}, 116, region)), 0x00FFFFFFu)
        << "a region of another size is shown as it is";
    EXPECT_EQ(first_pixel(smoothing.smooth(black.pixels(), {0, 0, 2, 2}, 116 + 40 * kGentleStageTimeConstantMs, region)),
              0u)
        << "after a long wait the new picture replaces the old";
    smoothing.restart();
    EXPECT_EQ(first_pixel(smoothing.smooth(white.pixels(), {0, 0, 2, 2}, 0, region)), 0x00FFFFFFu);
}

TEST(GentlePresentation, GreenAndBlueAreRaisedToTheFloorOfTheShownRedAndNothingElseChanges)
{
    // A still picture of one pixel value across a row long enough for every
    // set's vectors and a tail, shown as it is but for the floor.
    struct Case {
        int bits_per_pixel;
        uint32_t stored, shown;  // little-endian pixel values
    };
    const Case cases[] = {
        {32, 0xAAFF0000, 0xAAFF6464},  // full red: green and blue 100; red and the byte not shown kept
        {32, 0x00FF7030, 0x00FF7064},  // green above the floor is kept
        {32, 0x00010000, 0x00010101},  // the darkest red has a floor too
        {32, 0x00000000, 0x00000000},  // black stays black
        {32, 0x000000FF, 0x000000FF},  // no red, no floor
        {24, 0xFF0000, 0xFF6464},
        {24, 0x806400, 0x806432},      // red 128: floor 50 for blue, green above it
        {16, 0xF800, 0xFB2D},          // 31, 0, 0 -> 31, 25, 13
        {16, 0x0800, 0x0821},          // 1, 0, 0 -> 1, 1, 1
        {16, 0x001F, 0x001F},
        {15, 0x7C00, 0x7DAD},          // 31, 0, 0 -> 31, 13, 13
        {15, 0x7C1F, 0x7DBF},          // blue above the floor is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits_per_pixel << " bits, " << std::hex << c.stored);
        const int width = 77;
        const Memory picture(width + 2, 2, c.bits_per_pixel, c.stored);
        const Rect inside = {1, 1, width, 1};
        GentleSmoothing smoothing;
        Rect region;
        const int bytes = (c.bits_per_pixel + 7) / 8;
        const uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
        for (const uint32_t now : {0u, 16u, 5000u}) {  // the first present, and held still
            const Pixels shown = smoothing.smooth(picture.pixels(), inside, now, region);
            for (int x = 0; x < width; ++x) {
                uint32_t value = 0;
                std::memcpy(&value, shown.data + static_cast<size_t>(x) * bytes, static_cast<size_t>(bytes));
                ASSERT_EQ(value & mask, c.shown) << "pixel " << x << " at " << now << " ms";
            }
        }
    }
}

// The filter's scalar definition (the oracle of every set of rows): both
// stages of every channel, pixel by pixel in the picture's order, moved by
// gentle_channel; the second stage shown rounded to whole levels, green and
// blue at least gentle_red_floor of the shown red.
class ReferenceSmoothing {
public:
    std::vector<uint8_t> smooth(const Pixels& pixels, const Rect& region, uint32_t now_ms)
    {
        const int bytes_per_pixel = (pixels.bits_per_pixel + 7) / 8;
        const bool words = bytes_per_pixel == 2;
        const size_t channels = static_cast<size_t>(region.width) * (words ? 3 : bytes_per_pixel) * region.height;
        const bool afresh = first_.size() != channels || pixels.bits_per_pixel != bits_per_pixel_;
        // Red, green and blue of a 16-bit pixel.
        const int shifts[3] = {pixels.bits_per_pixel == 16 ? 11 : 10, 5, 0};
        const uint32_t masks[3] = {0x1F, pixels.bits_per_pixel == 16 ? 0x3Fu : 0x1Fu, 0x1F};
        std::vector<int32_t> targets;
        for (int y = 0; y < region.height; ++y) {
            const uint8_t* row = pixels.data + static_cast<size_t>(region.y + y) * pixels.pitch +
                                 static_cast<size_t>(region.x) * bytes_per_pixel;
            for (int x = 0; x < region.width; ++x) {
                const uint32_t word = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
                for (int c = 0; c < (words ? 3 : bytes_per_pixel); ++c) {
                    const uint32_t level = words ? (word >> shifts[c]) & masks[c] : row[x * bytes_per_pixel + c];
                    targets.push_back(static_cast<int32_t>(level) << kGentleLevelShift);
                }
            }
        }
        if (afresh) {
            first_.assign(targets.begin(), targets.end());
            second_ = first_;
            bits_per_pixel_ = pixels.bits_per_pixel;
        }
        const GentleShares shares = gentle_shares(afresh ? 0 : now_ms - last_ms_);
        last_ms_ = now_ms;
        const GentleRedFloor green_floor = pixels.bits_per_pixel == 16 ? kGentleRedFloor565Green : kGentleRedFloor5;
        const size_t per_pixel = words ? 3 : static_cast<size_t>(bytes_per_pixel);
        std::vector<uint8_t> out;
        for (size_t i = 0; i < channels; i += per_pixel) {
            int32_t levels[4] = {};
            for (size_t c = 0; c < per_pixel; ++c) {
                gentle_channel(targets[i + c], first_[i + c], second_[i + c], shares);
                levels[c] = gentle_level(second_[i + c]);
            }
            if (!words) {  // B, G, R (and one not shown)
                const int32_t floor = gentle_red_floor(levels[2], kGentleRedFloor8);
                levels[0] = std::max(levels[0], floor);
                levels[1] = std::max(levels[1], floor);
                for (size_t c = 0; c < per_pixel; ++c) {
                    out.push_back(static_cast<uint8_t>(levels[c]));
                }
                continue;
            }
            // Red, green, blue.
            levels[1] = std::max(levels[1], gentle_red_floor(levels[0], green_floor));
            levels[2] = std::max(levels[2], gentle_red_floor(levels[0], kGentleRedFloor5));
            uint32_t result = 0;
            for (int c = 0; c < 3; ++c) {
                result |= static_cast<uint32_t>(levels[c]) << shifts[c];
            }
            out.push_back(static_cast<uint8_t>(result));
            out.push_back(static_cast<uint8_t>(result >> 8));
        }
        return out;
    }

private:
    std::vector<int16_t> first_, second_;
    int bits_per_pixel_ = 0;
    uint32_t last_ms_ = 0;
};

std::vector<const GentleKernels*> gentle_kernel_sets()
{
    std::vector<const GentleKernels*> sets;
    for (const GentleKernels* const* set = runnable_gentle_kernels(); *set != nullptr; ++set) {
        sets.push_back(*set);
    }
    return sets;
}

std::string gentle_set_name(const ::testing::TestParamInfo<const GentleKernels*>& info)
{
    return info.param->instruction_set;
}

class GentleKernelsTest : public ::testing::TestWithParam<const GentleKernels*> {
protected:
    void SetUp() override { ASSERT_TRUE(choose_gentle_kernels(GetParam()->instruction_set)); }
    void TearDown() override { choose_gentle_kernels(gentle_kernel_sets().back()->instruction_set); }
};

// A pixel value of a layout: a strong red with a little green and blue, for
// the floor to raise.
uint32_t reddish(int bits_per_pixel, std::mt19937& random)
{
    const uint32_t red = 128 + random() % 128, green = random() % 64, blue = random() % 64;
    switch (bits_per_pixel) {
    case 16:
        return (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3;
    case 15:
        return (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3;
    default:
        return random() % 256 << 24 | red << 16 | green << 8 | blue;
    }
}

// Random pictures at random intervals (none, short, a frame, either side of
// the share of half a step, long, and long enough to replace the picture), in
// every layout, for region widths with
// every tail a set of rows leaves, inside a larger surface with padded rows:
// every pixel as the scalar definition has it, frame after frame. Some
// pictures are all strong reds, which the floor raises in every pixel.
TEST_P(GentleKernelsTest, EveryLayoutShowsThePixelsOfTheScalarDefinition)
{
    std::mt19937 random(2024);
    const uint32_t intervals[] = {0, 0, 1, 2, 7, 16, 17, 33, 100, 172, 173, 250, 537, 2000, 10000};
    // Every width up to the layout's widest short row, and a long one. The
    // 24-bit rows' floor goes by three vectors of bytes at a time (up to 64
    // pixels a step), then single vectors, one overlapping the last, and
    // the last pixels one by one: up to 200 pixels every end of a row comes
    // after none, one and two steps.
    struct Layout {
        int bits_per_pixel;
        int widest_short_row;
    };
    const Layout layouts[] = {{32, 72}, {24, 200}, {16, 72}, {15, 72}};
    for (const Layout& layout : layouts) {
        const int bits_per_pixel = layout.bits_per_pixel;
        const int bytes_per_pixel = (bits_per_pixel + 7) / 8;
        std::vector<int> widths;
        for (int w = 1; w <= layout.widest_short_row; ++w) {
            widths.push_back(w);
        }
        widths.push_back(1283);
        for (const int width : widths) {
            SCOPED_TRACE(std::to_string(bits_per_pixel) + " bits, " + std::to_string(width) + " pixels wide");
            const Rect region = {3, 1, width, 3};
            Memory surface(width + 5, 5, bits_per_pixel, 0);
            GentleSmoothing smoothing;
            ReferenceSmoothing reference;
            uint32_t now = 1000;
            for (int frame = 0; frame < 12; ++frame) {
                // Mostly small changes (a picture fading), sometimes any value
                // or strong reds.
                if (frame % 4 == 1) {
                    for (size_t at = 0; at + bytes_per_pixel <= surface.bytes.size(); at += bytes_per_pixel) {
                        const uint32_t value = reddish(bits_per_pixel, random);
                        for (int i = 0; i < bytes_per_pixel; ++i) {
                            surface.bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
                        }
                    }
                } else {
                    const bool any = frame % 4 == 3;
                    for (uint8_t& byte : surface.bytes) {
                        byte = any ? static_cast<uint8_t>(random()) : static_cast<uint8_t>(byte + random() % 5);
                    }
                }
                now += intervals[random() % std::size(intervals)];
                const std::vector<uint8_t> expected = reference.smooth(surface.pixels(), region, now);
                Rect shown_region;
                const Pixels shown = smoothing.smooth(surface.pixels(), region, now, shown_region);
                ASSERT_EQ(shown.pitch, width * bytes_per_pixel);
                ASSERT_EQ(std::memcmp(shown.data, expected.data(), expected.size()), 0) << "frame " << frame;
            }
        }
    }
}

// Both stages of every channel as gentle_channel moves them, for the shares
// of every present from 0 to 400 ms after the one before (either side of the
// share of one half, where the baseline's rounding multiply changes form)
// and of some long gaps, over stages and fresh levels that make differences
// of every size and sign, the largest ones included; the rows of 24 and of
// 32 bits, each with a tail after its vectors.
TEST_P(GentleKernelsTest, EveryShareMovesTheStagesAsTheScalarDefinitionDoes)
{
    constexpr int kCount = 65536 + 7;
    std::vector<uint8_t> fresh(kCount), out(kCount);
    std::vector<int16_t> first_start(kCount), second_start(kCount);
    const int16_t extremes[] = {0, 1, 2, 64, kGentleTop - 1, kGentleTop};
    for (int i = 0; i < kCount; ++i) {
        fresh[i] = static_cast<uint8_t>(i % 256);
        first_start[i] = static_cast<int16_t>((int64_t{i} * 7919) % (kGentleTop + 1));
        second_start[i] = static_cast<int16_t>((int64_t{i} * 104729) % (kGentleTop + 1));
    }
    for (int i = 0; i < 72; ++i) {  // every pair of extremes with fresh 0 and 255
        fresh[i] = i % 2 == 0 ? 0 : 255;
        first_start[i] = extremes[i / 2 % 6];
        second_start[i] = extremes[i / 12 % 6];
    }
    std::vector<uint32_t> elapsed;
    for (uint32_t ms = 0; ms <= 400; ++ms) {
        elapsed.push_back(ms);
    }
    for (const uint32_t ms : {537u, 1000u, 2000u, 4000u, 100000u}) {
        elapsed.push_back(ms);
    }
    const GentleKernels& set = *GetParam();
    for (const auto row : {set.bgr, set.bgrx}) {
        for (const uint32_t ms : elapsed) {
            const GentleShares shares = gentle_shares(ms);
            std::vector<int16_t> first = first_start, second = second_start;
            row(fresh.data(), first.data(), second.data(), out.data(), kCount, static_cast<int16_t>(shares.towards),
                static_cast<int16_t>(shares.lag));
            std::vector<int16_t> expected_first = first_start, expected_second = second_start;
            for (int i = 0; i < kCount; ++i) {
                gentle_channel(fresh[i] << kGentleLevelShift, expected_first[i], expected_second[i], shares);
            }
            ASSERT_EQ(first, expected_first) << (row == set.bgr ? "24" : "32") << " bits, " << ms << " ms";
            ASSERT_EQ(second, expected_second) << (row == set.bgr ? "24" : "32") << " bits, " << ms << " ms";
        }
    }
}

// Rows that are black and stay black are left as they are (both stages and
// the shown row at 0); a row that fades to black is worked through until it
// has come to 0, and a row lit again is worked through at once. Frame after
// frame the pixels are the scalar definition's: a row lit in the first
// picture, rows black from the start, one lit by a single dim pixel now and
// then, one going black while the rest stay lit, and everything black long
// enough to settle, then lit again.
TEST_P(GentleKernelsTest, BlackRowsLeftAsTheyAreShowTheScalarDefinitionsPixels)
{
    std::mt19937 random(77);
    for (const int bits_per_pixel : {32, 24, 16, 15}) {
        SCOPED_TRACE(std::to_string(bits_per_pixel) + " bits");
        const int bytes_per_pixel = (bits_per_pixel + 7) / 8;
        const int width = 37;
        const Rect region = {2, 1, width, 6};
        Memory surface(width + 4, 8, bits_per_pixel, 0);
        const auto paint_row = [&](int y, bool lit) {
            uint8_t* row = surface.bytes.data() + static_cast<size_t>(region.y + y) * surface.pitch +
                           static_cast<size_t>(region.x) * bytes_per_pixel;
            for (int i = 0; i < width * bytes_per_pixel; ++i) {
                row[i] = lit ? static_cast<uint8_t>(random()) : 0;
            }
        };
        GentleSmoothing smoothing;
        ReferenceSmoothing reference;
        uint32_t now = 500;
        for (int frame = 0; frame < 60; ++frame) {
            const bool all_black = frame >= 20 && frame < 40;
            paint_row(0, !all_black);                                // lit, then black until settled
            paint_row(1, false);                                     // black throughout
            paint_row(2, frame >= 45);                               // black from the start, lit late
            paint_row(3, !all_black && frame % 5 == 0);              // lit now and then
            paint_row(4, frame < 10);                                // goes black and stays so
            paint_row(5, !all_black && frame != 50);                 // black for one frame
            if (frame % 7 == 3 && !all_black) {                      // one dim pixel in a black row
                surface.bytes[static_cast<size_t>(region.y + 1) * surface.pitch +
                              static_cast<size_t>(region.x + frame % width) * bytes_per_pixel] = 1;
            }
            now += frame % 3 == 0 ? 16 : frame % 3 == 1 ? 250 : 2000;
            const std::vector<uint8_t> expected = reference.smooth(surface.pixels(), region, now);
            Rect shown_region;
            const Pixels shown = smoothing.smooth(surface.pixels(), region, now, shown_region);
            ASSERT_EQ(std::memcmp(shown.data, expected.data(), expected.size()), 0) << "frame " << frame;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, GentleKernelsTest, ::testing::ValuesIn(gentle_kernel_sets()), gentle_set_name);

TEST(GentleKernels, ThePresentationRunsTheLastSetThisProcessorRunsUnlessAnotherIsChosen)
{
    const std::vector<const GentleKernels*> sets = gentle_kernel_sets();
    ASSERT_FALSE(sets.empty());
    EXPECT_EQ(&gentle_kernels(), sets.back());
    for (const GentleKernels* set : sets) {
        EXPECT_TRUE(choose_gentle_kernels(set->instruction_set));
        EXPECT_EQ(&gentle_kernels(), set);
    }
    EXPECT_FALSE(choose_gentle_kernels("mmx"));
    EXPECT_EQ(&gentle_kernels(), sets.back());
}

}  // namespace
}  // namespace emulated
