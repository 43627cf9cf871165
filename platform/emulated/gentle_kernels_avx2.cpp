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

    static V splat(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static V load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(uint16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // Sixteen bytes into the lanes' high bytes, 0x80 in their low bytes.
    static V load_level(const uint8_t* p)
    {
        const V bytes = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        return _mm256_or_si256(_mm256_slli_epi16(bytes, 8), _mm256_set1_epi16(0x80));
    }
    // The high bytes gathered in each 128-bit half, then the halves' first
    // eight bytes side by side.
    static void store_high_byte(uint8_t* p, V v)
    {
        const V odd = _mm256_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                       1, 3, 5, 7, 9, 11, 13, 15, 0, 0, 0, 0, 0, 0, 0, 0);
        const V gathered = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, odd), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(gathered));
    }
    static V load_word(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store_word(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V add(V a, V b) { return _mm256_add_epi16(a, b); }
    static V sub(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V subs(V a, V b) { return _mm256_subs_epu16(a, b); }
    static V mulhi(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V and_(V a, V b) { return _mm256_and_si256(a, b); }
    static V or_(V a, V b) { return _mm256_or_si256(a, b); }
    template <int n>
    static V shl(V v) { return _mm256_slli_epi16(v, n); }
    template <int n>
    static V shr(V v) { return _mm256_srli_epi16(v, n); }
};

}  // namespace

extern const GentleKernels avx2_gentle_kernels = {"avx2", gentle_bytes<Avx2Lanes>, gentle_rgb565<Avx2Lanes>,
                                                  gentle_rgb555<Avx2Lanes>};

}  // namespace emulated
