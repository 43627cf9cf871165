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

    display_close();

    EXPECT_EQ(fake::calls(), (std::vector<std::string>{"primary.Release", "ddraw.Release", "DestroyWindow(window)",
                                                       "WndProc(WM_DESTROY,0)", "DefWindowProcA(WM_DESTROY,0)",
                                                       "UnregisterClassA(ombrix,instance)", "ShowCursor(1)"}));
    const fake::ObjectCounts counts = fake::object_counts();
    EXPECT_EQ(counts.surface_releases, 1) << "the back surface gets no release of its own";
    EXPECT_EQ(counts.clipper_releases, 0);
    EXPECT_EQ(counts.direct_draw_released, 1);
    EXPECT_EQ(display_context.direct_draw, nullptr);
    EXPECT_EQ(fake::show_window(), nullptr);
    EXPECT_EQ(fake::class_record().unregistered_name, "ombrix");
    EXPECT_EQ(fake::cursor_count(), c.cursor_after);
    EXPECT_EQ(fake::count_prefix("ddraw.SetDisplayMode"), 0u) << "the display mode is not reset by hand";
    EXPECT_EQ(fake::count_prefix("ddraw.SetCooperativeLevel"), 0u);

    // Nothing is shown through released objects afterwards.
    fake::clear_calls();
    display_present(frame.data());
    EXPECT_TRUE(fake::calls().empty()) << fake::dump_calls();
}

INSTANTIATE_TEST_SUITE_P(Display, DisplayCloseTest,
                         ::testing::Values(CloseCase{"full_screen", 1, 0}, CloseCase{"windowed", 0, 1}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
