// The window class, the show window, its procedure, the cursor and
// rectangles: recorded and failed on request here, emulated by the core.
#include <cstring>

#include "platform/emulated/emulator.h"
#include "platform/fake/core_calls.h"
#include "platform/fake/fake_state.h"

using fake::detail::format;
using fake::detail::handle_name;
using fake::detail::log;
using fake::detail::logging;
using fake::detail::state;

namespace {

std::string text_or_null(LPCSTR text)
{
    // Tested first, because IS_INTRESOURCE is true for null as well and would print "#0".
    if (text == nullptr) {
        return "null";
    }
    // A class may be named by an atom and a menu by a number, neither of which can be read as a
    // string: 32 reads "#32".
    if (IS_INTRESOURCE(text)) {
        return format("#%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(text)));
    }
    return text;
}

std::string wparam_text(UINT message_id, WPARAM wparam)
{
    // Values that fit 16 bits read best as decimal, larger ones as hex: 65535 stays 65535, 65536
    // becomes 0x10000. System commands are hex at either size.
    if (message_id == WM_SYSCOMMAND || wparam > 0xFFFF) {
        return format("0x%llX", static_cast<unsigned long long>(wparam));
    }
    return format("%llu", static_cast<unsigned long long>(wparam));
}

// The procedure the core calls for the show window's class: logs the message
// and hands it to the program's procedure.
LRESULT CALLBACK logged_procedure(HWND window, UINT message_id, WPARAM wparam, LPARAM lparam)
{
    fake::detail::State& s = state();
    // Messages arrive before CreateWindowExA has returned the handle. There alive is already set
    // and show_window still null, so the first message supplies it.
    if (s.window.alive && s.show_window == nullptr) {
        s.show_window = window;  // the first message of the window being made
    }
    if (logging()) {
        log("WndProc(" + fake::detail::message_name(message_id) + "," + wparam_text(message_id, wparam) + ")");
    }
    // The program's own procedure comes from the record of the class, since the registered class
    // points here. A class must have been registered before a message arrives.
    return s.window_class.window_class.lpfnWndProc(window, message_id, wparam, lparam);
}

}  // namespace

namespace fake::detail {

// Calls the procedure directly and returns its result, without a message queue. The entry reads
// the same as for a message from the core.
LRESULT deliver(UINT message_id, WPARAM wparam, LPARAM lparam)
{
    const HWND window = emulated::last_program_window();
    if (window == nullptr) {
        misuse("a message for the show window, which does not exist");
        return 0;
    }
    return logged_procedure(window, message_id, wparam, lparam);
}

}  // namespace fake::detail

extern "C" {

HMODULE WINAPI __wrap_GetModuleHandleA(LPCSTR module_name)
{
    if (logging()) {
        log("GetModuleHandleA(" + text_or_null(module_name) + ")");
    }
    // Only the null name, the program itself, is known; other modules are reported as not loaded.
    return module_name == nullptr ? fake::detail::kInstance : nullptr;
}

BOOL WINAPI __wrap_AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    if (logging()) {
        // A null rectangle is logged as zeros, so that making the entry does not read through it.
        log(format("AdjustWindowRect(%d,%d,%d,%d,0x%X,%d)", rect ? rect->left : 0, rect ? rect->top : 0,
                   rect ? rect->right : 0, rect ? rect->bottom : 0, style, menu));
    }
    return __real_AdjustWindowRect(rect, style, menu);
}

HCURSOR WINAPI __wrap_LoadCursorA(HINSTANCE instance, LPCSTR cursor_name)
{
    if (logging()) {
        // Logged as a number, as the system's cursors are named by resource number. The value is
        // not read as text.
        log("LoadCursorA(" + handle_name(instance) + "," +
            format("%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(cursor_name))) + ")");
    }
    return __real_LoadCursorA(instance, cursor_name);
}

ATOM WINAPI __wrap_RegisterClassA(const WNDCLASSA* window_class)
{
    fake::detail::State& s = state();
    if (logging()) {
        log("RegisterClassA(" + (window_class ? text_or_null(window_class->lpszClassName) : std::string("null")) +
            ")");
    }
    if (window_class == nullptr || s.register_class_fails) {
        return 0;
    }
    // A copy, so the program's structure keeps its own procedure. A missing procedure stays null,
    // so the core sees it missing too.
    WNDCLASSA logged = *window_class;
    logged.lpfnWndProc = window_class->lpfnWndProc != nullptr ? logged_procedure : nullptr;
    const ATOM atom = __real_RegisterClassA(&logged);
    if (atom == 0) {
        return 0;
    }
    // Written only after the core has accepted the class, so registrations counts successes.
    fake::ClassRecord& record = s.window_class;
    ++record.registrations;
    record.window_class = *window_class;
    record.class_name = text_or_null(window_class->lpszClassName);
    // The copied structure still points at the program's string. It is turned to the record's own
    // copy, which must be assigned first and not change afterwards.
    record.window_class.lpszClassName = record.class_name.c_str();
    record.menu_name = text_or_null(window_class->lpszMenuName);
    return atom;
}

BOOL WINAPI __wrap_UnregisterClassA(LPCSTR class_name, HINSTANCE instance)
{
    fake::detail::State& s = state();
    if (logging()) {
        log("UnregisterClassA(" + text_or_null(class_name) + "," + handle_name(instance) + ")");
    }
    ++s.window_class.unregistrations;
    s.window_class.unregistered_name = text_or_null(class_name);
    s.window_class.unregistered_instance = instance;
    // Reported but still passed on, so the result is the core's own.
    if (s.window.alive) {
        fake::detail::misuse("UnregisterClassA while a window of the class exists");
    }
    return __real_UnregisterClassA(class_name, instance);
}

HWND WINAPI __wrap_CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                                   int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    fake::detail::State& s = state();
    if (logging()) {
        log(format("CreateWindowExA(0x%X,", ex_style) + text_or_null(class_name) + "," + text_or_null(window_name) +
            format(",0x%X,%d,%d,%d,%d,", style, x, y, width, height) + handle_name(parent) + "," +
            handle_name(menu) + "," + handle_name(instance) + "," + handle_name(param) + ")");
    }
    fake::WindowRecord& record = s.window;
    // Counted and filled in before the failure test, so a refused attempt shows its arguments too.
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
    // One window at a time: a second creation fails while the first is alive, though the record
    // then holds the second one's arguments.
    if (s.create_window_fails || record.alive) {
        return nullptr;
    }
    // The window is named before the core sends it its first messages.
    record.alive = true;
    // Clears the handle of an earlier window, so that logged_procedure takes up the new one at its
    // first message.
    s.show_window = nullptr;
    const HWND window = __real_CreateWindowExA(ex_style, class_name, window_name, style, x, y, width, height, parent,
                                               menu, instance, param);
    // Settles both by the core's answer: after a failure alive is false again and a handle picked
    // up on the way is dropped.
    record.alive = window != nullptr;
    s.show_window = window;
    return window;
}

BOOL WINAPI __wrap_DestroyWindow(HWND window)
{
    fake::detail::State& s = state();
    if (logging()) {
        log("DestroyWindow(" + handle_name(window) + ")");
    }
    // Not passed to the core, so destroying a window twice gives one misuse and one destruction.
    if (!emulated::is_live_window(window)) {
        fake::detail::misuse("DestroyWindow on a window that does not exist");
        return FALSE;
    }
    const BOOL destroyed = __real_DestroyWindow(window);
    // Marked dead only after the core is done, so the window still counts as alive while the
    // messages of its destruction reach the program. The handle itself stays in show_window.
    if (destroyed && window == s.show_window) {
        s.window.alive = false;
        ++s.window.destructions;
    }
    return destroyed;
}

BOOL WINAPI __wrap_SetForegroundWindow(HWND window)
{
    if (logging()) {
        log("SetForegroundWindow(" + handle_name(window) + ")");
    }
    return __real_SetForegroundWindow(window);
}

HWND WINAPI __wrap_GetForegroundWindow(void)
{
    if (logging()) {
        log("GetForegroundWindow");
    }
    // While none of ours is in front, another program's window is.
    const HWND ours = __real_GetForegroundWindow();
    return ours != nullptr ? ours : fake::detail::kForegroundWindow;
}

int WINAPI __wrap_ShowCursor(BOOL show)
{
    if (logging()) {
        log(format("ShowCursor(%d)", show));
    }
    // Keeps the display count the core returns. Windows shows the cursor while it is 0 or more, so
    // hiding it once from 0 gives -1.
    state().cursor_count = __real_ShowCursor(show);
    return state().cursor_count;
}

BOOL WINAPI __wrap_ClientToScreen(HWND window, LPPOINT point)
{
    if (logging()) {
        log("ClientToScreen(" + handle_name(window) + ")");
    }
    return __real_ClientToScreen(window, point);
}

BOOL WINAPI __wrap_GetClientRect(HWND window, LPRECT rect)
{
    if (logging()) {
        log("GetClientRect(" + handle_name(window) + ")");
    }
    return __real_GetClientRect(window, rect);
}

BOOL WINAPI __wrap_OffsetRect(LPRECT rect, int dx, int dy)
{
    if (logging()) {
        log(format("OffsetRect(%d,%d)", dx, dy));
    }
    return __real_OffsetRect(rect, dx, dy);
}

BOOL WINAPI __wrap_SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (logging()) {
        log(format("SetRect(%d,%d,%d,%d)", left, top, right, bottom));
    }
    return __real_SetRect(rect, left, top, right, bottom);
}

