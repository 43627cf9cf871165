// The composed frame: 1280 x 1024 pixels of 0x00RRGGBB, never cleared.
#pragma once

#include <cstdint>

#include "show/run/show_state.h"

// On a cache line: each frame row starts one (5,120 bytes a row), whatever
// else the program is linked with, so the converters read whole lines and
// the window's rows sit at the same place in their lines in every build.
struct alignas(64) FrameBuffer {
    uint32_t pixels[kFrameWidth * kFrameHeight];
};

extern FrameBuffer frame_buffer;
