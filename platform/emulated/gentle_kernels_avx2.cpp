// The gentle presentation's rows on AVX2: sixteen 16-bit lanes. Compiled with
// -mavx2 (platform/emulated/CMakeLists.txt); run only where the processor has it.
#include <immintrin.h>

#include "platform/emulated/gentle_kernels.h"
#include "platform/emulated/gentle_lanes.h"

namespace emulated {
namespace {

struct Avx2Lanes {
    typedef __m256i V;
    static constexpr int kLanes = 16;

    static V splat(int16_t v) { return _mm256_set1_epi16(v); }
    static V share(int16_t v) { return splat(v); }
    static V load(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(int16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // Sixteen bytes widened to lanes and moved to the stages' units.
    static V load_level(const uint8_t* p)
    {
        const V bytes = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        return _mm256_slli_epi16(bytes, kGentleLevelShift);
    }
    static void store_levels(uint8_t* p, V v)
    {
        const __m128i bytes = _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), bytes);
    }
    static V load_word(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store_word(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V add(V a, V b) { return _mm256_add_epi16(a, b); }
    static V sub(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V subs(V a, V b) { return _mm256_subs_epi16(a, b); }
    static V mulhrs(V a, V b) { return _mm256_mulhrs_epi16(a, b); }
    static V level(V v) { return mulhrs(v, splat(1 << (15 - kGentleLevelShift))); }
    static V mullo(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V factor(int16_t k)
    {
        V v = splat(k);
        asm("" : "+x"(v));
        return v;
    }
    // Each pixel's red (the third of its four lanes) in its first three, 0
    // in the fourth: one byte shuffle within each half, which holds whole
    // pixels.
    static V pixel_reds(V v)
    {
        const __m128i half = _mm_setr_epi8(4, 5, 4, 5, 4, 5, -128, -128, 12, 13, 12, 13, 12, 13, -128, -128);
        return _mm256_shuffle_epi8(v, _mm256_broadcastsi128_si256(half));
    }
    // Each lane's low or high byte (unsigned) times k (below 128), in the
    // lane: the sum of the lane's bytes times k and 0.
    template <int k>
    static V mul_low_bytes(V v) { return _mm256_maddubs_epi16(v, _mm256_set1_epi16(k)); }
    template <int k>
    static V mul_high_bytes(V v) { return _mm256_maddubs_epi16(v, _mm256_set1_epi16(k << 8)); }
    static V min(V a, V b) { return _mm256_min_epi16(a, b); }
    static V max(V a, V b) { return _mm256_max_epi16(a, b); }
    // The larger of each pair of bytes, taken unsigned.
    static V max_bytes(V a, V b) { return _mm256_max_epu8(a, b); }
    static V and_(V a, V b) { return _mm256_and_si256(a, b); }
    static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    template <int n>
    static V shl(V v) { return _mm256_slli_epi16(v, n); }
    template <int n>
    static V shr(V v) { return _mm256_srli_epi16(v, n); }
};

}  // namespace

extern const GentleKernels avx2_gentle_kernels = {"avx2", gentle_bgrx<Avx2Lanes>, gentle_bgr<Avx2Lanes>,
                                                  gentle_rgb565<Avx2Lanes>, gentle_rgb555<Avx2Lanes>};

}  // namespace emulated
