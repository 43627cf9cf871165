// The depth of the simulated desktop: 32 bits, or what OMBRIX_SDL_DEPTH asks
// for (24, 16 or 15), so the program's converter for that depth runs for real.
#pragma once

#include <SDL.h>

namespace sdl {

// Read from the environment each time.
int desktop_depth();
// The SDL texture format of surface pixels of that depth.
Uint32 texture_format(int bits_per_pixel);

}  // namespace sdl
