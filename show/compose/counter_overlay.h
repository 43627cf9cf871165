// The decimal frame counter at the bottom of the frame, toggled by Pause.
#pragma once

#include <cstdint>

#include "show/music/gains.h"

constexpr int kCounterPlaces = 33;
constexpr int32_t kCounterTop = 969;
constexpr int32_t kCounterRightCell = 1228;  // left column of place 0
constexpr int32_t kGlyphWidth = 38;
constexpr int32_t kGlyphHeight = 30;

struct FrameCounter {
    int32_t digits[kCounterPlaces];
    uint32_t gain;
};

extern FrameCounter frame_counter;

void update_counter_overlay(const FrameGains& gains);
void bump_counter(int32_t place);
