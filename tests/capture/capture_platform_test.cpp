// The capture's Win32 and DirectDraw calls, driven as the show drives them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/capture/capture_platform.h"
#include "resources/resource_ids.h"

namespace capture {
namespace {

// Holds its own pixels, because the tests look at a picture after the surfaces have been painted
// again.
struct Shown {
    SurfacePixels pixels;
    RECT region;
};

// Drives the one global platform through the Win32 and DirectDraw calls. The fixture lends it a
// clock, a key script and a callback that collects each presented picture in shown_, so the tests
// can check what reached the screen and how far the clock has moved.
class CapturePlatformTest : public testing::Test {
protected:
    // Starts from the default settings; a test that needs others calls configure again before it
    // creates anything.
    void SetUp() override { configure(PlatformSettings{}); }

    void TearDown() override
    {
        // The platform outlives the fixture. Its clock and keys point at members of this object
        // and the callback captures this, so all three must be cleared or the next use would reach
        // a destroyed test.
        CapturePlatform& platform = capture_platform();
        platform.on_present = nullptr;
        platform.clock = nullptr;
        platform.keys = nullptr;
        reset_capture_objects();
    }

    void configure(const PlatformSettings& settings)
    {
        // Objects of the former settings go first, so that none made for another depth or client
        // size is met by the new ones.
        reset_capture_objects();
        CapturePlatform& platform = capture_platform();
        platform.settings = settings;
        platform.clock = &clock_;
        platform.keys = &keys_;
        platform.trace = nullptr;
        platform.on_present = [this](const PresentedPicture& picture) {
            // The picture is stored before the clock moves on. The clock advances only through
            // this callback, so its frame count equals the number of pictures shown.
            shown_.push_back({picture.surface, picture.region});
            clock_.present();
        };
    }

    LPDIRECTDRAW create_direct_draw()
    {
        const HMODULE ddraw = LoadLibraryA("DDRAW.DLL");
        // ASSERT may only be used in functions returning void, so this helper notes failures with
        // EXPECT and returns what it got.
        EXPECT_NE(ddraw, nullptr);
        // The detour through void (*)() is the usual way to cast between unrelated function
        // pointer types without a compiler warning.
        const auto create = reinterpret_cast<DirectDrawCreateFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(ddraw, "DirectDrawCreate")));
        EXPECT_NE(create, nullptr);
        LPDIRECTDRAW direct_draw = nullptr;
        EXPECT_EQ(create(nullptr, &direct_draw, nullptr), DD_OK);
        return direct_draw;
    }

