/*
 * Checks the frame counter that is drawn into the frame buffer and toggled with the Pause key.
 * Most tests script the key by poll number and call update_counter_overlay once per frame, which
 * polls the key once, flips the overlay if it is pressed and, while the overlay is on, takes a
 * gain and counts; the carry tests call bump_counter directly. The fixture fills the digit strip
 * with a computable pattern and the frame with a marker, so expect_digit can tell which glyph was
 * copied and expect_only_places_drawn finds writes elsewhere. The digits and the gain live in
 * frame_counter and carry over from frame to frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "show/compose/counter_overlay.h"
#include "show/compose/frame_buffer.h"
#include "show/images/sample_stores.h"
#include "program_test.h"
#include "show/run/show_state.h"

namespace {

constexpr uint32_t kUntouched = 0x5EEDF00D;

// Background at scattered places, otherwise strokes that differ from column
// to column and row to row, so that a glyph read from the wrong place shows.
uint32_t strip_sample(int32_t row, int32_t column)
{
    // 255 is the background value, which is drawn black whatever the gain. The stroke values below
    // stay within 100 to 166 and so cannot be taken for it.
    if ((row * 3 + column) % 5 == 0) {
        return 255;
    }
    return static_cast<uint32_t>(100 + (column * 7 + row * 13) % 67);
}

class CounterTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        for (int32_t row = 0; row < kDigitStripHeight; ++row) {
            for (int32_t column = 0; column < kDigitStripWidth; ++column) {
                digit_strip.cells[row * kDigitStripWidth + column] = strip_sample(row, column);
            }
        }
        std::fill(std::begin(frame_buffer.pixels), std::end(frame_buffer.pixels), kUntouched);
    }

    // Place 0 is the rightmost digit, at columns 1228 to 1265, and each higher place lies 38
    // columns further left: place 1 starts at 1190. The rows are 969 to 998.
    static uint32_t* cell(int32_t place, int32_t y, int32_t x)
    {
        return &frame_buffer.pixels[(969 + y) * kFrameWidth + 1228 - 38 * place + x];
    }

    // Place shows digit value drawn with the counter gain.
    static void expect_digit(int32_t place, int32_t value, uint32_t gain)
    {
        for (int32_t y = 0; y < 30; ++y) {
            for (int32_t x = 0; x < 38; ++x) {
                // Glyphs are 38 columns apart and start one column into the strip, so digit 1 is
                // read from columns 39 to 76.
                const uint32_t sample = strip_sample(y, 38 * value + 1 + x);
                // With gain 16000 a sample of 100 gives 1600000 >> 16 = 24, drawn as 0x00181818.
                const uint32_t w = (gain * sample) >> 16;
                const uint32_t expected = sample == 255 ? 0 : (w | (w << 8) | (w << 16));
                ASSERT_EQ(*cell(place, y, x), expected) << "place " << place << " y " << y << " x " << x;
            }
        }
    }

    // Every pixel outside the cells of the listed places is untouched.
    static void expect_only_places_drawn(const std::set<int32_t>& places)
    {
        for (int32_t row = 0; row < kFrameHeight; ++row) {
            for (int32_t column = 0; column < kFrameWidth; ++column) {
                bool drawn = false;
                if (row >= 969 && row <= 998) {
                    for (const int32_t place : places) {
                        drawn = drawn || (column >= 1228 - 38 * place && column <= 1265 - 38 * place);
                    }
                }
                if (!drawn) {
                    ASSERT_EQ(frame_buffer.pixels[row * kFrameWidth + column], kUntouched)
                        << "row " << row << " column " << column;
                }
            }
        }
    }
};

// The frame that switches the overlay on is itself counted, so the first number seen is 1 and not
// 0. The gain is four times the sum of both frame gains: (1000 + 3000) * 4 = 16000.
TEST_F(CounterTest, FirstSwitchOnDrawsTheDigitOneAtPlaceZeroAndNothingElse)
{
    fake::press_key_at_polls(VK_PAUSE, {0});
    update_counter_overlay(FrameGains{1000, 3000});

    EXPECT_EQ(show_state.counter_overlay, 1);
    EXPECT_EQ(frame_counter.digits[0], 1);
    EXPECT_EQ(frame_counter.gain, 16000u);
    expect_digit(0, 1, 16000);
    expect_only_places_drawn({0});
    EXPECT_EQ(fake::calls(), std::vector<std::string>{"GetAsyncKeyState(VK_PAUSE)"});
}

TEST_F(CounterTest, TenthCountedFrameDrawsOneAtPlaceOneAndZeroAtPlaceZero)
{
    fake::press_key_at_polls(VK_PAUSE, {0});
    for (uint32_t frame = 1; frame <= 10; ++frame) {
        update_counter_overlay(FrameGains{frame * 100, frame * 10});
    }
    // The gains change with every frame, so both digits matching the tenth frame's 4400 shows that
    // the carry drew them both in that frame.
    const uint32_t tenth_gain = (1000 + 100) * 4;
    EXPECT_EQ(frame_counter.digits[0], 0);
    EXPECT_EQ(frame_counter.digits[1], 1);
    expect_digit(1, 1, tenth_gain);
    expect_digit(0, 0, tenth_gain);
    expect_only_places_drawn({0, 1});
    EXPECT_EQ(fake::count("GetAsyncKeyState(VK_PAUSE)"), 10u);
}

struct CarryCase {
    const char* name;
    std::vector<int32_t> digits_before;  // from place 0 up; the rest 0
    int32_t place;                       // passed to bump_counter
    std::vector<int32_t> digits_after;
    std::set<int32_t> drawn;
};

class CounterCarryTest : public CounterTest, public ::testing::WithParamInterface<CarryCase> {};

// A 9 turns to 0 and passes the bump to the next place; the first other digit goes up by one and
// ends the chain. Places beyond that are neither changed nor drawn again.
TEST_P(CounterCarryTest, DrawsExactlyThePlacesThatChanged)
{
    const CarryCase& c = GetParam();
    std::copy(c.digits_before.begin(), c.digits_before.end(), frame_counter.digits);
    // bump_counter is called without update_counter_overlay here, so the gain it draws with has to
    // be set by hand.
    frame_counter.gain = 30000;

    bump_counter(c.place);

    for (int32_t place = 0; place < kCounterPlaces; ++place) {
        // Places past the end of digits_after are expected to be 0, so an empty list means the
        // whole counter reads zero.
        const int32_t expected = static_cast<size_t>(place) < c.digits_after.size() ? c.digits_after[place] : 0;
        EXPECT_EQ(frame_counter.digits[place], expected) << "place " << place;
    }
    for (const int32_t place : c.drawn) {
        expect_digit(place, frame_counter.digits[place], 30000);
    }
    expect_only_places_drawn(c.drawn);
}

std::vector<int32_t> nines(size_t places)
{
    return std::vector<int32_t>(places, 9);
}

std::set<int32_t> places_up_to(int32_t last)
{
    std::set<int32_t> places;
    for (int32_t place = 0; place <= last; ++place) {
        places.insert(place);
    }
    return places;
}

// In the case {9, 9, 5, 9} places 0 and 1 wrap to 0, place 2 becomes 6 and the 9 at place 3 stays.
// With 33 nines all the places from 0 to 32 wrap and the last carry is dropped.
INSTANTIATE_TEST_SUITE_P(
    Counter, CounterCarryTest,
    ::testing::Values(CarryCase{"no_carry", {4, 7}, 0, {5, 7}, {0}},
                      CarryCase{"one_carry", {9, 3}, 0, {0, 4}, {0, 1}},
                      CarryCase{"carry_into_a_new_place", {9, 9, 9}, 0, {0, 0, 0, 1}, {0, 1, 2, 3}},
                      CarryCase{"carry_stops_at_the_first_non_nine", {9, 9, 5, 9}, 0, {0, 0, 6, 9}, {0, 1, 2}},
                      CarryCase{"bump_of_a_higher_place", {3, 3, 4}, 2, {3, 3, 5}, {2}},
                      CarryCase{"highest_place_gives_no_carry", nines(33), 0, {}, places_up_to(32)}),
    [](const ::testing::TestParamInfo<CarryCase>& info) { return std::string(info.param.name); });

struct ToggleCase {
    const char* name;
    std::vector<uint64_t> pressed_polls;
    std::vector<int> overlay_after;  // after each frame
    std::vector<int> count_after;
};

class CounterToggleTest : public CounterTest, public ::testing::WithParamInterface<ToggleCase> {};

// There is one poll per frame, so poll numbers and frame numbers are the same. The counts stay
// below 10, which lets digits[0] stand for the whole count.
TEST_P(CounterToggleTest, EveryPressedFrameFlipsTheOverlayAndOnlyOnFramesCount)
{
    const ToggleCase& c = GetParam();
    fake::press_key_at_polls(VK_PAUSE, c.pressed_polls);
    for (size_t frame = 0; frame < c.overlay_after.size(); ++frame) {
        update_counter_overlay(FrameGains{500, 500});
        EXPECT_EQ(show_state.counter_overlay, c.overlay_after[frame]) << "frame " << frame;
        EXPECT_EQ(frame_counter.digits[0], c.count_after[frame]) << "frame " << frame;
    }
}

// A held key flips the overlay on each frame, not once per press: polls 0, 1 and 2 give on, off,
// on. The count stands still only in the off frame, hence 1, 1, 2.
INSTANTIATE_TEST_SUITE_P(
    Counter, CounterToggleTest,
    ::testing::Values(ToggleCase{"never_pressed", {}, {0, 0, 0}, {0, 0, 0}},
                      ToggleCase{"held_for_three_frames", {0, 1, 2}, {1, 0, 1, 1, 1}, {1, 1, 2, 3, 4}},
                      ToggleCase{"off_holds_the_count", {0, 3, 6}, {1, 1, 1, 0, 0, 0, 1, 1}, {1, 2, 3, 3, 3, 3, 4, 5}}),
    [](const ::testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.name); });

class CounterKeyStateTest : public CounterTest, public ::testing::WithParamInterface<SHORT> {};

// The same state is returned at both polls, so the second frame must switch the overlay off again.
// Negative values count too: 0x8000 is below zero as a SHORT, so a test for greater than zero
// would miss it.
TEST_P(CounterKeyStateTest, AnyNonZeroKeyStateCountsAsPressed)
{
    const SHORT state = GetParam();
    // Every poll reads the state, as Windows may give it (other bits set, or
    // the low bit taken by another reader).
    fake::answer("GetAsyncKeyState(VK_PAUSE)", state);
    update_counter_overlay(FrameGains{1, 1});
    EXPECT_EQ(show_state.counter_overlay, 1);
    update_counter_overlay(FrameGains{1, 1});
    EXPECT_EQ(show_state.counter_overlay, 0);
}

INSTANTIATE_TEST_SUITE_P(Counter, CounterKeyStateTest,
                         ::testing::Values(SHORT{1}, static_cast<SHORT>(0x8000), fake::kKeyDown, SHORT{-1},
                                           SHORT{0x0100}));

TEST_F(CounterTest, SwitchingOffLeavesTheDigitsAndSwitchingOnContinuesTheCount)
{
    fake::press_key_at_polls(VK_PAUSE, {0, 1, 4});
    update_counter_overlay(FrameGains{100, 100});  // on: 1
    update_counter_overlay(FrameGains{900, 900});  // off
    update_counter_overlay(FrameGains{900, 900});
    update_counter_overlay(FrameGains{900, 900});
    // Still the gain of the first frame, (100 + 100) * 4. The frames that are off bring gains of
    // 900, which would give 7200 if they redrew the digit or touched its gain.
    expect_digit(0, 1, 800);
    expect_only_places_drawn({0});
    update_counter_overlay(FrameGains{50, 25});  // on again: 2
    EXPECT_EQ(frame_counter.digits[0], 2);
    expect_digit(0, 2, 300);
}

TEST_F(CounterTest, GainsOfZeroDrawBlackDigitsYetTheCountAdvances)
{
    fake::press_key_at_polls(VK_PAUSE, {0});
    update_counter_overlay(FrameGains{0, 0});
    update_counter_overlay(FrameGains{0, 0});
    EXPECT_EQ(frame_counter.digits[0], 2);
    for (int32_t y = 0; y < 30; ++y) {
        for (int32_t x = 0; x < 38; ++x) {
            // 0 differs from the marker, so the strokes too were really drawn, in black.
            ASSERT_EQ(*cell(0, y, x), 0u);
        }
    }
}

// The gain is (65535 + 65535) * 4 = 524280, and 165 * 524280 >> 16 is 1319, or 0x527. Copied
// unmasked into three channels and combined by OR, it becomes 0x05272727. The one background
// sample stays 0 even at this gain.
TEST_F(CounterTest, FullGainsSpillPastTheChannelsUnclamped)
{
    std::fill(std::begin(digit_strip.cells), std::end(digit_strip.cells), 165u);
    digit_strip.cells[38 * 1 + 1 + 5] = 255;  // one background sample in glyph 1, row 0
    fake::press_key_at_polls(VK_PAUSE, {0});
    update_counter_overlay(FrameGains{65535, 65535});
    EXPECT_EQ(frame_counter.gain, 524280u);
    EXPECT_EQ(*cell(0, 0, 0), 0x05272727u);
    EXPECT_EQ(*cell(0, 29, 37), 0x05272727u);
    EXPECT_EQ(*cell(0, 0, 5), 0u);
}

}  // namespace
