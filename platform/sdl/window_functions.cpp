// Window classes, windows, the cursor and the rectangle helpers.
#include <map>
#include <string>

#include "platform/sdl/video.h"
#include "platform/sdl/window_registry.h"

namespace {

// Window procedures by class name: all a class carries for our windows.
std::map<std::string, WNDPROC>& window_classes()
{
    static std::map<std::string, WNDPROC> classes;
    return classes;
}

// The border and caption a style adds around the client area, in the
// metrics of the classic Windows look.
struct FrameInsets {
    int left, top, right, bottom;
};

constexpr int kThickFrame = 4;
constexpr int kDialogFrame = 3;
constexpr int kBorder = 1;
constexpr int kCaption = 19;

FrameInsets frame_insets(DWORD style)
{
    int edge = 0;
    // The widest edge wins when a style has several of these bits; the widths are not added up.
    if (style & WS_THICKFRAME) {
        edge = kThickFrame;
    } else if (style & WS_DLGFRAME) {
        edge = kDialogFrame;
    } else if (style & WS_BORDER) {
        edge = kBorder;
    }
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain border
    // alone gets no caption. WS_OVERLAPPEDWINDOW has a thick frame and a caption, which gives left
    // 4, top 4 + 19 = 23, right 4 and bottom 4.
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
    return {edge, edge + caption, edge, edge};
}

// Win32's display counter: the cursor shows while it is 0 or more.
int cursor_count = 0;
// A non-null handle made from a number, with no object behind it, so it must not be dereferenced.
HICON__* const kArrowCursor = reinterpret_cast<HICON__*>(static_cast<uintptr_t>(32512));

}  // namespace

extern "C" {

// Grows a client rectangle to the outer one. With WS_OVERLAPPEDWINDOW, (0, 0, 640, 480) becomes
// (-4, -23, 644, 484), that is 648 by 507. CreateWindowExA takes the same insets off again, so
// both must go on using frame_insets().
BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL)
{
    if (rect == nullptr) {
        return FALSE;
    }
    const FrameInsets insets = frame_insets(style);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursor_name)
{
    // IDC_ARROW is a number dressed as a string pointer, so the pointers are compared and the name
    // is not read as text.
    return instance == nullptr && cursor_name == IDC_ARROW ? kArrowCursor : nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* window_class)
{
    static ATOM next_atom = 0xC000;
    if (window_class == nullptr || window_class->lpszClassName == nullptr || window_class->lpfnWndProc == nullptr) {
        return 0;
    }
    // try_emplace leaves an existing entry alone, so registering a name twice fails with 0 and
    // keeps the first procedure.
    if (!window_classes().try_emplace(window_class->lpszClassName, window_class->lpfnWndProc).second) {
        return 0;
    }
    return next_atom++;
}

BOOL WINAPI UnregisterClassA(LPCSTR class_name, HINSTANCE)
{
    if (class_name == nullptr) {
        return FALSE;
    }
    const auto found = window_classes().find(class_name);
    // A class stays registered while a window made from it is still open.
    if (found == window_classes().end() || any_window_of_class(class_name)) {
        return FALSE;
    }
    window_classes().erase(found);
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                            int height, HWND, HMENU, HINSTANCE, LPVOID)
{
    if (class_name == nullptr) {
        return nullptr;
    }
    const auto found = window_classes().find(class_name);
    if (found == window_classes().end()) {
        return nullptr;
    }
    // Comes after the class checks, so a call that fails them does not start video. Without a
    // display this call ends the process.
    ensure_video();
    const FrameInsets insets = frame_insets(style);
    // Win32 sizes include the frame and SDL's do not: an outer 648 by 507 with a thick frame and
    // caption leaves 640 by 480.
    const int client_width = width - insets.left - insets.right;
    const int client_height = height - insets.top - insets.bottom;
    if (client_width <= 0 || client_height <= 0) {
        return nullptr;
    }
    Uint32 flags = 0;
    if ((style & WS_CAPTION) != WS_CAPTION) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (style & WS_THICKFRAME) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    flags |= (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // The position moves in by the insets too, because SDL places the client area where Win32
    // places the outer corner.
    HWND window = create_platform_window(window_name, x + insets.left, y + insets.top, client_width, client_height,
                                         flags, found->second, class_name);
    // If the application was not active, this calls the window procedure with WM_ACTIVATEAPP
    // before the caller has received the handle.
    if (window != nullptr && (style & WS_VISIBLE)) {
        activate_window(window);
    }
    return window;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    if (!is_live_window(window)) {
        return FALSE;
    }
    destroy_platform_window(window);
    return TRUE;
}

BOOL WINAPI SetForegroundWindow(HWND window)
{
    if (!is_live_window(window)) {
        return FALSE;
    }
    SDL_RaiseWindow(window->sdl_window);
    SDL_SetWindowInputFocus(window->sdl_window);
    // Activation is recorded at once, without waiting for SDL's focus event; when that event
    // arrives, the repeated activation sends no second message.
    activate_window(window);
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void)
{
    return foreground_window();
}

int WINAPI ShowCursor(BOOL show)
{
    // Calls nest: two hides lead to -2, and one show then gives -1, which still leaves the cursor
    // hidden.
    cursor_count += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_ShowCursor(cursor_count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    }
    return cursor_count;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point)
{
    if (!is_live_window(window) || point == nullptr) {
        return FALSE;
    }
    int x = 0;
    int y = 0;
    // SDL reports where the client area begins, without the frame, so adding it to a client point
    // gives the screen point.
    SDL_GetWindowPosition(window->sdl_window, &x, &y);
    point->x += x;
    point->y += y;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect)
{
    if (!is_live_window(window) || rect == nullptr) {
        return FALSE;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window->sdl_window, &width, &height);
    *rect = {0, 0, width, height};
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND, UINT, WPARAM, LPARAM)
{
    // Nothing the show window sends here needs a default action: painting
    // validates nothing, and there is no message loop to close windows through.
    return 0;
}

void WINAPI PostQuitMessage(int)
{
    // The quit message would wait in a queue that nothing reads once the show
    // window exists; as on Windows, it changes nothing.
}

}  // extern "C"
