// The Win32 and winmm calls of the show, answered in memory: windows are
// records that receive their procedure calls at once, the settings dialog is
// clicked through as the command line says, keys and the clock are virtual.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "platform/capture/capture_platform.h"
#include "resources/resource_ids.h"

struct HWND__ {
    // Cleared by DestroyWindow, or by DialogBoxParamA when it returns; the record itself stays in
    // the list, so is_window can still read the flag.
    bool alive = true;
    bool is_dialog = false;
    // Stays null for a dialog: DialogBoxParamA calls its DLGPROC directly.
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    RECT window_rect = {};  // on screen
    RECT client_rect = {};  // size only: left and top are 0
    POINT client_origin = {};  // on screen
    // Dialog only.
    std::map<int, UINT> check_states;
    // Set by EndDialog and tested before each scripted click, so nothing more is sent to a dialog
    // that has closed itself.
    bool ended = false;
    INT_PTR result = 0;
};

struct HINSTANCE__ {
    const char* name;
};

struct HICON__ {
    int id;
};

namespace capture {

namespace {

constexpr int kFrameThickness = 8;
constexpr int kBorderThickness = 3;
constexpr int kCaptionHeight = 23;
constexpr int kMenuHeight = 20;
// The only ids a dialog knows: CheckDlgButton and IsDlgButtonChecked refuse ids that have no entry
// in check_states.
constexpr int kDialogCheckBoxes[] = {IDC_SOUND, IDC_FULLSCREEN, IDC_LOOP, IDC_BRIGHTER};
constexpr WORD kButtonClicked = 0;  // BN_CLICKED
constexpr INT_PTR kDialogFailed = -1;

HINSTANCE__ program_module = {"program"};
HINSTANCE__ ddraw_module = {"ddraw.dll"};
HICON__ arrow_cursor = {32512};

struct WindowClass {
    std::string name;
    WNDPROC procedure;
    HINSTANCE instance;
};

struct Win32State {
    std::vector<WindowClass> classes;
    // Each record has its own allocation, so a handle keeps its address while the vector grows.
    std::vector<std::unique_ptr<HWND__>> windows;  // kept to the end, so stale handles stay harmless
    HWND foreground = nullptr;
    // The window created last. DestroyWindow leaves it set, so readers go through is_window first.
    HWND show_window = nullptr;
    bool ddraw_loaded = false;
    int cursor_count = 0;
    bool quit_posted = false;
};

Win32State& state()
{
    static Win32State instance;
    return instance;
}

// Does nothing without a trace, so callers need not test for one.
void trace_call(const char* name, int64_t result)
{
    if (TraceWriter* trace = capture_platform().trace) {
        trace->call(name, result);
    }
}

// Compares addresses before it reads the record, so a handle that is not in the list is never
// dereferenced.
bool is_window(HWND window)
{
    for (const auto& record : state().windows) {
        if (record.get() == window) {
            return window->alive;
        }
    }
    return false;
}

// The frame that a window of this style puts around its client area.
RECT frame_for_style(DWORD style, bool menu)
{
    int side = 0;
    if ((style & WS_THICKFRAME) != 0) {
        side = kFrameThickness;
    } else if ((style & (WS_BORDER | WS_DLGFRAME)) != 0) {
        side = kBorderThickness;
    }
    int top = side;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set; a plain border
    // would pass a test for non-zero.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        top += kCaptionHeight;
    }
    if (menu) {
        top += kMenuHeight;
    }
    // With WS_OVERLAPPEDWINDOW and no menu this gives {8, 31, 8, 8}: the caption's 23 is added to
    // the top only.
    return {side, top, side, side};
}

// Matches names without regard to case; a class atom is not accepted in place of a name. The
// result points into the vector, so it is good only until a class is added or removed.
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

// Null for an ordinary window and for a dialog whose DialogBoxParamA has finished, so the dialog
// calls fail on both.
HWND dialog_window(HWND dialog)
{
    return is_window(dialog) && dialog->is_dialog ? dialog : nullptr;
}

// What a click on an auto check box does: the box flips, then tells its dialog.
void click_check_box(HWND dialog, DLGPROC procedure, int id)
{
    UINT& check = dialog->check_states[id];
    // The flip comes before the message, so a handler that calls IsDlgButtonChecked sees the new
    // state.
    check = check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    procedure(dialog, WM_COMMAND, static_cast<WPARAM>(id) | (static_cast<WPARAM>(kButtonClicked) << 16), 0);
}

void send_command(HWND dialog, DLGPROC procedure, int id)
{
    // WM_COMMAND carries the control's id in the low word of wParam and the notification code in
    // the high word.
    procedure(dialog, WM_COMMAND, static_cast<WPARAM>(id) | (static_cast<WPARAM>(kButtonClicked) << 16), 0);
}

}  // namespace

