// Window classes, windows and their rectangles, the application's activation
// and the messages it sends to the window procedure. While none of the
// program's windows is in front, another program's window is.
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

// All window state sits in one struct, so that reset_windows can restore the defaults with a
// single assignment.
struct Windows {
    std::vector<WindowClass> classes;
    // Counts up and is not given back on unregistering, so a class registered again gets a new
    // atom. Zero is left to mean failure.
    ATOM next_atom = kFirstAtom;
    std::vector<std::unique_ptr<HWND__>> windows;  // kept to the end, so stale handles stay harmless
    // The window activated last. It stays set while the application is inactive; active_window()
    // combines it with the flag below.
    HWND front = nullptr;
    HWND last_program_window = nullptr;
    bool application_active = false;
    // Zero or more means the cursor shows, so it starts out visible.
    int cursor_count = 0;
};

Windows& state()
{
    static Windows instance;
    return instance;
}

// Looks a class up by name, ignoring case. The pointer leads into the vector, so it holds only
// until a class is registered or unregistered.
WindowClass* find_class(LPCSTR name)
{
    // An integer atom passed as a name is no readable address, so it must be turned away before
    // the comparison.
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
        // Zero means that a record has no backend window, so an id of 0 must match nothing.
        if (window->alive && window->backend_window == id && id != 0) {
            return window.get();
        }
    }
    return nullptr;
}

// The foreground window of another program (never one of ours).
HWND__ other_program_window;

void set_application_active(HWND window, bool active)
{
    // Only a change counts: repeated reports of the same state neither lose surfaces nor send a
    // second WM_ACTIVATEAPP.
    if (active == state().application_active) {
        return;
    }
    // Stored before the procedure is called, so that a handler asking for the foreground window
    // gets the new answer.
    state().application_active = active;
    if (!active) {
        // Exclusive surfaces are lost before the program hears of the deactivation, so its handler
        // already finds them so.
        lose_exclusive_surfaces(window);
    }
    if (window->procedure != nullptr) {
        call_window_procedure(window, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    }
}

}  // namespace

// Calls the procedure and reports the call to the observer as "WndProc". It does not test the
// procedure for null; callers must do that first.
LRESULT call_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    using namespace calls;
    // The parameters hide the functions of the same names, hence the calls:: in front of message
    // and wparam.
    const Argument arguments[] = {pointer(Kind::handle, window), calls::message(message), calls::wparam(wparam),
                                  number(lparam)};
    return observed<LRESULT>({"WndProc", nullptr, arguments},
                             [&] { return window->procedure(window, message, wparam, lparam); });
}

// Compares the address with the known records and reads only a record that matches, so a stale or
// made-up handle is never dereferenced.
bool is_live_window(HWND window)
{
    return window != nullptr && std::any_of(state().windows.begin(), state().windows.end(),
                                            [window](const auto& w) { return w.get() == window && w->alive; });
}

// Gives the client area in screen coordinates with right and bottom exclusive: x 100 and width 640
// give a right edge of 740. On failure `client` is left untouched, so callers must test the
// result.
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
    // The stored handle is not cleared when its window is destroyed, so it is checked at each
    // request.
    return is_live_window(state().last_program_window) ? state().last_program_window : nullptr;
}

HWND active_window()
{
    return state().application_active ? state().front : nullptr;
}

// Sets the front window first, so that a WM_ACTIVATEAPP handler already sees it as active. Moving
// between two of the program's windows while the application is active changes only the front
// window and sends no message.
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
        // Losing focus counts only for the front window. If focus goes from A to B and B's gain is
        // reported first, B is in front by the time A's loss arrives, and the application stays
        // active.
        activate(window);
    } else if (window == state().front) {
        set_application_active(window, false);
    }
}

// Sends WM_PAINT at once, within the backend's report; no queue lies between.
void window_exposed(int id)
{
    HWND window = window_of(id);
    if (window != nullptr && window->procedure != nullptr) {
        call_window_procedure(window, WM_PAINT, 0, 0);
    }
}

LRESULT send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    LRESULT result = 0;
    // Live windows with a procedure come first; all other handles are offered to the dialogs.
    // `result` counts only if send_to_dialog returns true, otherwise the answer is 0.
    if (is_live_window(window) && window->procedure != nullptr) {
        return call_window_procedure(window, message, wparam, lparam);
    }
    return send_to_dialog(window, message, wparam, lparam, result) ? result : 0;
}

// Adds a record to the same list as ordinary windows, so is_live_window knows it, but sets no
// procedure, class or backend window. The list keeps ownership; the caller gets a plain pointer.
HWND new_dialog_window()
{
    state().windows.push_back(std::make_unique<HWND__>());
    return state().windows.back().get();
}

void end_dialog_window(HWND window)
{
    // The record is only marked dead, not removed. If it was in front, the application turns
    // inactive directly, without WM_ACTIVATEAPP and without losing exclusive surfaces.
    window->alive = false;
    if (state().front == window) {
        state().front = nullptr;
        state().application_active = false;
    }
}

