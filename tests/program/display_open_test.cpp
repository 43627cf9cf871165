/*
 * Checks how display_open builds the full screen and windowed displays, which pixel converter it
 * picks and what it leaves behind when a step fails. The tests script answers for named calls,
 * open the display, then compare the recorded calls, the contents of display_context and the
 * emulated surface memory. Scripts have to be set before the open, because the whole set-up runs
 * inside that one call. The failure cases go on to present, repaint and close, so that a
 * half-built display is covered as well.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/emulated/surface_memory.h"
#include "program_test.h"
#include "show/display/presenter.h"

namespace {

using DisplayOpenTest = ProgramTest;

int32_t open_display(int32_t fullscreen)
{
    return display_open("", 1280, 1024, fullscreen);
}

// Looks only at the first row_bytes of each row; whatever a row holds beyond that is ignored. The
// callers pass the visible width in bytes, 1280 * 4 = 5120 at 32 bits.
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

// The window exists before the display mode and cooperative level are set, and SetCooperativeLevel
// is given that window. The run of Restore, Lock, Unlock and Flip appears twice because each flip
// brings the other surface of the chain to the back to be cleared. The pixel format is asked for
// last, once the primary surface exists.
TEST_F(DisplayOpenTest, FullScreenMakesTheWindowModeAndFlipChainInOrder)
{
    EXPECT_EQ(open_display(1), 1);
    EXPECT_EQ(joined(fake::calls()), joined({
                                         "GetModuleHandleA(null)",
                                         "LoadLibraryA(ddraw.dll)",
                                         "GetProcAddress(ddraw_module,DirectDrawCreate)",
                                         "DirectDrawCreate(null,place,null)",
                                         "LoadCursorA(null,#32512)",
                                         "RegisterClassA(ombrix)",
                                         "CreateWindowExA(0x0,ombrix,,0x90000000,0,0,1280,1024,null,null,instance,null)",
                                         "WndProc(window,WM_ACTIVATEAPP,1,0)",
                                         "DefWindowProcA(window,WM_ACTIVATEAPP,1,0)",
                                         "SetForegroundWindow(window)",
                                         "ddraw.SetDisplayMode(1280,1024,32)",
                                         "ddraw.SetCooperativeLevel(window,0x11)",
                                         "ShowCursor(0)",
                                         "ddraw.CreateSurface(0x21,0x4218,back 1,place,null)",
                                         "primary.GetAttachedSurface(0x4,place)",
                                         "primary.Restore",
                                         "backbuffer.Lock(null,place,0x1,null)",
                                         "backbuffer.Unlock(place)",
                                         "primary.Flip(null,0x1)",
                                         "primary.Restore",
                                         "backbuffer.Lock(null,place,0x1,null)",
                                         "backbuffer.Unlock(place)",
                                         "primary.Flip(null,0x1)",
                                         "primary.GetPixelFormat(32)",
                                     }));
    EXPECT_EQ(display_context.converter, convert_copy32);
    EXPECT_EQ(display_context.active, 1);
    EXPECT_EQ(display_context.fullscreen, 1);
    EXPECT_EQ(display_context.instance, fake::instance());
    EXPECT_EQ(display_context.window, fake::show_window());
    // The count ShowCursor returns starts at 0, so one hiding call gives -1, and below zero the
    // cursor is not shown.
    EXPECT_EQ(fake::results("ShowCursor").back(), -1);
}

// The window is asked for at 1296 by 1063, because AdjustWindowRect adds 16 columns and 39 rows of
// frame around the 1280 by 1024 client area. The mode is left alone and nothing is flipped: an
// offscreen surface takes the place of the back buffer, and a clipper tied to the window is set on
// the primary.
TEST_F(DisplayOpenTest, WindowedMakesAnOverlappedWindowWithAClientAreaOfTheFrameSize)
{
    EXPECT_EQ(open_display(0), 1);
    EXPECT_EQ(joined(fake::calls()), joined({
                                         "GetModuleHandleA(null)",
                                         "LoadLibraryA(ddraw.dll)",
                                         "GetProcAddress(ddraw_module,DirectDrawCreate)",
                                         "DirectDrawCreate(null,place,null)",
                                         "AdjustWindowRect(0,0,1280,1024,0xCF0000,0)",
                                         "LoadCursorA(null,#32512)",
                                         "RegisterClassA(ombrix)",
                                         "CreateWindowExA(0x0,ombrix,,0x10CF0000,0,0,1296,1063,null,null,instance,null)",
                                         "WndProc(window,WM_ACTIVATEAPP,1,0)",
                                         "DefWindowProcA(window,WM_ACTIVATEAPP,1,0)",
                                         "SetForegroundWindow(window)",
                                         "ddraw.SetCooperativeLevel(window,0x8)",
                                         "ddraw.CreateSurface(0x1,0x200,place,null)",
                                         "ddraw.CreateSurface(0x7,0x40,1280x1024,place,null)",
                                         "ddraw.CreateClipper(0,place,null)",
                                         "clipper.SetHWnd(0,window)",
                                         "primary.SetClipper(clipper)",
                                         "primary.GetPixelFormat(32)",
                                     }));
    EXPECT_EQ(display_context.converter, convert_copy32);
    EXPECT_EQ(display_context.active, 1);
    EXPECT_EQ(fake::count("ShowCursor"), 0u) << "the cursor stays visible in a window";
    EXPECT_EQ(fake::surface_memory("offscreen").width, 1280);
    EXPECT_EQ(fake::surface_memory("offscreen").height, 1024);
}

TEST_F(DisplayOpenTest, TheWindowHandsItsMessagesToTheShowAndItsClassGoesWithIt)
{
    ASSERT_EQ(open_display(0), 1);
    // Opening made the display active through WM_ACTIVATEAPP with 1. The same message with FALSE
    // has to turn it off again, which works only if the registered class points at the show's own
    // window procedure.
    fake::send_to_window(WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(display_context.active, 0) << "the class's procedure is the show's";
    fake::clear_calls();
    display_close();
    EXPECT_EQ(fake::matching("UnregisterClassA"), std::vector<std::string>{"UnregisterClassA(ombrix,instance)"});
    // A result of TRUE shows that the name and instance match the class registered on opening; the
    // recorded call alone would not prove that.
    EXPECT_EQ(fake::results("UnregisterClassA"), std::vector<int64_t>{TRUE}) << "the class the window was made of";
}

// The display refuses the modes of these depths.
void refuse_display_modes(const std::vector<DWORD>& bit_depths)
{
    for (const DWORD bits : bit_depths) {
        // The answer is tied to the text of the call, so only the listed depths are refused and
        // the others keep the emulated display's own behaviour.
        fake::answer("ddraw.SetDisplayMode(1280,1024," + std::to_string(bits) + ")", DDERR_INVALIDMODE);
    }
}

// tried lists the depths in the order they must be asked for, up to and including the one
// accepted. When all are refused, result is 0 and converter is nullptr.
struct ModeCase {
    const char* name;
    DWORD desktop_bits;
    std::vector<DWORD> refused;
    std::vector<DWORD> tried;
    int32_t result;
    PixelConverter converter;
    int bytes_per_pixel;
};

class DisplayModeTest : public ProgramTest, public ::testing::WithParamInterface<ModeCase> {};

// Depths are tried from 32 down to 16 and the first accepted one ends the search. The converter
// follows from the pixel format found afterwards, not from the depth asked for, since a 16 bit
// mode can be 5-6-5 or 5-5-5.
TEST_P(DisplayModeTest, TakesTheDeepestAcceptedModeAndItsConverter)
{
    const ModeCase& c = GetParam();
    fake::set_desktop(c.desktop_bits, 1920, 1080);
    refuse_display_modes(c.refused);
    EXPECT_EQ(open_display(1), c.result);

    std::vector<std::string> tried;
    for (const DWORD bits : c.tried) {
        tried.push_back("ddraw.SetDisplayMode(1280,1024," + std::to_string(bits) + ")");
    }
    EXPECT_EQ(fake::matching("ddraw.SetDisplayMode"), tried);
    EXPECT_EQ(fake::results("ddraw.SetDisplayMode").back(), c.result ? DD_OK : DDERR_INVALIDMODE);
    EXPECT_EQ(display_context.converter, c.converter);
    // The window is made before the modes are tried, so it remains when they are all refused.
    // Nothing after that step has run, and there are no surfaces to look at.
    if (c.result == 0) {
        EXPECT_NE(fake::show_window(), nullptr) << "the window is already on the screen";
        EXPECT_EQ(fake::count("ddraw.SetCooperativeLevel"), 0u);
        EXPECT_EQ(fake::count("ddraw.CreateSurface"), 0u);
        return;
    }
    // Both surfaces of the chain are cleared for the width of a row at this depth.
    const size_t row_bytes = static_cast<size_t>(1280) * c.bytes_per_pixel;
    // At 24 bits a cleared row is 1280 * 3 = 3840 bytes, at 16 bits 2560. A clear that assumed
    // four bytes per pixel would not fit these depths.
    EXPECT_EQ(fake::surface_memory("primary").bytes_per_pixel, c.bytes_per_pixel);
    EXPECT_TRUE(all_bytes(fake::surface_memory("primary"), 0, row_bytes));
    EXPECT_TRUE(all_bytes(fake::surface_memory("backbuffer"), 0, row_bytes));
}

// The 15 bit row scripts no refusals, yet 32 and 24 are tried first: there it is the emulated
// desktop that turns them down. Both 16 bit rows use two bytes per pixel, and only the converter
// tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Display, DisplayModeTest,
    ::testing::Values(ModeCase{"all_accepted", 32, {}, {32}, 1, convert_copy32, 4},
                      ModeCase{"no_32", 32, {32}, {32, 24}, 1, convert_pack24, 3},
                      ModeCase{"only_16", 32, {32, 24}, {32, 24, 16}, 1, convert_rgb565, 2},
                      ModeCase{"sixteen_bits_in_5_5_5_on_a_15_bit_desktop", 15, {}, {32, 24, 16}, 1, convert_rgb555, 2},
                      ModeCase{"none", 32, {32, 24, 16}, {32, 24, 16}, 0, nullptr, 0}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST_F(DisplayOpenTest, ClearingLeavesBothChainSurfacesBlackAfterTwoFlips)
{
    bool stale_before = false;
    // Runs at a lock made while clearing and notes that both surfaces still hold the stale byte
    // then. Without this, surfaces that started out as zeros would pass the checks below even if
    // nothing cleared them.
    fake::when_called("backbuffer.Lock", 1, [&] {
        stale_before = all_bytes(fake::surface_memory("primary"), emulated::kStaleMemoryByte, 5120) &&
                       all_bytes(fake::surface_memory("backbuffer"), emulated::kStaleMemoryByte, 5120);
    });
    ASSERT_EQ(open_display(1), 1);
    EXPECT_TRUE(stale_before);
    EXPECT_TRUE(all_bytes(fake::surface_memory("primary"), 0, 5120));
    EXPECT_TRUE(all_bytes(fake::surface_memory("backbuffer"), 0, 5120));
    EXPECT_EQ(fake::results("primary.Flip"), (std::vector<int64_t>{DD_OK, DD_OK}));
    EXPECT_EQ(fake::results("backbuffer.Lock"), (std::vector<int64_t>{DD_OK, DD_OK}));
    EXPECT_EQ(fake::count("primary.Restore"), 2u);
}

// A lock that fails gives no memory to write to, so that pass skips both the writing and the
// Unlock, but it still flips. The second pass therefore works on the other surface, and its flip
// brings that one to the front.
TEST_F(DisplayOpenTest, AFailedClearingLockWritesNothingAndTheOpenGoesOn)
{
    fake::fail_locks("backbuffer", {0});
    ASSERT_EQ(open_display(1), 1);
    EXPECT_EQ(fake::results("backbuffer.Lock"), (std::vector<int64_t>{DDERR_SURFACEBUSY, DD_OK}));
    EXPECT_EQ(fake::results("primary.Flip"), (std::vector<int64_t>{DD_OK, DD_OK}));
    // The second pass cleared the surface that was at the back then, in front now.
    EXPECT_TRUE(all_bytes(fake::surface_memory("primary"), 0, 5120));
    EXPECT_EQ(fake::count("backbuffer.Unlock"), 1u);
}

struct DesktopCase {
    DWORD bits;
    int32_t result;
    PixelConverter converter;
};

class WindowedDepthTest : public ProgramTest, public ::testing::WithParamInterface<DesktopCase> {};

// In a window no mode is set, so the converter depends on the desktop's own format. At 8 bits no
// converter fits, and the open fails even though all surfaces could be made.
TEST_P(WindowedDepthTest, TakesTheDesktopDepth)
{
    fake::set_desktop(GetParam().bits, 1920, 1080);
    EXPECT_EQ(open_display(0), GetParam().result);
    EXPECT_EQ(display_context.converter, GetParam().converter);
    EXPECT_EQ(fake::count("ddraw.SetDisplayMode"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Display, WindowedDepthTest,
                         ::testing::Values(DesktopCase{32, 1, convert_copy32}, DesktopCase{24, 1, convert_pack24},
                                           DesktopCase{16, 1, convert_rgb565}, DesktopCase{15, 1, convert_rgb555},
                                           DesktopCase{8, 0, nullptr}),
                         [](const ::testing::TestParamInfo<DesktopCase>& info) {
                             return "desktop_" + std::to_string(info.param.bits) + "_bits";
                         });

// The clipper is the one step here whose failure is not fatal. Without one, neither SetHWnd nor
// SetClipper may be called, and the pointer stays null.
TEST_F(DisplayOpenTest, WindowedOpensWithoutAClipper)
{
    fake::answer("ddraw.CreateClipper", DDERR_GENERIC);
    EXPECT_EQ(open_display(0), 1);
    EXPECT_EQ(fake::count("clipper."), 0u);
    EXPECT_EQ(fake::count("primary.SetClipper"), 0u);
    EXPECT_EQ(display_context.clipper, nullptr);
}

// Each step that can fail: display_open stops there, and presenting, a
// repaint and closing then touch only what was made.
constexpr DWORD kPaletteIndexed8 = 0x00000020;  // DDPF_PALETTEINDEXED8

// script arms the fake so that one step fails, and last_call is the last call display_open may
// make before it returns 0. The three flags tell which objects exist by then and so have to be
// given back on closing.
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

// Failure does not clean up by itself: what was made stays until display_close. Until then
// presenting and repainting must cope with a window that has no complete set of surfaces behind
// it, and closing must release exactly the objects that exist.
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
        // The repaint is sent only if there is a window to receive it. Its calls land in the same
        // record and are checked together with those of the two presents.
        EXPECT_EQ(fake::send_to_window(WM_PAINT, 0, 0), fake::kDefWindowProcResult);
    }
    for (const std::string& call : fake::calls()) {
        // Calls on DirectDraw objects are recorded as object.method and plain Windows calls have
        // no dot, so a dot means that a surface or the DirectDraw object was used. The library
        // name also holds one, but that call was cleared from the record before.
        EXPECT_EQ(call.find('.'), std::string::npos) << "presented through " << call;
    }

    fake::clear_calls();
    display_close();
    // Built in the order display_close works: primary surface, DirectDraw object, window, class,
    // cursor. The last two are expected in every case, even when the open stopped before
    // registering the class or hiding the cursor.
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
    // The order check lets other calls stand in between, such as those of the window procedure
    // during DestroyWindow. The counts that follow are therefore needed to rule out second
    // releases and releases of things never made.
    EXPECT_EQ(fake::check_order(expected), "");
    EXPECT_EQ(fake::count("primary.Release"), c.primary ? 1u : 0u);
    EXPECT_EQ(fake::count("ddraw.Release"), c.direct_draw ? 1u : 0u);
    EXPECT_EQ(fake::count("DestroyWindow"), c.window ? 1u : 0u);
    EXPECT_EQ(fake::count("backbuffer."), 0u);
    EXPECT_EQ(fake::count("offscreen."), 0u);
    EXPECT_EQ(fake::count("clipper."), 0u);
}

// The flags follow the order of the steps. Without a library, entry point or DirectDraw object
// there is no window yet. From the mode or cooperative level on, the window and DirectDraw exist,
// and once the primary is made it has to be released too, as when the back buffer or offscreen
// surface fails. In pixel_format_not_filled the call reports DD_OK and the open still fails, so
// the result code alone is not enough.
INSTANTIATE_TEST_SUITE_P(
    Display, DisplayFailureTest,
    ::testing::Values(
        FailureCase{"no_ddraw_library", 1, [] { fake::answer("LoadLibraryA", 0); }, "LoadLibraryA(ddraw.dll)", false,
                    false, false},
        FailureCase{"no_entry_point", 1, [] { fake::answer("GetProcAddress", 0); },
                    "GetProcAddress(ddraw_module,DirectDrawCreate)", false, false, false},
        FailureCase{"no_direct_draw_object", 0, [] { fake::answer("DirectDrawCreate", DDERR_GENERIC); },
                    "DirectDrawCreate(null,place,null)", false, false, false},
        FailureCase{"no_display_mode", 1, [] { refuse_display_modes({32, 24, 16}); },
                    "ddraw.SetDisplayMode(1280,1024,16)", true, true, false},
        FailureCase{"cooperative_level_refused_full_screen", 1,
                    [] { fake::answer("ddraw.SetCooperativeLevel", DDERR_GENERIC); },
                    "ddraw.SetCooperativeLevel(window,0x11)", true, true, false},
        FailureCase{"cooperative_level_refused_windowed", 0,
                    [] { fake::answer("ddraw.SetCooperativeLevel", DDERR_GENERIC); },
                    "ddraw.SetCooperativeLevel(window,0x8)", true, true, false},
        FailureCase{"no_flip_chain", 1, [] { fake::answer("ddraw.CreateSurface(0x21,0x4218,", DDERR_GENERIC); },
                    "ddraw.CreateSurface(0x21,0x4218,back 1,place,null)", true, true, false},
        FailureCase{"no_back_buffer", 1, [] { fake::answer("primary.GetAttachedSurface", DDERR_NOTFOUND); },
                    "primary.GetAttachedSurface(0x4,place)", true, true, true},
        FailureCase{"no_windowed_primary", 0, [] { fake::answer("ddraw.CreateSurface(0x1,0x200,", DDERR_GENERIC); },
                    "ddraw.CreateSurface(0x1,0x200,place,null)", true, true, false},
        FailureCase{"no_offscreen_surface", 0, [] { fake::answer("ddraw.CreateSurface(0x7,0x40,", DDERR_GENERIC); },
                    "ddraw.CreateSurface(0x7,0x40,1280x1024,place,null)", true, true, true},
        FailureCase{"pixel_format_not_filled", 1, [] { fake::answer("primary.GetPixelFormat", DD_OK); },
                    "primary.GetPixelFormat(32)", true, true, true},
        FailureCase{"palettized_format", 0, [] { fake::answer_pixel_format(kPaletteIndexed8, 8); },
                    "primary.GetPixelFormat(32)", true, true, true},
        FailureCase{"eight_bit_desktop", 0, [] { fake::set_desktop(8, 1920, 1080); }, "primary.GetPixelFormat(32)",
                    true, true, true},
        FailureCase{"unknown_bit_count", 1, [] { fake::answer_pixel_format(DDPF_RGB, 12); },
                    "primary.GetPixelFormat(32)", true, true, true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The cursor is hidden before the flip chain is asked for, so an open that fails there leaves it
// hidden with the count at -1. Showing it again is left to display_close, which therefore has to
// be called after a failed open too.
TEST_F(DisplayOpenTest, CursorHiddenBeforeThePrimarySurfaceIsAskedFor)
{
    fake::answer("ddraw.CreateSurface(0x21,0x4218,", DDERR_GENERIC);
    EXPECT_EQ(open_display(1), 0);
    EXPECT_EQ(fake::check_order({"ShowCursor(0)", "ddraw.CreateSurface(0x21,0x4218,back 1,place,null)"}), "");
    EXPECT_EQ(fake::results("ShowCursor").back(), -1);
}

}  // namespace
