/*
 * Keeps two flags for each virtual key: key_down sets both, key_up clears the down flag and query
 * clears the pressed flag, so a tap that starts and ends between two queries is still reported
 * once.
 */
#include "platform/sdl/key_states.h"

void KeyStates::key_down(int virtual_key)
{
    if (virtual_key > 0 && virtual_key < static_cast<int>(states_.size())) {
        states_[virtual_key] = kDown | kPressed;
    }
}

void KeyStates::key_up(int virtual_key)
{
    if (virtual_key > 0 && virtual_key < static_cast<int>(states_.size())) {
        states_[virtual_key] &= static_cast<uint8_t>(~kDown);
    }
}

SHORT KeyStates::query(int virtual_key)
{
    // Covers the 0 that virtual_key_for gives for unknown keys.
    if (virtual_key <= 0 || virtual_key >= static_cast<int>(states_.size())) {
        return 0;
    }
    const uint8_t state = states_[virtual_key];
    states_[virtual_key] = state & kDown;
    // A key held since before the last query gives 0x8000, a fresh press 0x8001, a finished tap 1.
    return static_cast<SHORT>(((state & kDown) ? 0x8000 : 0) | ((state & kPressed) ? 1 : 0));
}

int virtual_key_for(SDL_Keycode key)
{
    switch (key) {
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_SPACE:
        return VK_SPACE;
    default:
        return 0;
    }
}
