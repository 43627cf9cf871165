/*
 * Exercises the DirectDraw interface of the SDL platform layer, from loading ddraw.dll by name to
 * reading back the pixels that reach the window. Tests get an object from create_direct_draw, give
 * it a display mode or cooperative level, create surfaces, lock and fill them, and flip or blit to
 * the screen. FlipChain holds a full-screen primary with one back buffer, and PresentedDepths
 * rebuilds that chain at other pixel depths. WindowedDisplay holds a desktop primary and an
 * off-screen surface. In both fixtures the window is opened first and destroyed last, by the base
 * class.
 */
#include <cstring>

#include "tests/sdl/platform_fixture.h"

namespace {

// Null stands for a failure in any of the three steps: the load, the lookup or the call. The
// caller owns the returned object and has to release it.
LPDIRECTDRAW create_direct_draw()
{
    HMODULE library = LoadLibraryA("ddraw.dll");
    if (library == nullptr) {
        return nullptr;
    }
    // GCC lets void (*)() match every function type, so the detour through it keeps
    // -Wcast-function-type quiet about the unrelated signatures.
    const auto create = reinterpret_cast<DirectDrawCreateFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "DirectDrawCreate")));
    LPDIRECTDRAW direct_draw = nullptr;
    if (create == nullptr || FAILED(create(nullptr, &direct_draw, nullptr))) {
        return nullptr;
    }
    return direct_draw;
}

// The size field tells the callee which structure it was given, and calls with a wrong size are
// refused with DDERR_INVALIDPARAMS. Zeroing the rest means that only the fields named in dwFlags
// carry a request.
DDSURFACEDESC surface_desc()
{
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    return desc;
}

// The window's presented pixel as 0xRRGGBB.
uint32_t window_pixel(HWND window, int x, int y)
{
    uint32_t pixel = 0;
    const SDL_Rect one = {x, y, 1, 1};
    // The last argument is the pitch of the destination in bytes; one row of one 32-bit pixel
    // needs 4. Reading goes through the window's own renderer, so the result is what was drawn
    // there, bars and scaling included.
    EXPECT_EQ(SDL_RenderReadPixels(window->renderer, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4), 0) << SDL_GetError();
    // The top byte carries no colour in this format, so it is cleared to let tests compare with
    // plain 0xRRGGBB values.
    return pixel & 0xFFFFFF;
}

// Fills every pixel of a locked surface with one value of its own layout.
void fill_surface(LPDIRECTDRAWSURFACE surface, uint32_t value, int bytes_per_pixel)
{
    DDSURFACEDESC desc = surface_desc();
    // A failed ASSERT only returns from this helper, and the calling test goes on. The macro also
    // requires the function to return void.
    ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    for (DWORD y = 0; y < desc.dwHeight; ++y) {
        // Rows are lPitch bytes apart, which can be more than width times pixel size. The offset
        // is computed as a signed value because lPitch is a signed LONG.
        uint8_t* row = static_cast<uint8_t*>(desc.lpSurface) + static_cast<ptrdiff_t>(y) * desc.lPitch;
        for (DWORD x = 0; x < desc.dwWidth; ++x) {
            // Copies the low-order bytes of the value on a little-endian machine. With 3 bytes per
            // pixel, 0x102030 is stored as 30 20 10, blue first.
            std::memcpy(row + x * bytes_per_pixel, &value, bytes_per_pixel);
        }
    }
    ASSERT_EQ(surface->Unlock(desc.lpSurface), DD_OK);
}

TEST(DirectDrawModule, OnlyDdrawAndItsEntryPointAreKnown)
{
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    HMODULE library = LoadLibraryA("ddraw.dll");
    ASSERT_NE(library, nullptr);
    // Module names compare without regard to case, and loading the same library again gives the
    // same handle.
    EXPECT_EQ(LoadLibraryA("DDRAW.DLL"), library);
    EXPECT_EQ(GetModuleHandleA("ddraw.dll"), library);
    EXPECT_EQ(LoadLibraryA("user32.dll"), nullptr);
    EXPECT_NE(GetProcAddress(library, "DirectDrawCreate"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "DirectDrawCreateEx"), nullptr);
    // The entry point belongs to the ddraw module alone; the program's own handle, though valid,
    // does not offer it.
    EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), "DirectDrawCreate"), nullptr);
    // MAKEINTRESOURCEA(1) asks for an export by ordinal: the argument is a small number in a
    // pointer and not a string, so the lookup must not read it as a name.
    EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCEA(1)), nullptr);
}