// Frees every window record without sending WM_DESTROY, and forgets classes and the loaded ddraw
// module. Handles from before the reset must not be used again.
void reset_capture_objects()
{
    state() = Win32State{};
    reset_direct_draw_objects();
}

// Leaves `client` untouched on failure; show_window_client_on_screen relies on that to return an
// empty rectangle when there is no live window.
bool window_client_on_screen(HWND window, RECT& client)
{
    if (!is_window(window)) {
        return false;
    }
    client = {window->client_origin.x, window->client_origin.y, window->client_origin.x + window->client_rect.right,
              window->client_origin.y + window->client_rect.bottom};
    return true;
}

RECT show_window_client_on_screen()
{
    RECT client = {0, 0, 0, 0};
    window_client_on_screen(state().show_window, client);
    return client;
}

}  // namespace capture

using capture::state;

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR module_name)
{
    if (module_name == nullptr) {
        return &capture::program_module;
    }
    if (strcasecmp(module_name, "ddraw.dll") == 0 || strcasecmp(module_name, "ddraw") == 0) {
        // Found only after LoadLibraryA, as a module must be loaded before it has a handle.
        return state().ddraw_loaded ? &capture::ddraw_module : nullptr;
    }
    return nullptr;
}

HMODULE WINAPI LoadLibraryA(LPCSTR file_name)
{
    if (file_name != nullptr && (strcasecmp(file_name, "ddraw.dll") == 0 || strcasecmp(file_name, "ddraw") == 0)) {
        state().ddraw_loaded = true;
        return &capture::ddraw_module;
    }
    return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR proc_name)
{
    // The IS_INTRESOURCE test must precede the string: an export may be asked for by ordinal,
    // which is not a pointer to text. Unlike module names, the export name is compared with case.
    if (module != &capture::ddraw_module || proc_name == nullptr || IS_INTRESOURCE(proc_name) ||
        std::string(proc_name) != "DirectDrawCreate") {
        return nullptr;
    }
    // Through the generic function type, as the caller casts it back.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&capture::capture_direct_draw_create));
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    if (rect == nullptr) {
        return FALSE;
    }
    // The same frame that CreateWindowExA takes off again. A 640x480 client at (0, 0) with
    // WS_OVERLAPPEDWINDOW and no menu becomes {-8, -31, 648, 488}, or 656x519; less 16 and 39,
    // that is 640x480 again.
    const RECT frame = capture::frame_for_style(style, menu != FALSE);
    rect->left -= frame.left;
    rect->top -= frame.top;
    rect->right += frame.right;
    rect->bottom += frame.bottom;
    return TRUE;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR cursor_name)
{
    if (instance == nullptr && cursor_name == IDC_ARROW) {
        return &capture::arrow_cursor;
    }
    return nullptr;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* window_class)
{
    if (window_class == nullptr || window_class->lpfnWndProc == nullptr || window_class->lpszClassName == nullptr ||
        IS_INTRESOURCE(window_class->lpszClassName) || capture::find_class(window_class->lpszClassName) != nullptr) {
        capture::trace_call("RegisterClassA", 0);
        return 0;
    }
    state().classes.push_back({window_class->lpszClassName, window_class->lpfnWndProc, window_class->hInstance});
    // Counted after the push, so the first class gets 0xC001. A number can recur after
    // UnregisterClassA, but no lookup here goes by atom.
    const auto atom = static_cast<ATOM>(0xC000 + state().classes.size());
    capture::trace_call("RegisterClassA", atom);
    return atom;
}

