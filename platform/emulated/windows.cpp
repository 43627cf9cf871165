// Window classes, windows and their rectangles, the application's activation
// and the messages it sends to the window procedure.
#include <strings.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/common/window_frame.h"
#include "platform/emulated/emulator.h"

namespace emulated {

namespace {

constexpr ATOM kFirstAtom = 0xC001;

struct WindowClass {
    std::string name;
    WNDPROC procedure;
};

struct Windows {
    std::vector<WindowClass> classes;
    ATOM next_atom = kFirstAtom;
    std::vector<std::unique_ptr<HWND__>> windows;  // kept to the end, so stale handles stay harmless
    HWND front = nullptr;
    HWND last_program_window = nullptr;
    bool application_active = false;
    int cursor_count = 0;
};

Windows& state()
{
    static Windows instance;
    return instance;
}

WindowClass* find_class(LPCSTR name)
{
    if (name == nullptr || IS_INTRESOURCE(name)) {
        return nullptr;
    }
    for (WindowClass& window_class : state().classes) {
        if (strcasecmp(window_class.name.c_str(), name) == 0) {
            return &window_class;
        }
    }
    return nullptr;
}

HWND window_of(int id)
{
    for (const auto& window : state().windows) {
        if (window->alive && window->backend_window == id && id != 0) {
            return window.get();
        }
    }
    return nullptr;
}

void set_application_active(HWND window, bool active)
{
    if (active == state().application_active) {
        return;
    }
    state().application_active = active;
    if (!active) {
        lose_exclusive_surfaces(window);
    }
    if (window->procedure != nullptr) {
        window->procedure(window, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    }
}

void note(const char* name, int64_t result)
{
    if (backend() != nullptr) {
        backend()->note_call(name, result);
    }
}

}  // namespace

bool is_live_window(HWND window)
{
    return window != nullptr && std::any_of(state().windows.begin(), state().windows.end(),
                                            [window](const auto& w) { return w.get() == window && w->alive; });
}

bool client_on_screen(HWND window, RECT& client)
{
    if (!is_live_window(window) || backend() == nullptr || window->backend_window == 0) {
        return false;
    }
    const Rect area = backend()->client_area(window->backend_window);
    client = {area.x, area.y, area.x + area.width, area.y + area.height};
    return true;
}

HWND last_program_window()
{
    return is_live_window(state().last_program_window) ? state().last_program_window : nullptr;
}

HWND active_window()
{
    return state().application_active ? state().front : nullptr;
}

void activate(HWND window)
{
    state().front = window;
    set_application_active(window, true);
}

void window_focus_changed(int id, bool gained)
{
    HWND window = window_of(id);
    if (window == nullptr) {
        return;
    }
    if (gained) {
        activate(window);
    } else if (window == state().front) {
        set_application_active(window, false);
    }
}

void window_exposed(int id)
{
    HWND window = window_of(id);
    if (window != nullptr && window->procedure != nullptr) {
        window->procedure(window, WM_PAINT, 0, 0);
    }
}

HWND new_dialog_window()
{
    state().windows.push_back(std::make_unique<HWND__>());
    return state().windows.back().get();
}

void end_dialog_window(HWND window)
{
    window->alive = false;
    if (state().front == window) {
        state().front = nullptr;
        state().application_active = false;
    }
}

void reset_windows()
{
    state() = Windows{};
}

}  // namespace emulated

using emulated::state;

extern "C" {

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    if (rect == nullptr) {
        return FALSE;
    }
    add_window_frame(*rect, style, menu != FALSE);
    return TRUE;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursor_name)
{
    static HICON__* const arrow = reinterpret_cast<HICON__*>(IDC_ARROW);
    return instance == nullptr && cursor_name == IDC_ARROW ? arrow : nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* window_class)
{
    ATOM atom = 0;
    if (window_class != nullptr && window_class->lpfnWndProc != nullptr && window_class->lpszClassName != nullptr &&
        !IS_INTRESOURCE(window_class->lpszClassName) && emulated::find_class(window_class->lpszClassName) == nullptr) {
        state().classes.push_back({window_class->lpszClassName, window_class->lpfnWndProc});
        atom = state().next_atom++;
    }
    emulated::note("RegisterClassA", atom);
    return atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR class_name, HINSTANCE)
{
    const emulated::WindowClass* window_class = emulated::find_class(class_name);
    const bool in_use =
        window_class != nullptr && std::any_of(state().windows.begin(), state().windows.end(), [&](const auto& w) {
            return w->alive && strcasecmp(w->class_name.c_str(), window_class->name.c_str()) == 0;
        });
    if (window_class == nullptr || in_use) {
        emulated::note("UnregisterClassA", FALSE);
        return FALSE;
    }
    state().classes.erase(state().classes.begin() + (window_class - state().classes.data()));
    emulated::note("UnregisterClassA", TRUE);
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                            int height, HWND, HMENU menu, HINSTANCE, LPVOID)
{
    const emulated::WindowClass* window_class = emulated::find_class(class_name);
    const RECT frame = window_frame(style, menu != nullptr);
    emulated::WindowRequest request;
    request.title = window_name != nullptr ? window_name : "";
    request.client = {x + frame.left, y + frame.top, width - frame.left - frame.right, height - frame.top - frame.bottom};
    request.visible = (style & WS_VISIBLE) != 0;
    request.framed = (style & WS_CAPTION) == WS_CAPTION;
    request.resizable = (style & WS_THICKFRAME) != 0;
    const int id = window_class != nullptr && emulated::backend() != nullptr && request.client.width > 0 &&
                           request.client.height > 0
                       ? emulated::backend()->open_window(request)
                       : 0;
    if (id == 0) {
        emulated::note("CreateWindowExA", 0);
        return nullptr;
    }
    auto record = std::make_unique<HWND__>();
    record->backend_window = id;
    record->procedure = window_class->procedure;
    record->class_name = window_class->name;
    const HWND window = record.get();
    state().windows.push_back(std::move(record));
    state().last_program_window = window;
    emulated::note("CreateWindowExA", 1);
    if (request.visible) {
        emulated::activate(window);
    }
    return window;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    if (!emulated::is_live_window(window) || window->procedure == nullptr) {
        emulated::note("DestroyWindow", FALSE);
        return FALSE;
    }
    window->procedure(window, WM_DESTROY, 0, 0);
    window->alive = false;
    if (state().front == window) {
        state().front = nullptr;
        state().application_active = false;
    }
    emulated::backend()->close_window(window->backend_window);
    emulated::note("DestroyWindow", TRUE);
    return TRUE;
}

BOOL WINAPI SetForegroundWindow(HWND window)
{
    if (!emulated::is_live_window(window)) {
        return FALSE;
    }
    if (window->backend_window != 0) {
        emulated::backend()->bring_to_front(window->backend_window);
    }
    emulated::activate(window);
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void)
{
    return emulated::active_window();
}

int WINAPI ShowCursor(BOOL show)
{
    state().cursor_count += show ? 1 : -1;
    if (emulated::backend() != nullptr) {
        emulated::backend()->show_cursor(state().cursor_count >= 0);
    }
    emulated::note("ShowCursor", state().cursor_count);
    return state().cursor_count;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point)
{
    RECT client;
    if (point == nullptr || !emulated::client_on_screen(window, client)) {
        return FALSE;
    }
    point->x += client.left;
    point->y += client.top;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect)
{
    RECT client;
    if (rect == nullptr || !emulated::client_on_screen(window, client)) {
        return FALSE;
    }
    *rect = {0, 0, client.right - client.left, client.bottom - client.top};
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND, UINT, WPARAM, LPARAM)
{
    // Nothing the show window sends here needs a default action: painting
    // validates nothing, and there is no message loop to close windows through.
    return 0;
}

void WINAPI PostQuitMessage(int exit_code)
{
    // Posted to a queue that nothing reads once the show window exists.
    emulated::note("PostQuitMessage", exit_code);
}

}  // extern "C"
