// What the emulated calls share among themselves (not for backends): the
// backend in use, the window records, input, and the DirectDraw entry point.
// Every call reports to the observer of calls (platform/common/call_observer.h).
#pragma once

#include <string>

#include "platform/api/directdraw_api.h"
#include "platform/common/call_observer.h"
#include "platform/emulated/backend.h"
#include "platform/emulated/hooks.h"

struct HWND__ {
    bool alive = true;
    int backend_window = 0;       // 0 for a window the backend never made
    WNDPROC procedure = nullptr;  // null for dialogs
    std::string class_name;
};

namespace emulated {

// Null when no backend is in use.
Backend* backend();

// Lets the backend report input now: keys, focus, exposure, dialog input.
// Called inside GetAsyncKeyState, Lock, Flip and Blt; does nothing when
// already inside a pump.
void pump_input();
// What the backend reports input to.
InputSink& input_sink();

// Windows.
bool is_live_window(HWND window);
// Runs a program window's procedure, observed as a call "WndProc".
LRESULT call_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The window's client area on screen; false for no live window.
bool client_on_screen(HWND window, RECT& client);
// The most recently made window of the program (the show window), or null.
HWND last_program_window();
// Our window in front while the application is active, else null.
HWND active_window();
// The backend's window `id` gained or lost the focus.
void window_focus_changed(int id, bool gained);
void window_exposed(int id);
// Brings a window made by the core forward (dialogs) and activates the application.
void activate(HWND window);
// A dialog window record (no procedure, no backend window of its own).
HWND new_dialog_window();
void end_dialog_window(HWND window);

// The open modal dialog's input (from the input sink).
void dialog_key(Key key, bool down, bool shift);
void dialog_pointer(int x, int y, PointerAction action);
void dialog_click(int id);
void dialog_close_requested();
// A message to the procedure of the open dialog `window`; false when there is none.
bool send_to_dialog(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

// DirectDraw.
HRESULT WINAPI direct_draw_create(GUID* driver, LPDIRECTDRAW* direct_draw, IUnknown* outer);
// The application lost the focus: full-screen surfaces are lost.
void lose_exclusive_surfaces(HWND window);
// Forgets every object (on use_backend).
void reset_windows();
void reset_input();
void reset_modules();
void reset_direct_draw();
void reset_dialogs();

}  // namespace emulated
