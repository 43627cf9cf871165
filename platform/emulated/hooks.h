// What the emulated platform offers those who stand in for the system itself
// or look inside it: the program tests' platform, and tools that make choices
// no user could. None of it is for backends: each does something no input of
// a real user gives.
#pragma once

#include "platform/api/platform.h"
#include "platform/emulated/backend.h"

namespace emulated {

// Sends a message straight to the procedure of a window of the program or of
// an open dialog, now, as the system sends messages of its own (WM_CLOSE, a
// command with another notification code...). Returns the procedure's
// result; 0 when the window is neither.
LRESULT send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Input taken now, outside the program's calls (another program takes the
// focus while the program computes), rather than at the backend's next pump.
InputSink& input_now();

// Every surface is lost, as when another program changes the display mode.
void lose_all_surfaces();

// From now on (until use_backend), dialogs offer the control `id` although
// their template disables it: a test switch, for runs that choose what the
// dialog does not offer.
void enable_dialog_control(int id);

// The pixels a surface shows now, valid until the next call on it; nothing
// (no data) for a released surface or one the platform did not make.
Pixels surface_pixels(IDirectDrawSurface* surface);

}  // namespace emulated
