// What an SDL event means to the emulated platform: keys, focus, exposure,
// closing, and the pointer over the dialog.
#pragma once

#include <SDL.h>

#include "platform/emulated/backend.h"

namespace sdl {

class DialogWindow;

// The key the show knows an SDL key as. Only the Pause key is Pause:
// keyboards without one have no substitute.
emulated::Key key_for(SDL_Keycode key);
// The SDL window an event belongs to (0 for none).
Uint32 event_window_id(const SDL_Event& event);
// Reports one event: `window` is its show window's id (0 for none), `dialog`
// the dialog window it happened in (null for none).
void report_event(const SDL_Event& event, int window, const DialogWindow* dialog, emulated::InputSink& sink);

}  // namespace sdl