void reset_windows()
{
    // Frees the window records as well, so handles from before must not be dereferenced
    // afterwards. Atoms and the cursor count start over too.
    state() = Windows{};
}

}  // namespace emulated

using emulated::state;
using calls::Argument;
using calls::Kind;
using calls::observed;

extern "C" {

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    const Argument arguments[] = {calls::pointer(Kind::rect, rect), calls::flags(style), calls::number(menu)};
    return observed<BOOL>({"AdjustWindowRect", nullptr, arguments}, [&] {
        if (rect == nullptr) {
            return FALSE;
        }
        add_window_frame(*rect, style, menu != FALSE);
        return TRUE;
    });
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursor_name)
{
    static HICON__* const arrow = reinterpret_cast<HICON__*>(IDC_ARROW);
    const Argument arguments[] = {calls::pointer(Kind::handle, instance), calls::pointer(Kind::text, cursor_name)};
    return observed<HCURSOR>({"LoadCursorA", nullptr, arguments}, [&]() -> HCURSOR {
        // Only the system arrow can be loaded, with a null instance. Its handle is the resource
        // number recast as a pointer: good for comparing, not for reading through.
        return instance == nullptr && cursor_name == IDC_ARROW ? arrow : nullptr;
    });
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* window_class)
{
    const Argument arguments[] = {calls::pointer(Kind::window_class, window_class)};
    return observed<ATOM>({"RegisterClassA", nullptr, arguments}, [&] {
        ATOM atom = 0;
        // The order matters: the name must be known to be a real string before find_class compares
        // it. A name that differs from a registered one only in case counts as a duplicate and
        // yields 0.
        if (window_class != nullptr && window_class->lpfnWndProc != nullptr &&
            window_class->lpszClassName != nullptr && !IS_INTRESOURCE(window_class->lpszClassName) &&
            emulated::find_class(window_class->lpszClassName) == nullptr) {
            state().classes.push_back({window_class->lpszClassName, window_class->lpfnWndProc});
            atom = state().next_atom++;
        }
        return atom;
    });
}

BOOL WINAPI UnregisterClassA(LPCSTR class_name, HINSTANCE instance)
{
    const Argument arguments[] = {calls::pointer(Kind::text, class_name), calls::pointer(Kind::handle, instance)};
    // Named, not passed inline, so that the misuse report below can point to the same call.
    const calls::Call call = {"UnregisterClassA", nullptr, arguments};
    return observed<BOOL>(call, [&] {
        const emulated::WindowClass* window_class = emulated::find_class(class_name);
        const bool in_use =
            window_class != nullptr && std::any_of(state().windows.begin(), state().windows.end(), [&](const auto& w) {
                return w->alive && strcasecmp(w->class_name.c_str(), window_class->name.c_str()) == 0;
            });
        if (in_use) {
            calls::misuse(call, "while a window of the class exists");
        }
        if (window_class == nullptr || in_use) {
            return FALSE;
        }
        // The pointer's distance from the start of the array is the index to erase: for the third
        // class it is 2.
        state().classes.erase(state().classes.begin() + (window_class - state().classes.data()));
        return TRUE;
    });
}

// Opens a backend window and records it under its class. The extended style, parent, instance and
// param are only reported. No creation messages are sent; a visible window may get WM_ACTIVATEAPP
// through activate().
HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                            int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    const Argument arguments[] = {calls::flags(ex_style),
                                  calls::pointer(Kind::text, class_name),
                                  calls::pointer(Kind::text, window_name),
                                  calls::flags(style),
                                  calls::number(x),
                                  calls::number(y),
                                  calls::number(width),
                                  calls::number(height),
                                  calls::pointer(Kind::handle, parent),
                                  calls::pointer(Kind::handle, menu),
                                  calls::pointer(Kind::handle, instance),
                                  calls::pointer(Kind::place, param)};
    return observed<HWND>({"CreateWindowExA", nullptr, arguments}, [&]() -> HWND {
        const emulated::WindowClass* window_class = emulated::find_class(class_name);
        const RECT frame = window_frame(style, menu != nullptr);
        emulated::WindowRequest request;
        request.title = window_name != nullptr ? window_name : "";
        // The caller gives the outer size, the backend wants the client area. With a frame of 3
        // left, right and below and 22 on top, 646 x 505 at (100, 50) becomes 640 x 480 at (103,
        // 72).
        request.client = {x + frame.left, y + frame.top, width - frame.left - frame.right,
                          height - frame.top - frame.bottom};
        request.visible = (style & WS_VISIBLE) != 0;
        // WS_CAPTION consists of two bits, one of them WS_BORDER, so both must be set; a plain
        // border does not make a window framed.
        request.framed = (style & WS_CAPTION) == WS_CAPTION;
        request.resizable = (style & WS_THICKFRAME) != 0;
        const int id = window_class != nullptr && emulated::backend() != nullptr && request.client.width > 0 &&
                               request.client.height > 0
                           ? emulated::backend()->open_window(request)
                           : 0;
        // Zero covers an unknown class, no backend, an empty client area and a backend that opened
        // nothing. Past this point window_class cannot be null.
        if (id == 0) {
            return nullptr;
        }
        auto record = std::make_unique<HWND__>();
        record->backend_window = id;
        record->procedure = window_class->procedure;
        record->class_name = window_class->name;
        // Taken before the record moves into the list. The record itself stays at its address when
        // the vector grows, so it can serve as the handle.
        const HWND window = record.get();
        state().windows.push_back(std::move(record));
        state().last_program_window = window;
        // Activation must follow the insertion: it may call the window procedure, whose own calls
        // need to find the window live.
        if (request.visible) {
            emulated::activate(window);
        }
        return window;
    });
}

