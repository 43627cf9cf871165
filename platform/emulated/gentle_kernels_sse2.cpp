// The gentle presentation's rows on SSE2 (the x86-64 baseline): eight 16-bit
// lanes.
#include <emmintrin.h>

#include "platform/emulated/gentle_kernels.h"
#include "platform/emulated/gentle_lanes.h"

namespace emulated {
namespace {

struct Sse2Lanes {
    typedef __m128i V;
    static constexpr int kLanes = 8;

    static V splat(int16_t v) { return _mm_set1_epi16(v); }
    static V load(const int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(int16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    // Eight bytes widened to lanes and moved to the stages' units.
    static V load_level(const uint8_t* p)
    {
        const V bytes = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
        return _mm_slli_epi16(bytes, kGentleLevelShift);
    }
    static void store_levels(uint8_t* p, V v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(v, v)); }
    static V load_word(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store_word(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V add(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub(V a, V b) { return _mm_sub_epi16(a, b); }
    static V subs(V a, V b) { return _mm_subs_epi16(a, b); }
    // SSE2 has no pmulhrsw: with the product p = a * b in 32 bits, high half
    // h and low half l, (p + 16384) >> 15 = ((p >> 14) + 1) >> 1
    // = 2h + (((l >> 14) + 1) >> 1), l taken unsigned.
    static V mulhrs(V a, V b)
    {
        const V high = _mm_mulhi_epi16(a, b);
        const V low = _mm_srli_epi16(_mm_mullo_epi16(a, b), 14);
        return _mm_add_epi16(_mm_add_epi16(high, high), _mm_srli_epi16(_mm_add_epi16(low, _mm_set1_epi16(1)), 1));
    }
    static V mullo(V a, V b) { return _mm_mullo_epi16(a, b); }
    // Each pixel's red (the third of its four lanes) in all four.
    static V spread_red(V v)
    {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 2, 2, 2)), _MM_SHUFFLE(2, 2, 2, 2));
    }
    // The four lanes of a pixel, for every pixel.
    static V pixel_lanes(int16_t b, int16_t g, int16_t r, int16_t x) { return _mm_setr_epi16(b, g, r, x, b, g, r, x); }
    // Each lane's low or high byte (unsigned) times k (below 128), in the
    // lane: with the byte moved to the top, the high half of its product
    // with k << 8.
    template <int k>
    static V mul_low_bytes(V v) { return _mm_mulhi_epu16(_mm_slli_epi16(v, 8), _mm_set1_epi16(k << 8)); }
    template <int k>
    static V mul_high_bytes(V v)
    {
        return _mm_mulhi_epu16(_mm_and_si128(v, _mm_set1_epi16(static_cast<int16_t>(0xFF00))), _mm_set1_epi16(k << 8));
    }
    static V min(V a, V b) { return _mm_min_epi16(a, b); }
    static V max(V a, V b) { return _mm_max_epi16(a, b); }
    // The larger of each pair of bytes, taken unsigned.
    static V max_bytes(V a, V b) { return _mm_max_epu8(a, b); }
    static V and_(V a, V b) { return _mm_and_si128(a, b); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    template <int n>
    static V shl(V v) { return _mm_slli_epi16(v, n); }
    template <int n>
    static V shr(V v) { return _mm_srli_epi16(v, n); }
};

}  // namespace

extern const GentleKernels sse2_gentle_kernels = {"sse2", gentle_bgrx<Sse2Lanes>, gentle_bgr<Sse2Lanes>,
                                                  gentle_rgb565<Sse2Lanes>, gentle_rgb555<Sse2Lanes>};

}  // namespace emulated
