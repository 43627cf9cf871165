// The composed frame: 1280 x 1024 pixels of 0x00RRGGBB, never cleared.
#pragma once

#include <cstdint>

#include "show/run/show_state.h"

struct FrameBuffer {
    uint32_t pixels[kFrameWidth * kFrameHeight];
};

extern FrameBuffer frame_buffer;
