// The gentle way to watch: what reaches the backend is an exponential
// smoothing in time of the presented pictures, pixel by pixel, so flicker
// and jumps of brightness blend into slow changes. The program and its
// surfaces are untouched; only the picture handed to Backend::present
// differs. Off unless an entry point switches it on.
//
// The smoothing is defined in milliseconds of the program's own clock (its
// latest timeGetTime reading before each present), so it looks the same at
// every frame rate and repeats exactly on a virtual clock. Every channel of
// every pixel passes two first-order stages in series, each with the same
// time constant: the first follows the presented pictures, the second
// follows the first, and the second is what is shown. One stage alone
// passes the fast wander of the frames' random coin at 3 to 10 Hz far more
// (its output moves in a jagged line, so a colour that sits on a threshold,
// such as the edge of saturated red, crosses it many times a second); two
// in series cut it by the square and move in a smooth curve, for the same
// response to a change.
//
// The two stages are updated as they would move in continuous time while
// the picture stays as presented until the next present, so a change comes
// through alike at every frame rate. After h ms, with the stage's time
// constant T, e = exp(-h/T), x the new picture and a, b the stages:
//   a' = a + (x - a)(1 - e)
//   b' = b + (x - b)(1 - e) - (x - a)(h/T)e
//
// In integers only, the same on every build and easy to run 8 or 16
// channels at a time: each stage holds a channel in 1/128 of a level (16
// bits; differences fit 16 signed bits), the two shares are Q15 numbers
// worked out once a present, and every product is a product of 16-bit
// numbers rounded as the processors' rounding high multiplies round (SSSE3
// pmulhrsw, NEON vqrdmulh, WebAssembly i16x8.q15mulr_sat_s). The shown
// level is the second stage rounded to whole levels. The rows are
// gentle_kernels.h's, built for each instruction set; the inline functions
// below are the filter's scalar definition that every set of rows matches.
//
// What is shown is never a saturated red. The stages blend the show's red
// and grey pictures into colours that can sit on the edge of saturation,
// R / (R + G + B) = 0.8 in linear light, and the strict reading of red
// flashes (broadcast checks: only saturated red pixels count, the rest 0)
// jumps there however little the picture moves. So each shown pixel's green
// and blue are raised to at least a floor worked out from its shown red,
// (red * k + c) >> 8, that keeps the pixel on the unsaturated side of the
// line in the flash analysis' own reading (linear light in 1/65535, 8-bit
// levels as the capture widens 5- and 6-bit ones): each floor alone has
// more than an eighth of red's light, so the two have more than a quarter.
// Red is left as it is and black stays black. The stages do not see the
// floor. The cost: the reddest moments are shown paler, full red as
// (255, 100, 100) at 32 and 24 bits ((31, 25, 13) at 5-6-5, (31, 13, 13) at
// 5-5-5); a pixel whose green and blue are both at least about two fifths of
// its red (more for the darkest reds) passes unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/emulated/backend.h"

namespace emulated {

// Time constant of each stage. A change comes through to half its size in
// 420 ms and to 63 % in 537 ms (32 frames at 60 frames per second), at
// every frame rate.
constexpr uint32_t kGentleStageTimeConstantMs = 250;
constexpr uint32_t kGentleResponseMs = 537;  // to 1 - 1/e of a step

// One level in a stage's units, and the highest a stage holds.
constexpr int kGentleLevelShift = 7;
constexpr int32_t kGentleTop = 255 << kGentleLevelShift;

// The shares of one present after `elapsed_ms`, in 1/32768 (Q15), for the
// stage's time constant T and e = (1 - 1/T)^ms (the decay in integer steps
// of one millisecond): towards = 1 - e, lag = (ms/T) e. towards is at most
// 32767 (a whole Q15 one does not fit 16 signed bits); after about 16 time
// constants the old picture is gone.
struct GentleShares {
    int32_t towards = 0;
    int32_t lag = 0;
};
GentleShares gentle_shares(uint32_t elapsed_ms);

// difference * share / 32768 rounded to the nearest, halves upwards: what
// a rounding high multiply gives, ((d * s + 16384) >> 15) for d within
// +-32767 and s within 0..32767.
inline int32_t gentle_product(int32_t difference, int32_t share)
{
    return (difference * share + 16384) >> 15;
}

// A stage's move towards its target: the product, but one unit towards the
// target where it rounds to nothing and the difference is not nothing, so
// a still picture is reached to the last bit. Never overshoots.
inline int32_t gentle_step(int32_t difference, int32_t share)
{
    const int32_t rounded = gentle_product(difference, share);
    const int32_t sign = (difference > 0) - (difference < 0);
    return rounded + (rounded == 0 ? sign : 0);
}

// One channel: the stages a, b moved for the fresh level's target x (both in
// 1/128 of a level); b kept within 0..kGentleTop.
inline void gentle_channel(int32_t target, int16_t& first, int16_t& second, const GentleShares& shares)
{
    const int32_t to_first = target - first;
    const int32_t moved = second + gentle_step(target - second, shares.towards) - gentle_product(to_first, shares.lag);
    first = static_cast<int16_t>(first + gentle_step(to_first, shares.towards));
    second = static_cast<int16_t>(moved < 0 ? 0 : moved > kGentleTop ? kGentleTop : moved);
}

// A stage's value as a whole level, rounded.
inline int32_t gentle_level(int32_t stage)
{
    return (stage + (1 << (kGentleLevelShift - 1))) >> kGentleLevelShift;
}

// A floor for green or blue from a shown red level, in that channel's own
// levels: (red * k + c) >> 8. c is below 256, so red 0 has none; the largest
// product fits 16 bits, as the rows multiply.
struct GentleRedFloor {
    int32_t k;
    int32_t c;
};
// The least k, and then c, for which the floor alone has more than an eighth
// of red's linear light at every red level of the layout.
constexpr GentleRedFloor kGentleRedFloor8 = {100, 156};         // 24 and 32 bits, green and blue
constexpr GentleRedFloor kGentleRedFloor565Green = {200, 232};  // 6-bit green under 5-bit red
constexpr GentleRedFloor kGentleRedFloor5 = {100, 228};         // 5-bit blue, and 5-5-5's green

constexpr int32_t gentle_red_floor(int32_t red, const GentleRedFloor& floor)
{
    return (red * floor.k + floor.c) >> 8;
}

static_assert(gentle_red_floor(0, kGentleRedFloor8) == 0 && gentle_red_floor(0, kGentleRedFloor565Green) == 0 &&
              gentle_red_floor(0, kGentleRedFloor5) == 0);
static_assert(gentle_red_floor(255, kGentleRedFloor8) <= 255 && gentle_red_floor(31, kGentleRedFloor565Green) <= 63 &&
              gentle_red_floor(31, kGentleRedFloor5) <= 31);

// The smoothed pictures of one sequence of presents. Its buffers are sized by
// the first picture and again only when the picture's size or depth changes
// (which starts the smoothing afresh).
class GentleSmoothing {
public:
    // The picture to show for `region` of `pixels`, presented at now_ms: a
    // picture of the region's size (its region is returned in shown_region).
    // The first picture passes as it is, but for the red floor. Valid until
    // the next call.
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
    // The stages, row_channels_ a row (16-bit pixels: three planes of a
    // row's width, red, green, blue, as gentle_kernels.h keeps them).
    std::vector<int16_t> first_;   // the first stage
    std::vector<int16_t> second_;  // the second stage, what is shown
    std::vector<uint8_t> out_;
    // Per row: both stages and the shown row are all 0, so a black fresh row
    // leaves them so without being worked through.
    std::vector<uint8_t> dark_;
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
