#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "show/display/presenter.h"
#include "platform/emulated/surface_memory.h"
#include "program_test.h"

namespace {

using DisplayOpenTest = ProgramTest;

int32_t open_display(int32_t fullscreen)
{
    return display_open("", 1280, 1024, fullscreen);
}

bool all_bytes(const fake::SurfaceMemory& memory, uint8_t value, size_t row_bytes)
{
    for (int r = 0; r < memory.height; ++r) {
        const uint8_t* row = memory.row(r);
        for (size_t i = 0; i < row_bytes; ++i) {
            if (row[i] != value) {
                return false;
            }
        }
    }
    return true;
}

TEST_F(DisplayOpenTest, FullScreenMakesTheWindowModeAndFlipChainInOrder)
{
    EXPECT_EQ(open_display(1), 1);
    EXPECT_EQ(joined(fake::calls()), joined({
                                         "GetModuleHandleA(null)",
                                         "LoadLibraryA(ddraw.dll)",
                                         "GetProcAddress(ddraw_module,DirectDrawCreate)",
                                         "DirectDrawCreate(null,place,null)",
                                         "LoadCursorA(null,32512)",
                                         "RegisterClassA(ombrix)",
                                         "CreateWindowExA(0x0,ombrix,,0x90000000,0,0,1280,1024,null,null,instance,null)",
                                         "WndProc(WM_ACTIVATEAPP,1)",
                                         "DefWindowProcA(WM_ACTIVATEAPP,1)",
                                         "SetForegroundWindow(window)",
                                         "ddraw.SetDisplayMode(1280,1024,32)",
                                         "ddraw.SetCooperativeLevel(window,0x11)",
                                         "ShowCursor(0)",
                                         "ddraw.CreateSurface(0x21,0x4218,null)",
                                         "primary.GetAttachedSurface(0x4)",
                                         "primary.Restore",
                                         "backbuffer.Lock(null,0x1)",
                                         "backbuffer.Unlock",
                                         "primary.Flip(null,0x1)",
                                         "primary.Restore",
                                         "backbuffer.Lock(null,0x1)",
                                         "backbuffer.Unlock",
                                         "primary.Flip(null,0x1)",
                                         "primary.GetPixelFormat(32)",
                                     }));
    EXPECT_EQ(display_context.converter, convert_copy32);
    EXPECT_EQ(display_context.active, 1);
    EXPECT_EQ(display_context.fullscreen, 1);
    EXPECT_EQ(display_context.instance, fake::instance());
    EXPECT_EQ(fake::cursor_count(), -1);
}

TEST_F(DisplayOpenTest, WindowedMakesAnOverlappedWindowWithAClientAreaOfTheFrameSize)
{
    EXPECT_EQ(open_display(0), 1);
    EXPECT_EQ(joined(fake::calls()), joined({
                                         "GetModuleHandleA(null)",
                                         "LoadLibraryA(ddraw.dll)",
                                         "GetProcAddress(ddraw_module,DirectDrawCreate)",
                                         "DirectDrawCreate(null,place,null)",
                                         "AdjustWindowRect(0,0,1280,1024,0xCF0000,0)",
                                         "LoadCursorA(null,32512)",
                                         "RegisterClassA(ombrix)",
                                         "CreateWindowExA(0x0,ombrix,,0x10CF0000,0,0,1296,1063,null,null,instance,null)",
                                         "WndProc(WM_ACTIVATEAPP,1)",
                                         "DefWindowProcA(WM_ACTIVATEAPP,1)",
                                         "SetForegroundWindow(window)",
                                         "ddraw.SetCooperativeLevel(window,0x8)",
                                         "ddraw.CreateSurface(0x1,0x200,null)",
                                         "ddraw.CreateSurface(0x7,0x40,null)",
                                         "ddraw.CreateClipper(0,null)",
                                         "clipper.SetHWnd(0,window)",
                                         "primary.SetClipper(clipper)",
                                         "primary.GetPixelFormat(32)",
                                     }));
    EXPECT_EQ(display_context.converter, convert_copy32);
    EXPECT_EQ(display_context.active, 1);
    EXPECT_EQ(fake::cursor_count(), 0) << "the cursor stays visible in a window";
    EXPECT_EQ(fake::display_depth(), 0u) << "the display mode is left alone";
}

TEST_F(DisplayOpenTest, WindowClassAndWindowArguments)
{
    ASSERT_EQ(open_display(1), 1);
    const fake::ClassRecord& registered = fake::class_record();
    EXPECT_EQ(registered.registrations, 1);
    EXPECT_EQ(registered.window_class.style, CS_HREDRAW | CS_VREDRAW);
    EXPECT_EQ(registered.window_class.lpfnWndProc, show_window_proc);
    EXPECT_EQ(registered.window_class.cbClsExtra, 0);
    EXPECT_EQ(registered.window_class.cbWndExtra, 0);
    EXPECT_EQ(registered.window_class.hInstance, nullptr);
    EXPECT_EQ(registered.window_class.hIcon, nullptr);
    EXPECT_EQ(registered.window_class.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(registered.window_class.hbrBackground, nullptr);
    EXPECT_EQ(registered.window_class.lpszMenuName, nullptr);
    EXPECT_EQ(registered.class_name, "ombrix");

    const fake::WindowRecord& window = fake::window_record();
    EXPECT_EQ(window.title, "");
    EXPECT_EQ(window.parent, nullptr);
    EXPECT_EQ(window.menu, nullptr);
    EXPECT_EQ(window.param, nullptr);
    EXPECT_EQ(display_context.window, fake::show_window());
}

// Every field of a surface description, for comparing two of them.
std::string fields(const DDSURFACEDESC& d)
{
    char text[400];
    std::snprintf(text, sizeof text,
                  "size %u flags %#x height %u width %u pitch %d backbuffers %u refresh %u alpha %u reserved %u "
                  "surface %p keys %u %u %u %u %u %u %u %u format %u %#x %u %u %#x %#x %#x %#x caps %#x",
                  d.dwSize, d.dwFlags, d.dwHeight, d.dwWidth, d.lPitch, d.dwBackBufferCount, d.dwRefreshRate,
                  d.dwAlphaBitDepth, d.dwReserved, d.lpSurface, d.ddckCKDestOverlay.dwColorSpaceLowValue,
                  d.ddckCKDestOverlay.dwColorSpaceHighValue, d.ddckCKDestBlt.dwColorSpaceLowValue,
                  d.ddckCKDestBlt.dwColorSpaceHighValue, d.ddckCKSrcOverlay.dwColorSpaceLowValue,
                  d.ddckCKSrcOverlay.dwColorSpaceHighValue, d.ddckCKSrcBlt.dwColorSpaceLowValue,
                  d.ddckCKSrcBlt.dwColorSpaceHighValue, d.ddpfPixelFormat.dwSize, d.ddpfPixelFormat.dwFlags,
                  d.ddpfPixelFormat.dwFourCC, d.ddpfPixelFormat.dwRGBBitCount, d.ddpfPixelFormat.dwRBitMask,
                  d.ddpfPixelFormat.dwGBitMask, d.ddpfPixelFormat.dwBBitMask, d.ddpfPixelFormat.dwRGBAlphaBitMask,
                  d.ddsCaps.dwCaps);
    return text;
}

DDSURFACEDESC description(DWORD flags, DWORD caps)
{
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = flags;
    desc.ddsCaps.dwCaps = caps;
    return desc;
}

TEST_F(DisplayOpenTest, FullScreenPrimaryDescriptionAsksForAChainOfTwo)
{
    ASSERT_EQ(open_display(1), 1);
    DDSURFACEDESC primary = description(0x21, 0x4218);
    primary.dwBackBufferCount = 1;
    ASSERT_EQ(fake::surface_descriptions().size(), 1u);
    EXPECT_EQ(fields(fake::surface_descriptions()[0]), fields(primary));
}

TEST_F(DisplayOpenTest, WindowedDescriptionsAskForAPrimaryAndAnOffscreenSurfaceOfTheFrameSize)
{
    ASSERT_EQ(open_display(0), 1);
    DDSURFACEDESC offscreen = description(0x7, 0x40);
    offscreen.dwWidth = 1280;
    offscreen.dwHeight = 1024;
    ASSERT_EQ(fake::surface_descriptions().size(), 2u);
    EXPECT_EQ(fields(fake::surface_descriptions()[0]), fields(description(0x1, 0x200)));
    EXPECT_EQ(fields(fake::surface_descriptions()[1]), fields(offscreen));
    EXPECT_EQ(fake::surface_memory("offscreen").width, 1280);
    EXPECT_EQ(fake::surface_memory("offscreen").height, 1024);
}

struct ModeCase {
    const char* name;
    std::vector<DWORD> accepted;
    DWORD reported_bits;  // 0: the depth of the mode set
    std::vector<DWORD> tried;
    int32_t result;
    PixelConverter converter;
    int bytes_per_pixel;
};

class DisplayModeTest : public ProgramTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayModeTest, TakesTheDeepestAcceptedModeAndItsConverter)
{
    const ModeCase& c = GetParam();
    fake::set_accepted_display_modes(c.accepted);
    if (c.reported_bits != 0) {
        fake::set_pixel_format(fake::PixelFormatReply::bit_count, c.reported_bits);
    }
    EXPECT_EQ(open_display(1), c.result);

