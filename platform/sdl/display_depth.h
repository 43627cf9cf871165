// The pixel layouts of the simulated display: 32 bits by default, or the
// depth OMBRIX_SDL_DEPTH asks for (24, 16 or 15), so the program's converter
// for that depth runs for real.
#pragma once

#include <SDL.h>

#include "platform/api/win32_api.h"

struct DisplayDepth {
    DWORD bits;
    int bytes_per_pixel;
    DWORD red_mask;
    DWORD green_mask;
    DWORD blue_mask;
    Uint32 sdl_format;  // the same layout for an SDL texture
};

// The desktop's depth, read from the environment each time.
const DisplayDepth& desktop_depth();
// The surfaces' depth in a display mode of `bits` bits per pixel, or null when
// the display refuses that mode: 32, 24 and 16 are offered up to the desktop's
// depth, and a 15-bit desktop offers 16-bit modes in the 5-5-5 layout.
const DisplayDepth* mode_depth(DWORD bits);