    // Width and height are those of the whole window with its frame. A caller who wants a certain
    // client area grows it with AdjustWindowRect first.
    HWND create_window(DWORD style, int width, int height)
    {
        WNDCLASSA window_class;
        // Clears the fields not set below, so no stray handle or style is registered with the
        // class.
        std::memset(&window_class, 0, sizeof window_class);
        window_class.lpfnWndProc = record_window_message;
        window_class.lpszClassName = "ombrix";
        RegisterClassA(&window_class);
        return CreateWindowExA(0, "ombrix", "", style, 0, 0, width, height, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }

    // Requests start from a zeroed structure with dwSize filled in; a wrong size is refused with
    // DDERR_INVALIDPARAMS.
    static DDSURFACEDESC description()
    {
        DDSURFACEDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        return desc;
    }

    // The full-screen chain as the presenter makes it; depth as requested.
    void open_full_screen(LPDIRECTDRAW direct_draw, HWND window, DWORD mode_bits, LPDIRECTDRAWSURFACE& primary,
                          LPDIRECTDRAWSURFACE& back)
    {
        // The exclusive level has to be set before the surface is created, or the flip chain is
        // refused with DDERR_NOEXCLUSIVEMODE. A failed ASSERT leaves only this helper and not the
        // calling test.
        ASSERT_EQ(direct_draw->SetDisplayMode(1280, 1024, mode_bits), DD_OK);
        ASSERT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        DDSURFACEDESC desc = description();
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY;
        // One back buffer makes a chain of two surfaces, so what was in front two flips ago comes
        // back.
        desc.dwBackBufferCount = 1;
        ASSERT_EQ(direct_draw->CreateSurface(&desc, &primary, nullptr), DD_OK);
        // The back buffer is made along with the primary surface and is asked for here, not
        // created on its own.
        DDSCAPS caps = {DDSCAPS_BACKBUFFER};
        ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    }

    // Static, because a window procedure gets no pointer to the test. It answers every message
    // with 0 and passes none on.
    static LRESULT CALLBACK record_window_message(HWND, UINT message, WPARAM wparam, LPARAM)
    {
        window_messages.push_back({message, wparam});
        return 0;
    }

    struct WindowMessage {
        UINT message;
        WPARAM wparam;
        bool operator==(const WindowMessage&) const = default;
    };
    // Shared by all tests of the fixture and not emptied by SetUp, so a test that reads it clears
    // it first.
    static inline std::vector<WindowMessage> window_messages;

    VirtualClock clock_{0, 60};
    KeyScript keys_;
    std::vector<Shown> shown_;
};

// The settings dialog procedure, as far as the script needs it.
struct DialogRecord {
    // WM_INITDIALOG concerns no single control and is stored with -1.
    std::vector<std::pair<UINT, int>> messages;  // message, control id (or -1)
    std::vector<UINT> checked_on_command;
    // When false, OK is recorded but the dialog stays open, which makes a procedure that never
    // ends it.
    bool end_on_ok = true;
};
// Global because the dialog procedure has no other way to reach the test; assigned afresh before
// each recorded dialog.
DialogRecord dialog_record;

INT_PTR CALLBACK record_dialog(HWND dialog, UINT message, WPARAM wparam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        dialog_record.messages.push_back({message, -1});
        CheckDlgButton(dialog, IDC_FULLSCREEN, BST_CHECKED);
        CheckDlgButton(dialog, IDC_SOUND, BST_CHECKED);
        CheckDlgButton(dialog, IDC_LOOP, BST_CHECKED);
        CheckDlgButton(dialog, IDC_BRIGHTER, BST_UNCHECKED);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // Only the low word is the control id, the high word being the notification code.
        const int id = LOWORD(wparam);
        dialog_record.messages.push_back({message, id});
        if (id == IDOK && dialog_record.end_on_ok) {
            EndDialog(dialog, 1);
        } else if (id == IDCANCEL) {
            EndDialog(dialog, 0);
        } else if (id != IDOK) {
            dialog_record.checked_on_command.push_back(IsDlgButtonChecked(dialog, id));
        }
    }
    return FALSE;
}

TEST_F(CapturePlatformTest, DialogIsClickedThroughAsTheScriptSays)
{
    struct Case {
        const char* name;
        // Four choices in the order windowed, no loop, brighter, cancel. With all of them false
        // the script only presses OK.
        DialogScript script;
        std::vector<int> commands;
        std::vector<UINT> checked;
        INT_PTR result;
    };
    const Case cases[] = {
        {"OK alone", {}, {IDOK}, {}, 1},
        {"brighter", {false, false, true, false}, {IDC_BRIGHTER, IDOK}, {BST_CHECKED}, 1},
        {"no loop", {false, true, false, false}, {IDC_LOOP, IDOK}, {BST_UNCHECKED}, 1},
        {"windowed", {true, false, false, false}, {IDC_FULLSCREEN, IDOK}, {BST_UNCHECKED}, 1},
        {"all, in box order", {true, true, true, false},
         {IDC_FULLSCREEN, IDC_LOOP, IDC_BRIGHTER, IDOK}, {BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED}, 1},
        {"changes, then Escape", {false, true, true, true}, {IDC_LOOP, IDC_BRIGHTER, IDCANCEL},
         {BST_UNCHECKED, BST_CHECKED}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlatformSettings settings;
        // The script is part of the settings, so it must be in place before configure hands them
        // to the platform.
        settings.dialog = c.script;
        configure(settings);
        dialog_record = DialogRecord{};
        const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SETTINGS), nullptr,
                                               record_dialog, 0);
        EXPECT_EQ(result, c.result);
        // Stops here when the procedure was not called at all, since front below needs an element.
        ASSERT_FALSE(dialog_record.messages.empty());
        EXPECT_EQ(dialog_record.messages.front().first, WM_INITDIALOG);
        std::vector<int> commands;
        // Starts at 1 to step over WM_INITDIALOG, which has just been checked as the first
        // message.
        for (size_t i = 1; i < dialog_record.messages.size(); ++i) {
            EXPECT_EQ(dialog_record.messages[i].first, WM_COMMAND);
            commands.push_back(dialog_record.messages[i].second);
        }
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(dialog_record.checked_on_command, c.checked);
    }
}

