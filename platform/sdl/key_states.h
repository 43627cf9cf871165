// The asynchronous key state as GetAsyncKeyState reports it: the high bit
// while a key is down, the low bit when it went down since the previous query
// of that key.
#pragma once

#include <array>
#include <cstdint>

#include <SDL_keycode.h>

#include "platform/api/win32_api.h"

class KeyStates {
public:
    void key_down(int virtual_key);
    void key_up(int virtual_key);
    // Reports the key's state and forgets that it was pressed.
    SHORT query(int virtual_key);

private:
    static constexpr uint8_t kDown = 1;
    static constexpr uint8_t kPressed = 2;
    std::array<uint8_t, 256> states_ = {};
};

// The virtual key of an SDL key, or 0 for keys the show does not know.
// Only the Pause key gives VK_PAUSE: laptops without one have no substitute.
int virtual_key_for(SDL_Keycode key);
