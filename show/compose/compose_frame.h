// Draws the 800 x 564 panorama window of one frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "show/music/gains.h"

constexpr int32_t kWindowTop = 247;
constexpr int32_t kWindowLeft = 241;
constexpr int32_t kWindowWidth = 800;
constexpr int32_t kWindowHeight = 564;

// Where one frame's window is read: window row r shows columns 0 to split - 1
// from current + r * stride on and columns split to 799 from
// next + r * next_stride on.
struct WindowReads {
    const uint32_t* current;
    ptrdiff_t stride;
    const uint32_t* next;
    ptrdiff_t next_stride;
    int32_t split;
};

// scroll_offset at most 0; coin 1 grey, 0 red. Reads current slot, next slot
// and slide time from show_state and the widths from the playlist.
WindowReads window_reads(int32_t scroll_offset, int32_t coin);

void compose_frame(int32_t scroll_offset, int32_t coin, const FrameGains& gains);
