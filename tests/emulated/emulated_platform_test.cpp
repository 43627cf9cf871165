// The emulated Win32, DirectDraw and winmm calls, driven as the show drives
// them, over a test backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/api/directdraw_api.h"
#include "platform/emulated/gentle_presentation.h"
#include "platform/emulated/hooks.h"
#include "platform/emulated/surface_memory.h"
#include "tests/emulated/test_backend.h"

namespace emulated {
namespace {

// One message as the tests compare it; the lparam is left out, so a difference there goes
// unnoticed.
struct Message {
    UINT message;
    WPARAM wparam;
    bool operator==(const Message&) const = default;
};
// Global because the window procedure gets no pointer to the test. SetUp empties it, so messages
// do not carry over from one test to the next.
std::vector<Message> window_messages;

// Records and answers 0 without calling DefWindowProcA, so what a test sees is just what the
// platform sent.
LRESULT CALLBACK record_window_message(HWND, UINT message, WPARAM wparam, LPARAM)
{
    window_messages.push_back({message, wparam});
    return 0;
}

// A zeroed description with its size filled in. The size is checked by CreateSurface and Lock,
// which refuse a description with a wrong one.
DDSURFACEDESC description()
{
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    return desc;
}

// Puts a test backend and a recording observer under the emulated calls, so tests call the API as
// a program would and then look at what reached the backend. Installing the backend also gives a
// fresh platform state.
class EmulatedPlatform : public testing::Test {
protected:
    void SetUp() override
    {
        use_backend(&backend_);
        calls::observe(&observer_);
        window_messages.clear();
    }
    // Both are members of the fixture and have to be taken out before they are destroyed.
    void TearDown() override
    {
        calls::observe(nullptr);
        use_backend(nullptr);
    }

    // Gets DirectDraw the way a program does that loads it at run time: library, entry point,
    // object. The observer hears these calls, so a call added here also changes the list of names
    // in TheObserverHearsEveryCallWithItsResultAndCanAnswerIt.
    LPDIRECTDRAW create_direct_draw()
    {
        const HMODULE ddraw = LoadLibraryA("DDRAW.DLL");
        // The name was loaded in capitals and is asked for in small letters, so the lookup must
        // ignore case.
        EXPECT_EQ(GetModuleHandleA("ddraw.dll"), ddraw);
        const auto create = reinterpret_cast<DirectDrawCreateFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(ddraw, "DirectDrawCreate")));
        EXPECT_NE(create, nullptr);
        LPDIRECTDRAW direct_draw = nullptr;
        EXPECT_EQ(create(nullptr, &direct_draw, nullptr), DD_OK);
        return direct_draw;
    }

    // The result of RegisterClassA is ignored on purpose of reuse: a second window in the same
    // test finds the class already registered, and that refusal does no harm. Width and height are
    // those of the outer frame; the result is null when the window is refused.
    HWND create_window(DWORD style, int width, int height)
    {
        WNDCLASSA window_class;
        std::memset(&window_class, 0, sizeof window_class);
        window_class.lpfnWndProc = record_window_message;
        window_class.lpszClassName = "ombrix";
        RegisterClassA(&window_class);
        return CreateWindowExA(0, "ombrix", "", style, 0, 0, width, height, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }

    // The full-screen chain as the presenter makes it.
    void open_full_screen(LPDIRECTDRAW direct_draw, HWND window, DWORD mode_bits, LPDIRECTDRAWSURFACE& primary,
                          LPDIRECTDRAWSURFACE& back)
    {
        // The cooperative level must be exclusive before CreateSurface, or the chain is refused. A
        // failing ASSERT leaves just this helper: the calling test goes on, with the surfaces
        // still null.
        ASSERT_EQ(direct_draw->SetDisplayMode(800, 564, mode_bits), DD_OK);
        ASSERT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        DDSURFACEDESC desc = description();
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
        desc.dwBackBufferCount = 1;
        ASSERT_EQ(direct_draw->CreateSurface(&desc, &primary, nullptr), DD_OK);
        // The back buffer is not created by itself; it comes with the chain and is fetched from
        // the primary surface.
        DDSCAPS caps = {DDSCAPS_BACKBUFFER};
        ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    }

    // Fills a whole surface with one value; meant for 32-bit surfaces, since it writes four bytes
    // per pixel.
    void paint(LPDIRECTDRAWSURFACE surface, uint32_t value)
    {
        DDSURFACEDESC desc = description();
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (DWORD y = 0; y < desc.dwHeight; ++y) {
            // Rows are lPitch bytes apart, which is more than the width needs. Stepping by the
            // width would slant the picture and write into the padding, which Unlock reports.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            std::fill(row, row + desc.dwWidth, value);
        }
        ASSERT_EQ(surface->Unlock(desc.lpSurface), DD_OK);
    }

    // The input is not delivered here. It waits until a later call pumps it, which the tests bring
    // about with GetAsyncKeyState.
    void queue(std::function<void(InputSink&)> input) { backend_.queued.push_back(std::move(input)); }

    TestBackend backend_;
    TestObserver observer_;
};

TEST_F(EmulatedPlatform, FramesAroundTheClientAreaAreThoseOfWindows)
{
    struct Case {
        DWORD style;
        BOOL menu;
        RECT frame;  // left, top, right, bottom added
    };
    const Case cases[] = {
        {WS_OVERLAPPEDWINDOW, FALSE, {8, 31, 8, 8}},
        {WS_OVERLAPPEDWINDOW, TRUE, {8, 51, 8, 8}},
        {WS_CAPTION | WS_SYSMENU, FALSE, {3, 26, 3, 3}},
        {WS_POPUP | WS_BORDER, FALSE, {1, 1, 1, 1}},
        {WS_POPUP, FALSE, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // An 800 by 564 client area at (100, 100). The first case grows it to {92, 69, 908, 672};
        // a menu adds 20 more at the top, 31 + 20 = 51.
        RECT rect = {100, 100, 900, 664};
        ASSERT_TRUE(AdjustWindowRect(&rect, c.style, c.menu));
        EXPECT_EQ(100 - rect.left, c.frame.left);
        EXPECT_EQ(100 - rect.top, c.frame.top);
        EXPECT_EQ(rect.right - 900, c.frame.right);
        EXPECT_EQ(rect.bottom - 664, c.frame.bottom);
    }
    EXPECT_FALSE(AdjustWindowRect(nullptr, WS_POPUP, FALSE));
}

TEST_F(EmulatedPlatform, AWindowGrownByItsFrameHasTheAskedClientAreaWhereTheBackendPutsIt)
{
    RECT outer = {0, 0, 800, 564};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    // Outer size is 800 + 8 + 8 = 816 by 564 + 31 + 8 = 603. Taking the frame off again must give
    // back the client area that was asked for.
    const HWND window = create_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, outer.right - outer.left, outer.bottom - outer.top);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(backend_.clients.size(), 1u);
    // The window is at (0, 0), so its client area starts one frame in, at (8, 31).
    EXPECT_EQ(backend_.clients[0].x, 8);
    EXPECT_EQ(backend_.clients[0].y, 31);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 564);

