// The window class, the show window, its procedure, the cursor and rectangles.
#include <cstring>

#include "platform/common/window_frame.h"
#include "platform/fake/fake_state.h"

using fake::detail::format;
using fake::detail::handle_name;
using fake::detail::log;
using fake::detail::logging;
using fake::detail::state;

namespace {

bool is_show_window(HWND window)
{
    const fake::detail::State& s = state();
    return window == fake::detail::kShowWindow && s.window.alive;
}

std::string text_or_null(LPCSTR text)
{
    if (text == nullptr) {
        return "null";
    }
    if (IS_INTRESOURCE(text)) {
        return format("#%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(text)));
    }
    return text;
}

std::string wparam_text(UINT message_id, WPARAM wparam)
{
    if (message_id == WM_SYSCOMMAND || wparam > 0xFFFF) {
        return format("0x%llX", static_cast<unsigned long long>(wparam));
    }
    return format("%llu", static_cast<unsigned long long>(wparam));
}

}  // namespace

namespace fake::detail {

LRESULT deliver(UINT message_id, WPARAM wparam, LPARAM lparam)
{
    State& s = state();
    if (!s.window.alive || !s.window_class.window_class.lpfnWndProc) {
        misuse("a message for the show window, which does not exist");
        return 0;
    }
    if (logging()) {
        log("WndProc(" + message_name(message_id) + "," + wparam_text(message_id, wparam) + ")");
    }
    return s.window_class.window_class.lpfnWndProc(kShowWindow, message_id, wparam, lparam);
}

}  // namespace fake::detail

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR module_name)
{
    if (logging()) {
        log("GetModuleHandleA(" + text_or_null(module_name) + ")");
    }
    return module_name == nullptr ? fake::detail::kInstance : nullptr;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    if (logging()) {
        log(format("AdjustWindowRect(%d,%d,%d,%d,0x%X,%d)", rect ? rect->left : 0, rect ? rect->top : 0,
                   rect ? rect->right : 0, rect ? rect->bottom : 0, style, menu));
    }
    if (rect == nullptr) {
        return FALSE;
    }
    add_window_frame(*rect, style, menu != FALSE);
    return TRUE;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursor_name)
{
    if (logging()) {
        log("LoadCursorA(" + handle_name(instance) + "," +
            format("%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(cursor_name))) + ")");
    }
    return instance == nullptr && cursor_name == IDC_ARROW ? fake::detail::kArrowCursor : nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* window_class)
{
    fake::detail::State& s = state();
    if (logging()) {
        log("RegisterClassA(" + (window_class ? text_or_null(window_class->lpszClassName) : std::string("null")) +
            ")");
    }
    if (window_class == nullptr || s.register_class_fails || s.class_registered) {
        return 0;
    }
    fake::ClassRecord& record = s.window_class;
    ++record.registrations;
    record.window_class = *window_class;
    record.class_name = text_or_null(window_class->lpszClassName);
    record.window_class.lpszClassName = record.class_name.c_str();
    record.menu_name = text_or_null(window_class->lpszMenuName);
    s.class_registered = true;
    return 0xC123;
}

BOOL WINAPI UnregisterClassA(LPCSTR class_name, HINSTANCE instance)
{
    fake::detail::State& s = state();
    if (logging()) {
        log("UnregisterClassA(" + text_or_null(class_name) + "," + handle_name(instance) + ")");
    }
    ++s.window_class.unregistrations;
    s.window_class.unregistered_name = text_or_null(class_name);
    s.window_class.unregistered_instance = instance;
    if (!s.class_registered || s.window_class.unregistered_name != s.window_class.class_name) {
        return FALSE;
    }
    if (s.window.alive) {
        fake::detail::misuse("UnregisterClassA while a window of the class exists");
        return FALSE;
    }
    s.class_registered = false;
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    fake::detail::State& s = state();
    if (logging()) {
        log(format("CreateWindowExA(0x%X,", ex_style) + text_or_null(class_name) + "," + text_or_null(window_name) +
            format(",0x%X,%d,%d,%d,%d,", style, x, y, width, height) + handle_name(parent) + "," +
            handle_name(menu) + "," + handle_name(instance) + "," + handle_name(param) + ")");
    }
    fake::WindowRecord& record = s.window;
    ++record.creations;
    record.ex_style = ex_style;
    record.class_name = text_or_null(class_name);
    record.title = text_or_null(window_name);
    record.style = style;
    record.x = x;
    record.y = y;
    record.width = width;
    record.height = height;
    record.parent = parent;
    record.menu = menu;
    record.instance = instance;
    record.param = param;
    if (s.create_window_fails || !s.class_registered || record.class_name != s.window_class.class_name ||
        record.alive) {
        return nullptr;
    }
    record.alive = true;
    if (s.activate_on_create) {
        s.foreground = fake::detail::kShowWindow;
        fake::detail::deliver(WM_ACTIVATEAPP, 1, 0);
    }
    return fake::detail::kShowWindow;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    fake::detail::State& s = state();
    if (logging()) {
        log("DestroyWindow(" + handle_name(window) + ")");
    }
    if (!is_show_window(window)) {
        fake::detail::misuse("DestroyWindow on a window that does not exist");
        return FALSE;
    }
    fake::detail::deliver(WM_DESTROY, 0, 0);
    s.window.alive = false;
    ++s.window.destructions;
    if (s.foreground == fake::detail::kShowWindow) {
        s.foreground = fake::detail::kForegroundWindow;
    }
    return TRUE;
}

BOOL WINAPI SetForegroundWindow(HWND window)
{
    if (logging()) {
        log("SetForegroundWindow(" + handle_name(window) + ")");
    }
    if (!is_show_window(window)) {
        return FALSE;
    }
    state().foreground = window;
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void)
{
    if (logging()) {
        log("GetForegroundWindow");
    }
    return state().foreground;
}

int WINAPI ShowCursor(BOOL show)
{
    if (logging()) {
        log(format("ShowCursor(%d)", show));
    }
    int& counter = state().cursor_count;
    counter += show ? 1 : -1;
    return counter;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point)
{
    if (logging()) {
        log("ClientToScreen(" + handle_name(window) + ")");
    }
    if (!is_show_window(window) || point == nullptr) {
        return FALSE;
    }
    point->x += state().client_origin.x;
    point->y += state().client_origin.y;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect)
{
    if (logging()) {
        log("GetClientRect(" + handle_name(window) + ")");
    }
    if (!is_show_window(window) || rect == nullptr) {
        return FALSE;
    }
    *rect = state().client_rect;
    return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy)
{
    if (logging()) {
        log(format("OffsetRect(%d,%d)", dx, dy));
    }
    if (rect == nullptr) {
        return FALSE;
    }
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (logging()) {
        log(format("SetRect(%d,%d,%d,%d)", left, top, right, bottom));
    }
    if (rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message_id, WPARAM wparam, LPARAM)
{
    if (logging()) {
        log("DefWindowProcA(" + fake::detail::message_name(message_id) + "," + wparam_text(message_id, wparam) +
            ")");
    }
    if (window != fake::detail::kShowWindow) {
        fake::detail::misuse("DefWindowProcA for a window that is not the show window");
    }
    return fake::kDefWindowProcResult;
}

void WINAPI PostQuitMessage(int exit_code)
{
    if (logging()) {
        log(format("PostQuitMessage(%d)", exit_code));
    }
    state().quit_codes.push_back(exit_code);
}

}  // extern "C"

namespace fake {

HINSTANCE instance()
{
    return detail::kInstance;
}

HWND foreground_window()
{
    return detail::kForegroundWindow;
}

HWND show_window()
{
    return state().window.alive ? detail::kShowWindow : nullptr;
}

const ClassRecord& class_record()
{
    return state().window_class;
}

const WindowRecord& window_record()
{
    return state().window;
}

void set_activate_on_create(bool on)
{
    state().activate_on_create = on;
}

void fail_register_class()
{
    state().register_class_fails = true;
}

void fail_create_window()
{
    state().create_window_fails = true;
}

void set_client_rect(RECT rect)
{
    state().client_rect = rect;
}

void set_client_origin(POINT origin)
{
    state().client_origin = origin;
}

LRESULT send_to_window(UINT message_id, WPARAM wparam, LPARAM lparam)
{
    return detail::deliver(message_id, wparam, lparam);
}

void activate(bool active)
{
    detail::State& s = state();
    if (!active && s.mode_bits != 0) {
        lose_surfaces();
    }
    s.foreground = active ? detail::kShowWindow : detail::kForegroundWindow;
    detail::deliver(WM_ACTIVATEAPP, active ? 1 : 0, 0);
}

int cursor_count()
{
    return state().cursor_count;
}

const std::vector<int>& quit_codes()
{
    return state().quit_codes;
}

}  // namespace fake
