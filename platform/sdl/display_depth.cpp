/*
 * Picks the simulated desktop depth from the environment, falling back to 32, and maps a depth to
 * the matching SDL pixel format.
 */
#include "platform/sdl/display_depth.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace sdl {

int desktop_depth()
{
    const char* requested = std::getenv("OMBRIX_SDL_DEPTH");
    if (requested == nullptr || *requested == '\0') {
        return 32;
    }
    const std::string_view bits = requested;
    // The text must match exactly, so "016" or "16 " is refused like any other value.
    for (const int depth : {32, 24, 16, 15}) {
        if (bits == std::to_string(depth)) {
            return depth;
        }
    }
    // The variable is read on each call, so this flag keeps the warning from being repeated.
    static bool warned = false;
    if (!warned) {
        std::fprintf(stderr, "ombrix: OMBRIX_SDL_DEPTH=%s is not 32, 24, 16 or 15; using 32\n", requested);
        warned = true;
    }
    return 32;
}

Uint32 texture_format(int bits_per_pixel)
{
    switch (bits_per_pixel) {
    case 24:
        // BGR24 names bytes in memory order, blue first, the order in which a little-endian
        // machine stores the low three bytes of an RGB888 pixel.
        return SDL_PIXELFORMAT_BGR24;
    case 16:
        return SDL_PIXELFORMAT_RGB565;
    case 15:
        return SDL_PIXELFORMAT_RGB555;
    default:
        return SDL_PIXELFORMAT_RGB888;
    }
}

}  // namespace sdl
