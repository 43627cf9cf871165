/*
 * Checks how the playlist is built from the slide catalogue and how the show moves from one slot
 * to the next. The advance cases preset show_state and queue two clock readings, then compare the
 * slots and times that advance_slide leaves.
 */
#include <gtest/gtest.h>

#include "program_test.h"
#include "show/run/show_state.h"

namespace {

using SlidesTest = ProgramTest;

TEST_F(SlidesTest, PlaylistCopiesTheCatalogueAndMarksEveryRowAndSlot)
{
    // Only the widths are filled in here, so the flags checked below come from build_playlist,
    // which marks the catalogue rows as well as the slots.
    for (int i = 0; i < kSlideCount; ++i) {
        slide_catalogue.rows[i].width = kSlideWidths[i];
    }
    build_playlist();
    for (int i = 0; i < kSlideCount; ++i) {
        EXPECT_EQ(playlist.slots[i].width, kSlideWidths[i]) << "slot " << i;
        EXPECT_EQ(playlist.slots[i].flag, 1) << "slot " << i;
        EXPECT_EQ(slide_catalogue.rows[i].flag, 1) << "row " << i;
    }
}

struct AdvanceCase {
    const char* name;
    int32_t current;
    int32_t next;
    uint32_t show_start;
    uint32_t first_reading;
    uint32_t second_reading;
    int32_t current_after;
    int32_t next_after;
    int32_t show_time_after;
};

class AdvanceTest : public ProgramTest, public ::testing::WithParamInterface<AdvanceCase> {};

TEST_P(AdvanceTest, MovesToTheNextSlotWithTwoClockReadings)
{
    const AdvanceCase& c = GetParam();
    show_state.current_slot = c.current;
    show_state.next_slot = c.next;
    show_state.show_start = c.show_start;
    // An arbitrary marker that shows whether advance_slide writes to this field.
    show_state.slide_time = 123456;
    fake::set_clock_readings({c.first_reading, c.second_reading});

    advance_slide();

    EXPECT_EQ(show_state.current_slot, c.current_after);
    EXPECT_EQ(show_state.next_slot, c.next_after);
    EXPECT_EQ(show_state.slide_start, c.first_reading);
    EXPECT_EQ(show_state.show_time, c.show_time_after);
    EXPECT_EQ(show_state.slide_time, 123456) << "slide time is not recomputed";
    EXPECT_EQ(fake::count("timeGetTime"), 2u);
}

// The first reading becomes slide_start and the second gives show_time: 653360 - 1000 = 652360.
// Slot 17 is followed by 0. Unsigned subtraction carries across the clock wrap: 0x100 - 0xFFFFFF00
// = 0x200.
INSTANTIATE_TEST_SUITE_P(
    Slides, AdvanceTest,
    ::testing::Values(AdvanceCase{"first_hand_over", 0, 1, 1000, 653352, 653360, 1, 2, 652360},
                      AdvanceCase{"next_slot_wraps", 16, 17, 0, 10, 20, 17, 0, 20},
                      AdvanceCase{"current_slot_wraps", 17, 0, 0, 10, 20, 0, 1, 20},
                      AdvanceCase{"show_time_across_a_clock_wrap", 3, 4, 0xFFFFFF00u, 0xFFFFFFF0u, 0x100, 4, 5, 0x200}),
    [](const ::testing::TestParamInfo<AdvanceCase>& info) { return std::string(info.param.name); });

}  // namespace