    std::vector<std::string> tried;
    for (const DWORD bits : c.tried) {
        tried.push_back("ddraw.SetDisplayMode(1280,1024," + std::to_string(bits) + ")");
    }
    EXPECT_EQ(fake::calls_with_prefix("ddraw.SetDisplayMode"), tried);
    EXPECT_EQ(display_context.converter, c.converter);
    if (c.result == 0) {
        EXPECT_NE(fake::show_window(), nullptr) << "the window is already on the screen";
        EXPECT_EQ(fake::count_prefix("ddraw.SetCooperativeLevel"), 0u);
        EXPECT_EQ(fake::count_prefix("ddraw.CreateSurface"), 0u);
        return;
    }
    // Both surfaces of the chain are cleared for the width of a row at this depth.
    const size_t row_bytes = static_cast<size_t>(1280) * c.bytes_per_pixel;
    EXPECT_EQ(fake::chain_buffer(0).bytes_per_pixel, c.bytes_per_pixel);
    EXPECT_TRUE(all_bytes(fake::chain_buffer(0), 0, row_bytes));
    EXPECT_TRUE(all_bytes(fake::chain_buffer(1), 0, row_bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Display, DisplayModeTest,
    ::testing::Values(ModeCase{"all_accepted", {32, 24, 16}, 0, {32}, 1, convert_copy32, 4},
                      ModeCase{"no_32", {24, 16}, 0, {32, 24}, 1, convert_pack24, 3},
                      ModeCase{"only_16", {16}, 0, {32, 24, 16}, 1, convert_rgb565, 2},
                      ModeCase{"only_16_reported_as_15", {16}, 15, {32, 24, 16}, 1, convert_rgb555, 2},
                      ModeCase{"only_15", {15}, 0, {32, 24, 16}, 0, nullptr, 0},
                      ModeCase{"none", {}, 0, {32, 24, 16}, 0, nullptr, 0}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayOpenTest, ClearingLeavesBothChainSurfacesBlackAndTheOriginalFrontInFront)
{
    bool stale_before = false;
    fake::when_called("primary.GetAttachedSurface", 1, [&] {
        stale_before = all_bytes(fake::chain_buffer(0), emulated::kStaleMemoryByte, 5120) &&
                       all_bytes(fake::chain_buffer(1), emulated::kStaleMemoryByte, 5120);
    });
    ASSERT_EQ(open_display(1), 1);
    EXPECT_TRUE(stale_before);
    EXPECT_TRUE(all_bytes(fake::chain_buffer(0), 0, 5120));
    EXPECT_TRUE(all_bytes(fake::chain_buffer(1), 0, 5120));
    EXPECT_EQ(fake::chain_front(), 0);
    EXPECT_EQ(fake::surface_counters("primary").flips, 2u);
    EXPECT_EQ(fake::surface_counters("backbuffer").locks, 2u);
    EXPECT_EQ(fake::surface_counters("primary").restores, 2u);
}

TEST_F(DisplayOpenTest, AFailedClearingLockWritesNothingAndTheOpenGoesOn)
{
    fake::fail_locks("backbuffer", {0}, true);
    ASSERT_EQ(open_display(1), 1);
    EXPECT_EQ(fake::surface_counters("backbuffer").failed_locks, 1u);
    EXPECT_EQ(fake::surface_counters("primary").flips, 2u);
    // The second pass cleared the surface that was at the back then.
    EXPECT_TRUE(all_bytes(fake::chain_buffer(0), 0, 5120));
    EXPECT_EQ(fake::count("backbuffer.Unlock"), 1u);
}

struct DesktopCase {
    DWORD bits;
    int32_t result;
    PixelConverter converter;
};

class WindowedDepthTest : public ProgramTest, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(WindowedDepthTest, TakesTheDesktopDepth)
{
    fake::set_desktop(GetParam().bits, 1920, 1080);
    EXPECT_EQ(open_display(0), GetParam().result);
    EXPECT_EQ(display_context.converter, GetParam().converter);
    EXPECT_EQ(fake::count_prefix("ddraw.SetDisplayMode"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Display, WindowedDepthTest,
                         ::testing::Values(DesktopCase{32, 1, convert_copy32}, DesktopCase{24, 1, convert_pack24},
                                           DesktopCase{16, 1, convert_rgb565}, DesktopCase{15, 1, convert_rgb555},
                                           DesktopCase{8, 0, nullptr}),
                         [](const ::testing::TestParamInfo<DesktopCase>& info) {
                             return "desktop_" + std::to_string(info.param.bits) + "_bits";
                         });

TEST_F(DisplayOpenTest, WindowedOpensWithoutAClipper)
{
    fake::fail_create_clipper();
    EXPECT_EQ(open_display(0), 1);
    EXPECT_EQ(fake::count_prefix("clipper."), 0u);
    EXPECT_EQ(fake::count_prefix("primary.SetClipper"), 0u);
    EXPECT_EQ(display_context.clipper, nullptr);
}

// Each step that can fail: display_open stops there, and presenting, a
// repaint and closing then touch only what was made.
struct FailureCase {
    const char* name;
    int32_t fullscreen;
    std::function<void()> script;
    const char* last_call;
    bool window;
    bool direct_draw;
    bool primary;
};

class DisplayFailureTest : public ProgramTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DisplayFailureTest, StopsAtTheFailingStepAndLaterUsesOnlyWhatWasMade)
{
    const FailureCase& c = GetParam();
    c.script();
    EXPECT_EQ(open_display(c.fullscreen), 0);
    ASSERT_FALSE(fake::calls().empty());
    EXPECT_EQ(fake::calls().back(), c.last_call) << fake::dump_calls();
    EXPECT_EQ(fake::show_window() != nullptr, c.window);

    std::vector<uint32_t> frame(1280 * 1024, 0x00808080);
    fake::clear_calls();
    display_present(frame.data());
    display_present(frame.data());
    if (c.window) {
        EXPECT_EQ(fake::send_to_window(WM_PAINT, 0, 0), fake::kDefWindowProcResult);
    }
    for (const std::string& call : fake::calls()) {
        EXPECT_EQ(call.find('.'), std::string::npos) << "presented through " << call;
    }

    fake::clear_calls();
    display_close();
    std::vector<std::string> expected;
    if (c.primary) {
        expected.push_back("primary.Release");
    }
    if (c.direct_draw) {
        expected.push_back("ddraw.Release");
    }
    if (c.window) {
        expected.push_back("DestroyWindow(window)");
    }
    expected.push_back("UnregisterClassA(ombrix,instance)");
    expected.push_back("ShowCursor(1)");
    EXPECT_EQ(fake::check_order(expected), "");
    EXPECT_EQ(fake::count_prefix("primary.Release"), c.primary ? 1u : 0u);
    EXPECT_EQ(fake::count_prefix("ddraw.Release"), c.direct_draw ? 1u : 0u);
    EXPECT_EQ(fake::count_prefix("DestroyWindow"), c.window ? 1u : 0u);
    EXPECT_EQ(fake::count_prefix("backbuffer."), 0u);
    EXPECT_EQ(fake::count_prefix("offscreen."), 0u);
    EXPECT_EQ(fake::count_prefix("clipper."), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Display, DisplayFailureTest,
    ::testing::Values(
        FailureCase{"no_ddraw_library", 1, fake::fail_load_library, "LoadLibraryA(ddraw.dll)", false, false, false},
        FailureCase{"no_entry_point", 1, fake::fail_get_proc_address, "GetProcAddress(ddraw_module,DirectDrawCreate)",
                    false, false, false},
        FailureCase{"no_direct_draw_object", 0, fake::fail_direct_draw_create, "DirectDrawCreate(null,place,null)",
                    false, false, false},
        FailureCase{"no_display_mode", 1, [] { fake::set_accepted_display_modes({}); },
                    "ddraw.SetDisplayMode(1280,1024,16)", true, true, false},
        FailureCase{"cooperative_level_refused_full_screen", 1, fake::fail_cooperative_level,
                    "ddraw.SetCooperativeLevel(window,0x11)", true, true, false},
        FailureCase{"cooperative_level_refused_windowed", 0, fake::fail_cooperative_level,
                    "ddraw.SetCooperativeLevel(window,0x8)", true, true, false},
        FailureCase{"no_flip_chain", 1, [] { fake::fail_create_surface_with_caps(0x4218); },
                    "ddraw.CreateSurface(0x21,0x4218,null)", true, true, false},
        FailureCase{"no_back_buffer", 1, fake::fail_get_attached_surface, "primary.GetAttachedSurface(0x4)", true,
                    true, true},
        FailureCase{"no_windowed_primary", 0, [] { fake::fail_create_surface_with_caps(0x200); },
                    "ddraw.CreateSurface(0x1,0x200,null)", true, true, false},
        FailureCase{"no_offscreen_surface", 0, [] { fake::fail_create_surface_with_caps(0x40); },
                    "ddraw.CreateSurface(0x7,0x40,null)", true, true, true},
        FailureCase{"pixel_format_not_filled", 1, [] { fake::set_pixel_format(fake::PixelFormatReply::nothing); },
                    "primary.GetPixelFormat(32)", true, true, true},
        FailureCase{"palettized_format", 0, [] { fake::set_pixel_format(fake::PixelFormatReply::without_rgb); },
                    "primary.GetPixelFormat(32)", true, true, true},
        FailureCase{"eight_bit_desktop", 0, [] { fake::set_desktop(8, 1920, 1080); }, "primary.GetPixelFormat(32)",
                    true, true, true},
        FailureCase{"unknown_bit_count", 1, [] { fake::set_pixel_format(fake::PixelFormatReply::bit_count, 12); },
                    "primary.GetPixelFormat(32)", true, true, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayOpenTest, CursorHiddenBeforeThePrimarySurfaceIsAskedFor)
{
    fake::fail_create_surface_with_caps(0x4218);
    EXPECT_EQ(open_display(1), 0);
    EXPECT_EQ(fake::check_order({"ShowCursor(0)", "ddraw.CreateSurface(0x21,0x4218,null)"}), "");
    EXPECT_EQ(fake::cursor_count(), -1);
}

}  // namespace
