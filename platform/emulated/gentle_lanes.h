// The gentle presentation's rows written once over "lanes" of signed 16-bit
// values, for each instruction set's vectors (gentle_kernels_*.cpp) and for
// single values (the tails and targets without vectors): gentle_channel
// (gentle_presentation.h) in lane operations every set has.
//
// The products are rounding high multiplies (mulhrs: (a * b + 16384) >> 15)
// of a difference and a share, the share as the set's share() makes it.
// A stage's step is the product, but one unit towards the target where it
// rounds to nothing: for a difference d and its product r (which lies
// between 0 and d), that is r clamped to [min(d, 1), max(d, -1)] taken the
// right way round, min(max(r, min(d, 1)), max(d, -1)). The second stage's
// sum can pass the 16 signed bits above the top (its lag term pulls it
// beyond the target), so it is taken with a saturating subtraction before
// it is kept within 0..kGentleTop; it never comes near the bottom of them.
//
// The shown levels then get the red floor (gentle_red_floor): a low multiply
// (mullo, the low 16 bits of the product) and a shift of the shown red, and
// the larger of that and green, and of that and blue. At 32 bits a vector
// holds whole pixels (B, G, R and a byte not shown, four lanes each), so each
// pixel's red is spread to its blue, green and red lanes and 0 put in the
// fourth (pixel_reds); red's own floor is never above red, and the floor of
// 0 is 0, so the larger of each lane and its floor changes only green and
// blue. 24-bit pixels do not line up with the lanes, so
// their rows get the floor over the levels just written, by vectors of bytes
// (gentle_bgr_floor.h) and the last pixels one by one.
//
// Everything here is in an unnamed namespace: each file that includes it
// compiles it for its own instruction set, and no copy may stand in for
// another's at link time.
#pragma once

#include <cstdint>

#include "platform/emulated/gentle_bgr_floor.h"
#include "platform/emulated/gentle_presentation.h"

namespace emulated {
namespace {

// One value: the same arithmetic, one lane at a time.
struct SingleLane {
    typedef int16_t V;
    static constexpr int kLanes = 1;