TEST_F(CapturePlatformTest, DialogFailuresAreTheCallsFailureValue)
{
    dialog_record = DialogRecord{};
    // The resource is checked before the procedure is called, so the record stays empty.
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(102), nullptr, record_dialog, 0), -1);
    EXPECT_TRUE(dialog_record.messages.empty()) << "no dialog of another resource exists";

    // A real modal dialog would wait without end here. The capture returns -1 once the script has
    // run out, so a run cannot hang on it.
    dialog_record.end_on_ok = false;
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, record_dialog, 0), -1)
        << "a procedure that never ends the dialog";

    // Without a dialog the calls report failure, and the query answers "unchecked".
    EXPECT_FALSE(CheckDlgButton(nullptr, IDC_LOOP, BST_CHECKED));
    EXPECT_FALSE(EndDialog(nullptr, 1));
    EXPECT_EQ(IsDlgButtonChecked(nullptr, IDC_LOOP), BST_UNCHECKED);
}

TEST_F(CapturePlatformTest, WindowsGetTheirMessagesFromInsideTheCalls)
{
    // Earlier tests may have left messages in the shared list.
    window_messages.clear();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 1280, 1024);
    ASSERT_NE(window, nullptr);
    // The message is already there when CreateWindowExA returns; no message loop has run. The
    // comparison also rules out any further message during creation.
    EXPECT_EQ(window_messages, (std::vector<WindowMessage>{{WM_ACTIVATEAPP, TRUE}}));
    EXPECT_TRUE(SetForegroundWindow(window));
    EXPECT_EQ(GetForegroundWindow(), window);

    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    // A popup window has no frame, so its client area is the full size asked for.
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 1024);

    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(window_messages.back(), (WindowMessage{WM_DESTROY, 0}));
    EXPECT_FALSE(GetClientRect(window, &client)) << "a destroyed window is gone";
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    EXPECT_TRUE(UnregisterClassA("ombrix", GetModuleHandleA(nullptr)));
    // The second attempt finds no class of that name, and for the same reason no window can be
    // created from it below.
    EXPECT_FALSE(UnregisterClassA("ombrix", GetModuleHandleA(nullptr)));
    EXPECT_EQ(CreateWindowExA(0, "ombrix", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(CapturePlatformTest, AnOverlappedWindowGrownByItsFrameHasTheAskedClientArea)
{
    // Goes in as the wanted client area and comes back as the outer rectangle, with its left and
    // top edges below zero.
    RECT outer = {0, 0, 1280, 1024};
    ASSERT_TRUE(AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE));
    EXPECT_LT(outer.left, 0);
    // Both values are negative, so the smaller top means the deeper edge.
    EXPECT_LT(outer.top, outer.left) << "the caption makes the top deeper than the sides";
    const HWND window =
        create_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, outer.right - outer.left, outer.bottom - outer.top);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 1024);
    POINT origin = {0, 0};
    ASSERT_TRUE(ClientToScreen(window, &origin));
    // The window stands at 0, 0, so its client area starts one frame width in: a left edge of -n
    // puts the origin at n.
    EXPECT_EQ(origin.x, -outer.left);
    EXPECT_EQ(origin.y, -outer.top);
}