// Windows already made from the class keep working, as each holds its own copy of the procedure.
BOOL WINAPI UnregisterClassA(LPCSTR class_name, HINSTANCE)
{
    const capture::WindowClass* window_class = capture::find_class(class_name);
    if (window_class == nullptr) {
        capture::trace_call("UnregisterClassA", FALSE);
        return FALSE;
    }
    auto& classes = state().classes;
    // The pointer's distance from the start of the vector is the index to erase; `window_class`
    // must not be used after this.
    classes.erase(classes.begin() + (window_class - classes.data()));
    capture::trace_call("UnregisterClassA", TRUE);
    return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD, LPCSTR class_name, LPCSTR, DWORD style, int x, int y, int width, int height,
                            HWND, HMENU menu, HINSTANCE, LPVOID)
{
    const capture::WindowClass* window_class = capture::find_class(class_name);
    if (window_class == nullptr || width < 0 || height < 0) {
        capture::trace_call("CreateWindowExA", 0);
        return nullptr;
    }
    auto record = std::make_unique<HWND__>();
    const HWND window = record.get();
    window->procedure = window_class->procedure;
    window->style = style;
    window->window_rect = {x, y, x + width, y + height};
    const RECT frame = capture::frame_for_style(style, menu != nullptr);
    window->client_origin = {x + frame.left, y + frame.top};
    // A window smaller than its frame gets an empty client area: a width of 10 with sides of 8
    // gives 0, not -6.
    window->client_rect = {0, 0, std::max(0, width - frame.left - frame.right),
                           std::max(0, height - frame.top - frame.bottom)};
    const capture::PlatformSettings& settings = capture::capture_platform().settings;
    // The client's top left stays where it was; only the right and bottom edges move, so both
    // rectangles still agree.
    if (settings.client_size_given) {
        // The user has since sized the window to this client area.
        window->client_rect = {0, 0, settings.client_width, settings.client_height};
        window->window_rect.right = window->client_origin.x + settings.client_width + frame.right;
        window->window_rect.bottom = window->client_origin.y + settings.client_height + frame.bottom;
    }
    // Listed before the procedure is called, or any call it makes with its own handle would fail
    // in is_window.
    state().windows.push_back(std::move(record));
    state().show_window = window;
    // Success is traced as 1, since a record's address can differ from run to run.
    capture::trace_call("CreateWindowExA", 1);
    // Runs before the caller has received the handle, so the procedure must use the one passed to
    // it. This is the only message sent on creation.
    window->procedure(window, WM_ACTIVATEAPP, TRUE, 0);
    return window;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    // Dialogs are refused here; they end through EndDialog.
    if (!capture::is_window(window) || window->is_dialog) {
        capture::trace_call("DestroyWindow", FALSE);
        return FALSE;
    }
    // Sent while the window still counts as alive, so the procedure can go on using the handle
    // during WM_DESTROY.
    window->procedure(window, WM_DESTROY, 0, 0);
    window->alive = false;
    if (state().foreground == window) {
        state().foreground = nullptr;
    }
    capture::trace_call("DestroyWindow", TRUE);
    return TRUE;
}

BOOL WINAPI SetForegroundWindow(HWND window)
{
    if (!capture::is_window(window)) {
        return FALSE;
    }
    state().foreground = window;
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void)
{
    return state().foreground;
}

// Returns the count after the change: from 0, the first hide gives -1. Windows draws the pointer
// while the count is 0 or more.
int WINAPI ShowCursor(BOOL show)
{
    state().cursor_count += show ? 1 : -1;
    capture::trace_call("ShowCursor", state().cursor_count);
    return state().cursor_count;
}

