/*
 * Exercises the Win32 window calls as this platform provides them on top of SDL windows. The
 * fixture's tests open a window and then check both what a call returns and, through
 * count_messages, what the window procedure received. A window handle gives access to its SDL
 * window, so a test can move that directly and see whether the API notices. The cursor, rectangle
 * and message box tests need no window and do without the fixture.
 */
#include "tests/sdl/platform_fixture.h"

namespace {

using WindowFunctions = PlatformWindowTest;

TEST_F(WindowFunctions, AdjustedFrameGivesTheAskedClientArea)
{
    const DWORD styles[] = {WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_POPUP | WS_VISIBLE, WS_POPUP | WS_CAPTION};
    for (const DWORD style : styles) {
        HWND window = open_window(style, 400, 300);
        ASSERT_NE(window, nullptr);
        // Starts at ones, so a call that succeeded without filling in the rectangle would not pass
        // for a zero origin.
        RECT client = {1, 1, 1, 1};
        ASSERT_TRUE(GetClientRect(window, &client));
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
        EXPECT_EQ(client.right, 400);
        EXPECT_EQ(client.bottom, 300);
        close_window(window);
    }
    RECT frame = {0, 0, 1280, 1024};
    // The rectangle goes in as the client area and comes back grown outwards, so its left and top
    // turn negative. FALSE means there is no menu to allow for.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_LT(frame.left, 0);
    EXPECT_LT(frame.top, frame.left);  // the caption is above the client area
    EXPECT_GT(frame.right, 1280);
}

TEST_F(WindowFunctions, ActivationAndDestructionReachTheProcedure)
{
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    HWND window = open_window(WS_POPUP | WS_VISIBLE, 64, 64);
    EXPECT_EQ(count_messages(WM_ACTIVATEAPP, TRUE), 1);
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_TRUE(SetForegroundWindow(window));
    // The second activation succeeds, but the count stays at 1: no new message is sent to a window
    // that is already in front.
    EXPECT_EQ(count_messages(WM_ACTIVATEAPP, TRUE), 1);  // already active
    close_window(window);
    EXPECT_EQ(count_messages(WM_DESTROY, 0), 1);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(WindowFunctions, HiddenWindowsDoNotActivate)
{
    open_window(WS_POPUP, 64, 64);
    EXPECT_EQ(count_messages(WM_ACTIVATEAPP, TRUE), 0);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(WindowFunctions, StaleAndUnknownHandlesAreRefused)
{
    HWND window = open_window(WS_POPUP | WS_VISIBLE, 64, 64);
    close_window(window);
    RECT rect;
    POINT point = {0, 0};
    EXPECT_FALSE(GetClientRect(window, &rect));
    EXPECT_FALSE(ClientToScreen(window, &point));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_FALSE(SetForegroundWindow(window));
    EXPECT_EQ(CreateWindowExA(0, "no-such-class", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(WindowFunctions, ClassesRegisterOnceAndStayWhileWindowsUseThem)
{
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = recording_window_proc;
    window_class.lpszClassName = kClass;
    EXPECT_EQ(RegisterClassA(&window_class), 0);  // already registered
    HWND window = open_window(WS_POPUP, 64, 64);
    // Refused while a window of the class is open.
    EXPECT_FALSE(UnregisterClassA(kClass, nullptr));
    close_window(window);
    EXPECT_FALSE(UnregisterClassA("no-such-class", nullptr));
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW) != nullptr, true);
}

TEST_F(WindowFunctions, ClientToScreenAddsTheWindowPosition)
{
    HWND window = open_window(WS_POPUP | WS_VISIBLE, 64, 64);
    // Moved through SDL, so ClientToScreen has to use the current position: 30 + 5 and 40 + 6.
    SDL_SetWindowPosition(window->sdl_window, 30, 40);
    POINT point = {5, 6};
    ASSERT_TRUE(ClientToScreen(window, &point));
    EXPECT_EQ(point.x, 35);
    EXPECT_EQ(point.y, 46);
}

TEST(CursorVisibility, CountsLikeShowCursor)
{
    // Each call returns the count after its change. The count outlasts the test, so the two hides
    // are matched by two shows that bring it back to 0.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
}

TEST(RectHelpers, SetAndOffset)
{
    RECT rect;
    ASSERT_TRUE(SetRect(&rect, 1, 2, 3, 4));
    // Both edges move together: left and right by 10, top from 2 to 0 and bottom from 4 to 2.
    ASSERT_TRUE(OffsetRect(&rect, 10, -2));
    EXPECT_EQ(rect.left, 11);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 13);
    EXPECT_EQ(rect.bottom, 2);
    EXPECT_FALSE(SetRect(nullptr, 0, 0, 0, 0));
    EXPECT_FALSE(OffsetRect(nullptr, 0, 0));
}

TEST(MessageBox, WritesCaptionAndTextToStderr)
{
    testing::internal::CaptureStderr();
    MessageBoxA(nullptr, "BASS version 2.1 was not loaded", "Incorrect BASS.DLL", MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Incorrect BASS.DLL: BASS version 2.1 was not loaded\n");
}

}  // namespace
