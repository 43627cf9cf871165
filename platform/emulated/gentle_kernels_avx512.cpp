// The gentle presentation's rows on AVX-512 (with its byte and word
// instructions, BW): thirty-two 16-bit lanes. Compiled with -mavx512bw
// (platform/emulated/CMakeLists.txt); run only where the processor has it.
#include <immintrin.h>

#include "platform/emulated/gentle_kernels.h"
#include "platform/emulated/gentle_lanes.h"

namespace emulated {
namespace {

struct Avx512Lanes {
    typedef __m512i V;
    static constexpr int kLanes = 32;

    static V splat(int16_t v) { return _mm512_set1_epi16(v); }
    static V share(int16_t v) { return splat(v); }
    static V load(const int16_t* p) { return _mm512_loadu_si512(p); }
    static void store(int16_t* p, V v) { _mm512_storeu_si512(p, v); }
    // Thirty-two bytes widened to lanes and moved to the stages' units.
    static V load_level(const uint8_t* p)
    {
        const V bytes = _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
        return _mm512_slli_epi16(bytes, kGentleLevelShift);
    }
    static void store_levels(uint8_t* p, V v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_maskz_cvtepi16_epi8(~__mmask32{0}, v));
    }
    static V load_word(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static void store_word(uint8_t* p, V v) { _mm512_storeu_si512(p, v); }
    static V add(V a, V b) { return _mm512_add_epi16(a, b); }
    static V sub(V a, V b) { return _mm512_sub_epi16(a, b); }
    static V subs(V a, V b) { return _mm512_subs_epi16(a, b); }
    static V mulhrs(V a, V b) { return _mm512_mulhrs_epi16(a, b); }
    static V level(V v) { return mulhrs(v, splat(1 << (15 - kGentleLevelShift))); }
    static V mullo(V a, V b) { return _mm512_mullo_epi16(a, b); }
    static V factor(int16_t k)
    {
        V v = splat(k);
        asm("" : "+v"(v));
        return v;
    }
    // Each pixel's red (the third of its four lanes) in its first three, 0
    // in the fourth: one byte shuffle within each quarter, which holds whole
    // pixels.
    static V pixel_reds(V v)
    {
        return _mm512_shuffle_epi8(v, _mm512_set4_epi32(static_cast<int>(0x80800D0C), 0x0D0C0D0C,
                                                        static_cast<int>(0x80800504), 0x05040504));
    }
    // Each lane's low or high byte (unsigned) times k (below 128), in the
    // lane: the sum of the lane's bytes times k and 0.
    template <int k>
    static V mul_low_bytes(V v) { return _mm512_maddubs_epi16(v, _mm512_set1_epi16(k)); }
    template <int k>
    static V mul_high_bytes(V v) { return _mm512_maddubs_epi16(v, _mm512_set1_epi16(k << 8)); }
    static V min(V a, V b) { return _mm512_min_epi16(a, b); }
    static V max(V a, V b) { return _mm512_max_epi16(a, b); }
    // The larger of each pair of bytes, taken unsigned.
    static V max_bytes(V a, V b) { return _mm512_max_epu8(a, b); }
    static V and_(V a, V b) { return _mm512_and_si512(a, b); }
    static V or_(V a, V b) { return _mm512_or_si512(a, b); }
    template <int n>
    static V shl(V v) { return _mm512_slli_epi16(v, n); }
    template <int n>
    static V shr(V v) { return _mm512_srli_epi16(v, n); }
};

}  // namespace

extern const GentleKernels avx512_gentle_kernels = {"avx512", gentle_bgrx<Avx512Lanes>, gentle_bgr<Avx512Lanes>,
                                                    gentle_rgb565<Avx512Lanes>, gentle_rgb555<Avx512Lanes>};
// The same rows under the name of the program's row loops that also use VBMI.
extern const GentleKernels avx512_vbmi_gentle_kernels = {"avx512vbmi", gentle_bgrx<Avx512Lanes>,
                                                         gentle_bgr<Avx512Lanes>, gentle_rgb565<Avx512Lanes>,
                                                         gentle_rgb555<Avx512Lanes>};

}  // namespace emulated
