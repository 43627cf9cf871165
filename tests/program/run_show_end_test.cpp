/*
 * Runs the whole program against scripted clock, key and dialog fakes and checks how the show
 * ends: by its length with looping off, by a pause and a restart with looping on, and by Escape. A
 * test scripts its inputs first, then calls run(), then judges the call log, the recorded frames
 * and the state left behind. The clock scripts count readings: the first is the seed, the second
 * the slide start, the third the show start; a plain pass then takes one and an advancing pass two
 * more. One more clock read in the show would shift every later value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "show/compose/counter_overlay.h"
#include "show/music/gains.h"
#include "show/resources/resource_ids.h"
#include "show/run/show_state.h"
#include "show_test.h"

namespace {

using EndTest = ShowTest;

constexpr uint32_t kSeed = 99;

// Looping is on by default, so a single click on its box turns it off. The script must be set
// before run(), which opens the dialog.
void loop_off()
{
    fake::set_dialog_script({fake::click(IDC_LOOP), fake::click(IDOK)});
}

// The seed goes in front unshifted, and the slide start and show start must be the first two
// times, so a case can set them apart. The sums wrap modulo 2^32 like the clock: start 0xFFFFFFFF
// - 500000 with time 600000 gives 99,999.
std::vector<uint32_t> offset_by(uint32_t start, const std::vector<uint32_t>& times)
{
    std::vector<uint32_t> readings = {kSeed};
    for (const uint32_t t : times) {
        readings.push_back(start + t);
    }
    return readings;
}

struct EndCase {
    const char* name;
    uint32_t start;
    // From the slide start reading on, as times since start.
    std::vector<uint32_t> times;
    // Counts the pass that ends the show as well.
    size_t passes;
};

class ShowEndTest : public ShowTest, public ::testing::WithParamInterface<EndCase> {};

// The show goes on at show time 1,095,000 and ends at 1,095,001. With the slide start at 600,000
// the slide time is only 495,000 at the length, so slot 0 does not hand over in between. In the
// third case the pass reads 1,095,000, advances, reads twice more and ends on the 1,095,001 it
// read last.
TEST_P(ShowEndTest, WithoutLoopingTheFirstPassPastTheLengthIsShownThenTheShowEnds)
{
    const EndCase& c = GetParam();
    loop_off();
    record_frames();
    fake::set_clock_readings(offset_by(c.start, c.times), 1);

    EXPECT_EQ(run(), 0);

    // The spectrum is read once in each pass, which makes this the number of passes.
    EXPECT_EQ(fake::count("BASS_ChannelGetData(1,place,0x80000002)"), c.passes);
    EXPECT_EQ(frames.size(), c.passes) << "every pass is presented, the last one included";
    EXPECT_EQ(fake::count("GetAsyncKeyState(VK_ESCAPE)"), c.passes) << "the last pass still polls Escape";
    EXPECT_FALSE(show_state.running);
    EXPECT_GT(show_state.show_time, 1095000);
    EXPECT_EQ(fake::count("BASS_ChannelStop"), 0u);
    EXPECT_EQ(fake::check_order({"primary.Flip(null,0x1)", "GetAsyncKeyState(VK_ESCAPE)", "BASS_Stop", "BASS_Free"}),
              "");
}

INSTANTIATE_TEST_SUITE_P(
    Show, ShowEndTest,
    ::testing::Values(
        // Slide start later than show start, so that no pass advances.
        EndCase{"length_itself_does_not_end", 1000, {600000, 0, 1095000, 1095001}, 2},
        EndCase{"length_itself_across_a_clock_wrap", 0xFFFFFFFFu - 500000, {600000, 0, 1095000, 1095001}, 2},
        // The advancing pass compares its later reading.
        EndCase{"advancing_pass_ends_on_its_later_reading", 1000, {0, 0, 1095000, 1095000, 1095001}, 1},
        EndCase{"advancing_pass_at_the_length_goes_on", 1000, {0, 0, 1094999, 1094999, 1095000, 1095001}, 2}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

struct PauseCase {
    const char* name;
    uint32_t start;
};

class LoopPauseTest : public ShowTest, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(LoopPauseTest, MusicStopsFiveSecondsPassOnTheClockAloneThenSlotZeroAndTheMusicStartAgain)
{
    const uint32_t start = GetParam().start;
    // The sum may wrap: for the second case it is 4, five milliseconds after the clock's last
    // value.
    const uint32_t pause_start = start + 1095010;
    steady_music();
    record_frames();
    // Pass 0 advances to slot 1; pass 1 ends the show; the pause reads the
    // clock in steps of 7 ms; pass 2 runs after the restart.
    std::vector<uint32_t> readings = offset_by(start, {0, 0, 700000, 700000, 700000, 1095001, 1095010});
    fake::set_clock_readings(readings, 7);
    fake::press_key_at_polls(VK_PAUSE, {0});
    // Poll 1 belongs to the pass that reaches the length and comes only after the restart, so poll
    // 2 is the first pass of the repetition.
    fake::press_key_at_polls(VK_ESCAPE, {2});

    EXPECT_EQ(run(), 0);

    const std::ptrdiff_t stop = fake::find("BASS_ChannelStop(1)");
    const std::ptrdiff_t restart = fake::find("BASS_ChannelPlay(1,1)");
    // The positions are signed; these two checks leave the test before a negative one could be
    // cast to size_t below.
    ASSERT_GT(stop, 0);
    ASSERT_GT(restart, stop);
    const std::vector<std::string> pause = fake::calls(static_cast<size_t>(stop) + 1, static_cast<size_t>(restart));
    // The pause's first reading, then 715 readings of 7 ms until 5,005 ms have passed.
    EXPECT_EQ(pause.size(), 716u);
    EXPECT_TRUE(std::all_of(pause.begin(), pause.end(), [](const std::string& c) { return c == "timeGetTime"; }))
        << "nothing is presented and no key is polled during the pause";
    EXPECT_EQ(fake::calls(static_cast<size_t>(restart), static_cast<size_t>(restart) + 5),
              (std::vector<std::string>{"BASS_ChannelPlay(1,1)", "timeGetTime", "timeGetTime",
                                        "GetAsyncKeyState(VK_ESCAPE)", "timeGetTime"}));
    EXPECT_EQ(fake::count("BASS_ChannelPlay(1,1)"), 1u);
    EXPECT_EQ(fake::count("BASS_ChannelStop(1)"), 1u);

    ASSERT_EQ(frames.size(), 3u);
    // Pass 0 has already moved to slot 1 when it presents.
    EXPECT_EQ(frames[0].current_slot, 1);
    EXPECT_EQ(frames[1].current_slot, 1);
    EXPECT_EQ(frames[2].current_slot, 0) << "the show starts again at slot 0";
    EXPECT_EQ(frames[2].slide_time, 14) << "from its first columns";
    EXPECT_EQ(show_state.next_slot, 1);
    // The restart reads the clock twice, at 5,012 and 5,019 ms after the pause began. The next
    // pass reads 5,026, which gives the slide time of 14 above.
    EXPECT_EQ(show_state.slide_start, pause_start + 5012);
    EXPECT_EQ(show_state.show_start, pause_start + 5019);

    // Kept across the repetition: the counter, the overlay and the smoothing.
    EXPECT_EQ(frame_counter.digits[0], 3);
    EXPECT_EQ(show_state.counter_overlay, 1);
    EXPECT_EQ(smoothed_spectrum.bins[16], 7.0f / 512);
}

INSTANTIATE_TEST_SUITE_P(Show, LoopPauseTest,
                         ::testing::Values(PauseCase{"plain_clock", 1000u},
                                           PauseCase{"clock_wrapped_before_the_pause", 0xFFFFFFFFu - 1095005u},
                                           PauseCase{"clock_wrapping_during_the_pause", 0xFFFFF000u - 1095010u}),
                         [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

// The pass that reaches the length polls Escape after the pause, not before it. The key therefore
// takes effect once the music and both start times have been renewed, and no further pass runs.
TEST_F(EndTest, EscapeHeldWhenThePauseEndsEndsTheShowRightAfterTheMusicRestarts)
{
    fake::set_clock_readings(offset_by(1000, {600000, 0, 1095001, 1095010}), 7);
    fake::press_key_at_polls(VK_ESCAPE, {0});
    EXPECT_EQ(run(), 0);
    const std::ptrdiff_t restart = fake::find("BASS_ChannelPlay(1,1)");
    ASSERT_GT(restart, 0);
    EXPECT_EQ(fake::calls(static_cast<size_t>(restart), static_cast<size_t>(restart) + 6),
              (std::vector<std::string>{"BASS_ChannelPlay(1,1)", "timeGetTime", "timeGetTime",
                                        "GetAsyncKeyState(VK_ESCAPE)", "BASS_Stop", "BASS_Free"}));
}

class EscapeStateTest : public ShowTest, public ::testing::WithParamInterface<SHORT> {};

TEST_P(EscapeStateTest, AnyNonZeroStateOfEscapeEndsTheShow)
{
    const SHORT state = GetParam();
    // The second poll reads the state as Windows may give it, whose low bit
    // another reader can have taken.
    fake::answer("GetAsyncKeyState(VK_ESCAPE)", state, {1});
    // The first poll finds the key up, so two polls mean that this state alone ended the show.
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(fake::count("GetAsyncKeyState(VK_ESCAPE)"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Show, EscapeStateTest,
                         ::testing::Values(SHORT{1}, static_cast<SHORT>(0x8000), fake::kKeyDown));

TEST_F(EndTest, ShutdownStopsTheMusicOnceBeforeClosingTheDisplay)
{
    fake::press_key_at_polls(VK_ESCAPE, {1});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(fake::check_order({"BASS_Stop", "BASS_Free", "primary.Release", "ddraw.Release", "DestroyWindow(window)",
                                 "UnregisterClassA(ombrix,instance)", "ShowCursor(1)"}),
              "");
    EXPECT_EQ(fake::count("BASS_Stop"), 1u);
    EXPECT_EQ(fake::count("BASS_Free"), 1u);
    EXPECT_EQ(fake::calls().back(), "ShowCursor(1)");
}

// With readings 20,000 ms apart, show times are multiples of 20,000, so the first one past the
// length is 1,100,000. The upper bound leaves room for the three readings an advancing pass takes.
TEST_F(EndTest, AWholeShowHandsOverOnceAndEndsInSlotOne)
{
    loop_off();
    record_frames();
    fake::set_clock(7, 20000);
    EXPECT_EQ(run(), 0);
    ASSERT_FALSE(frames.empty());
    size_t hand_overs = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        hand_overs += frames[i].current_slot != frames[i - 1].current_slot ? 1 : 0;
    }
    EXPECT_EQ(hand_overs, 1u);
    EXPECT_EQ(frames.back().current_slot, 1);
    EXPECT_GT(show_state.show_time, 1095000);
    EXPECT_LT(show_state.show_time, 1095000 + 20000 * 3);
}

}  // namespace
