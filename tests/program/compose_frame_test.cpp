/*
 * Checks compose_frame by filling both sample stores with computable patterns, composing a frame
 * and comparing window pixels with values worked out again here. The fixture lays samples, slide
 * widths and a marker colour into the global stores, place_slide sets the show state for a chosen
 * scroll offset, and the test passes that same offset to compose_frame. expected_pixel computes
 * cells from their index instead of reading the stores, so a wrong store, row or column shows as a
 * wrong colour. The gain tests use one flat sample instead of the patterns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "show/compose/compose_frame.h"
#include "show/compose/frame_buffer.h"
#include "show/images/sample_stores.h"
#include "program_test.h"
#include "show/run/show_state.h"

namespace {

// Marks pixels that must stay as they were. Its channels differ and none is 0, so it is neither a
// grey nor a red that pixel() gives here.
constexpr uint32_t kUntouched = 0x5EEDF00D;
// The two gains differ so that using the wrong one for a coin shows: a sample of 200 becomes 244
// with the grey gain and 305 with the red one.
constexpr FrameGains kGains{40000, 50000};

// Recognisable samples: neighbouring cells, rows and the two stores differ.
uint32_t sample_a(size_t i)
{
    return static_cast<uint32_t>(i % 251);
}

// Steps by 7 where sample_a steps by 1, and repeats after 241 cells instead of 251: cells 0 and 1
// hold 100 and 107 here, 0 and 1 there.
uint32_t sample_b(size_t i)
{
    return static_cast<uint32_t>((i * 7 + 100) % 241);
}

class ComposeTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        for (size_t i = 0; i < kSampleImageCells; ++i) {
            image_a.cells[i] = sample_a(i);
            image_b.cells[i] = sample_b(i);
        }
        std::fill(std::begin(frame_buffer.pixels), std::end(frame_buffer.pixels), kUntouched);
        // The same width table feeds expected_pixel, so the playlist and the expected values agree
        // on where a row of cells begins.
        for (int i = 0; i < kSlideCount; ++i) {
            playlist.slots[i].width = kSlideWidths[i];
        }
    }

    // Sets the slide so that the scroll offset is offset, and returns it.
    int32_t place_slide(int32_t slot, int32_t offset, int32_t extra_ms = 0)
    {
        show_state.current_slot = slot;
        show_state.next_slot = (slot + 1) % kSlideCount;
        // Slide time counts 64 to a column. With extra_ms from 0 to 63 the shift below drops it
        // and the result equals offset; 64 would already be the next column. offset must not go
        // below minus the slide's width, or the time turns negative.
        show_state.slide_time = (kSlideWidths[slot] + offset) * 64 + extra_ms;
        return (show_state.slide_time >> 6) - kSlideWidths[slot];
    }

    // A fatal assertion leaves only this helper, so the first stray pixel is reported and the rest
    // are not.
    static void expect_outside_window_untouched()
    {
        for (int32_t row = 0; row < kFrameHeight; ++row) {
            for (int32_t column = 0; column < kFrameWidth; ++column) {
                const bool inside = row >= kWindowTop && row < kWindowTop + kWindowHeight && column >= kWindowLeft &&
                                    column < kWindowLeft + kWindowWidth;
                if (!inside) {
                    ASSERT_EQ(frame_buffer.pixels[row * kFrameWidth + column], kUntouched)
                        << "row " << row << " column " << column;
                }
            }
        }
    }
};

uint32_t pixel(uint32_t sample, uint32_t gain, int32_t coin)
{
    // The shift divides by 32768, so that gain keeps a sample unchanged. v may exceed 255; its
    // ninth bit then lands in the channel above, because nothing masks it.
    const uint32_t v = (sample * gain) >> 15;
    return coin ? (v | (v << 8) | (v << 16)) : v << 16;
}

// The window as the cell table gives it, from the samples' own definitions.
uint32_t expected_pixel(int32_t r, int32_t j, int32_t slot, int32_t slide_time, int32_t offset, int32_t coin)
{
    // The slide's column at the left edge of the window, equal to w + offset.
    const size_t s = static_cast<size_t>(slide_time >> 6);
    const size_t w = static_cast<size_t>(kSlideWidths[slot]);
    const size_t w2 = static_cast<size_t>(kSlideWidths[(slot + 1) % kSlideCount]);
    const bool current_is_a = slot % 2 == 0;
    const uint32_t gain = coin ? kGains.grey : kGains.red;
    const auto current = [&](size_t i) { return current_is_a ? sample_a(i) : sample_b(i); };
    const auto next = [&](size_t i) { return current_is_a ? sample_b(i) : sample_a(i); };
    // Below -800 the current picture fills the window. At -800 itself k is 800 and all columns
    // still come from it, but the grey start moves from 1 cell to 2.
    if (offset < -800) {
        return pixel(current(r * w + s + (coin ? 1 : 4) + j), gain, coin);
    }
    const int32_t k = -offset;
    // With offset -400, k is 400: columns 0 to 399 show the current picture and 400 to 799 the
    // next. The last current column then reads cell r * w + w + 1 in grey, which already lies in
    // the following row of the store.
    if (j < k) {
        return pixel(current(r * w + s + (coin ? 2 : 4) + j), gain, coin);
    }
    // The next picture is read one row further down: window row 0 starts in row 1 of its store.
    return pixel(next((r + 1) * w2 + (coin ? 1 : 3) + static_cast<size_t>(j - k)), gain, coin);
}

struct WindowCase {
    const char* name;
    int32_t slot;
    int32_t offset;
    int32_t coin;
    int32_t extra_ms;  // slide time beyond the whole column, 0 to 63
};

class ComposeWindowTest : public ComposeTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ComposeWindowTest, ReadsTheCellsOfItsCaseAndWritesOnlyTheWindow)
{
    const WindowCase& c = GetParam();
    const int32_t offset = place_slide(c.slot, c.offset, c.extra_ms);
    // Stops a case whose extra_ms reaches into another column, since its expected cells rest on
    // the exact offset.
    ASSERT_EQ(offset, c.offset);

    compose_frame(offset, c.coin, kGains);

    for (int32_t r = 0; r < kWindowHeight; ++r) {
        for (int32_t j = 0; j < kWindowWidth; ++j) {
            ASSERT_EQ(frame_buffer.pixels[(kWindowTop + r) * kFrameWidth + kWindowLeft + j],
                      expected_pixel(r, j, c.slot, show_state.slide_time, offset, c.coin))
                << "window row " << r << " column " << j;
        }
    }
    expect_outside_window_untouched();
}

// The offsets sit on both sides of each change: -801 and -800 around the start of the transition,
// -1 with one current column left, 0 with none. Odd slots read image b first, so slot 17 hands
// over to image a.
INSTANTIATE_TEST_SUITE_P(
    Compose, ComposeWindowTest,
    ::testing::Values(WindowCase{"slide_start_grey", 0, -10192, 1, 0},
                      WindowCase{"slide_start_red", 0, -10192, 0, 0},
                      WindowCase{"full_view_red_mid_column", 0, -9000, 0, 63},
                      WindowCase{"last_full_view_grey", 0, -801, 1, 0},
                      WindowCase{"last_full_view_red", 0, -801, 0, 0},
                      WindowCase{"transition_begins_grey", 0, -800, 1, 0},
                      WindowCase{"transition_begins_red", 0, -800, 0, 0},
                      WindowCase{"split_in_the_middle_grey", 0, -400, 1, 17},
                      WindowCase{"split_in_the_middle_red", 0, -400, 0, 0},
                      WindowCase{"one_column_of_the_current_picture", 0, -1, 1, 0},
                      WindowCase{"all_next_picture_grey", 0, 0, 1, 0},
                      WindowCase{"all_next_picture_red", 0, 0, 0, 0},
                      WindowCase{"odd_slot_reads_image_b", 1, -500, 1, 0},
                      WindowCase{"odd_slot_full_view_red", 3, -5000, 0, 0},
                      WindowCase{"last_slot_hands_over_to_image_a_grey", 17, -300, 1, 0},
                      WindowCase{"last_slot_hands_over_to_image_a_red", 17, -300, 0, 0},
                      WindowCase{"sheared_slot_full_view", 6, -2000, 1, 0},
                      WindowCase{"widest_slot_at_its_end", 4, 0, 0, 63}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST_F(ComposeTest, GainZeroDrawsTheWholeWindowBlack)
{
    for (const int32_t coin : {0, 1}) {
        // The window starts out holding the marker, so black has to be written and cannot be left
        // over.
        compose_frame(place_slide(0, -400), coin, FrameGains{0, 0});
        for (int32_t r = 0; r < kWindowHeight; ++r) {
            for (int32_t j = 0; j < kWindowWidth; ++j) {
                ASSERT_EQ(frame_buffer.pixels[(kWindowTop + r) * kFrameWidth + kWindowLeft + j], 0u) << "coin " << coin;
            }
        }
    }
    expect_outside_window_untouched();
}

struct GainCase {
    const char* name;
    uint32_t sample;
    uint32_t gain;
    int32_t coin;
    uint32_t expected;
};

class ComposeGainTest : public ComposeTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(ComposeGainTest, PixelValuesAreNotClamped)
{
    const GainCase& c = GetParam();
    std::fill(std::begin(image_a.cells), std::end(image_a.cells), c.sample);
    std::fill(std::begin(image_b.cells), std::end(image_b.cells), c.sample);
    // The gain not meant for this coin is 1, which turns a sample of 255 or less into 0.
    const FrameGains gains = c.coin ? FrameGains{c.gain, 1} : FrameGains{1, c.gain};
    compose_frame(place_slide(0, -400), c.coin, gains);
    // Offset -400 puts the seam between columns 399 and 400, so these are the outer and inner
    // edges of both pictures.
    for (const int32_t j : {0, 399, 400, 799}) {
        EXPECT_EQ(frame_buffer.pixels[(kWindowTop + 100) * kFrameWidth + kWindowLeft + j], c.expected) << "column " << j;
    }
}

// For 255 at gain 65535, v is 509, or 0x1FD. In grey the extra bit of each copy falls on a bit
// already set in the next channel, and the top copy carries into the high byte: 0x01FDFDFD.
INSTANTIATE_TEST_SUITE_P(
    Compose, ComposeGainTest,
    ::testing::Values(GainCase{"grey_255_at_full_gain", 255, 65535, 1, 0x01FDFDFD},
                      GainCase{"red_255_at_full_gain", 255, 65535, 0, 0x01FD0000},
                      GainCase{"grey_128_at_full_gain", 128, 65535, 1, 0x00FFFFFF},
                      GainCase{"grey_110_at_full_gain", 110, 65535, 1, 0x00DBDBDB},
                      GainCase{"grey_unit_gain_keeps_the_sample", 200, 32768, 1, 0x00C8C8C8},
                      GainCase{"red_small_gain_truncates", 255, 100, 0, 0x00000000},
                      GainCase{"red_half_gain", 255, 16384, 0, 0x007F0000}),
    [](const ::testing::TestParamInfo<GainCase>& info) { return std::string(info.param.name); });

}  // namespace