struct ModeCase {
    const char* name;
    const char* desktop_depth;  // OMBRIX_SDL_DEPTH, empty for the default
    DWORD requested_bits;
    bool accepted;
    // The surface fields stay zero in the cases that are refused, where no surface is created and
    // nothing reads them.
    DWORD surface_bits = 0;
    DWORD red_mask = 0;
    DWORD green_mask = 0;
    DWORD blue_mask = 0;
};

class DisplayModes : public PlatformWindowTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayModes, AcceptedUpToTheDesktopDepthWithItsLayout)
{
    const ModeCase& mode = GetParam();
    // Set before the window and the DirectDraw object are made, so both come into being under this
    // case's desktop depth.
    ScopedEnvironment depth("OMBRIX_SDL_DEPTH", mode.desktop_depth);
    HWND window = open_window(WS_POPUP | WS_VISIBLE, 320, 256);
    LPDIRECTDRAW direct_draw = create_direct_draw();
    ASSERT_NE(direct_draw, nullptr);
    const HRESULT set = direct_draw->SetDisplayMode(1280, 1024, mode.requested_bits);
    // Being fatal, this check keeps a wrongly refused mode from reaching the surface creation
    // below.
    ASSERT_EQ(SUCCEEDED(set), mode.accepted);
    if (mode.accepted) {
        // A flip chain needs the exclusive level first; without it CreateSurface answers
        // DDERR_NOEXCLUSIVEMODE.
        ASSERT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        DDSURFACEDESC desc = surface_desc();
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
        desc.dwBackBufferCount = 1;
        LPDIRECTDRAWSURFACE primary = nullptr;
        ASSERT_EQ(direct_draw->CreateSurface(&desc, &primary, nullptr), DD_OK);
        DDPIXELFORMAT format = {};
        format.dwSize = sizeof format;
        ASSERT_EQ(primary->GetPixelFormat(&format), DD_OK);
        EXPECT_EQ(format.dwFlags, DDPF_RGB);
        EXPECT_EQ(format.dwRGBBitCount, mode.surface_bits);
        EXPECT_EQ(format.dwRBitMask, mode.red_mask);
        EXPECT_EQ(format.dwGBitMask, mode.green_mask);
        EXPECT_EQ(format.dwBBitMask, mode.blue_mask);
        primary->Release();
    } else {
        EXPECT_EQ(set, DDERR_INVALIDMODE);
    }
    direct_draw->Release();
}

