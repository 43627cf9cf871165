/*
 * Sends single messages to the window procedure of an opened display and checks the result, the
 * calls made and the state left behind. The fixture opens the display and then clears the call
 * log, so the counts cover only the message under test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "show/display/presenter.h"
#include "program_test.h"

namespace {

class WindowProcTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // A failed assertion in SetUp keeps the test body from running without a window.
        ASSERT_EQ(display_open("", 1280, 1024, 0), 1);
        fake::clear_calls();
    }
};

struct MessageCase {
    const char* name;
    UINT message_id;
    WPARAM wparam;
    bool default_handling;
};

class WindowMessageTest : public WindowProcTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(WindowMessageTest, RefusesOnlyScreenSaverAndPowerDownExactly)
{
    const MessageCase& c = GetParam();
    const LRESULT result = fake::send_to_window(c.message_id, c.wparam, 2);
    // A refused message returns 0 and never reaches DefWindowProcA. A passed one returns the
    // fake's own result, so both the value and the count show the path taken.
    EXPECT_EQ(result, c.default_handling ? fake::kDefWindowProcResult : 0);
    EXPECT_EQ(fake::count("DefWindowProcA"), c.default_handling ? 1u : 0u);
    EXPECT_EQ(fake::count("PostQuitMessage"), 0u);
    EXPECT_EQ(fake::count("primary."), 0u);
}

// The comparison uses the whole wparam, without masking the low four bits. SC_SCREENSAVE is
// 0xF140, so 0xF141 and 0xF14F go on to default handling.
INSTANTIATE_TEST_SUITE_P(
    Display, WindowMessageTest,
    ::testing::Values(MessageCase{"screen_saver", WM_SYSCOMMAND, SC_SCREENSAVE, false},
                      MessageCase{"monitor_power", WM_SYSCOMMAND, SC_MONITORPOWER, false},
                      MessageCase{"screen_saver_low_bit", WM_SYSCOMMAND, SC_SCREENSAVE | 1, true},
                      MessageCase{"screen_saver_low_bits", WM_SYSCOMMAND, SC_SCREENSAVE | 0xF, true},
                      MessageCase{"monitor_power_low_bit", WM_SYSCOMMAND, SC_MONITORPOWER | 8, true},
                      MessageCase{"close_command", WM_SYSCOMMAND, SC_CLOSE, true},
                      MessageCase{"other_command", WM_SYSCOMMAND, 0xF020, true},
                      MessageCase{"destroy", WM_DESTROY, 0, true},
                      MessageCase{"mouse_move", 0x0200, 0, true},
                      MessageCase{"key_down", 0x0100, VK_ESCAPE, true}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

TEST_F(WindowProcTest, CloseAsksToQuitAndLeavesTheWindow)
{
    // Default handling of WM_CLOSE would destroy the window, so the procedure must answer it
    // without passing it on.
    EXPECT_EQ(fake::send_to_window(WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(fake::matching("PostQuitMessage"), std::vector<std::string>{"PostQuitMessage(0)"});
    EXPECT_EQ(fake::count("DefWindowProcA"), 0u);
    EXPECT_EQ(fake::count("DestroyWindow"), 0u);
    EXPECT_NE(fake::show_window(), nullptr);
}

TEST_F(WindowProcTest, ActivationSetsTheActiveFlagAndGoesOnToDefaultHandling)
{
    // Going 0, 1, 0 shows that the flag is cleared again as well as set.
    for (const WPARAM active : {WPARAM{0}, WPARAM{1}, WPARAM{0}}) {
        EXPECT_EQ(fake::send_to_window(WM_ACTIVATEAPP, active, 0), fake::kDefWindowProcResult);
        EXPECT_EQ(display_context.active, static_cast<int32_t>(active));
    }
    EXPECT_EQ(fake::count("DefWindowProcA(window,WM_ACTIVATEAPP"), 3u);
}

}  // namespace