// Answers kDefWindowProcResult, so tests see whether the program hands the
// default handling's result back.
LRESULT WINAPI __wrap_DefWindowProcA(HWND window, UINT message_id, WPARAM wparam, LPARAM lparam)
{
    if (logging()) {
        log("DefWindowProcA(" + fake::detail::message_name(message_id) + "," + wparam_text(message_id, wparam) +
            ")");
    }
    if (window == nullptr || window != state().show_window) {
        fake::detail::misuse("DefWindowProcA for a window that is not the show window");
    }
    // The core's default handling still runs for its effects; its result is dropped.
    __real_DefWindowProcA(window, message_id, wparam, lparam);
    return fake::kDefWindowProcResult;
}

void WINAPI __wrap_PostQuitMessage(int exit_code)
{
    if (logging()) {
        log(format("PostQuitMessage(%d)", exit_code));
    }
    // Each code is kept in order, so a test can tell a repeated quit from a single one.
    state().quit_codes.push_back(exit_code);
    __real_PostQuitMessage(exit_code);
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
    // The stored handle outlives the window, so alive decides. While a window is being made this
    // is null until its first message.
    return state().window.alive ? state().show_window : nullptr;
}

const ClassRecord& class_record()
{
    return state().window_class;
}

const WindowRecord& window_record()
{
    return state().window;
}

// Makes every later registration fail until the state is replaced. The call is still logged, but
// not counted in the class record.
void fail_register_class()
{
    state().register_class_fails = true;
}

// Later attempts return null without reaching the core, so the program's procedure gets no
// messages from them.
void fail_create_window()
{
    state().create_window_fails = true;
}

void set_client_rect(RECT rect)
{
    // Changes the stored rectangle alone; the window gets no message about it from here.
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
    // Losing the focus in full screen loses the surfaces: the emulated
    // platform does that itself.
    const HWND window = emulated::last_program_window();
    if (window == nullptr) {
        detail::misuse("activation of the show window, which does not exist");
        return;
    }
    // The change goes in as input, by the backend's handle and not the program's HWND.
    emulated::input_sink().focus(window->backend_window, active);
}

// The count as the last ShowCursor left it, not a fresh reading from the core.
int cursor_count()
{
    return state().cursor_count;
}

const std::vector<int>& quit_codes()
{
    return state().quit_codes;
}

}  // namespace fake
