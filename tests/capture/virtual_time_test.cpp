/*
 * Checks a clock that runs on presented frames and on its own reads, and a script of key presses
 * that answers polls. The clock tests step it with present() or read() and compare the elapsed
 * milliseconds, the wrapped 32-bit reading and what the change listener heard. The key tests add
 * presses with a due moment, then poll with a frame number and a time. A poll that reports a press
 * also uses it up, so the order of the polls matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/api/win32_api.h"
#include "platform/capture/key_script.h"
#include "platform/common/virtual_clock.h"

namespace capture {
namespace {

TEST(VirtualClock, PresentsAdvanceByExactFramePeriodsOverLongRuns)
{
    struct Case {
        int fps;
        int64_t frames;
        int64_t expected_ms;
    };
    // expected_ms is frames * 1000 / fps, rounded down from the total: 7 frames at 24 fps are
    // 291.67 ms, so 291. Adding a rounded 41 ms per frame would give 287, and long runs would
    // drift further.
    const Case cases[] = {
        {60, 1, 16}, {60, 2, 33}, {60, 3, 50}, {60, 60, 1000}, {60, 3600 * 60, 3600000},
        {60, 65700, 1095000}, {30, 1, 33}, {24, 7, 291}, {1000, 5, 5}, {7, 1, 142},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, " << c.frames << " frames");
        VirtualClock clock(0, c.fps);
        for (int64_t i = 0; i < c.frames; ++i) {
            clock.present();
        }
        EXPECT_EQ(clock.elapsed_ms(), c.expected_ms);
        EXPECT_EQ(clock.read(), static_cast<uint32_t>(c.expected_ms));
    }
}

TEST(VirtualClock, WrapsAt32BitsWithoutLosingTime)
{
    VirtualClock clock(0xFFFFFFF0u, 60);
    EXPECT_EQ(clock.read(), 0xFFFFFFF0u);
    clock.present();  // 16 ms later: 0xFFFFFFF0 + 16 wraps to 0
    EXPECT_EQ(clock.read(), 0u);
    clock.present();
    // 0xFFFFFFF0 is 16 short of 2^32, so 33 ms after the start the reading is 33 - 16 = 17.
    EXPECT_EQ(clock.read(), 17u);
    EXPECT_EQ(clock.elapsed_ms(), 33);
    // Differences modulo 2^32 stay right across the wrap.
    EXPECT_EQ(static_cast<int32_t>(clock.now() - 0xFFFFFFF0u), 33);
}

TEST(VirtualClock, BusyReadingWithoutPresentsCreepsOnAndEnds)
{
    VirtualClock clock(1000, 60);
    std::vector<int64_t> heard;
    clock.on_change([&](int64_t elapsed) { heard.push_back(elapsed); });
    const uint32_t start = clock.read();
    int reads = 1;
    while (clock.read() - start < 5000) {
        ++reads;
        ASSERT_LT(reads, 1000000) << "a five-second wait never ends";
    }
    // The read that set start is counted in reads, the one that ended the loop is not, hence the +
    // 1.
    EXPECT_EQ(reads + 1, 5000 * VirtualClock::kReadsPerIdleMillisecond);
    EXPECT_EQ(clock.idle_ms(), 5000);
    ASSERT_EQ(heard.size(), 5000u);
    EXPECT_EQ(heard.back(), 5000);
}

TEST(VirtualClock, APresentStartsTheReadCountAfresh)
{
    VirtualClock clock(0, 60);
    for (int pass = 0; pass < 100; ++pass) {
        // A frame loop reads the clock a few times per present: no creeping.
        for (int i = 0; i < VirtualClock::kReadsPerIdleMillisecond - 1; ++i) {
            clock.read();
        }
        clock.present();
    }
    // Each pass stops one read short of a creep. Without the reset by present() the counts would
    // add up over the passes and idle time would appear.
    EXPECT_EQ(clock.idle_ms(), 0);
    EXPECT_EQ(clock.elapsed_ms(), 1666);
}

TEST(VirtualClock, TellsTheListenerOnlyWhenTheMillisecondChanges)
{
    VirtualClock clock(0, 1500);  // two frames of 2/3 ms: one of them leaves the millisecond as it was
    std::vector<int64_t> heard;
    clock.on_change([&](int64_t elapsed) { heard.push_back(elapsed); });
    for (int i = 0; i < 5; ++i) {
        clock.present();
    }
    // The five frames end at 0.67, 1.33, 2, 2.67 and 3.33 ms, so the millisecond goes 0, 1, 2, 2,
    // 3: the first and fourth frames are silent.
    EXPECT_EQ(heard, (std::vector<int64_t>{1, 2, 3}));
}

TEST(KeyScript, APressIsSeenOnceAtTheFirstPollAtOrAfterItsMoment)
{
    KeyScript keys;
    keys.add({VK_PAUSE, Moment{false, 120, 0}});
    // Due at 2500000 microseconds, which the polls below meet as 2500 ms; the Pause press above is
    // due at frame 120.
    keys.add({VK_ESCAPE, Moment{true, 0, 2500000}});

    EXPECT_EQ(keys.poll(VK_PAUSE, 119, 1983), 0);
    EXPECT_EQ(keys.poll(VK_PAUSE, 121, 2016), KeyScript::kPressedState) << "a late first poll still sees it";
    EXPECT_EQ(keys.poll(VK_PAUSE, 122, 2033), 0) << "down only for that one poll";

    EXPECT_EQ(keys.poll(VK_ESCAPE, 149, 2499), 0);
    EXPECT_EQ(keys.poll(VK_ESCAPE, 150, 2500), KeyScript::kPressedState);
    EXPECT_EQ(keys.poll(VK_ESCAPE, 151, 2516), 0);
}

TEST(KeyScript, KeysAreKeptApartAndDuePressesOfOneKeyMerge)
{
    KeyScript keys;
    keys.add({VK_PAUSE, Moment{false, 10, 0}});
    keys.add({VK_PAUSE, Moment{false, 12, 0}});
    keys.add({VK_PAUSE, Moment{false, 20, 0}});
    EXPECT_EQ(keys.poll(VK_ESCAPE, 30, 500), 0) << "Escape is not Pause";
    EXPECT_EQ(keys.poll('A', 30, 500), 0);
    // Uses up the presses due at 10 and 12; the one at 20 has to stay for its own poll.
    EXPECT_EQ(keys.poll(VK_PAUSE, 15, 250), KeyScript::kPressedState);
    EXPECT_EQ(keys.poll(VK_PAUSE, 16, 266), 0) << "the presses at 10 and 12 were one state change to the program";
    EXPECT_EQ(keys.poll(VK_PAUSE, 20, 333), KeyScript::kPressedState);
    keys.press_now(VK_ESCAPE);
    EXPECT_EQ(keys.poll(VK_ESCAPE, 0, 0), KeyScript::kPressedState);
}

TEST(KeyScript, PressedStateIsNegativeAsTheProgramSeesIt)
{
    // The high bit makes the SHORT negative, the low bit marks "pressed since".
    const auto state = static_cast<SHORT>(KeyScript::kPressedState);
    EXPECT_LT(state, 0);
    EXPECT_EQ(state & 1, 1);
}

}  // namespace
}  // namespace capture
