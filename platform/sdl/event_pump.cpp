/*
 * Takes events from SDL's queue, records key presses and releases, and passes each event to the
 * window it belongs to. GetAsyncKeyState pumps the queue before it answers, so a program that only
 * polls keys still has its events handled. pump_depth keeps that from nesting when a handler asks
 * for a key.
 */
#include "platform/sdl/event_pump.h"

#include "platform/sdl/key_states.h"
#include "platform/sdl/window_registry.h"

namespace {

KeyStates& key_states()
{
    static KeyStates states;
    return states;
}

int pump_depth = 0;

Uint32 event_window_id(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    default:
        // SDL gives no window the id 0, so events of other types belong to no window.
        return 0;
    }
}

void window_event(HWND window, const SDL_Event& event)
{
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        window_focus_changed(window, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        window_focus_changed(window, false);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        if (window->procedure != nullptr) {
            window->procedure(window, WM_PAINT, 0, 0);
        }
        break;
    default:
        break;
    }
}

}  // namespace

void pump_events()
{
    if (pump_depth > 0 || SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return;
    }
    ++pump_depth;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handle_event(event);
    }
    --pump_depth;
}

void handle_event(const SDL_Event& event)
{
    // Raised here too, because handle_event can be called without pump_events, and its handlers
    // must not start a pump either.
    ++pump_depth;
    // Auto-repeat is left out so that a held key counts as one press. The state is updated before
    // the window is called, so its handler already sees the new state.
    if ((event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.repeat == 0) {
        const int virtual_key = virtual_key_for(event.key.keysym.sym);
        if (event.type == SDL_KEYDOWN) {
            key_states().key_down(virtual_key);
        } else {
            key_states().key_up(virtual_key);
        }
    }
    HWND window = window_from_sdl_id(event_window_id(event));
    if (window != nullptr) {
        if (event.type == SDL_WINDOWEVENT) {
            window_event(window, event);
        }
        // The window may be gone after its procedure ran.
        if (is_live_window(window) && window->input) {
            window->input(event);
        }
    }
    --pump_depth;
}

extern "C" SHORT WINAPI GetAsyncKeyState(int virtual_key)
{
    pump_events();
    return key_states().query(virtual_key);
}