BOOL WINAPI DestroyWindow(HWND window)
{
    const Argument arguments[] = {calls::pointer(Kind::handle, window)};
    const calls::Call call = {"DestroyWindow", nullptr, arguments};
    return observed<BOOL>(call, [&] {
        // Windows without a procedure, such as dialog records, are refused here like dead ones.
        if (!emulated::is_live_window(window) || window->procedure == nullptr) {
            calls::misuse(call, "on a window that does not exist");
            return FALSE;
        }
        // Sent while the window still counts as live, so that the handler can go on using the
        // handle.
        emulated::call_window_procedure(window, WM_DESTROY, 0, 0);
        // Marked dead before the backend closes it, so a focus report arriving during the close
        // finds no window and sends nothing to the procedure.
        window->alive = false;
        if (state().front == window) {
            state().front = nullptr;
            state().application_active = false;
        }
        emulated::backend()->close_window(window->backend_window);
        return TRUE;
    });
}

BOOL WINAPI SetForegroundWindow(HWND window)
{
    const Argument arguments[] = {calls::pointer(Kind::handle, window)};
    return observed<BOOL>({"SetForegroundWindow", nullptr, arguments}, [&] {
        if (!emulated::is_live_window(window)) {
            return FALSE;
        }
        // A record without a backend window has nothing to raise, but still becomes the active
        // window.
        if (window->backend_window != 0) {
            emulated::backend()->bring_to_front(window->backend_window);
        }
        emulated::activate(window);
        return TRUE;
    });
}

HWND WINAPI GetForegroundWindow(void)
{
    return observed<HWND>({"GetForegroundWindow", nullptr, {}}, [] {
        const HWND ours = emulated::active_window();
        // Never null: while the program is inactive it gets a handle that equals none of its own
        // windows.
        return ours != nullptr ? ours : &emulated::other_program_window;
    });
}

int WINAPI ShowCursor(BOOL show)
{
    const Argument arguments[] = {calls::number(show)};
    return observed<int>({"ShowCursor", nullptr, arguments}, [&] {
        // Calls add up, so two hides need two shows: the count goes from 0 to -2, and the cursor
        // returns only when it is back at 0.
        state().cursor_count += show ? 1 : -1;
        if (emulated::backend() != nullptr) {
            emulated::backend()->show_cursor(state().cursor_count >= 0);
        }
        return state().cursor_count;
    });
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point)
{
    const Argument arguments[] = {calls::pointer(Kind::handle, window), calls::pointer(Kind::place, point)};
    return observed<BOOL>({"ClientToScreen", nullptr, arguments}, [&] {
        RECT client;
        if (point == nullptr || !emulated::client_on_screen(window, client)) {
            return FALSE;
        }
        // Moves the point in place: with the client area at (100, 50), the point (5, 7) becomes
        // (105, 57).
        point->x += client.left;
        point->y += client.top;
        return TRUE;
    });
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect)
{
    const Argument arguments[] = {calls::pointer(Kind::handle, window), calls::pointer(Kind::place, rect)};
    return observed<BOOL>({"GetClientRect", nullptr, arguments}, [&] {
        // The screen position is used only to work out the size; the result starts at 0, 0.
        RECT client;
        if (rect == nullptr || !emulated::client_on_screen(window, client)) {
            return FALSE;
        }
        *rect = {0, 0, client.right - client.left, client.bottom - client.top};
        return TRUE;
    });
}

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    const Argument arguments[] = {calls::pointer(Kind::handle, window), calls::message(message),
                                  calls::wparam(wparam), calls::number(lparam)};
    const calls::Call call = {"DefWindowProcA", nullptr, arguments};
    // Reports the misuse but does not stop: the call is still observed and answers 0.
    if (!emulated::is_live_window(window) || window->procedure == nullptr) {
        calls::misuse(call, "for a window that is not one of the program's");
    }
    // Nothing the show window sends here needs a default action: painting
    // validates nothing, and there is no message loop to close windows through.
    return observed<LRESULT>(call, [] { return LRESULT{0}; });
}

void WINAPI PostQuitMessage(int exit_code)
{
    const Argument arguments[] = {calls::number(exit_code)};
    // Posted to a queue that nothing reads once the show window exists.
    calls::observed_void({"PostQuitMessage", nullptr, arguments}, [] {});
}

}  // extern "C"