TEST_F(CapturePlatformTest, CursorCountGoesDownAndUp)
{
    // The calls return the new count, not the old one. The numbers hold only if the count starts
    // at 0 for this test.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(ShowCursor(TRUE), 1);
}

TEST_F(CapturePlatformTest, OnlyTheChosenDepthIsAcceptedAsADisplayMode)
{
    struct Case {
        int depth;
        // The mode to ask for differs from the depth in one case: 15 bits are requested as a
        // 16-bit mode, and only the surface's format tells them apart, with red at 0x7C00 instead
        // of 0xF800.
        DWORD accepted_mode;
        DWORD reported_bits;
        DWORD red_mask;
    };
    const Case cases[] = {
        {32, 32, 32, 0xFF0000}, {24, 24, 24, 0xFF0000}, {16, 16, 16, 0xF800}, {15, 16, 15, 0x7C00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        PlatformSettings settings;
        settings.depth = c.depth;
        // Runs for each depth, so every round starts with new objects and its own accepted mode.
        configure(settings);
        const LPDIRECTDRAW direct_draw = create_direct_draw();
        for (const DWORD bits : {32u, 24u, 16u}) {
            // All three modes are tried each time, so the test also shows that the other two are
            // refused.
            EXPECT_EQ(SUCCEEDED(direct_draw->SetDisplayMode(1280, 1024, bits)), bits == c.accepted_mode) << bits;
        }
        const HWND window = create_window(WS_POPUP | WS_VISIBLE, 1280, 1024);
        LPDIRECTDRAWSURFACE primary = nullptr;
        LPDIRECTDRAWSURFACE back = nullptr;
        open_full_screen(direct_draw, window, c.accepted_mode, primary, back);
        DDPIXELFORMAT format;
        std::memset(&format, 0, sizeof format);
        format.dwSize = sizeof format;
        ASSERT_EQ(primary->GetPixelFormat(&format), DD_OK);
        EXPECT_EQ(format.dwFlags & DDPF_RGB, DDPF_RGB);
        EXPECT_EQ(format.dwRGBBitCount, c.reported_bits);
        EXPECT_EQ(format.dwRBitMask, c.red_mask);

        DDSURFACEDESC locked = description();
        ASSERT_EQ(back->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_EQ(locked.dwWidth, 1280u);
        EXPECT_EQ(locked.dwHeight, 1024u);
        // Rounds up to whole bytes: 15 bits give (15 + 7) / 8 = 2 bytes and a pitch of at least
        // 2560. Rows may be longer than that, so callers must step by lPitch and not by the width.
        EXPECT_GE(locked.lPitch, static_cast<LONG>(1280 * ((c.reported_bits + 7) / 8)));
        EXPECT_EQ(locked.ddpfPixelFormat.dwRGBBitCount, c.reported_bits);
        EXPECT_EQ(back->Unlock(locked.lpSurface), DD_OK);
    }
}

TEST_F(CapturePlatformTest, AFlipShowsTheBackBufferAndHandsTheOldFrontBack)
{
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 1280, 1024);
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
    open_full_screen(direct_draw, window, 32, primary, back);

    // Fills whatever surface is at the back at that moment. It writes four bytes a pixel and so
    // fits the 32-bit mode only.
    const auto paint = [&](uint32_t value) {
        DDSURFACEDESC desc = description();
        ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < 1024; ++y) {
            // lPitch counts bytes, so the row's address is worked out on a byte pointer before it
            // is cast to pixels.
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(desc.lpSurface) + y * desc.lPitch);
            std::fill(row, row + 1280, value);
        }
        ASSERT_EQ(back->Unlock(desc.lpSurface), DD_OK);
    };
    const auto first_pixel = [](const SurfacePixels& pixels) {
        uint32_t value;
        // Copied out, because the byte array need not be aligned for a 32-bit read.
        std::memcpy(&value, pixels.bytes.data(), 4);
        return value;
    };

    // With surfaces A and B, A at the back: A is painted 0x00112233 and flipped to the front, then
    // B is painted 0x00445566 and flipped. The third flip paints nothing, so A comes forward again
    // with its old colour.
    paint(0x00112233);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    paint(0x00445566);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DD_OK);  // the frame before the last comes back

    ASSERT_EQ(shown_.size(), 3u);
    EXPECT_EQ(first_pixel(shown_[0].pixels), 0x00112233u);
    EXPECT_EQ(first_pixel(shown_[1].pixels), 0x00445566u);
    EXPECT_EQ(first_pixel(shown_[2].pixels), 0x00112233u);
    for (const Shown& shown : shown_) {
        EXPECT_EQ(shown.region.right - shown.region.left, 1280);
        EXPECT_EQ(shown.region.bottom - shown.region.top, 1024);
    }
    // Each flip reached the present callback once, and that moved the clock.
    EXPECT_EQ(clock_.frames(), 3);
}

