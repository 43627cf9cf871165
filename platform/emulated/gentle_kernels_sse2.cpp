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
    static V share(int16_t v) { return splat(v); }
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
    // = 2h + (((l >> 14) + 1) >> 1), l taken unsigned (an average with 0).
    static V mulhrs(V a, V b)
    {
        const V high = _mm_mulhi_epi16(a, b);
        const V low = _mm_srli_epi16(_mm_mullo_epi16(a, b), 14);
        return _mm_add_epi16(_mm_add_epi16(high, high), _mm_avg_epu16(low, _mm_setzero_si128()));
    }
    static V mullo(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V level(V v)
    {
        return _mm_srli_epi16(_mm_add_epi16(v, splat(1 << (kGentleLevelShift - 1))), kGentleLevelShift);
    }
    static V factor(int16_t k)
    {
        V v = splat(k);
        asm("" : "+x"(v));
        return v;
    }
    // Each pixel's red (the third of its four lanes) in its first three, 0
    // in the fourth.
    static V pixel_reds(V v)
    {
        const V spread = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 2, 2, 2)), _MM_SHUFFLE(2, 2, 2, 2));
        return _mm_and_si128(spread, _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0));
    }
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

// Shares below a half (those of every present less than about 172 ms after
// the one before), doubled: the product of a difference and the doubled share, d * 2s, fits
// 32 bits, its high half is (d * s) >> 15 and the top bit of its low half is
// bit 14 of d * s, the rounding: four operations instead of six.
struct Sse2SmallShareLanes : Sse2Lanes {
    static constexpr int16_t kLeast = 16384;  // the least share that is not small

    static V share(int16_t v) { return splat(static_cast<int16_t>(2 * v)); }
    static V mulhrs(V a, V doubled)
    {
        return _mm_add_epi16(_mm_mulhi_epi16(a, doubled), _mm_srli_epi16(_mm_mullo_epi16(a, doubled), 15));
    }
};

typedef void Row(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int count, int16_t towards,
                 int16_t lag);

// A row by the small shares' lanes where both shares are small.
template <Row* small, Row* any>
void by_shares(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int count, int16_t towards,
               int16_t lag)
{
    const bool both_small = towards < Sse2SmallShareLanes::kLeast && lag < Sse2SmallShareLanes::kLeast;
    (both_small ? small : any)(fresh, first, second, out, count, towards, lag);
}

}  // namespace

extern const GentleKernels sse2_gentle_kernels = {
    "sse2",
    by_shares<gentle_bgrx<Sse2SmallShareLanes>, gentle_bgrx<Sse2Lanes>>,
    by_shares<gentle_bgr<Sse2SmallShareLanes>, gentle_bgr<Sse2Lanes>>,
    by_shares<gentle_rgb565<Sse2SmallShareLanes>, gentle_rgb565<Sse2Lanes>>,
    by_shares<gentle_rgb555<Sse2SmallShareLanes>, gentle_rgb555<Sse2Lanes>>,
};

}  // namespace emulated
