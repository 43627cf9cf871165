// The gentle presentation's rows written once over "lanes" of 16-bit values,
// for each instruction set's vectors (gentle_kernels_*.cpp) and for single
// values (the tails and targets without vectors). All arithmetic is on
// unsigned 16-bit lanes: the filter's exact step in two high-half multiplies.
//
// With d the distance from the shown channel to the fresh level (both in
// 1/256 of a level) and w the new picture's share in 1/32768, the filter
// moves by ceil(d * w / 32768) towards the fresh level. For w2 = 2w (65535 for
// a whole step, which gives the same ceiling for every d below 65536) and
// remain = 65536 - w2, that move is d - floor(d * remain / 65536): the new
// shown channel is the fresh level less (when rising) or plus (when falling)
// the high half of d * remain. Rising and falling distances are each taken
// with a saturating subtraction, one of them zero.
//
// Everything here is in an unnamed namespace: each file that includes it
// compiles it for its own instruction set, and no copy may stand in for
// another's at link time.
#pragma once

#include <cstdint>

namespace emulated {
namespace {

// One value: the same arithmetic, one lane at a time.
struct SingleLane {
    typedef uint16_t V;
    static constexpr int kLanes = 1;

    static V splat(uint16_t v) { return v; }
    static V load(const uint16_t* p) { return *p; }
    static void store(uint16_t* p, V v) { *p = v; }
    // A byte as a level in 1/256 with the rounding 128 added.
    static V load_level(const uint8_t* p) { return static_cast<V>((*p << 8) | 0x80); }
    static void store_high_byte(uint8_t* p, V v) { *p = static_cast<uint8_t>(v >> 8); }
    static V load_word(const uint8_t* p) { return static_cast<V>(p[0] | (p[1] << 8)); }
    static void store_word(uint8_t* p, V v)
    {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
    static V add(V a, V b) { return static_cast<V>(a + b); }
    static V sub(V a, V b) { return static_cast<V>(a - b); }
    static V subs(V a, V b) { return a > b ? static_cast<V>(a - b) : 0; }
    static V mulhi(V a, V b) { return static_cast<V>((uint32_t{a} * b) >> 16); }
    static V and_(V a, V b) { return a & b; }
    static V or_(V a, V b) { return a | b; }
    template <int n>
    static V shl(V v) { return static_cast<V>(v << n); }
    template <int n>
    static V shr(V v) { return static_cast<V>(v >> n); }
};

// The shown channel moved towards the fresh one (both level * 256 + 128).
template <class L>
inline typename L::V approach(typename L::V shown, typename L::V fresh, typename L::V remain)
{
    const typename L::V rising = L::mulhi(L::subs(fresh, shown), remain);
    const typename L::V falling = L::mulhi(L::subs(shown, fresh), remain);
    return L::add(L::sub(fresh, rising), falling);
}

template <class L>
inline int bytes_from(int i, const uint8_t* fresh, uint16_t* shown, uint8_t* out, int count, uint16_t remain)
{
    const typename L::V r = L::splat(remain);
    for (; i + L::kLanes <= count; i += L::kLanes) {
        const typename L::V next = approach<L>(L::load(shown + i), L::load_level(fresh + i), r);
        L::store(shown + i, next);
        L::store_high_byte(out + i, next);
    }
    return i;
}

template <class L>
void gentle_bytes(const uint8_t* fresh, uint16_t* shown, uint8_t* out, int count, uint16_t remain)
{
    const int done = bytes_from<L>(0, fresh, shown, out, count, remain);
    bytes_from<SingleLane>(done, fresh, shown, out, count, remain);
}

// One channel of a 16-bit pixel: its level from the fresh word, its plane of
// shown values moved, its rounded level placed in the word written.
template <class L, int kShift, int kBits>
inline typename L::V channel(typename L::V word, uint16_t* plane, typename L::V remain, typename L::V out)
{
    typename L::V placed;
    if constexpr (kShift >= 8) {
        placed = L::template shr<kShift - 8>(word);
    } else {
        placed = L::template shl<8 - kShift>(word);
    }
    const typename L::V level = L::or_(L::and_(placed, L::splat(((1 << kBits) - 1) << 8)), L::splat(0x80));
    const typename L::V next = approach<L>(L::load(plane), level, remain);
    L::store(plane, next);
    return L::or_(out, L::template shl<kShift>(L::template shr<8>(next)));
}

template <class L, int kRedShift, int kGreenBits>
inline int words_from(int x, const uint8_t* fresh, uint16_t* shown, uint8_t* out, int pixels, uint16_t remain)
{
    const typename L::V r = L::splat(remain);
    uint16_t* red = shown;
    uint16_t* green = shown + pixels;
    uint16_t* blue = shown + 2 * pixels;
    for (; x + L::kLanes <= pixels; x += L::kLanes) {
        const typename L::V word = L::load_word(fresh + 2 * x);
        typename L::V result = channel<L, kRedShift, 5>(word, red + x, r, L::splat(0));
        result = channel<L, 5, kGreenBits>(word, green + x, r, result);
        result = channel<L, 0, 5>(word, blue + x, r, result);
        L::store_word(out + 2 * x, result);
    }
    return x;
}

template <class L, int kRedShift, int kGreenBits>
void gentle_words(const uint8_t* fresh, uint16_t* shown, uint8_t* out, int pixels, uint16_t remain)
{
    const int done = words_from<L, kRedShift, kGreenBits>(0, fresh, shown, out, pixels, remain);
    words_from<SingleLane, kRedShift, kGreenBits>(done, fresh, shown, out, pixels, remain);
}

template <class L>
void gentle_rgb565(const uint8_t* fresh, uint16_t* shown, uint8_t* out, int pixels, uint16_t remain)
{
    gentle_words<L, 11, 6>(fresh, shown, out, pixels, remain);
}

template <class L>
void gentle_rgb555(const uint8_t* fresh, uint16_t* shown, uint8_t* out, int pixels, uint16_t remain)
{
    gentle_words<L, 10, 5>(fresh, shown, out, pixels, remain);
}

}  // namespace
}  // namespace emulated
