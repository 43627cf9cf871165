// Draws the 800 x 564 panorama window of one frame.
#pragma once

#include <cstdint>

#include "show/music/gains.h"

constexpr int32_t kWindowTop = 247;
constexpr int32_t kWindowLeft = 241;
constexpr int32_t kWindowWidth = 800;
constexpr int32_t kWindowHeight = 564;

// scroll_offset at most 0; coin 1 grey, 0 red. Reads current slot, next slot
// and slide time from show_state and the widths from the playlist.
void compose_frame(int32_t scroll_offset, int32_t coin, const FrameGains& gains);