BOOL WINAPI ClientToScreen(HWND window, LPPOINT point)
{
    if (!capture::is_window(window) || point == nullptr) {
        return FALSE;
    }
    point->x += window->client_origin.x;
    point->y += window->client_origin.y;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect)
{
    if (!capture::is_window(window) || rect == nullptr) {
        return FALSE;
    }
    *rect = window->client_rect;
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

void WINAPI PostQuitMessage(int exit_code)
{
    // Posted to a queue that nothing reads.
    state().quit_posted = true;
    capture::trace_call("PostQuitMessage", exit_code);
}

SHORT WINAPI GetAsyncKeyState(int virtual_key)
{
    capture::CapturePlatform& platform = capture::capture_platform();
    const uint16_t key_state =
        platform.keys->poll(virtual_key, platform.clock->frames(), platform.clock->elapsed_ms());
    if (platform.trace != nullptr) {
        platform.trace->key_state(virtual_key, key_state);
    }
    // Keeps the bit pattern: 0x8000, the bit for a key held down, becomes a negative SHORT.
    return static_cast<SHORT>(key_state);
}

// Takes the place of the modal loop with a fixed order: WM_INITDIALOG, the full-screen box, the
// loop box, the brighter box, then OK or Cancel. Each step calls the procedure directly and
// finishes before the next.
INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR template_name, HWND, DLGPROC dialog_proc, LPARAM init_param)
{
    if (dialog_proc == nullptr || !IS_INTRESOURCE(template_name) ||
        reinterpret_cast<uintptr_t>(template_name) != IDD_SETTINGS) {
        capture::trace_call("DialogBoxParamA", capture::kDialogFailed);
        return capture::kDialogFailed;
    }
    auto record = std::make_unique<HWND__>();
    const HWND dialog = record.get();
    dialog->is_dialog = true;
    for (const int id : capture::kDialogCheckBoxes) {
        // The entries must exist before WM_INITDIALOG, because CheckDlgButton fails for an id
        // without one.
        dialog->check_states[id] = BST_UNCHECKED;
    }
    state().windows.push_back(std::move(record));

    const capture::DialogScript& script = capture::capture_platform().settings.dialog;
    dialog_proc(dialog, WM_INITDIALOG, 0, init_param);
    // A click flips the box, so it is clicked only when checked; otherwise the click would turn
    // full screen on.
    if (!dialog->ended && script.uncheck_fullscreen && dialog->check_states[IDC_FULLSCREEN] == BST_CHECKED) {
        capture::click_check_box(dialog, dialog_proc, IDC_FULLSCREEN);
    }
    // Clicked whatever its state: a box that WM_INITDIALOG left checked ends up unchecked. The
    // brighter box works the same way.
    if (!dialog->ended && script.click_loop) {
        capture::click_check_box(dialog, dialog_proc, IDC_LOOP);
    }
    if (!dialog->ended && script.click_brighter) {
        capture::click_check_box(dialog, dialog_proc, IDC_BRIGHTER);
    }
    if (!dialog->ended) {
        capture::send_command(dialog, dialog_proc, script.cancel ? IDCANCEL : IDOK);
    }
    dialog->alive = false;
    // The script has no further input to give, so a dialog still open after its last button fails
    // instead of waiting.
    if (!dialog->ended) {
        std::fprintf(stderr, "ombrix-capture: the settings dialog did not close on %s\n",
                     script.cancel ? "Escape" : "OK");
        capture::trace_call("DialogBoxParamA", capture::kDialogFailed);
        return capture::kDialogFailed;
    }
    capture::trace_call("DialogBoxParamA", dialog->result);
    return dialog->result;
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check)
{
    const HWND window = capture::dialog_window(dialog);
    // Looked up with count, as indexing the map would add an entry for an unknown id.
    if (window == nullptr || window->check_states.count(id) == 0) {
        return FALSE;
    }
    window->check_states[id] = check;
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id)
{
    const HWND window = capture::dialog_window(dialog);
    if (window == nullptr || window->check_states.count(id) == 0) {
        return BST_UNCHECKED;
    }
    return window->check_states[id];
}

// Only notes the result; DialogBoxParamA retires the dialog once the procedure has returned, so
// check boxes can still be read after this call.
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result)
{
    const HWND window = capture::dialog_window(dialog);
    if (window == nullptr) {
        return FALSE;
    }
    window->ended = true;
    window->result = result;
    return TRUE;
}

int WINAPI MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    const std::string message = std::string(caption != nullptr ? caption : "Error") + ": " + (text != nullptr ? text : "");
    std::fprintf(stderr, "ombrix-capture: message box: %s\n", message.c_str());
    if (capture::TraceWriter* trace = capture::capture_platform().trace) {
        trace->call_with_text("MessageBoxA", "text", message, IDOK);
    }
    return IDOK;
}

DWORD WINAPI timeGetTime(void)
{
    capture::CapturePlatform& platform = capture::capture_platform();
    // Read once and kept, so the trace records exactly the value the program receives.
    const uint32_t reading = platform.clock->read();
    if (platform.trace != nullptr) {
        platform.trace->clock(reading);
    }
    return reading;
}

}  // extern "C"
