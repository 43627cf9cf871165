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

    static V splat(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static V load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(uint16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    // Eight bytes into the lanes' high bytes, 0x80 in their low bytes.
    static V load_level(const uint8_t* p)
    {
        return _mm_unpacklo_epi8(_mm_set1_epi8(static_cast<char>(0x80)),
                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    static void store_high_byte(uint8_t* p, V v)
    {
        const V high = _mm_srli_epi16(v, 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(high, high));
    }
    static V load_word(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store_word(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V add(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub(V a, V b) { return _mm_sub_epi16(a, b); }
    static V subs(V a, V b) { return _mm_subs_epu16(a, b); }
    static V mulhi(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static V and_(V a, V b) { return _mm_and_si128(a, b); }
    static V or_(V a, V b) { return _mm_or_si128(a, b); }
    template <int n>
    static V shl(V v) { return _mm_slli_epi16(v, n); }
    template <int n>
    static V shr(V v) { return _mm_srli_epi16(v, n); }
};

}  // namespace

extern const GentleKernels sse2_gentle_kernels = {"sse2", gentle_bytes<Sse2Lanes>, gentle_rgb565<Sse2Lanes>,
                                                  gentle_rgb555<Sse2Lanes>};

}  // namespace emulated