    static V splat(int16_t v) { return v; }
    static V share(int16_t v) { return v; }
    static V load(const int16_t* p) { return *p; }
    static void store(int16_t* p, V v) { *p = v; }
    // A byte as a stage's value of its level.
    static V load_level(const uint8_t* p) { return static_cast<V>(*p << kGentleLevelShift); }
    // Levels 0..255 as bytes.
    static void store_levels(uint8_t* p, V v) { *p = static_cast<uint8_t>(v); }
    static V load_word(const uint8_t* p) { return static_cast<V>(p[0] | (p[1] << 8)); }
    static void store_word(uint8_t* p, V v)
    {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    }
    static V add(V a, V b) { return static_cast<V>(a + b); }
    static V sub(V a, V b) { return static_cast<V>(a - b); }
    static V subs(V a, V b)
    {
        const int32_t d = int32_t{a} - b;
        return static_cast<V>(d > 32767 ? 32767 : d < -32768 ? -32768 : d);
    }
    static V mulhrs(V a, V b) { return static_cast<V>((int32_t{a} * b + 16384) >> 15); }
    static V mullo(V a, V b) { return static_cast<V>(int32_t{a} * b); }
    // A known multiplier, splatted; the vector sets keep it from the
    // compiler, which would make a multiply by it shifts and adds.
    static V factor(int16_t k) { return k; }
    // A stage's value in 0..kGentleTop rounded to a whole level
    // (gentle_level); with a rounding high multiply, that of 2^(15 - shift).
    static V level(V v) { return static_cast<V>((v + (1 << (kGentleLevelShift - 1))) >> kGentleLevelShift); }
    static V min(V a, V b) { return a < b ? a : b; }
    static V max(V a, V b) { return a > b ? a : b; }
    static V and_(V a, V b) { return static_cast<V>(a & b); }
    static V or_(V a, V b) { return static_cast<V>(a | b); }
    template <int n>
    static V shl(V v) { return static_cast<V>(static_cast<uint16_t>(v) << n); }
    template <int n>
    static V shr(V v) { return static_cast<V>(static_cast<uint16_t>(v) >> n); }
};

// A stage's move for the difference to its target (gentle_step).
template <class L>
inline typename L::V step(typename L::V difference, typename L::V share)
{
    const typename L::V rounded = L::mulhrs(difference, share);
    const typename L::V at_least = L::min(difference, L::splat(1));
    const typename L::V at_most = L::max(difference, L::splat(-1));
    return L::min(L::max(rounded, at_least), at_most);
}

// Both stages of a channel moved for the target (a level in the stages'
// units); the second stage's rounded level returned.
template <class L>
inline typename L::V channel(typename L::V target, int16_t* first, int16_t* second, typename L::V towards,
                             typename L::V lag)
{
    const typename L::V a = L::load(first);
    const typename L::V b = L::load(second);
    const typename L::V to_first = L::sub(target, a);
    L::store(first, L::add(a, step<L>(to_first, towards)));
    const typename L::V ahead = L::add(b, step<L>(L::sub(target, b), towards));
    const typename L::V moved = L::subs(ahead, L::mulhrs(to_first, lag));
    const typename L::V kept = L::min(L::max(moved, L::splat(0)), L::splat(kGentleTop));
    L::store(second, kept);
    return L::level(kept);
}

template <class L>
inline int bytes_from(int i, const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int count,
                      int16_t towards, int16_t lag)
{
    const typename L::V t = L::share(towards);
    const typename L::V l = L::share(lag);
    for (; i + L::kLanes <= count; i += L::kLanes) {
        L::store_levels(out + i, channel<L>(L::load_level(fresh + i), first + i, second + i, t, l));
    }
    return i;
}

template <class L>
void gentle_bytes(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int count, int16_t towards,
                  int16_t lag)
{
    const int done = bytes_from<L>(0, fresh, first, second, out, count, towards, lag);
    bytes_from<SingleLane>(done, fresh, first, second, out, count, towards, lag);
}

// The floor of green or blue for shown red levels (gentle_red_floor); k and c
// splatted.
template <class L>
inline typename L::V red_floor(typename L::V red, typename L::V k, typename L::V c)
{
    return L::template shr<8>(L::add(L::mullo(red, k), c));
}

// The red floor on whole pixels of levels as written: bytes B, G, R (and, at
// 32 bits, one not shown).
inline void floor_pixels(uint8_t* out, int pixels, int bytes_per_pixel)
{
    for (int x = 0; x < pixels; ++x, out += bytes_per_pixel) {
        const int32_t floor = gentle_red_floor(out[2], kGentleRedFloor8);
        out[0] = static_cast<uint8_t>(out[0] > floor ? out[0] : floor);
        out[1] = static_cast<uint8_t>(out[1] > floor ? out[1] : floor);
    }
}

// Whether no red level's floor is above it: the larger of red and its own
// floor is red.
constexpr bool floor_never_above_red()
{
    for (int32_t red = 0; red <= 255; ++red) {
        if (gentle_red_floor(red, kGentleRedFloor8) > red) {
            return false;
        }
    }
    return true;
}
static_assert(floor_never_above_red());

// 32-bit pixels, whole pixels a vector (the lanes a multiple of four).
template <class L>
inline int bgrx_from(int i, const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int count,
                     int16_t towards, int16_t lag)
{
    const typename L::V t = L::share(towards);
    const typename L::V l = L::share(lag);
    const typename L::V k = L::factor(static_cast<int16_t>(kGentleRedFloor8.k));
    const typename L::V c = L::splat(static_cast<int16_t>(kGentleRedFloor8.c));
    for (; i + L::kLanes <= count; i += L::kLanes) {
        const typename L::V shown = channel<L>(L::load_level(fresh + i), first + i, second + i, t, l);
        L::store_levels(out + i, L::max(shown, red_floor<L>(L::pixel_reds(shown), k, c)));
    }
    return i;
}

// A row of 32-bit pixels (`count` bytes): the vectors' whole pixels, then the
// rest a channel at a time and its pixels' floor.
template <class L>
void gentle_bgrx(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int count, int16_t towards,
                 int16_t lag)
{
    int done = 0;
    if constexpr (L::kLanes % 4 == 0) {
        done = bgrx_from<L>(0, fresh, first, second, out, count, towards, lag);
    }
    bytes_from<SingleLane>(done, fresh, first, second, out, count, towards, lag);
    floor_pixels(out + done, (count - done) / 4, 4);
}

// A row of 24-bit pixels (`count` bytes): every byte a channel, then the
// floor over the row just written, by vectors and the rest pixel by pixel.
// The floor waits for the whole row (still in the first-level cache): taken
// a few vectors at a time behind the channels, its loads overlap the
// channels' narrower stores just made, wait for them, and it was slower.
template <class L>
void gentle_bgr(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int count, int16_t towards,
                int16_t lag)
{
    gentle_bytes<L>(fresh, first, second, out, count, towards, lag);
    int done = 0;
    if constexpr (L::kLanes > 1) {
        done = floor_bgr_from<L>(out, count) / 3;
    }
    floor_pixels(out + 3 * done, count / 3 - done, 3);
}

// One channel of a 16-bit pixel: its level from the fresh word, its planes
// of stages moved, its rounded level returned.
template <class L, int kShift, int kBits>
inline typename L::V word_channel(typename L::V word, int16_t* first, int16_t* second, typename L::V towards,
                                  typename L::V lag)
{
    const typename L::V level = L::and_(L::template shr<kShift>(word), L::splat((1 << kBits) - 1));
    return channel<L>(L::template shl<kGentleLevelShift>(level), first, second, towards, lag);
}

template <class L, int kRedShift, int kGreenBits>
inline int words_from(int x, const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int pixels,
                      int16_t towards, int16_t lag)
{
    constexpr GentleRedFloor kGreenFloor = kGreenBits == 6 ? kGentleRedFloor565Green : kGentleRedFloor5;
    const typename L::V t = L::share(towards);
    const typename L::V l = L::share(lag);
    const typename L::V green_k = L::factor(static_cast<int16_t>(kGreenFloor.k));
    const typename L::V green_c = L::splat(static_cast<int16_t>(kGreenFloor.c));
    const typename L::V blue_k = L::factor(static_cast<int16_t>(kGentleRedFloor5.k));
    const typename L::V blue_c = L::splat(static_cast<int16_t>(kGentleRedFloor5.c));
    for (; x + L::kLanes <= pixels; x += L::kLanes) {
        const typename L::V word = L::load_word(fresh + 2 * x);
        const typename L::V red = word_channel<L, kRedShift, 5>(word, first + x, second + x, t, l);
        const typename L::V green =
            L::max(word_channel<L, 5, kGreenBits>(word, first + pixels + x, second + pixels + x, t, l),
                   red_floor<L>(red, green_k, green_c));
        const typename L::V blue =
            L::max(word_channel<L, 0, 5>(word, first + 2 * pixels + x, second + 2 * pixels + x, t, l),
                   red_floor<L>(red, blue_k, blue_c));
        L::store_word(out + 2 * x,
                      L::or_(L::or_(L::template shl<kRedShift>(red), L::template shl<5>(green)), blue));
    }
    return x;
}

template <class L, int kRedShift, int kGreenBits>
void gentle_words(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int pixels, int16_t towards,
                  int16_t lag)
{
    const int done = words_from<L, kRedShift, kGreenBits>(0, fresh, first, second, out, pixels, towards, lag);
    words_from<SingleLane, kRedShift, kGreenBits>(done, fresh, first, second, out, pixels, towards, lag);
}

template <class L>
void gentle_rgb565(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int pixels, int16_t towards,
                   int16_t lag)
{
    gentle_words<L, 11, 6>(fresh, first, second, out, pixels, towards, lag);
}

template <class L>
void gentle_rgb555(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int pixels, int16_t towards,
                   int16_t lag)
{
    gentle_words<L, 10, 5>(fresh, first, second, out, pixels, towards, lag);
}

}  // namespace
}  // namespace emulated
