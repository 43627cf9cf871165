/*
 * Checks what single passes of the show draw and present: the pixels in the frame buffer, the slot
 * and slide time of each recorded frame, and the calls a pass makes. The tests script the clock,
 * the keys and the spectrum, then call run(). Pixel checks run inside a callback on a flip, while
 * the frame is still in the buffer; the other checks read the recorded frames and the call log
 * afterwards. Key polls are numbered from 0 but callbacks from 1, so poll 0 and the first VK_PAUSE
 * call fall in the same pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "show/compose/compose_frame.h"
#include "show/compose/counter_overlay.h"
#include "show/compose/frame_buffer.h"
#include "show/images/sample_stores.h"
#include "show/resources/resource_ids.h"
#include "show/run/show_state.h"
#include "show_test.h"

namespace {

using FramesTest = ShowTest;

// The first clock reading seeds the coins, so predicted_coins with this value foretells the colour
// of each pass.
constexpr uint32_t kSeed = 31337;

// A clock for a show whose slide and show start at start: the seed reading,
// the two start readings, then the given times since the start, one per
// clock reading.
void show_clock(uint32_t start, const std::vector<uint32_t>& times, uint32_t seed = kSeed)
{
    std::vector<uint32_t> readings = {seed, start, start};
    for (const uint32_t t : times) {
        readings.push_back(start + t);
    }
    fake::set_clock_readings(readings, 1);
}

struct HandOverCase {
    const char* name;
    uint32_t start;
};

class HandOverTest : public ShowTest, public ::testing::WithParamInterface<HandOverCase> {};

// 652,288 to 652,351 is one span of 64 ms with the same offset; the next millisecond hands over.
// The new slide starts at the advancing pass's first extra reading, 652,360, so the pass at
// 652,390 has a slide time of 30.
TEST_P(HandOverTest, SlotZeroHandsOverExactlyAtSlideTime652352)
{
    const uint32_t start = GetParam().start;
    steady_music();
    record_frames();
    // Passes at 652,288 and 652,351 (offset 0), then 652,352 advances with
    // two readings of its own, then one pass into slot 1.
    show_clock(start, {652288, 652351, 652352, 652360, 652370, 652390});
    fake::press_key_at_polls(VK_ESCAPE, {3});

    EXPECT_EQ(run(), 0);

    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0].current_slot, 0);
    EXPECT_EQ(frames[1].current_slot, 0);
    EXPECT_EQ(frames[1].slide_time, 652351);
    EXPECT_EQ(frames[2].current_slot, 1) << "the pass at 652,352 advances";
    EXPECT_EQ(frames[2].window, frames[1].window) << "the advancing pass draws nothing and presents the last picture";
    EXPECT_EQ(frames[3].current_slot, 1);
    EXPECT_EQ(frames[3].slide_time, 30);
    EXPECT_NE(frames[3].window, frames[2].window);
    EXPECT_EQ(show_state.next_slot, 2);
    EXPECT_EQ(show_state.slide_start, start + 652360);
    // Two flips come before the first pass, and the four passes add one each.
    EXPECT_EQ(fake::count("primary.Flip(null,0x1)"), 2u + 4u) << "every pass presents";
}

// The second start lies 65,536 ms before the clock wraps, so the wrap falls well inside slot 0.
INSTANTIATE_TEST_SUITE_P(Show, HandOverTest,
                         ::testing::Values(HandOverCase{"plain_clock", 1000},
                                           HandOverCase{"clock_wrapping_during_the_slide", 0xFFFF0000u}),
                         [](const ::testing::TestParamInfo<HandOverCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FramesTest, TheLastTransitionFrameShowsOnlyTheNextPicture)
{
    steady_music();
    uint32_t checked = 0;
    // The first two flips belong to the start, so the third presents the first pass.
    fake::when_called("primary.Flip", 3, [&] {
        // Offset 0 at slide time 652,351: every column from image B, row r + 1, stride 10194.
        const std::vector<int> coins = predicted_coins(kSeed, 1);
        // Coin 1 draws grey and coin 0 red, each with its own gain and its own first column. A
        // sample of 255 gives 255 * 25599 >> 15 = 199 in all three channels for grey, and 255 *
        // 15359 >> 15 = 119 in the red channel alone for red.
        const uint32_t gain = coins[0] ? 25599 : 15359;
        for (int32_t r = 0; r < kWindowHeight; ++r) {
            for (int32_t j = 0; j < kWindowWidth; ++j) {
                const uint32_t sample = image_b.cells[(r + 1) * 10194 + (coins[0] ? 1 : 3) + j];
                const uint32_t v = (sample * gain) >> 15;
                const uint32_t expected = coins[0] ? (v | (v << 8) | (v << 16)) : v << 16;
                ASSERT_EQ(frame_buffer.pixels[(kWindowTop + r) * kFrameWidth + kWindowLeft + j], expected)
                    << "row " << r << " column " << j;
                ++checked;
            }
        }
    });
    show_clock(0, {652351});
    fake::press_key_at_polls(VK_ESCAPE, {0});
    EXPECT_EQ(run(), 0);
    // A failed ASSERT leaves only the lambda. The count, one for each window pixel, shows that the
    // callback ran and went through the whole window.
    EXPECT_EQ(checked, 800u * 564u);
}

struct FirstFrameCase {
    const char* name;
    bool brighter;
    int coin;
    uint32_t grey_gain;
    uint32_t red_gain;
};

class FirstFrameTest : public ShowTest, public ::testing::WithParamInterface<FirstFrameCase> {};

TEST_P(FirstFrameTest, ShowsSlotZeroFromItsFirstColumnsInTheSeededColourAndTheMusicsGains)
{
    const FirstFrameCase& c = GetParam();
    uint32_t seed = 1;
    // Looks for the smallest seed whose first coin gives the wanted colour; show_clock then hands
    // it to the show as the first reading.
    while (predicted_coins(seed, 1)[0] != c.coin) {
        ++seed;
    }
    if (c.brighter) {
        fake::set_dialog_script({fake::click(IDC_BRIGHTER), fake::click(IDOK)});
    }
    // Two bins alone carry sound, so the expected gains follow from known input. The remaining
    // bins must be cleared, since the callback fills the show's own array.
    fake::set_spectrum([](uint64_t, float* bins) {
        std::fill(bins, bins + 1024, 0.0f);
        bins[5] = 1.0f / 64;
        bins[16] = 1.0f / 128;
    });
    uint32_t mismatches = 0;
    fake::when_called("primary.Flip", 3, [&] {
        const uint32_t gain = c.coin ? c.grey_gain : c.red_gain;
        for (int32_t r = 0; r < kWindowHeight; ++r) {
            for (int32_t j = 0; j < kWindowWidth; ++j) {
                const uint32_t sample = image_a.cells[r * 10192 + (c.coin ? 1 : 4) + j];
                const uint32_t v = (sample * gain) >> 15;
                // Nothing is clamped: with gain 56319 a sample of 149 already gives 256, and the
                // excess bit spills into the next channel. The expected value is built in the same
                // way, so the drawing must keep this.
                const uint32_t expected = c.coin ? (v | (v << 8) | (v << 16)) : v << 16;
                mismatches += frame_buffer.pixels[(kWindowTop + r) * kFrameWidth + kWindowLeft + j] != expected ? 1 : 0;
            }
        }
    });
    // A slide time of 63 ms still shows the first columns.
    show_clock(50000, {63}, seed);
    fake::press_key_at_polls(VK_ESCAPE, {0});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(mismatches, 0u);
}

// The brighter gains are not exactly twice the plain ones: 56319 is 2 * 28160 - 1 and 33791 is 2 *
// 16896 - 1. Doubling an already truncated gain would give 56318 and 33790.
INSTANTIATE_TEST_SUITE_P(Show, FirstFrameTest,
                         ::testing::Values(FirstFrameCase{"grey", false, 1, 28159, 16895},
                                           FirstFrameCase{"red", false, 0, 28159, 16895},
                                           FirstFrameCase{"grey_brighter", true, 1, 56319, 33791},
                                           FirstFrameCase{"red_brighter", true, 0, 56319, 33791}),
                         [](const ::testing::TestParamInfo<FirstFrameCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FramesTest, OneCoinIsDrawnInEveryPassAlsoWhenTheSlideAdvances)
{
    steady_music();
    record_frames();
    // Ten passes; the fifth advances to slot 1 (two extra readings).
    show_clock(0, {100, 200, 300, 652352, 652400, 652401, 652500, 652600, 652700, 652800, 652900, 653000});
    fake::press_key_at_polls(VK_ESCAPE, {9});
    EXPECT_EQ(run(), 0);

    const std::vector<int> coins = predicted_coins(kSeed, 10);
    ASSERT_EQ(frames.size(), 10u);
    for (size_t pass = 0; pass < frames.size(); ++pass) {
        // This is the pass at 652,352, which presents the previous picture again and so has no
        // colour of its own to check. Its coin is used up all the same: the next pass must match
        // coins[4], not coins[3].
        if (pass == 3) {
            EXPECT_EQ(frames[pass].window, frames[pass - 1].window);
            continue;
        }
        EXPECT_EQ(frames[pass].colour, coins[pass] ? 'g' : 'r') << "pass " << pass;
    }
}

TEST_F(FramesTest, TheCounterIsDrawnOverTheAdvancingPass)
{
    steady_music();
    record_frames();
    show_clock(0, {100, 652352, 652400, 652401, 652500});
    fake::press_key_at_polls(VK_PAUSE, {0});
    fake::press_key_at_polls(VK_ESCAPE, {2});
    EXPECT_EQ(run(), 0);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[1].window, frames[0].window);
    // The advancing pass is counted too, although it draws no new picture.
    EXPECT_EQ(frame_counter.digits[0], 3);
    // The counter's gain takes in both colours' gains, whatever the coin: 40,958 * 4 = 163,832.
    EXPECT_EQ(frame_counter.gain, (25599u + 15359u) * 4);
}

TEST_F(FramesTest, EachPassMakesItsCallsInOrder)
{
    show_clock(0, {10, 20, 30});
    fake::press_key_at_polls(VK_ESCAPE, {2});
    EXPECT_EQ(run(), 0);
    const std::ptrdiff_t first = fake::find("BASS_ChannelGetData(1,place,0x80000002)");
    ASSERT_GT(first, 0);
    const std::vector<std::string> pass = {
        "timeGetTime",      "BASS_ChannelGetData(1,place,0x80000002)",
        "GetAsyncKeyState(VK_PAUSE)", "primary.IsLost",
        "backbuffer.Lock(null,place,0x1,null)",  "backbuffer.Unlock(place)",
        "primary.Flip(null,0x1)",     "GetAsyncKeyState(VK_ESCAPE)"};
    for (size_t p = 0; p < 3; ++p) {
        // A pass begins with its clock reading, one call before the spectrum is read, and is eight
        // calls long. None of these passes advances, so the stride holds for all three.
        const size_t from = static_cast<size_t>(first) - 1 + p * pass.size();
        EXPECT_EQ(fake::calls(from, from + pass.size()), pass) << "pass " << p;
    }
}

TEST_F(FramesTest, FullScreenPausesWhileAnotherApplicationIsActive)
{
    steady_music();
    record_frames();
    show_clock(0, {10, 20, 30, 40, 50});
    // Another application takes the display during the second pass and
    // gives it back during the fourth, before they present.
    fake::when_called("GetAsyncKeyState(VK_PAUSE)", 2, [] { fake::activate(false); });
    fake::when_called("GetAsyncKeyState(VK_PAUSE)", 4, [] { fake::activate(true); });
    fake::press_key_at_polls(VK_ESCAPE, {4});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(frames.size(), 3u) << "passes 2 and 3 present nothing";
    EXPECT_EQ(fake::count("primary.Restore"), 2u + 1u);
    EXPECT_EQ(fake::count("BASS_ChannelGetData(1,place,0x80000002)"), 5u) << "the show goes on meanwhile";
}

TEST_F(FramesTest, WindowMessagesDoNotEndTheShow)
{
    show_clock(0, {10, 20, 30, 40});
    // WM_CLOSE does post the quit message, yet the show goes on until Escape is seen at the fourth
    // poll.
    fake::when_called("GetAsyncKeyState(VK_PAUSE)", 1, [] { fake::send_to_window(WM_CLOSE, 0, 0); });
    fake::when_called("GetAsyncKeyState(VK_PAUSE)", 2, [] { fake::send_to_window(WM_PAINT, 0, 0); });
    fake::press_key_at_polls(VK_ESCAPE, {3});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(fake::matching("PostQuitMessage"), std::vector<std::string>{"PostQuitMessage(0)"});
    EXPECT_EQ(fake::count("GetAsyncKeyState(VK_ESCAPE)"), 4u);
}

}  // namespace
