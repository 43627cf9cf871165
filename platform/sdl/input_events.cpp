/*
 * Translates SDL keyboard, mouse and window events into calls on an emulated::InputSink. A caller
 * can take the SDL window id from event_window_id, find the show window or dialog it belongs to,
 * and pass that to report_event, which names the key through key_for. No state is kept between
 * calls.
 */
#include "platform/sdl/input_events.h"

#include "platform/sdl/dialog_window.h"

namespace sdl {

emulated::Key key_for(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE:
        return emulated::Key::escape;
    case SDLK_PAUSE:
        return emulated::Key::pause;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return emulated::Key::enter;
    case SDLK_TAB:
        return emulated::Key::tab;
    case SDLK_SPACE:
        return emulated::Key::space;
    default:
        return emulated::Key::other;
    }
}

Uint32 event_window_id(const SDL_Event& event)
{
    // SDL_Event is a union, so the type decides which member may be read for the id. Types not
    // listed give 0 even where SDL stores a window, as it does for SDL_MOUSEWHEEL.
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
        return 0;
    }
}

void report_event(const SDL_Event& event, int window, const DialogWindow* dialog, emulated::InputSink& sink)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // While a key is held, SDL sends more key-down events with a non-zero repeat. Dropping
        // them gives the sink one press for one hold.
        if (event.key.repeat == 0) {
            sink.key(key_for(event.key.keysym.sym), event.type == SDL_KEYDOWN, (event.key.keysym.mod & KMOD_SHIFT) != 0);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL's position goes through the dialog's own to_client, so the sink gets client
        // coordinates. Other buttons, and clicks outside a dialog, are dropped.
        if (dialog != nullptr && event.button.button == SDL_BUTTON_LEFT) {
            const SDL_Point at = dialog->to_client(event.button.x, event.button.y);
            sink.dialog_pointer(at.x, at.y,
                                event.type == SDL_MOUSEBUTTONDOWN ? emulated::PointerAction::press
                                                                  : emulated::PointerAction::release);
        }
        break;
    case SDL_MOUSEMOTION:
        if (dialog != nullptr) {
            const SDL_Point at = dialog->to_client(event.motion.x, event.motion.y);
            sink.dialog_pointer(at.x, at.y, emulated::PointerAction::move);
        }
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (window != 0) {
                sink.focus(window, event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            if (window != 0) {
                sink.exposed(window);
            }
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // Unlike focus and exposure, a close also counts for a dialog, which reaches the sink
            // as window 0 when no show window goes with it.
            if (window != 0 || dialog != nullptr) {
                sink.close_requested(window);
            }
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

}  // namespace sdl
