// Reading the window system's events. The program has no message loop, so the
// platform reads events inside the calls it makes (GetAsyncKeyState, Lock,
// Flip, Blt) and calls window procedures from there, as Windows does for
// messages it sends: focus changes become WM_ACTIVATEAPP, exposure WM_PAINT.
// Input is never dispatched to the show window; it only moves the key state.
#pragma once

#include <SDL.h>

// Handles every pending event. Calls made from inside a window procedure that
// it runs do not read events again.
void pump_events();
void handle_event(const SDL_Event& event);