TEST_F(CapturePlatformTest, LockedSurfacesRefuseSecondLocksFlipsAndBlits)
{
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    const HWND window = create_window(WS_POPUP | WS_VISIBLE, 1280, 1024);
    LPDIRECTDRAWSURFACE primary = nullptr;
    LPDIRECTDRAWSURFACE back = nullptr;
    open_full_screen(direct_draw, window, 32, primary, back);
    DDSURFACEDESC desc = description();
    ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    DDSURFACEDESC again = description();
    EXPECT_EQ(back->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    // The flip is called on the primary surface, yet the lock on its back buffer is enough to
    // refuse it.
    EXPECT_EQ(primary->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(primary->Blt(nullptr, back, nullptr, DDBLT_WAIT, nullptr), DDERR_SURFACEBUSY);
    // Refused calls must show nothing, and so must not advance the clock either.
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(back->Unlock(desc.lpSurface), DD_OK);
    EXPECT_NE(back->Unlock(desc.lpSurface), DD_OK) << "not locked any more";
}

TEST_F(CapturePlatformTest, MalformedRequestsFailWithoutTouchingAnything)
{
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    DDSURFACEDESC desc = description();
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    desc.dwBackBufferCount = 1;
    LPDIRECTDRAWSURFACE surface = nullptr;
    // No cooperative level has been set on this object, and that alone stands in the way; the
    // request is otherwise that of a flip chain.
    EXPECT_EQ(direct_draw->CreateSurface(&desc, &surface, nullptr), DDERR_NOEXCLUSIVEMODE)
        << "a flip chain needs the exclusive level";
    EXPECT_EQ(surface, nullptr);

    // The same request with another size now gives a different error, so the size is checked
    // before the cooperative level.
    desc.dwSize = 100;
    EXPECT_EQ(direct_draw->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPARAMS);

    DDSURFACEDESC plain = description();
    // An off-screen surface has no screen to take its size from, so both width and height must be
    // given.
    plain.dwFlags = DDSD_CAPS | DDSD_WIDTH;  // no height
    plain.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    plain.dwWidth = 1280;
    EXPECT_EQ(direct_draw->CreateSurface(&plain, &surface, nullptr), DDERR_INVALIDPARAMS);

    EXPECT_EQ(direct_draw->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS)
        << "exclusive mode needs a window";
    EXPECT_EQ(direct_draw->SetDisplayMode(0, 1024, 32), DDERR_INVALIDMODE);

    GUID other_display = {};
    LPDIRECTDRAW second = nullptr;
    // A display named by a GUID is refused; the other tests pass null for the default one.
    EXPECT_EQ(capture_direct_draw_create(&other_display, &second, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(GetProcAddress(LoadLibraryA("ddraw.dll"), "DirectDrawCreateEx"), nullptr);
    // A library the capture does not stand in for is reported as not loadable.
    EXPECT_EQ(LoadLibraryA("d3d9.dll"), nullptr);
}

TEST_F(CapturePlatformTest, WindowedBlitIsScaledIntoTheClientAreaAndShown)
{
    PlatformSettings settings;
    // The given size overrules what the program asks for: the window below is made for 1280 by
    // 1024 but has a client area of 640 by 512.
    settings.client_size_given = true;
    settings.client_width = 640;
    settings.client_height = 512;
    configure(settings);
    const LPDIRECTDRAW direct_draw = create_direct_draw();
    RECT outer = {0, 0, 1280, 1024};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    const HWND window =
        create_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, outer.right - outer.left, outer.bottom - outer.top);
    // The normal level is enough for a primary surface without a flip chain.
    ASSERT_EQ(direct_draw->SetCooperativeLevel(window, DDSCL_NORMAL), DD_OK);

    DDSURFACEDESC desc = description();
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    LPDIRECTDRAWSURFACE primary = nullptr;
    ASSERT_EQ(direct_draw->CreateSurface(&desc, &primary, nullptr), DD_OK);
    desc = description();
    // Unlike the primary surface above, this one states its size. It keeps the full 1280 by 1024
    // of the frame, whatever the window measures.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = 1280;
    desc.dwHeight = 1024;
    LPDIRECTDRAWSURFACE back = nullptr;
    ASSERT_EQ(direct_draw->CreateSurface(&desc, &back, nullptr), DD_OK);
    LPDIRECTDRAWCLIPPER clipper = nullptr;
    ASSERT_EQ(direct_draw->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
    ASSERT_EQ(primary->SetClipper(clipper), DD_OK);

    // Left half of the frame one colour, right half another.
    DDSURFACEDESC locked = description();
    ASSERT_EQ(back->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < 1024; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.lpSurface) + y * locked.lPitch);
        // 640 is half the frame's width here; that it equals the client width is chance.
        std::fill(row, row + 640, 0x00AA0000u);
        std::fill(row + 640, row + 1280, 0x000000BBu);
    }
    ASSERT_EQ(back->Unlock(locked.lpSurface), DD_OK);

    // The primary surface is addressed in screen coordinates, so the client rectangle, which
    // starts at 0, 0, is moved to where the window's client area lies.
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    RECT destination;
    GetClientRect(window, &destination);
    OffsetRect(&destination, origin.x, origin.y);
    RECT source;
    SetRect(&source, 0, 0, 1280, 1024);
    // A blit to the primary surface counts as a present, just as a flip does. Source and
    // destination differ in size, which halves the picture both ways.
    ASSERT_EQ(primary->Blt(&destination, back, &source, DDBLT_WAIT, nullptr), DD_OK);

    ASSERT_EQ(shown_.size(), 1u);
    RgbImage image;
    // The image takes its size from the region and not from the surface, hence 640 by 512.
    surface_to_rgb(shown_[0].pixels, shown_[0].region, image);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 512);
    // Three bytes a pixel with red first and blue two bytes on, rows following each other without
    // a gap.
    const auto red_at = [&](int x, int y) { return image.rgb[(static_cast<size_t>(y) * 640 + x) * 3]; };
    const auto blue_at = [&](int x, int y) { return image.rgb[(static_cast<size_t>(y) * 640 + x) * 3 + 2]; };
    EXPECT_EQ(red_at(0, 0), 0xAA);
    // The colours meet at source column 640, which lands on column 320 after halving. Columns 319
    // and 320 must therefore hold the pure values, without any mixing at the edge.
    EXPECT_EQ(red_at(319, 511), 0xAA);
    EXPECT_EQ(blue_at(320, 0), 0xBB);
    EXPECT_EQ(blue_at(639, 511), 0xBB);
}

}  // namespace
}  // namespace capture
