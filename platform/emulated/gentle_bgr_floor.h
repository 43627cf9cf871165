// The red floor (gentle_red_floor) over a row of 24-bit pixels as the
// gentle rows wrote it, a vector of bytes at a time, for gentle_lanes.h's
// vector lanes (whose load_word and store_word move a whole vector of bytes).
//
// The bytes B, G, R of a pixel do not line up with the 16-bit lanes, so the
// floor is worked out byte by byte from three loads: for the vector at byte
// p, the red of a green byte at j is at j + 1 and that of a blue byte at
// j + 2, so red is the load at p + 1 where the greens are and the load at
// p + 2 where the blues are, and nothing where the reds are (whose floor is
// then 0, leaving red as it is). Each 16-bit lane holds two such bytes,
// each multiplied by k on its own in the lane (mul_low_bytes,
// mul_high_bytes) and c added: the low byte's floor is that sum shifted
// down by 8, the high byte's the same sum kept to its high byte, where the
// floor stands shifted up by 8. The larger of each byte and its floor is
// stored. (Each set multiplies bytes its own way: a low multiply by a known
// k, as mullo is, the compiler makes into shifts and adds, which cost more.)
//
// The places repeat every three bytes and a vector's bytes are not a
// multiple of three, so the loop takes three vectors at a time, each with
// its own masks. A vector reads two bytes past its own, so the vectors stop
// two bytes before the row's end; one more vector, on a pixel's start,
// overlaps the last ones (the floor of a floored pixel is the same) to come
// as near the end as it can, and the caller floors the pixels left.
#pragma once

#include <cstdint>

#include "platform/emulated/gentle_presentation.h"

namespace emulated {
namespace {

// Where the greens and the blues are in the bytes of 24-bit pixels: 0xFF at
// each, from a pixel's start; a vector starting `phase` bytes into a pixel
// takes its masks from there. Long enough for the widest vector, 64 bytes.
struct PixelPlaces {
    uint8_t green[64 + 2];
    uint8_t blue[64 + 2];
};

constexpr PixelPlaces pixel_places()
{
    PixelPlaces places = {};
    for (int j = 0; j < 64 + 2; ++j) {
        places.green[j] = j % 3 == 1 ? 0xFF : 0;
        places.blue[j] = j % 3 == 0 ? 0xFF : 0;
    }
    return places;
}

constexpr PixelPlaces kPixelPlaces = pixel_places();

// The products are of bytes and a k below 128 (a signed byte for the
// multiplies of unsigned by signed bytes), and the sums with c stay below
// 32768.
static_assert(kGentleRedFloor8.k < 128 && kGentleRedFloor8.c < 256 &&
              255 * kGentleRedFloor8.k + kGentleRedFloor8.c < 32768);

// The floor of one vector of bytes at p, whose greens and blues `green` and
// `blue` mark.
template <class L>
inline void floor_bgr_vector(uint8_t* p, typename L::V green, typename L::V blue, typename L::V c,
                             typename L::V high_byte)
{
    const typename L::V red = L::or_(L::and_(L::load_word(p + 1), green), L::and_(L::load_word(p + 2), blue));
    const typename L::V low = L::template shr<8>(L::add(L::template mul_low_bytes<kGentleRedFloor8.k>(red), c));
    const typename L::V high = L::and_(L::add(L::template mul_high_bytes<kGentleRedFloor8.k>(red), c), high_byte);
    L::store_word(p, L::max_bytes(L::load_word(p), L::or_(low, high)));
}

// The floor over the first bytes of a row of `count` bytes (whole 24-bit
// pixels) by vectors; returns the byte they reached, from whose pixel on the
// row still needs its floor.
template <class L>
inline int floor_bgr_from(uint8_t* out, int count)
{
    constexpr int kBytes = 2 * L::kLanes;
    static_assert(kBytes <= 64, "PixelPlaces holds the masks of vectors of up to 64 bytes");
    const typename L::V c = L::splat(static_cast<int16_t>(kGentleRedFloor8.c));
    const typename L::V high_byte = L::splat(static_cast<int16_t>(0xFF00));
    typename L::V green[3], blue[3];
    for (int q = 0; q < 3; ++q) {
        green[q] = L::load_word(kPixelPlaces.green + q * kBytes % 3);
        blue[q] = L::load_word(kPixelPlaces.blue + q * kBytes % 3);
    }
    int p = 0;
    for (; p + 3 * kBytes + 2 <= count; p += 3 * kBytes) {
        floor_bgr_vector<L>(out + p, green[0], blue[0], c, high_byte);
        floor_bgr_vector<L>(out + p + kBytes, green[1], blue[1], c, high_byte);
        floor_bgr_vector<L>(out + p + 2 * kBytes, green[2], blue[2], c, high_byte);
    }
    for (int q = 0; p + kBytes + 2 <= count; p += kBytes, ++q) {
        floor_bgr_vector<L>(out + p, green[q], blue[q], c, high_byte);
    }
    if (count < kBytes + 2) {
        return p;
    }
    const int last = (count - kBytes - 2) / 3 * 3;
    if (last + kBytes <= p) {
        return p;
    }
    floor_bgr_vector<L>(out + last, green[0], blue[0], c, high_byte);
    return last + kBytes;
}

}  // namespace
}  // namespace emulated
