/*
 * Checks that display_close undoes a successful display_open in a fixed order, full screen and
 * windowed. The test opens, presents a frame, clears the call record and closes, so the list
 * compared holds the calls of the close alone. It then presents again to show that a closed
 * display is left alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "show/display/presenter.h"
#include "program_test.h"

namespace {

struct CloseCase {
    const char* name;
    int32_t fullscreen;
    int cursor_after;
};

class DisplayCloseTest : public ProgramTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DisplayCloseTest, ReleasesThePrimaryAndDirectDrawThenTheWindowClassAndCursor)
{
    const CloseCase& c = GetParam();
    ASSERT_EQ(display_open("", 1280, 1024, c.fullscreen), 1);
    std::vector<uint32_t> frame(1280 * 1024, 0x00102030);
    display_present(frame.data());
    fake::clear_calls();

    // DestroyWindow sends WM_DESTROY before it returns, which is why the window procedure's calls
    // come before UnregisterClassA. Windows does not unregister a class that still has a window,
    // so that order matters.
    display_close();

    // The back surface gets no release of its own; the class is unregistered by its name.
    EXPECT_EQ(fake::calls(),
              (std::vector<std::string>{"primary.Release", "ddraw.Release", "DestroyWindow(window)",
                                        "WndProc(window,WM_DESTROY,0,0)", "DefWindowProcA(window,WM_DESTROY,0,0)",
                                        "UnregisterClassA(ombrix,instance)", "ShowCursor(1)"}));
    EXPECT_EQ(fake::results("ddraw.Release"), std::vector<int64_t>{0}) << "its last reference";
    EXPECT_EQ(display_context.direct_draw, nullptr);
    EXPECT_EQ(fake::show_window(), nullptr);
    EXPECT_EQ(fake::results("ShowCursor").back(), c.cursor_after);
    EXPECT_EQ(fake::count("ddraw.SetDisplayMode"), 0u) << "the display mode is not reset by hand";
    EXPECT_EQ(fake::count("ddraw.SetCooperativeLevel"), 0u);

    // Nothing is shown through released objects afterwards.
    fake::clear_calls();
    display_present(frame.data());
    EXPECT_TRUE(fake::calls().empty()) << fake::dump_calls();
}

// ShowCursor returns its display count. Full screen hid the cursor on opening, so the count goes
// from -1 back to 0; windowed never hid it, so it goes from 0 to 1.
INSTANTIATE_TEST_SUITE_P(Display, DisplayCloseTest,
                         ::testing::Values(CloseCase{"full_screen", 1, 0}, CloseCase{"windowed", 0, 1}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