// The request may not exceed the desktop depth, and the desktop decides the layout. At depth 15 a
// request for 16 bits succeeds but yields 5-5-5: red mask 0x7C00 is five bits from bit 10, green
// 0x03E0 five from bit 5. At depth 16 the same request yields 5-6-5, where green 0x07E0 has six
// bits and red 0xF800 starts at bit 11. Requests for 8 and 15 bits are refused as modes.
INSTANTIATE_TEST_SUITE_P(
    Depths, DisplayModes,
    testing::Values(ModeCase{"Default32", "", 32, true, 32, 0xFF0000, 0xFF00, 0xFF},
                    ModeCase{"Default24", "", 24, true, 24, 0xFF0000, 0xFF00, 0xFF},
                    ModeCase{"Default16", "", 16, true, 16, 0xF800, 0x07E0, 0x001F},
                    ModeCase{"Palettized", "", 8, false},
                    ModeCase{"FifteenIsNoModeOfItsOwn", "", 15, false},
                    ModeCase{"Desktop24Refuses32", "24", 32, false},
                    ModeCase{"Desktop24Gives24", "24", 24, true, 24, 0xFF0000, 0xFF00, 0xFF},
                    ModeCase{"Desktop16Refuses24", "16", 24, false},
                    ModeCase{"Desktop16Gives565", "16", 16, true, 16, 0xF800, 0x07E0, 0x001F},
                    ModeCase{"Desktop15Gives555", "15", 16, true, 15, 0x7C00, 0x03E0, 0x001F},
                    ModeCase{"UnknownDepthFallsBackTo32", "12", 32, true, 32, 0xFF0000, 0xFF00, 0xFF}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// A full-screen flip chain of 1280 x 1024, as the show makes it.
class FlipChain : public PlatformWindowTest {
protected:
    // The order matters: the cooperative level needs a window, and the flip chain needs the
    // exclusive level. The ASSERTs stop the setup at the first failure, and googletest then skips
    // the test body.
    void SetUp() override
    {
        PlatformWindowTest::SetUp();
        window_ = open_window(WS_POPUP | WS_VISIBLE, 1280, 1024);
        ASSERT_NE(window_, nullptr);
        direct_draw_ = create_direct_draw();
        ASSERT_NE(direct_draw_, nullptr);
        ASSERT_EQ(direct_draw_->SetDisplayMode(1280, 1024, 32), DD_OK);
        ASSERT_EQ(direct_draw_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        DDSURFACEDESC desc = surface_desc();
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
        desc.dwBackBufferCount = 1;
        ASSERT_EQ(direct_draw_->CreateSurface(&desc, &primary_, nullptr), DD_OK);
        // The back buffer was created together with the primary. It is fetched by its capability
        // and not by a second CreateSurface.
        DDSCAPS caps = {DDSCAPS_BACKBUFFER};
        ASSERT_EQ(primary_->GetAttachedSurface(&caps, &back_), DD_OK);
    }

    // Surfaces go before the object that created them, and both go before the base class destroys
    // the window they present to.
    void TearDown() override
    {
        primary_->Release();
        direct_draw_->Release();
        PlatformWindowTest::TearDown();
    }

    HWND window_ = nullptr;
    LPDIRECTDRAW direct_draw_ = nullptr;
    LPDIRECTDRAWSURFACE primary_ = nullptr;
    LPDIRECTDRAWSURFACE back_ = nullptr;
};

TEST_F(FlipChain, NeedsExclusiveModeAndOneBackBuffer)
{
    // A second object starts without a cooperative level, although direct_draw_ already holds the
    // exclusive one. The level therefore belongs to the object and not to the process.
    LPDIRECTDRAW other = create_direct_draw();
    DDSURFACEDESC desc = surface_desc();
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    LPDIRECTDRAWSURFACE surface = nullptr;
    EXPECT_EQ(other->CreateSurface(&desc, &surface, nullptr), DDERR_NOEXCLUSIVEMODE);
    desc.dwBackBufferCount = 2;
    ASSERT_EQ(other->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    EXPECT_EQ(other->CreateSurface(&desc, &surface, nullptr), DDERR_UNSUPPORTED);
    // The description still asks for two back buffers, yet the answer changes from
    // DDERR_UNSUPPORTED to DDERR_INVALIDPARAMS, so the size is checked before the request itself.
    desc.dwSize = 100;
    EXPECT_EQ(other->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPARAMS);
    other->Release();
    // One primary per DirectDraw object.
    desc = surface_desc();
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    EXPECT_EQ(direct_draw_->CreateSurface(&desc, &surface, nullptr), DDERR_GENERIC);
}

TEST_F(FlipChain, LockGivesPaddedRowsOfTheModeSize)
{
    DDSURFACEDESC desc = surface_desc();
    ASSERT_EQ(back_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(desc.dwWidth, 1280u);
    EXPECT_EQ(desc.dwHeight, 1024u);
    // A packed row takes 1280 * 4 = 5120 bytes, which is already a multiple of 64. The strict
    // comparison together with the next check therefore demands at least 5184, so code that
    // ignores lPitch shows up as a skewed picture.
    EXPECT_GT(desc.lPitch, 1280 * 4);
    EXPECT_EQ(desc.lPitch % 64, 0);
    EXPECT_EQ(desc.ddpfPixelFormat.dwRGBBitCount, 32u);
    // Both surfaces start black.
    const auto* row = static_cast<const uint32_t*>(desc.lpSurface);
    // The OR is zero only if both the first and the last pixel of the row are zero.
    EXPECT_EQ(row[0] | row[1279], 0u);
    EXPECT_EQ(back_->Unlock(desc.lpSurface), DD_OK);
}

TEST_F(FlipChain, LockRulesAreKept)
{
    DDSURFACEDESC desc = surface_desc();
    desc.dwSize = 12;
    EXPECT_EQ(back_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    // The refused Lock above must not leave the surface locked, so there is nothing to unlock
    // here.
    EXPECT_EQ(back_->Unlock(nullptr), DDERR_GENERIC);

    desc = surface_desc();
    ASSERT_EQ(back_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    DDSURFACEDESC second = surface_desc();
    EXPECT_EQ(back_->Lock(nullptr, &second, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    // A lock on the back buffer also blocks the flip that is requested through the primary.
    EXPECT_EQ(primary_->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
    int stranger = 0;
    // A pointer that Lock did not hand out is refused and the lock stays in place, which is why
    // the Unlock with the right pointer still succeeds below.
    EXPECT_EQ(back_->Unlock(&stranger), DDERR_INVALIDPARAMS);
    // Pitch and base address are kept because desc is reset before the partial lock. The
    // comparison after that lock relies on the surface memory staying at the same address between
    // locks.
    const LONG pitch = desc.lPitch;
    uint8_t* const base = static_cast<uint8_t*>(desc.lpSurface);
    EXPECT_EQ(back_->Unlock(desc.lpSurface), DD_OK);

    RECT part = {10, 20, 30, 40};
    desc = surface_desc();
    ASSERT_EQ(back_->Lock(&part, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // The pointer leads to the top left pixel of the rectangle: 20 rows down and 10 pixels of 4
    // bytes across. Right and bottom are exclusive, so the size is 30 - 10 by 40 - 20.
    EXPECT_EQ(static_cast<uint8_t*>(desc.lpSurface), base + 20 * pitch + 10 * 4);
    EXPECT_EQ(desc.dwWidth, 20u);
    EXPECT_EQ(desc.dwHeight, 20u);
    EXPECT_EQ(back_->Unlock(desc.lpSurface), DD_OK);

    // The right edge may be at most 1280, so 1281 is one column too far. The rectangle is refused
    // and not clipped.
    RECT outside = {1200, 0, 1281, 10};
    EXPECT_EQ(back_->Lock(&outside, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(FlipChain, WritingPastARowIsReported)
{
    DDSURFACEDESC desc = surface_desc();
    ASSERT_EQ(back_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // Writes 5121 bytes. The extra byte lands in the padding of the first row, which the pitch
    // test shows to exist, so it stays inside the surface memory.
    std::memset(desc.lpSurface, 0, 1280 * 4 + 1);  // one byte too many
    // Capturing starts after the write and before Unlock, because Unlock is the call that inspects
    // the padding. The report goes to stderr only, and the return value remains DD_OK.
    testing::internal::CaptureStderr();
    EXPECT_EQ(back_->Unlock(desc.lpSurface), DD_OK);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("written past the end of its rows"), std::string::npos);
}

TEST_F(FlipChain, FlipShowsTheBackBufferFittedBetweenBlackBars)
{
    fill_surface(back_, 0xFF123456, 4);  // the top byte is not part of the colour
    ASSERT_EQ(primary_->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_->sdl_window, &width, &height);
    // Compares the aspect ratios by cross-multiplication, without the rounding of a division. The
    // bar arithmetic below holds only for a screen wider than 5:4, where the bars stand left and
    // right.
    ASSERT_GT(width * 1024, height * 1280) << "the dummy desktop is wider than 5:4";
    // The picture takes the full height. On a screen of 1920 x 1080, for example, it would be 1080
    // * 1280 / 1024 = 1350 wide with bars of (1920 - 1350) / 2 = 285. The probes keep a pixel or
    // two away from the edges, so rounding in the scaling does not decide the result.
    const int picture_width = height * 1280 / 1024;
    const int bar = (width - picture_width) / 2;
    EXPECT_EQ(window_pixel(window_, width / 2, height / 2), 0x123456u);
    EXPECT_EQ(window_pixel(window_, bar + 2, 2), 0x123456u);
    EXPECT_EQ(window_pixel(window_, bar - 2, height / 2), 0u);
    EXPECT_EQ(window_pixel(window_, width - bar + 1, height / 2), 0u);

    // The former front surface is now the back buffer, still black.
    DDSURFACEDESC desc = surface_desc();
    // Flip exchanges the memory behind the two interfaces while back_ keeps naming the back
    // buffer. A drawing loop must therefore repaint the whole frame and not count on finding its
    // last one here.
    ASSERT_EQ(back_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(desc.lpSurface), 0u);
    back_->Unlock(desc.lpSurface);
}

TEST_F(FlipChain, FocusLossLosesTheSurfacesUntilTheFocusReturns)
{
    EXPECT_EQ(GetForegroundWindow(), window_);
    push_window_event(window_, SDL_WINDOWEVENT_FOCUS_LOST);
    DDSURFACEDESC desc = surface_desc();
    // push_window_event only queues the event. This first call after it must already answer as
    // lost, and the checks below depend on the event having been handled by then.
    EXPECT_EQ(back_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(count_messages(WM_ACTIVATEAPP, FALSE), 1);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_EQ(primary_->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(back_->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(primary_->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    // Restoring is refused while the focus is away, so a program has to keep trying until it
    // succeeds.
    EXPECT_EQ(primary_->Restore(), DDERR_SURFACELOST);

    push_window_event(window_, SDL_WINDOWEVENT_FOCUS_GAINED);
    GetAsyncKeyState(VK_ESCAPE);  // reads events
    EXPECT_EQ(count_messages(WM_ACTIVATEAPP, TRUE), 2);  // at creation, and now
    // Restoring the primary brings back the whole chain; back_ is usable again without a Restore
    // of its own.
    EXPECT_EQ(primary_->Restore(), DD_OK);
    EXPECT_EQ(primary_->IsLost(), DD_OK);
    EXPECT_EQ(back_->IsLost(), DD_OK);
    EXPECT_EQ(back_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    back_->Unlock(desc.lpSurface);
}

TEST_F(FlipChain, ExposureSendsPaint)
{
    push_window_event(window_, SDL_WINDOWEVENT_EXPOSED);
    // The exposure waits in the SDL queue until a platform call handles it. Flip does so, and the
    // window procedure has its WM_PAINT by the time Flip returns.
    ASSERT_EQ(primary_->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(count_messages(WM_PAINT, 0), 1);
}

struct DepthCase {
    const char* name;
    const char* desktop_depth;
    DWORD mode_bits;
    int bytes_per_pixel;
    uint32_t pixel;     // 0x102030 in the surface's layout
    uint32_t expected;  // what the screen shows
};

// Inherits a finished 32-bit chain from FlipChain, which each case replaces with one of its own
// depth. The window stays the same.
class PresentedDepths : public FlipChain, public testing::WithParamInterface<DepthCase> {};

TEST_P(PresentedDepths, ShowTheColourOfTheirLayout)
{
    const DepthCase& depth = GetParam();
    ScopedEnvironment desktop("OMBRIX_SDL_DEPTH", depth.desktop_depth);
    // The old chain goes before the new one is made. The members are then overwritten, so TearDown
    // releases the replacements.
    primary_->Release();
    direct_draw_->Release();
    direct_draw_ = create_direct_draw();
    ASSERT_EQ(direct_draw_->SetDisplayMode(1280, 1024, depth.mode_bits), DD_OK);
    ASSERT_EQ(direct_draw_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    DDSURFACEDESC desc = surface_desc();
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    ASSERT_EQ(direct_draw_->CreateSurface(&desc, &primary_, nullptr), DD_OK);
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    ASSERT_EQ(primary_->GetAttachedSurface(&caps, &back_), DD_OK);
    fill_surface(back_, depth.pixel, depth.bytes_per_pixel);
    ASSERT_EQ(primary_->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window_->sdl_window, &width, &height);
    const uint32_t shown = window_pixel(window_, width / 2, height / 2);
    for (int shift = 0; shift <= 16; shift += 8) {
        const int channel = static_cast<int>((shown >> shift) & 0xFF);
        const int wanted = static_cast<int>((depth.expected >> shift) & 0xFF);
        // Five bits per channel drop the low three bits, an error of up to 7, and expanding back
        // to eight bits may round. 0x30 becomes 6 of 31, which scales to 49 instead of 48.
        EXPECT_NEAR(channel, wanted, 8) << "channel at bit " << shift << " of 0x" << std::hex << shown;
    }
}

// The 16-bit pixels pack 0x10, 0x20 and 0x30 by hand. For 5-6-5 that is 2 << 11 | 8 << 5 | 6 =
// 0x1106, and for 5-5-5 it is 2 << 10 | 4 << 5 | 6 = 0x0886. Both use a 16-bit mode with 2 bytes
// per pixel and differ only in the desktop depth. The 32-bit case puts 0x07 in the top byte, which
// must not show.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PresentedDepths,
    testing::Values(DepthCase{"Copy32HighByteIgnored", "", 32, 4, 0x07102030, 0x102030},
                    DepthCase{"Pack24", "24", 24, 3, 0x102030, 0x102030},
                    DepthCase{"Rgb565", "16", 16, 2, (0x10 >> 3) << 11 | (0x20 >> 2) << 5 | (0x30 >> 3), 0x102030},
                    DepthCase{"Rgb555", "15", 16, 2, (0x10 >> 3) << 10 | (0x20 >> 3) << 5 | (0x30 >> 3), 0x102030}),
    [](const testing::TestParamInfo<DepthCase>& info) { return info.param.name; });

// The windowed display: the desktop as primary, an off-screen surface blitted
// scaled into the client area.
class WindowedDisplay : public PlatformWindowTest {
protected:
    // The client area is half the off-screen surface in each direction, so a full blit scales by
    // exactly one half. The clipper ties the desktop primary to this window.
    void SetUp() override
    {
        PlatformWindowTest::SetUp();
        window_ = open_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 640, 512);
        ASSERT_NE(window_, nullptr);
        direct_draw_ = create_direct_draw();
        ASSERT_EQ(direct_draw_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC desc = surface_desc();
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ(direct_draw_->CreateSurface(&desc, &primary_, nullptr), DD_OK);
        // Starts again from a cleared description, so the primary's capability does not leak into
        // the off-screen request.
        desc = surface_desc();
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        desc.dwWidth = 1280;
        desc.dwHeight = 1024;
        ASSERT_EQ(direct_draw_->CreateSurface(&desc, &back_, nullptr), DD_OK);
        IDirectDrawClipper* clipper = nullptr;
        ASSERT_EQ(direct_draw_->CreateClipper(0, &clipper, nullptr), DD_OK);
        ASSERT_EQ(clipper->SetHWnd(0, window_), DD_OK);
        ASSERT_EQ(primary_->SetClipper(clipper), DD_OK);
    }

    void TearDown() override
    {
        primary_->Release();
        direct_draw_->Release();  // takes the off-screen surface and the clipper with it
        PlatformWindowTest::TearDown();
    }

    // Left half red, right half blue.
    void draw_halves()
    {
        DDSURFACEDESC desc = surface_desc();
        ASSERT_EQ(back_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < 1024; ++y) {
            // lPitch counts bytes, so the row address is computed on a byte pointer before the
            // cast to pixels.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            for (int x = 0; x < 1280; ++x) {
                row[x] = x < 640 ? 0xFF0000 : 0x0000FF;
            }
        }
        back_->Unlock(desc.lpSurface);
    }

    // The primary is the whole desktop, so the destination must be in screen coordinates. With the
    // client area at (100, 50), the rectangle {0, 0, 320, 256} becomes {100, 50, 420, 306}. The
    // parameter is a copy, so the caller's rectangle stays as it was.
    HRESULT blit_to(RECT client_area)
    {
        POINT origin = {0, 0};
        ClientToScreen(window_, &origin);
        OffsetRect(&client_area, origin.x, origin.y);
        RECT source;
        SetRect(&source, 0, 0, 1280, 1024);
        return primary_->Blt(&client_area, back_, &source, DDBLT_WAIT, nullptr);
    }

    HWND window_ = nullptr;
    LPDIRECTDRAW direct_draw_ = nullptr;
    LPDIRECTDRAWSURFACE primary_ = nullptr;
    LPDIRECTDRAWSURFACE back_ = nullptr;
};

TEST_F(WindowedDisplay, BlitScalesTheFrameToTheClientArea)
{
    draw_halves();
    RECT client;
    ASSERT_TRUE(GetClientRect(window_, &client));
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 512);
    ASSERT_EQ(blit_to(client), DD_OK);
    EXPECT_EQ(window_pixel(window_, 10, 10), 0xFF0000u);
    // The colour edge at source column 640 falls on client column 320. Probing at 310 and 330
    // stays clear of pixels that scaling might blend.
    EXPECT_EQ(window_pixel(window_, 310, 500), 0xFF0000u);
    EXPECT_EQ(window_pixel(window_, 330, 10), 0x0000FFu);
    EXPECT_EQ(window_pixel(window_, 630, 500), 0x0000FFu);
}

TEST_F(WindowedDisplay, BlitIntoPartOfTheClientAreaLeavesTheRestBlack)
{
    draw_halves();
    // The frame shrinks to a quarter of its width, which puts the colour edge at column 160.
    // Column 300 is therefore blue, while column 400 and row 400 lie outside the destination.
    ASSERT_EQ(blit_to({0, 0, 320, 256}), DD_OK);
    EXPECT_EQ(window_pixel(window_, 10, 10), 0xFF0000u);
    EXPECT_EQ(window_pixel(window_, 300, 10), 0x0000FFu);
    EXPECT_EQ(window_pixel(window_, 400, 10), 0u);
    EXPECT_EQ(window_pixel(window_, 10, 400), 0u);
}

TEST_F(WindowedDisplay, SurfacesSurviveFocusLossAndTheDesktopIsNotLockable)
{
    push_window_event(window_, SDL_WINDOWEVENT_FOCUS_LOST);
    // Locks and fills the back surface after the focus loss; the ASSERT inside fails the test if
    // the surface were lost, as it would be in exclusive mode.
    draw_halves();
    EXPECT_EQ(primary_->IsLost(), DD_OK);
    EXPECT_EQ(back_->IsLost(), DD_OK);
    EXPECT_EQ(count_messages(WM_ACTIVATEAPP, FALSE), 1);
    DDSURFACEDESC desc = surface_desc();
    EXPECT_EQ(primary_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_UNSUPPORTED);
    // This primary was created without a back buffer, so there is nothing to flip to.
    EXPECT_EQ(primary_->Flip(nullptr, DDFLIP_WAIT), DDERR_UNSUPPORTED);
}

TEST_F(WindowedDisplay, OffScreenSurfacesTakeTheDesktopDepth)
{
    DDPIXELFORMAT format = {};
    format.dwSize = sizeof format;
    ASSERT_EQ(back_->GetPixelFormat(&format), DD_OK);
    EXPECT_EQ(format.dwRGBBitCount, 32u);
    // The size is checked on this call too, even though the same structure was filled a moment
    // ago.
    format.dwSize = 0;
    EXPECT_EQ(back_->GetPixelFormat(&format), DDERR_INVALIDPARAMS);
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    LPDIRECTDRAWSURFACE attached = nullptr;
    EXPECT_EQ(primary_->GetAttachedSurface(&caps, &attached), DDERR_NOTFOUND);
}

TEST(DirectDrawCreate, RefusesDriversAndAggregation)
{
    HMODULE library = LoadLibraryA("ddraw.dll");
    const auto create = reinterpret_cast<DirectDrawCreateFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "DirectDrawCreate")));
    GUID driver = {1, 2, 3, {}};
    // Starts as a non-null pointer that is never followed, so the null check below proves that the
    // failing call cleared it.
    LPDIRECTDRAW direct_draw = reinterpret_cast<LPDIRECTDRAW>(&driver);
    EXPECT_EQ(create(&driver, &direct_draw, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(direct_draw, nullptr);
    EXPECT_EQ(create(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
}

}  // namespace
