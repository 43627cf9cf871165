// The gentle way to watch: what reaches the backend is an exponential
// smoothing in time of the presented pictures, pixel by pixel, so flicker
// and jumps of brightness blend into slow changes. The program and its
// surfaces are untouched; only the picture handed to Backend::present
// differs. Off unless an entry point switches it on.
//
// The smoothing is defined in milliseconds of the program's own clock (its
// latest timeGetTime reading before each present), so it looks the same at
// every frame rate and repeats exactly on a virtual clock. Each present moves
// every channel of what is shown towards the new picture by the share
// gentle_weight(elapsed) of the way, rounded towards the new picture's level
// (so that a still picture is reached exactly); the shown value is kept to
// 1/256 of a level between presents and shown rounded to whole levels, in
// integers only, so every platform shows the same pixels. The rows are
// gentle_kernels.h's, built for each instruction set.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/emulated/backend.h"

namespace emulated {

// Time constant of the smoothing: after this long a change has come through
// to 1 - 1/e (63 %) of its size. 32 frames at 60 frames per second.
constexpr uint32_t kGentleTimeConstantMs = 533;
// The new picture's share after `elapsed_ms`, in 1/32768: 1 - (1 - 1/T)^ms
// for the time constant T, computed by integer steps of one millisecond; a
// picture shown after five time constants or more replaces the old one.
constexpr int kGentleWeightOne = 32768;
int gentle_weight(uint32_t elapsed_ms);

// The smoothed pictures of one sequence of presents. Its buffers are sized by
// the first picture and again only when the picture's size or depth changes
// (which starts the smoothing afresh).
class GentleSmoothing {
public:
    // The picture to show for `region` of `pixels`, presented at now_ms: a
    // picture of the region's size (its region is returned in shown_region).
    // The first picture passes as it is. Valid until the next call.
    Pixels smooth(const Pixels& pixels, const Rect& region, uint32_t now_ms, Rect& shown_region);
    // Forgets what was shown: the next picture starts afresh.
    void restart() { width_ = 0; }

private:
    void start(const Pixels& pixels, const Rect& region);

    int width_ = 0;
    int height_ = 0;
    int bits_per_pixel_ = 0;
    int row_bytes_ = 0;
    int row_channels_ = 0;
    uint32_t last_ms_ = 0;
    std::vector<uint16_t> shown_;
    std::vector<uint8_t> out_;
};

// Switches gentle presentation on or off for every present from now on (the
// next picture starts the smoothing afresh).
void set_gentle_presentation(bool on);

// The emulated core's side: the program read its clock; a surface shows a
// picture (through the smoothing when it is on); the backend changed.
void note_clock_reading(uint32_t now_ms);
void present_on_backend(int window, const Pixels& pixels, const Rect& region);
void restart_gentle_presentation();

}  // namespace emulated
