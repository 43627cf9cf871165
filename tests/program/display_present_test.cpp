/*
 * Presents synthetic 1280 by 1024 frames through display_present and checks both the ordered
 * record of platform calls and the bytes left in the emulated surfaces. Full screen writes a back
 * buffer and flips it to the front; a window writes an offscreen surface and blits it onto the
 * client area. A test that changes the desktop or the client area does so before open, which ends
 * by clearing the record, so comparisons start after start-up. The pixel checks run the same
 * converter again, so they prove which frame landed where, not the converter's arithmetic.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/emulated/surface_memory.h"
#include "program_test.h"
#include "show/display/presenter.h"

namespace {

// A frame whose pixels all differ and use all 32 bits.
std::vector<uint32_t> patterned_frame(uint32_t salt)
{
    std::vector<uint32_t> frame(1280 * 1024);
    for (size_t i = 0; i < frame.size(); ++i) {
        // The multiplier is odd, so multiplying modulo 2^32 is one to one and no two of the
        // 1,310,720 pixels are equal. With salt 0, pixel 0 is 0 and pixel 1 is 2654435761. Two
        // frames with different salts differ at each position, so one cannot pass for the other.
        frame[i] = static_cast<uint32_t>((i + salt) * 2654435761u);
    }
    return frame;
}

// Every row of the surface holds the converted row of the frame.
::testing::AssertionResult shows_frame(const fake::SurfaceMemory& surface, const std::vector<uint32_t>& frame,
                                       PixelConverter converter)
{
    // Only the visible bytes of a row are compared, for example 1280 * 4 = 5120 at four bytes per
    // pixel; any padding up to the pitch is left out.
    const size_t row_bytes = static_cast<size_t>(1280) * surface.bytes_per_pixel;
    std::vector<uint8_t> expected(row_bytes);
    for (int r = 0; r < 1024; ++r) {
        // The frame has no padding, so row r starts at pixel r * 1280, while the surface is
        // addressed through its own row().
        converter(expected.data(), frame.data() + static_cast<size_t>(r) * 1280, 1280);
        if (std::memcmp(surface.row(r), expected.data(), row_bytes) != 0) {
            return ::testing::AssertionFailure() << "row " << r << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

class PresentTest : public ProgramTest {
protected:
    // Returns void because ASSERT_EQ needs that in a helper.
    void open(int32_t fullscreen)
    {
        ASSERT_EQ(display_open("", 1280, 1024, fullscreen), 1);
        fake::clear_calls();
    }

    // Built anew for each test, since the framework constructs a fresh fixture every time. Tests
    // that need a second, different frame use another salt.
    const std::vector<uint32_t> frame = patterned_frame(0);
};

// The order matters: a lost surface cannot be locked, and the back buffer must be unlocked before
// the flip. The 0x1 is DDLOCK_WAIT in Lock and DDFLIP_WAIT in Flip. The word place stands where
// the call passes an address.
const std::vector<std::string> kFullScreenPresent = {
    "primary.IsLost",
    "backbuffer.Lock(null,place,0x1,null)",
    "backbuffer.Unlock(place)",
    "primary.Flip(null,0x1)",
};

// Both surfaces are checked for loss because they are not one chain. The client rectangle
// 0,0,1280,1024 moved by the client origin 8,31 gives the destination 8,31,1288,1055. The
// 0x1000000 is DDBLT_WAIT. The list holds only for the platform's default client area.
const std::vector<std::string> kWindowedPresent = {
    "primary.IsLost",
    "offscreen.IsLost",
    "offscreen.Lock(null,place,0x1,null)",
    "offscreen.Unlock(place)",
    "ClientToScreen(window,place)",
    "GetClientRect(window,place)",
    "OffsetRect(0,0,1280,1024,8,31)",
    "SetRect(place,0,0,1280,1024)",
    "primary.Blt(8,31,1288,1055,offscreen,0,0,1280,1024,0x1000000,null)",
};

struct DepthCase {
    const char* name;
    int32_t fullscreen;
    // Runs before the display is opened, because the converter is chosen from the desktop depth
    // found at that time.
    std::function<void()> script;
    PixelConverter converter;
};

// PresentTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would add a second Test base.
class PresentDepthTest : public PresentTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(PresentDepthTest, ConvertsEveryRowIntoTheSurfaceAndShowsIt)
{
    const DepthCase& c = GetParam();
    c.script();
    open(c.fullscreen);
    // Stops the test on a mismatch, since the row comparison below uses c.converter and would mean
    // nothing if the program had picked another.
    ASSERT_EQ(display_context.converter, c.converter);

    display_present(frame.data());

    if (c.fullscreen) {
        EXPECT_EQ(fake::calls(), kFullScreenPresent);
        // The frame was written to the back buffer, and the flip makes that memory answer to the
        // name primary.
        EXPECT_TRUE(shows_frame(fake::surface_memory("primary"), frame, c.converter));
    } else {
        EXPECT_EQ(fake::calls(), kWindowedPresent);
        // In a window the pixels are checked where they were converted; the step to the screen is
        // checked by the recorded Blt arguments.
        EXPECT_TRUE(shows_frame(fake::surface_memory("offscreen"), frame, c.converter));
    }
}

// The 32-bit cases leave the desktop as the platform sets it up. The name field becomes part of
// the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Display, PresentDepthTest,
    ::testing::Values(DepthCase{"full_screen_32", 1, [] {}, convert_copy32},
                      DepthCase{"full_screen_24", 1, [] { fake::set_desktop(24, 1600, 1200); }, convert_pack24},
                      DepthCase{"full_screen_16", 1, [] { fake::set_desktop(16, 1600, 1200); }, convert_rgb565},
                      DepthCase{"full_screen_15", 1, [] { fake::set_desktop(15, 1600, 1200); }, convert_rgb555},
                      DepthCase{"windowed_32", 0, [] {}, convert_copy32},
                      DepthCase{"windowed_24", 0, [] { fake::set_desktop(24, 1600, 1200); }, convert_pack24},
                      DepthCase{"windowed_16", 0, [] { fake::set_desktop(16, 1600, 1200); }, convert_rgb565},
                      DepthCase{"windowed_15", 0, [] { fake::set_desktop(15, 1600, 1200); }, convert_rgb555}),
    [](const ::testing::TestParamInfo<DepthCase>& info) { return std::string(info.param.name); });

TEST_F(PresentTest, FullScreenAlternatesTheChain)
{
    open(1);
    const std::vector<uint32_t> second = patterned_frame(7);
    display_present(frame.data());
    display_present(second.data());
    // The first present leaves frame in front; the second overwrites the other buffer and flips,
    // which pushes frame to the back. Checking both buffers shows that neither present wrote to
    // the one in front.
    EXPECT_TRUE(shows_frame(fake::surface_memory("primary"), second, convert_copy32));
    EXPECT_TRUE(shows_frame(fake::surface_memory("backbuffer"), frame, convert_copy32));
}

TEST_F(PresentTest, FullScreenShowsNothingWhileAnotherApplicationIsActive)
{
    open(1);
    // A wparam of 0 tells the window that its application is being deactivated, and 1 below that
    // it is active again.
    fake::send_to_window(WM_ACTIVATEAPP, 0, 0);
    EXPECT_EQ(display_context.active, 0);
    fake::clear_calls();
    display_present(frame.data());
    // Not even IsLost may be called while inactive.
    EXPECT_TRUE(fake::calls().empty()) << fake::dump_calls();

    fake::send_to_window(WM_ACTIVATEAPP, 1, 0);
    // Drops the calls recorded for the activation message itself, so that only the present is
    // compared.
    fake::clear_calls();
    display_present(frame.data());
    EXPECT_EQ(fake::calls(), kFullScreenPresent);
}

TEST_F(PresentTest, WindowedShowsFramesWhileAnotherApplicationIsActive)
{
    open(0);
    // The same message that silences a full-screen present must not change a windowed one: the
    // whole call list is expected afterwards.
    fake::send_to_window(WM_ACTIVATEAPP, 0, 0);
    fake::clear_calls();
    display_present(frame.data());
    EXPECT_EQ(fake::calls(), kWindowedPresent);
}

TEST_F(PresentTest, FullScreenRestoresTheLostChainAfterReactivation)
{
    open(1);
    // Goes further than the bare WM_ACTIVATEAPP message: the chain is also lost, which is why a
    // Restore is expected below.
    fake::activate(false);
    fake::clear_calls();
    display_present(frame.data());
    EXPECT_TRUE(fake::calls().empty());

    fake::activate(true);
    fake::clear_calls();
    display_present(frame.data());
    // Restoring the primary brings back the whole chain, so the back buffer gets no Restore of its
    // own.
    EXPECT_EQ(fake::calls(), (std::vector<std::string>{"primary.IsLost", "primary.Restore", "backbuffer.Lock(null,place,0x1,null)",
                                                       "backbuffer.Unlock(place)", "primary.Flip(null,0x1)"}));
    EXPECT_TRUE(shows_frame(fake::surface_memory("primary"), frame, convert_copy32));
}

TEST_F(PresentTest, WindowedRestoresBothLostSurfaces)
{
    open(0);
    fake::lose_surfaces();
    display_present(frame.data());
    // Here each surface needs its own Restore, and the offscreen one must come back before it is
    // locked. The last entry is a single Blt string split over three literals.
    EXPECT_EQ(fake::check_order({"primary.IsLost", "primary.Restore", "offscreen.IsLost", "offscreen.Restore",
                                 "offscreen.Lock(null,place,0x1,null)", "offscreen.Unlock(place)", "primary.Blt(8,31,1288,1055,"
                                                                                 "offscreen,0,0,1280,1024,0x1000000,"
                                                                                 "null)"}),
              "");
    EXPECT_TRUE(shows_frame(fake::surface_memory("offscreen"), frame, convert_copy32));
}

TEST_F(PresentTest, AFailedLockWritesNothingAndTheNextFrameIsShown)
{
    open(1);
    fake::fail_locks("backbuffer", {0});  // the first lock from now on
    display_present(frame.data());
    EXPECT_EQ(fake::results("backbuffer.Lock"), std::vector<int64_t>{DDERR_SURFACEBUSY});
    // A lock that failed is not held, so an Unlock after it would be a misuse.
    EXPECT_EQ(fake::count("backbuffer.Unlock"), 0u);

    // A new salt makes sure the check sees this frame and not the one whose lock failed.
    const std::vector<uint32_t> second = patterned_frame(3);
    display_present(second.data());
    EXPECT_TRUE(shows_frame(fake::surface_memory("primary"), second, convert_copy32));
}

// The destination is the client rectangle moved by the origin: a 640 by 480 client at 100,50 ends
// at 740,530.
struct BlitCase {
    const char* name;
    RECT client;
    POINT origin;
    RECT destination;
};

class WindowedBlitTest : public PresentTest, public ::testing::WithParamInterface<BlitCase> {};

TEST_P(WindowedBlitTest, ScalesTheWholeFrameOntoTheClientArea)
{
    const BlitCase& c = GetParam();
    fake::set_client_rect(c.client);
    fake::set_client_origin(c.origin);
    open(0);
    display_present(frame.data());
    EXPECT_EQ(fake::send_to_window(WM_PAINT, 0, 0), fake::kDefWindowProcResult);

    const RECT& to = c.destination;
    const std::string blit = "primary.Blt(" + std::to_string(to.left) + "," + std::to_string(to.top) + "," +
                             std::to_string(to.right) + "," + std::to_string(to.bottom) +
                             ",offscreen,0,0,1280,1024,0x1000000,null)";
    // One blit comes from the present and one from the repaint, and both must use the same
    // rectangles. The source stays the full 1280 by 1024 frame, so Blt does the scaling.
    EXPECT_EQ(fake::matching("primary.Blt"), (std::vector<std::string>{blit, blit}));
}

// Rectangles are left, top, right, bottom. A window 300 pixels off the left edge keeps its
// negative left side and ends at 800 - 300 = 500, unclipped. A minimised client is empty, so left
// equals right, and the blit is still issued.
INSTANTIATE_TEST_SUITE_P(
    Display, WindowedBlitTest,
    ::testing::Values(BlitCase{"frame_sized_client", {0, 0, 1280, 1024}, {8, 31}, {8, 31, 1288, 1055}},
                      BlitCase{"smaller_client", {0, 0, 640, 480}, {100, 50}, {100, 50, 740, 530}},
                      BlitCase{"larger_client_at_the_origin", {0, 0, 2560, 1440}, {0, 0}, {0, 0, 2560, 1440}},
                      BlitCase{"window_off_the_left_edge", {0, 0, 800, 600}, {-300, 20}, {-300, 20, 500, 620}},
                      BlitCase{"minimised_client", {0, 0, 0, 0}, {-32000, -32000}, {-32000, -32000, -32000, -32000}}),
    [](const ::testing::TestParamInfo<BlitCase>& info) { return std::string(info.param.name); });

TEST_F(PresentTest, RepaintInFullScreenFlipsWithoutConverting)
{
    open(1);
    // Two frames are presented so that both buffers hold known pictures when the repaint flips
    // them.
    const std::vector<uint32_t> second = patterned_frame(5);
    display_present(frame.data());
    display_present(second.data());
    fake::clear_calls();

    EXPECT_EQ(fake::send_to_window(WM_PAINT, 0, 0), fake::kDefWindowProcResult);

    EXPECT_EQ(fake::calls(), (std::vector<std::string>{"WndProc(window,WM_PAINT,0,0)", "primary.Flip(null,0x1)",
                                                       "DefWindowProcA(window,WM_PAINT,0,0)"}));
    // The frame before the last comes to the front.
    EXPECT_TRUE(shows_frame(fake::surface_memory("primary"), frame, convert_copy32));
}

TEST_F(PresentTest, RepaintWindowedBlitsTheLastFrameWithoutConverting)
{
    open(0);
    display_present(frame.data());
    fake::clear_calls();
    EXPECT_EQ(fake::send_to_window(WM_PAINT, 0, 0), fake::kDefWindowProcResult);
    // The offscreen surface still holds the last frame, so a repaint needs no frame pointer, no
    // lock and no conversion, only the blit. The default procedure is called last and its result
    // is returned.
    EXPECT_EQ(fake::calls(), (std::vector<std::string>{
                                 "WndProc(window,WM_PAINT,0,0)", "ClientToScreen(window,place)", "GetClientRect(window,place)",
                                 "OffsetRect(0,0,1280,1024,8,31)", "SetRect(place,0,0,1280,1024)",
                                 "primary.Blt(8,31,1288,1055,offscreen,0,0,1280,1024,0x1000000,null)",
                                 "DefWindowProcA(window,WM_PAINT,0,0)"}));
}

TEST_F(PresentTest, WiderPitchThanRowIsHonoured)
{
    open(1);
    display_present(frame.data());
    // A visible row is 1280 * 4 = 5120 bytes. With a wider pitch, code that wrote the rows back to
    // back would misplace every row after the first.
    EXPECT_EQ(fake::surface_memory("primary").pitch, 5120 + emulated::kRowPadding);
    EXPECT_TRUE(shows_frame(fake::surface_memory("primary"), frame, convert_copy32));
}

}  // namespace