    backend_.clients[0] = {50, 60, 640, 512};  // the user moved and sized it
    ASSERT_TRUE(GetClientRect(window, &client));
    // A client rectangle starts at 0 wherever the window stands; just ClientToScreen adds the
    // position, 1 + 50 and 2 + 60.
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 512);
    POINT origin = {1, 2};
    ASSERT_TRUE(ClientToScreen(window, &origin));
    EXPECT_EQ(origin.x, 51);
    EXPECT_EQ(origin.y, 62);
}

TEST_F(EmulatedPlatform, WindowsGetTheirMessagesFromInsideTheCalls)
{
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 1280, 1024);
    ASSERT_NE(window, nullptr);
    // No message loop has run: the window procedure was called while CreateWindowExA was still at
    // work.
    EXPECT_EQ(window_messages, (std::vector<Message>{{WM_ACTIVATEAPP, TRUE}}));
    EXPECT_TRUE(SetForegroundWindow(window));
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(window_messages.size(), 1u) << "already active";

    // The 1 is the number of the first window. The exposure waits in the queue until
    // GetAsyncKeyState pumps it and WM_PAINT is sent from inside that call.
    queue([](InputSink& sink) { sink.exposed(1); });
    GetAsyncKeyState(VK_ESCAPE);
    EXPECT_EQ(window_messages.back(), (Message{WM_PAINT, 0}));

    EXPECT_FALSE(UnregisterClassA("ombrix", nullptr)) << "a window still uses it";
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(window_messages.back(), (Message{WM_DESTROY, 0}));
    RECT client;
    EXPECT_FALSE(GetClientRect(window, &client)) << "a destroyed window is gone";
    EXPECT_FALSE(DestroyWindow(window));
    // The foreground does not become null when the window goes; it falls back to the window of
    // another program.
    EXPECT_NE(GetForegroundWindow(), window) << "another program's window is in front";
    EXPECT_NE(GetForegroundWindow(), nullptr);
    // Class names match without regard to case. The second try fails because the class is gone,
    // and so does the window made from it.
    EXPECT_TRUE(UnregisterClassA("OMBRIX", nullptr));
    EXPECT_FALSE(UnregisterClassA("ombrix", nullptr));
    EXPECT_EQ(CreateWindowExA(0, "ombrix", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(EmulatedPlatform, HiddenWindowsDoNotActivateAndRefusedOnesAreNull)
{
    const HWND other_program = GetForegroundWindow();
    // Without WS_VISIBLE the window exists but takes neither activation nor the foreground.
    const HWND hidden = create_window(WS_POPUP, 100, 100);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(window_messages.empty());
    EXPECT_EQ(GetForegroundWindow(), other_program);
    EXPECT_NE(other_program, hidden);
    backend_.refuse_windows = true;
    EXPECT_EQ(create_window(WS_POPUP | WS_VISIBLE, 100, 100), nullptr);
    EXPECT_EQ(create_window(WS_POPUP | WS_VISIBLE, 0, 100), nullptr) << "no client area";
}

TEST_F(EmulatedPlatform, ClassesRegisterOnceAndCursorCounts)
{
    WNDCLASSA window_class;
    std::memset(&window_class, 0, sizeof window_class);
    window_class.lpfnWndProc = record_window_message;
    window_class.lpszClassName = "ombrix";
    EXPECT_NE(RegisterClassA(&window_class), 0);
    EXPECT_EQ(RegisterClassA(&window_class), 0);
    window_class.lpfnWndProc = nullptr;
    window_class.lpszClassName = "other";
    // Another name is used, so the refusal comes from the missing procedure and not from the name
    // being taken.
    EXPECT_EQ(RegisterClassA(&window_class), 0) << "a class needs a procedure";
    // ShowCursor returns the count after the change. It starts at 0, so hiding gives -1 and two
    // shows give 0 and 1.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(ShowCursor(TRUE), 1);
}

TEST_F(EmulatedPlatform, KeyStateHasTheHighBitWhileDownAndTheLowBitOncePerPress)
{
    // State runs on from one step to the next, so the order of the table matters.
    struct Step {
        std::vector<bool> reported;  // downs and ups before the query
        uint16_t answer;
    };
    // The high bit is the key's present state; the low bit is set by a press and cleared by the
    // query that reports it. A press and release between two queries gives 0x0001, and a key held
    // on since the last query gives 0x8000.
    const std::vector<Step> steps = {
        {{}, 0x0000},         {{true}, 0x8001}, {{}, 0x8000},          {{false}, 0x0000},
        {{true, false}, 0x0001}, {{}, 0x0000}, {{true, false, true}, 0x8001}, {{false}, 0x0000},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        for (const bool down : steps[i].reported) {
            queue([down](InputSink& sink) { sink.key(Key::pause, down, false); });
        }
        EXPECT_EQ(static_cast<uint16_t>(GetAsyncKeyState(VK_PAUSE)), steps[i].answer);
    }
    // The pump that answers for Pause also takes in the Escape press, which is kept for the query
    // for Escape below.
    queue([](InputSink& sink) { sink.key(Key::escape, true, false); });
    EXPECT_EQ(GetAsyncKeyState(VK_PAUSE), 0) << "keys are independent";
    EXPECT_LT(GetAsyncKeyState(VK_ESCAPE), 0) << "the high bit makes the answer negative";
    // Codes outside the key table answer 0 instead of reading past it.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(4096), 0);
}

TEST_F(EmulatedPlatform, ClockAndMessageBoxesGoToTheBackend)
{
    // A value above 2^31 shows that the full 32 unsigned bits come through.
    backend_.clock_ = 0xFFFFFFF0u;
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    EXPECT_EQ(MessageBoxA(nullptr, "BASS version 2.1 was not loaded", "Error", MB_OK), IDOK);
    EXPECT_EQ(backend_.message, "Error: BASS version 2.1 was not loaded");
    use_backend(nullptr);
    EXPECT_EQ(timeGetTime(), 0u) << "without a backend calls fail harmlessly";
    EXPECT_EQ(create_window(WS_POPUP | WS_VISIBLE, 10, 10), nullptr);
}

TEST_F(EmulatedPlatform, OnlyDdrawAndItsEntryPointAreKnown)
{
    EXPECT_EQ(GetModuleHandleA("ddraw.dll"), nullptr) << "not loaded yet";
    EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
    // Other libraries are refused, so a program that tries them sees them as missing.
    EXPECT_EQ(LoadLibraryA("d3d9.dll"), nullptr);
    // The name works without its extension as well.
    const HMODULE ddraw = LoadLibraryA("ddraw");
    EXPECT_NE(ddraw, nullptr);
    EXPECT_EQ(GetProcAddress(ddraw, "DirectDrawCreateEx"), nullptr);
    // The entry point belongs to the ddraw handle; the program's own module does not offer it.
    EXPECT_EQ(GetProcAddress(GetModuleHandleA(nullptr), "DirectDrawCreate"), nullptr);
    const auto create = reinterpret_cast<DirectDrawCreateFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(ddraw, "DirectDrawCreate")));
    ASSERT_NE(create, nullptr);
    GUID other_display = {};
    // A value that is not null, to see that a failed creation clears the pointer and does not
    // leave it as it was.
    LPDIRECTDRAW direct_draw = reinterpret_cast<LPDIRECTDRAW>(1);
    EXPECT_EQ(create(&other_display, &direct_draw, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(direct_draw, nullptr);
    EXPECT_EQ(create(nullptr, nullptr, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(EmulatedPlatform, DisplayModesAreOfferedUpToTheDesktopDepthInItsLayout)
{
    // For a desktop depth: the deepest mode that is taken, and what the surfaces then report. They
    // differ at 15 bits, where a 16-bit mode is taken but the surfaces have 15 bits with red at
    // 0x7C00.
    struct Case {
        int desktop;
        DWORD accepted;  // the deepest of 32, 24, 16 accepted
        DWORD reported_bits;
        DWORD red_mask;
    };
    const Case cases[] = {
        {32, 32, 32, 0xFF0000}, {24, 24, 24, 0xFF0000}, {16, 16, 16, 0xF800}, {15, 16, 15, 0x7C00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        // Taken out and put in again around the change, so each case starts a fresh platform that
        // has the new desktop depth from the beginning.
        use_backend(nullptr);
        backend_.desktop_.bits_per_pixel = c.desktop;
        use_backend(&backend_);
        const LPDIRECTDRAW direct_draw = create_direct_draw();
        for (const DWORD bits : {32u, 24u, 16u}) {
            // Depths up to the accepted one succeed, deeper ones fail: a 24-bit desktop refuses 32
            // and takes 24 and 16.
            EXPECT_EQ(SUCCEEDED(direct_draw->SetDisplayMode(800, 564, bits)), bits <= c.accepted) << bits;
        }
        // Refused as well: a depth of 8, a width of nothing and a width of 16385.
        EXPECT_EQ(direct_draw->SetDisplayMode(800, 564, 8), DDERR_INVALIDMODE);
        EXPECT_EQ(direct_draw->SetDisplayMode(0, 564, 32), DDERR_INVALIDMODE);
        EXPECT_EQ(direct_draw->SetDisplayMode(16385, 564, 16), DDERR_INVALIDMODE);
        const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
        LPDIRECTDRAWSURFACE primary = nullptr;
        LPDIRECTDRAWSURFACE back = nullptr;
        // Sets the mode again, since the loop above ended on 16 bits.
        open_full_screen(direct_draw, window, c.accepted, primary, back);
        DDPIXELFORMAT format;
        std::memset(&format, 0, sizeof format);
        format.dwSize = sizeof format;
        ASSERT_EQ(primary->GetPixelFormat(&format), DD_OK);
        EXPECT_EQ(format.dwFlags & DDPF_RGB, DDPF_RGB);
        EXPECT_EQ(format.dwRGBBitCount, c.reported_bits);
        EXPECT_EQ(format.dwRBitMask, c.red_mask);
        DDSURFACEDESC locked = description();
        ASSERT_EQ(back->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_EQ(locked.dwWidth, 800u) << "the mode's size";
        EXPECT_EQ(locked.dwHeight, 564u);
        // The depth is rounded up to whole bytes, so 15 bits count (15 + 7) / 8 = 2 bytes per
        // pixel, and the pitch must exceed 1600.
        EXPECT_GT(locked.lPitch, static_cast<LONG>(800 * ((c.reported_bits + 7) / 8))) << "rows are padded";
        EXPECT_EQ(locked.ddpfPixelFormat.dwRGBBitCount, c.reported_bits);
        EXPECT_EQ(back->Unlock(locked.lpSurface), DD_OK);
        EXPECT_TRUE(backend_.fullscreen.back());
        // Releases the object alone; the surfaces made from it end with it.
        direct_draw->Release();
        EXPECT_FALSE(backend_.fullscreen.back()) << "releasing DirectDraw leaves full screen";
    }
}

TEST_F(EmulatedPlatform, AFlipShowsTheBackBufferAndHandsTheOldFrontBack)
{
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
    open_full_screen(direct_draw, window, 32, primary, back);

    // With one back buffer, a flip swaps the memory of two surfaces while the handles stay as they
    // are. After the first flip, back therefore names the memory that was in front before.
    paint(back, 0x00112233);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    paint(back, 0x00445566);
    // Naming the back buffer has the same effect as null here.
    ASSERT_EQ(primary->Flip(back, DDFLIP_WAIT), DD_OK);
    // Nothing was painted since the last flip, so the older picture, 0x00112233, comes to the
    // front again.
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);  // the frame before the last comes back

    ASSERT_EQ(backend_.presented.size(), 3u);
    EXPECT_EQ(backend_.presented[0].pixel32(0, 0), 0x00112233u);
    // Checked at the last pixel, so a wrong pitch or a frame copied in part would be noticed.
    EXPECT_EQ(backend_.presented[1].pixel32(799, 563), 0x00445566u);
    EXPECT_EQ(backend_.presented[2].pixel32(0, 0), 0x00112233u);
    for (const Presented& shown : backend_.presented) {
        EXPECT_EQ(shown.window, 1);
        EXPECT_EQ(shown.region.width, 800);
        EXPECT_EQ(shown.region.height, 564);
    }
    // The target of a flip must be a back buffer of the chain, which the primary surface itself is
    // not.
    EXPECT_EQ(primary->Flip(primary, DDFLIP_WAIT), DDERR_INVALIDPARAMS) << "not in the chain";
    EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_UNSUPPORTED) << "a back buffer does not flip";
}

TEST_F(EmulatedPlatform, GentlePresentationSmoothsWhatTheBackendGetsByTheProgramsOwnClockReadings)
{
    // The switch is global. The destructor turns it off even when an ASSERT leaves the test early,
    // so the smoothing cannot leak into other tests.
    struct GentleWhileHere {
        GentleWhileHere() { set_gentle_presentation(true); }
        ~GentleWhileHere() { set_gentle_presentation(false); }
    };
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
    open_full_screen(direct_draw, window, 32, primary, back);
    {
        const GentleWhileHere gentle;
        backend_.clock_ = 1000;
        // The smoothing takes its time from the program's calls of timeGetTime, so this reading
        // sets the moment of the first picture.
        timeGetTime();
        paint(back, 0x00000000);
        ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        // The backend's clock moves on, but the program has not read it: no time has passed for the picture.
        backend_.clock_ = 1000 + kGentleResponseMs;
        // White is painted but the last reading is still 1000, so no time has passed and the
        // backend must get black again.
        paint(back, 0x00FFFFFF);
        ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        // Now the response time has passed by the program's reading, and the same white picture
        // gets part of the way.
        timeGetTime();
        paint(back, 0x00FFFFFF);
        ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    }
    paint(back, 0x00123456);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);

    ASSERT_EQ(backend_.presented.size(), 4u);
    EXPECT_EQ(backend_.presented[0].pixel32(799, 563), 0x00000000u) << "the first picture passes as it is";
    EXPECT_EQ(backend_.presented[1].pixel32(799, 563), 0x00000000u);
    // 0xA2 is 162 of 255 on the way from black to white.
    EXPECT_EQ(backend_.presented[2].pixel32(799, 563), 0x00A2A2A2u) << "63 % of the way after the response time";
    EXPECT_EQ(backend_.presented[2].region.width, 800);
    EXPECT_EQ(backend_.presented[3].pixel32(799, 563), 0x00123456u) << "switched off, the surface as it is";
    // The pitch includes the surface's row padding, which shows that the backend was given the
    // surface directly and not a smoothed copy.
    EXPECT_EQ(backend_.presented[3].pitch, 800 * 4 + kRowPadding) << "the surface's own memory";
}

TEST_F(EmulatedPlatform, AFlipChainNeedsExclusiveModeAndOneToThreeBackBuffers)
{
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
    DDSURFACEDESC desc = description();
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    LPDIRECTDRAWSURFACE surface = nullptr;
    // The description is fine; what is missing is the exclusive level, and that has its own error.
    EXPECT_EQ(direct_draw->CreateSurface(&desc, &surface, nullptr), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(direct_draw->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS)
        << "exclusive mode needs a window";
    // Exclusive mode is accepted just together with full screen, even with a valid window.
    EXPECT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    ASSERT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
    // The two counts next to the accepted range of one to three.
    for (const DWORD count : {0u, 4u}) {
        desc.dwBackBufferCount = count;
        EXPECT_EQ(direct_draw->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPARAMS) << count;
    }
    desc.dwBackBufferCount = 1;
    desc.dwSize = 100;
    EXPECT_EQ(direct_draw->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPARAMS);
    // None of the refusals above has written a surface.
    EXPECT_EQ(surface, nullptr);
    desc.dwSize = sizeof desc;
    ASSERT_EQ(direct_draw->CreateSurface(&desc, &surface, nullptr), DD_OK);
    LPDIRECTDRAWSURFACE second = nullptr;
    EXPECT_EQ(direct_draw->CreateSurface(&desc, &second, nullptr), DDERR_GENERIC) << "one primary at a time";
    // The count falls to zero, and that frees the place for a new primary surface. Without it the
    // second creation would go on failing.
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(direct_draw->CreateSurface(&desc, &second, nullptr), DD_OK) << "released, a new one can be made";
    DDSURFACEDESC locked = description();
    ASSERT_EQ(second->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    // No display mode was set in this test, so the chain takes its size from the desktop and not
    // from the 800 by 564 window.
    EXPECT_EQ(locked.dwWidth, 1280u) << "without a mode, the desktop's size";
    EXPECT_EQ(second->Unlock(nullptr), DD_OK);
}

TEST_F(EmulatedPlatform, LockRulesAreKept)
{
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
    open_full_screen(direct_draw, window, 32, primary, back);
    DDSURFACEDESC desc = description();
    // Starts inside the 800 by 564 surface but ends at 900 and 600. It is refused as a whole and
    // not cut to fit.
    RECT outside = {700, 500, 900, 600};
    EXPECT_EQ(back->Lock(&outside, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    desc.dwSize = 100;
    EXPECT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    // Filled afresh, since the size was spoiled for the check before.
    desc = description();
    RECT part = {10, 20, 30, 40};
    ASSERT_EQ(back->Lock(&part, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // A partial lock reports the size of the locked part, 30 - 10 and 40 - 20.
    EXPECT_EQ(desc.dwWidth, 20u);
    EXPECT_EQ(desc.dwHeight, 20u);
    DDSURFACEDESC again = description();
    // While the back buffer is locked, a second lock, a flip of its chain and a blit from it are
    // all refused, so no half-written frame reaches the backend.
    EXPECT_EQ(back->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    EXPECT_TRUE(backend_.presented.empty());
    // The refused Unlock keeps the lock, so the next one with the right pointer still succeeds.
    EXPECT_EQ(back->Unlock(&again), DDERR_INVALIDPARAMS) << "not the locked pointer";
    EXPECT_EQ(back->Unlock(desc.lpSurface), DD_OK);
    // Checked as not DD_OK without naming the error.
    EXPECT_NE(back->Unlock(desc.lpSurface), DD_OK) << "not locked any more";
}

TEST_F(EmulatedPlatform, FocusLossLosesFullScreenSurfacesUntilTheFocusReturns)
{
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
    open_full_screen(direct_draw, window, 32, primary, back);
    window_messages.clear();

    queue([](InputSink& sink) { sink.focus(1, false); });
    // This query is what pumps the focus change; the surfaces are lost and the message is sent
    // before it returns.
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    EXPECT_EQ(window_messages, (std::vector<Message>{{WM_ACTIVATEAPP, FALSE}}));
    EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST);
    DDSURFACEDESC desc = description();
    EXPECT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    // Restoring has to wait for the focus, so a program has to keep trying until its window is
    // active again.
    EXPECT_EQ(primary->Restore(), DDERR_SURFACELOST) << "not while another program has the screen";

    queue([](InputSink& sink) { sink.focus(1, true); });
    GetAsyncKeyState(VK_ESCAPE);
    EXPECT_EQ(window_messages.back(), (Message{WM_ACTIVATEAPP, TRUE}));
    // Called on the back buffer, yet the primary surface is usable again as well.
    EXPECT_EQ(back->Restore(), DD_OK) << "a back buffer restores its chain";
    EXPECT_EQ(primary->IsLost(), DD_OK);
    // Memory from before the loss is not kept, so a program has to draw its picture again after
    // Restore.
    ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(desc.lpSurface), 0u) << "restored memory is cleared";
    EXPECT_EQ(back->Unlock(nullptr), DD_OK);
}

// The windowed way to show frames: a primary surface that covers the desktop, an 800 by 564
// surface to draw on, and a clipper tied to the window. Frames get on screen by a blit and not by
// a flip.
class WindowedDisplay : public EmulatedPlatform {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the calls below need the backend and should be
        // heard by the observer.
        EmulatedPlatform::SetUp();
        direct_draw_ = create_direct_draw();
        // Grown by the frame, so the client area is 800 by 564 and a blit of the frame starts out
        // unscaled.
        RECT outer = {0, 0, 800, 564};
        AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
        window_ = create_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, outer.right - outer.left, outer.bottom - outer.top);
        ASSERT_EQ(direct_draw_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
        DDSURFACEDESC desc = description();
        // No size is given: a primary surface takes that of the desktop.
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        ASSERT_EQ(direct_draw_->CreateSurface(&desc, &primary_, nullptr), DD_OK);
        desc = description();
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        desc.dwWidth = 800;
        desc.dwHeight = 564;
        ASSERT_EQ(direct_draw_->CreateSurface(&desc, &back_, nullptr), DD_OK);
        // Without the clipper a blit to the primary surface could write anywhere on the desktop.
        LPDIRECTDRAWCLIPPER clipper = nullptr;
        ASSERT_EQ(direct_draw_->CreateClipper(0, &clipper, nullptr), DD_OK);
        ASSERT_EQ(clipper->SetHWnd(0, window_), DD_OK);
        ASSERT_EQ(primary_->SetClipper(clipper), DD_OK);
        // Left half of the frame one colour, right half another.
        DDSURFACEDESC locked = description();
        ASSERT_EQ(back_->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < 564; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch);
            // The edge between the colours is at column 400, which shows after a blit how the
            // columns were scaled.
            std::fill(row, row + 400, 0x00AA0000u);
            std::fill(row + 400, row + 800, 0x000000BBu);
        }
        ASSERT_EQ(back_->Unlock(locked.lpSurface), DD_OK);
    }

    // As the presenter shows a frame: onto the client area, on screen.
    HRESULT blit()
    {
        // The primary surface has screen coordinates and the client rectangle starts at 0, so it
        // is moved by the client area's place on screen. Both are asked for at each blit, which
        // lets it follow a window that was moved or sized.
        POINT origin = {0, 0};
        ClientToScreen(window_, &origin);
        RECT destination;
        GetClientRect(window_, &destination);
        OffsetRect(&destination, origin.x, origin.y);
        RECT source;
        SetRect(&source, 0, 0, 800, 564);
        return primary_->Blt(&destination, back_, &source, DDBLT_WAIT, nullptr);
    }

    LPDIRECTDRAW direct_draw_ = nullptr;
    HWND window_ = nullptr;
    LPDIRECTDRAWSURFACE primary_ = nullptr;
    LPDIRECTDRAWSURFACE back_ = nullptr;
};

TEST_F(WindowedDisplay, BlitIsScaledIntoTheClientAreaAndShownThere)
{
    backend_.clients[0] = {8, 31, 640, 512};  // the user made the window smaller
    ASSERT_EQ(blit(), DD_OK);
    ASSERT_EQ(backend_.presented.size(), 1u);
    const Presented& shown = backend_.presented[0];
    EXPECT_EQ(shown.width, 1280) << "the primary surface is the desktop";
    // The backend is told the changed part and not the whole desktop.
    EXPECT_EQ(shown.region.x, 8);
    EXPECT_EQ(shown.region.y, 31);
    EXPECT_EQ(shown.region.width, 640);
    EXPECT_EQ(shown.region.height, 512);
    EXPECT_EQ(shown.pixel32(8, 31), 0x00AA0000u);
    // Columns shrink by 640 / 800, so the edge at 400 lands on 320: 319 is the last column of the
    // left colour and 320 the first of the right one.
    EXPECT_EQ(shown.pixel32(8 + 319, 31 + 511), 0x00AA0000u);
    EXPECT_EQ(shown.pixel32(8 + 320, 31), 0x000000BBu);
    EXPECT_EQ(shown.pixel32(8 + 639, 31 + 511), 0x000000BBu);
}

TEST_F(WindowedDisplay, TheClipperKeepsTheBlitInsideTheWindow)
{
    DDSURFACEDESC desc = description();
    ASSERT_EQ(primary_->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // The client area starts at (8, 31), so column 7 of row 31 is the desktop pixel right next to
    // it.
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + 31 * desc.lPitch);
    row[7] = 0x00123456;  // left of the client area
    ASSERT_EQ(primary_->Unlock(nullptr), DD_OK);
    // Starts 8 pixels left of the client area and ends with it at 808. Unclipped, the blit would
    // overwrite the marked pixel.
    RECT wider = {0, 31, 808, 595};
    RECT source = {0, 0, 800, 564};
    ASSERT_EQ(primary_->Blt(&wider, back_, &source, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(backend_.presented.back().pixel32(7, 31), 0x00123456u) << "outside the window, untouched";
    EXPECT_EQ(backend_.presented.back().region.x, 8);
}

TEST_F(WindowedDisplay, BlitsRefuseWhatTheyCannotDo)
{
    RECT source = {0, 0, 800, 564};
    EXPECT_EQ(primary_->Blt(nullptr, nullptr, &source, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS) << "no source";
    // One column more than the source has.
    RECT outside = {0, 0, 801, 564};
    EXPECT_EQ(primary_->Blt(nullptr, back_, &outside, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
    // Left equals right, so there is no width to scale to.
    RECT empty = {10, 10, 10, 20};
    EXPECT_EQ(primary_->Blt(&empty, back_, &source, DDBLT_WAIT, nullptr), DDERR_INVALIDPARAMS);
    DDSURFACEDESC desc = description();
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = 4;
    desc.dwHeight = 4;
    desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
    // A 16-bit surface can be created beside a 32-bit desktop; it is the blit between the two that
    // fails, as depths are not converted.
    desc.ddpfPixelFormat.dwRGBBitCount = 16;
    LPDIRECTDRAWSURFACE shallow = nullptr;
    ASSERT_EQ(direct_draw_->CreateSurface(&desc, &shallow, nullptr), DD_OK);
    EXPECT_EQ(primary_->Blt(nullptr, shallow, nullptr, DDBLT_WAIT, nullptr), DDERR_UNSUPPORTED) << "another depth";
    desc.ddpfPixelFormat.dwRGBBitCount = 8;
    EXPECT_EQ(direct_draw_->CreateSurface(&desc, &shallow, nullptr), DDERR_INVALIDPARAMS);
    // The height is still filled in, but without its flag it does not count.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH;  // no height
    EXPECT_EQ(direct_draw_->CreateSurface(&desc, &shallow, nullptr), DDERR_INVALIDPARAMS);
    desc.dwFlags = DDSD_CAPS;
    // A back buffer cannot be asked for alone; it exists as part of a flip chain.
    desc.ddsCaps.dwCaps = DDSCAPS_BACKBUFFER;
    EXPECT_EQ(direct_draw_->CreateSurface(&desc, &shallow, nullptr), DDERR_UNSUPPORTED);
    EXPECT_TRUE(backend_.presented.empty());
}

TEST_F(WindowedDisplay, SurfacesSurviveFocusLossAndExposureShowsTheFrameAgain)
{
    // The same input that loses the surfaces in full screen; here it takes just the foreground
    // away.
    queue([](InputSink& sink) { sink.focus(1, false); });
    GetAsyncKeyState(VK_ESCAPE);
    EXPECT_EQ(primary_->IsLost(), DD_OK);
    EXPECT_EQ(back_->IsLost(), DD_OK);
    EXPECT_NE(GetForegroundWindow(), window_);
    // The window is not in front any more, and frames are still shown.
    ASSERT_EQ(blit(), DD_OK);
    queue([](InputSink& sink) { sink.exposed(1); });
    GetAsyncKeyState(VK_ESCAPE);
    EXPECT_EQ(window_messages.back(), (Message{WM_PAINT, 0}));
}

TEST_F(WindowedDisplay, OffScreenSurfacesTakeTheDesktopDepth)
{
    DDPIXELFORMAT format;
    std::memset(&format, 0, sizeof format);
    format.dwSize = sizeof format;
    ASSERT_EQ(back_->GetPixelFormat(&format), DD_OK);
    // SetUp gave no pixel format, so the depth comes from the desktop.
    EXPECT_EQ(format.dwRGBBitCount, 32u);
    format.dwSize = 0;
    EXPECT_EQ(back_->GetPixelFormat(&format), DDERR_INVALIDPARAMS);
}

TEST_F(EmulatedPlatform, TheObserverHearsEveryCallWithItsResultAndCanAnswerIt)
{
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
    direct_draw->SetDisplayMode(800, 564, 32);
    direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
    ShowCursor(FALSE);
    DestroyWindow(window);
    // A copy, because later calls add to the observer's list.
    const std::vector<std::string> heard = observer_.calls;  // in the order the calls return
    std::vector<std::string> names;
    for (const std::string& entry : heard) {
        names.push_back(entry.substr(0, entry.find('=')));
    }
    // A call is noted when it returns, so the WndProc that ran inside CreateWindowExA or
    // DestroyWindow stands before it. GetModuleHandleA comes first because it is an argument of
    // the creation.
    EXPECT_EQ(names, (std::vector<std::string>{"LoadLibraryA", "GetModuleHandleA", "GetProcAddress", "DirectDrawCreate",
                                               "RegisterClassA", "GetModuleHandleA", "WndProc", "CreateWindowExA",
                                               "SetDisplayMode", "SetCooperativeLevel", "ShowCursor", "WndProc",
                                               "DestroyWindow"}));
    ASSERT_EQ(heard.size(), names.size());
    EXPECT_EQ(heard[3], "DirectDrawCreate=0");
    EXPECT_EQ(heard[4], "RegisterClassA=49153");
    EXPECT_EQ(heard[7], "CreateWindowExA=" + std::to_string(calls::as_value(window)));
    EXPECT_EQ(heard[10], "ShowCursor=-1");
    EXPECT_EQ(heard[12], "DestroyWindow=1");
    EXPECT_TRUE(observer_.misuses.empty());

    // An answered call does nothing: no window is made, no cursor counted.
    observer_.answers["CreateWindowExA"] = 0;
    // A value that the real count could not have here, so it can only come from the observer.
    observer_.answers["ShowCursor"] = 7;
    EXPECT_EQ(create_window(WS_POPUP | WS_VISIBLE, 800, 564), nullptr);
    EXPECT_EQ(backend_.clients.size(), 1u);
    EXPECT_EQ(ShowCursor(FALSE), 7);
    observer_.answers.clear();
    // The count stood at -1 from the first hide. Had the answered call counted, it would be at -2
    // and this would give -1.
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST_F(EmulatedPlatform, EachCallGivesItsArgumentsToTheObserver)
{
    // Keeps the arguments of the last Lock and lets every call go ahead, since an empty answer
    // from before() means that the observer does not step in.
    struct Arguments final : calls::Observer {
        std::vector<calls::Argument> heard;
        std::optional<int64_t> before(const calls::Call& call) override
        {
            if (std::string(call.name) == "Lock") {
                heard.assign(call.arguments.begin(), call.arguments.end());
            }
            return std::nullopt;
        }
        void after(const calls::Call&, int64_t) override {}
        void misuse(const calls::Call&, const char*) override {}
    } arguments;
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
    open_full_screen(direct_draw, window, 32, primary, back);
    // Put in after the set-up, so that none of the calls above pass through it.
    calls::observe(&arguments);
    DDSURFACEDESC desc = description();
    RECT part = {1, 2, 3, 4};
    ASSERT_EQ(back->Lock(&part, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    // The recording observer returns before the local one goes out of scope; the platform would
    // otherwise keep a pointer to a dead object.
    calls::observe(&observer_);
    back->Unlock(nullptr);
    ASSERT_EQ(arguments.heard.size(), 4u);
    // Arguments come in the order of the call. Rectangle and description arrive as the caller's
    // own pointers, and the flags as a number.
    EXPECT_EQ(arguments.heard[0].kind, calls::Kind::rect);
    EXPECT_EQ(arguments.heard[0].pointer, &part);
    EXPECT_EQ(arguments.heard[1].kind, calls::Kind::place);
    EXPECT_EQ(arguments.heard[1].pointer, &desc);
    EXPECT_EQ(arguments.heard[2].kind, calls::Kind::flags);
    EXPECT_EQ(arguments.heard[2].value, DDLOCK_WAIT);
    EXPECT_EQ(arguments.heard[3].pointer, nullptr);
}

TEST_F(EmulatedPlatform, ReleasedObjectsStayAsTombstonesAndCallsOnThemAreMisuses)
{
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
    open_full_screen(direct_draw, window, 32, primary, back);
    LPDIRECTDRAWCLIPPER clipper = nullptr;
    ASSERT_EQ(direct_draw->CreateClipper(0, &clipper, nullptr), DD_OK);
    // Shows that there is memory now, so the null after the release means something.
    EXPECT_NE(surface_pixels(back).data, nullptr);

    // One release ends the whole family, though the surfaces and the clipper were not released
    // themselves.
    EXPECT_EQ(direct_draw->Release(), 0u);  // the surfaces and the clipper go with it
    DDSURFACEDESC desc = description();
    // The objects can still be called: they answer with an error and the observer hears of the
    // misuse. Programs that hold on to old pointers are found this way instead of crashing.
    EXPECT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_GENERIC);
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_GENERIC);
    EXPECT_EQ(primary->Release(), 0u);
    EXPECT_EQ(clipper->SetHWnd(0, window), DDERR_GENERIC);
    EXPECT_EQ(direct_draw->SetDisplayMode(800, 564, 32), DDERR_GENERIC);
    // Asking for the pixels gives null and is not counted as a misuse, as the list below shows.
    EXPECT_EQ(surface_pixels(back).data, nullptr);
    EXPECT_EQ(observer_.misuses,
              (std::vector<std::string>{"Lock: on a released surface", "Flip: on a released surface",
                                        "Release: on a released surface", "SetHWnd: on a released clipper",
                                        "SetDisplayMode: on a released DirectDraw object"}));
    EXPECT_TRUE(backend_.presented.empty());

    // A new object never takes a released one's address.
    const LPDIRECTDRAW again = create_direct_draw();
    // The released object still occupies its address, so an old pointer cannot come to mean a new
    // object.
    EXPECT_NE(again, direct_draw);
}

TEST_F(EmulatedPlatform, LocksOutOfPairingAndStrayWritesAreMisuses)
{
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
    open_full_screen(direct_draw, window, 32, primary, back);
    DDSURFACEDESC desc = description();
    // Each wrong step here returns an error and adds one line to the misuses, in this order.
    EXPECT_EQ(back->Unlock(nullptr), DDERR_GENERIC);
    ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    DDSURFACEDESC again = description();
    EXPECT_EQ(back->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    auto* bytes = static_cast<uint8_t*>(desc.lpSurface);
    // 800 pixels of 4 bytes end at byte 3199, so byte 3200 is the first of the padding.
    bytes[800 * 4] = 1;  // in the padding after the first row
    // The wrong pointer is reported and the surface stays locked; the padding is looked at by the
    // Unlock that succeeds.
    EXPECT_EQ(back->Unlock(&again), DDERR_INVALIDPARAMS);
    // A stray write does not make Unlock fail: the program sees DD_OK, and just the observer is
    // told.
    EXPECT_EQ(back->Unlock(desc.lpSurface), DD_OK);
    // A second, proper pair, to see that the old stray byte is not reported again.
    ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(back->Unlock(nullptr), DD_OK);
    desc.dwSize = 1;
    EXPECT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(observer_.misuses,
              (std::vector<std::string>{"Unlock: without a lock", "Lock: while locked",
                                        "Unlock: with a pointer the lock did not hand out",
                                        "Unlock: bytes written outside the rows of the surface",
                                        "Lock: with a bad surface description"}))
        << "stray writes are told once";
}

TEST_F(EmulatedPlatform, WindowMisusesAreReported)
{
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
    EXPECT_FALSE(UnregisterClassA("ombrix", nullptr));
    EXPECT_EQ(DefWindowProcA(nullptr, WM_PAINT, 0, 0), 0);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    // Refusing UnregisterClassA leaves the window intact, which is why the first DestroyWindow
    // succeeds and just the second one is a misuse.
    EXPECT_EQ(observer_.misuses,
              (std::vector<std::string>{"UnregisterClassA: while a window of the class exists",
                                        "DefWindowProcA: for a window that is not one of the program's",
                                        "DestroyWindow: on a window that does not exist"}));
}

TEST_F(EmulatedPlatform, HooksSendMessagesAndInputNowAndLoseEverySurface)
{
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 800, 564);
    // Calls the window procedure directly, without the queue, and returns its answer.
    EXPECT_EQ(send_message(window, WM_CLOSE, 3, 4), 0);
    EXPECT_EQ(window_messages.back(), (Message{WM_CLOSE, 3}));
    EXPECT_EQ(observer_.calls.back(), "WndProc=0");
    int not_a_window = 0;
    EXPECT_EQ(send_message(reinterpret_cast<HWND>(&not_a_window), WM_CLOSE, 0, 0), 0);
    // The activation from creating the window and the WM_CLOSE; the stray handle has added
    // nothing.
    EXPECT_EQ(window_messages.size(), 2u);

    // Input through this hook is handled before the call returns, unlike the input given to
    // queue().
    input_now().focus(1, false);
    EXPECT_EQ(window_messages.back(), (Message{WM_ACTIVATEAPP, FALSE})) << "at once, not at the next pump";

    DDSURFACEDESC desc = description();
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = 16;
    desc.dwHeight = 8;
    LPDIRECTDRAWSURFACE offscreen = nullptr;
    ASSERT_EQ(direct_draw->CreateSurface(&desc, &offscreen, nullptr), DD_OK);
    const Pixels pixels = surface_pixels(offscreen);
    EXPECT_EQ(pixels.width, 16);
    EXPECT_EQ(pixels.height, 8);
    // A pointer that is no surface of the platform gives null instead of being read.
    EXPECT_EQ(surface_pixels(reinterpret_cast<IDirectDrawSurface*>(&not_a_window)).data, nullptr);
    EXPECT_EQ(offscreen->IsLost(), DD_OK) << "focus loss loses only full-screen surfaces";
    // The hook goes further than losing the focus: it takes off-screen surfaces too.
    lose_all_surfaces();
    EXPECT_EQ(offscreen->IsLost(), DDERR_SURFACELOST);
    // Succeeds although the focus has not come back; the wait for it holds for full-screen
    // surfaces.
    EXPECT_EQ(offscreen->Restore(), DD_OK);
}

}  // namespace
}  // namespace emulated
