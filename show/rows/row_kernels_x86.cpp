// x86: the loops for the SSE2 baseline, for AVX2 (which also carries the byte
// shuffle the 24-bit packing needs) and for AVX-512 (512-bit registers, a
// narrowing move for the 16-bit layouts and, with VBMI, a byte permutation
// for the 24-bit one); the fastest the processor runs is the program's.
#include <immintrin.h>

#include "show/rows/row_kernels.h"
#include "show/rows/row_loops.h"

namespace {

// SSE2 has no byte shuffle and no unsigned 32-to-16-bit pack, and the
// compiler leaves the readable loops at three to four times their memory
// floor there: the baseline's converters are spelled out in its vectors.
//
// 24 bits: each 64-bit half of four pixels packs its two pixels into six
// bytes; the halves close up into twelve bytes, and four such groups into
// three whole 16-byte stores.
inline __m128i twelve_bytes(__m128i p)
{
    const __m128i first = _mm_set1_epi64x(0x0000000000FFFFFF);
    const __m128i second = _mm_set1_epi64x(0x0000FFFFFF000000);
    const __m128i six = _mm_or_si128(_mm_and_si128(p, first), _mm_and_si128(_mm_srli_epi64(p, 8), second));
    return _mm_or_si128(_mm_move_epi64(six), _mm_slli_si128(_mm_unpackhi_epi64(six, _mm_setzero_si128()), 6));
}

void pack24(void* d, const uint32_t* s, uint32_t n)
{
    uint8_t* out = static_cast<uint8_t*>(d);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16, out += 48) {
        const __m128i a = twelve_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        const __m128i b = twelve_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4)));
        const __m128i c = twelve_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8)));
        const __m128i e = twelve_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(a, _mm_slli_si128(b, 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(e, 4)));
    }
    row_loops::pack24_from(static_cast<uint8_t*>(d), s, i, n);
}

// 16 bits: one multiply-add of the 16-bit halves of each pixel (blue in the
// low half's low byte, red in the high half's) puts blue and red in place
// around green, which stays where it is; a shift then leaves the layout's
// value. 5-6-5 values fill 16 bits: they are shifted to the top and back
// with the sign, so that a signed pack keeps them (5-5-5 values are below
// 32768 already).
inline __m128i rgb565_lanes(__m128i p)
{
    const __m128i red_blue = _mm_madd_epi16(_mm_and_si128(p, _mm_set1_epi32(0x00F800F8)), _mm_set1_epi32(8192 << 16 | 4));
    const __m128i at_5 = _mm_or_si128(red_blue, _mm_and_si128(p, _mm_set1_epi32(0xFC00)));  // bits 20..5
    return _mm_srai_epi32(_mm_slli_epi32(at_5, 11), 16);
}

inline __m128i rgb555_lanes(__m128i p)
{
    const __m128i red_blue = _mm_madd_epi16(_mm_and_si128(p, _mm_set1_epi32(0x00F800F8)), _mm_set1_epi32(8192 << 16 | 8));
    const __m128i at_6 = _mm_or_si128(red_blue, _mm_and_si128(p, _mm_set1_epi32(0xF800)));  // bits 20..6
    return _mm_srli_epi32(at_6, 6);
}

template <__m128i (*lanes)(__m128i), uint16_t (*pixel_of)(uint32_t)>
inline void words(void* d, const uint32_t* s, uint32_t n)
{
    uint16_t* out = static_cast<uint16_t*>(d);
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m128i a = lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)));
        const __m128i b = lanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(a, b));
    }
    for (; i < n; ++i) {
        out[i] = pixel_of(s[i]);
    }
}

void rgb565(void* d, const uint32_t* s, uint32_t n) { words<rgb565_lanes, row_loops::rgb565_of>(d, s, n); }
void rgb555(void* d, const uint32_t* s, uint32_t n) { words<rgb555_lanes, row_loops::rgb555_of>(d, s, n); }
// The compositor's rows: with the sample (a byte) shifted to bit 17, the
// 16-bit high multiply of its high half (2 x sample) by the gain is
// (sample x gain) >> 15, already in the red channel; grey copies it down
// into green and blue. Two operations for four red pixels, where the
// conversions through single precision took four.
inline __m128i red_lanes(__m128i samples, __m128i gain)
{
    return _mm_mulhi_epu16(_mm_slli_epi32(samples, 17), gain);
}

inline __m128i grey_lanes(__m128i samples, __m128i gain)
{
    const __m128i red = red_lanes(samples, gain);
    return _mm_or_si128(red, _mm_or_si128(_mm_srli_epi32(red, 8), _mm_srli_epi32(red, 16)));
}

// As row_loops::write_row: the pixels up to the samples' next cache line
// first, then whole lines.
template <__m128i (*lanes)(__m128i, __m128i), uint32_t (*pixel_of)(uint32_t, float)>
inline void write_row(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g)
{
    const float scale = row_loops::gain_scale(g);
    const int32_t to_line = static_cast<int32_t>((0 - reinterpret_cast<uintptr_t>(s)) % row_loops::kLineBytes / 4);
    const int32_t head = to_line < n ? to_line : n;
    int32_t j = 0;
    for (; j < head; ++j) {
        d[j] = pixel_of(s[j], scale);
    }
    const __m128i gain = _mm_set1_epi32(static_cast<int32_t>(g << 16));
    for (; j + 4 <= n; j += 4) {
        const __m128i samples = _mm_load_si128(reinterpret_cast<const __m128i*>(s + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), lanes(samples, gain));
    }
    for (; j < n; ++j) {
        d[j] = pixel_of(s[j], scale);
    }
}

void grey(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g) { write_row<grey_lanes, row_loops::grey_of>(d, s, n, g); }
void red(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g) { write_row<red_lanes, row_loops::red_of>(d, s, n, g); }

#define AVX2 __attribute__((target("avx2")))
AVX2 void pack24_avx2(void* d, const uint32_t* s, uint32_t n) { row_loops::pack24_shuffled(d, s, n); }
// The 16-bit layouts as in the baseline's, on twice the lanes, with an
// unsigned pack; the pack works within each 128-bit half, so the halves'
// quarters are put back in order.
AVX2 inline __m256i rgb565_lanes_avx2(__m256i p)
{
    const __m256i red_blue =
        _mm256_madd_epi16(_mm256_and_si256(p, _mm256_set1_epi32(0x00F800F8)), _mm256_set1_epi32(8192 << 16 | 4));
    return _mm256_srli_epi32(_mm256_or_si256(red_blue, _mm256_and_si256(p, _mm256_set1_epi32(0xFC00))), 5);
}

AVX2 inline __m256i rgb555_lanes_avx2(__m256i p)
{
    const __m256i red_blue =
        _mm256_madd_epi16(_mm256_and_si256(p, _mm256_set1_epi32(0x00F800F8)), _mm256_set1_epi32(8192 << 16 | 8));
    return _mm256_srli_epi32(_mm256_or_si256(red_blue, _mm256_and_si256(p, _mm256_set1_epi32(0xF800))), 6);
}

template <__m256i (*lanes)(__m256i), uint16_t (*pixel_of)(uint32_t)>
AVX2 inline void words_avx2(void* d, const uint32_t* s, uint32_t n)
{
    uint16_t* out = static_cast<uint16_t*>(d);
    uint32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a = lanes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
        const __m256i b = lanes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8));
    }
    for (; i < n; ++i) {
        out[i] = pixel_of(s[i]);
    }
}

AVX2 void rgb565_avx2(void* d, const uint32_t* s, uint32_t n)
{
    words_avx2<rgb565_lanes_avx2, row_loops::rgb565_of>(d, s, n);
}
AVX2 void rgb555_avx2(void* d, const uint32_t* s, uint32_t n)
{
    words_avx2<rgb555_lanes_avx2, row_loops::rgb555_of>(d, s, n);
}
// The compositor's rows as the baseline's, on twice the lanes.
AVX2 inline __m256i red_lanes_avx2(__m256i samples, __m256i gain)
{
    return _mm256_mulhi_epu16(_mm256_slli_epi32(samples, 17), gain);
}

// Grey from red's two bytes (low, high) by two byte shuffles: low, high |
// low, high | low, high; one operation fewer than shifting.
AVX2 inline __m256i grey_lanes_avx2(__m256i samples, __m256i gain)
{
    const __m256i red = red_lanes_avx2(samples, gain);
    const __m256i up = _mm256_setr_epi8(2, 3, 3, -1, 6, 7, 7, -1, 10, 11, 11, -1, 14, 15, 15, -1,  //
                                        2, 3, 3, -1, 6, 7, 7, -1, 10, 11, 11, -1, 14, 15, 15, -1);
    const __m256i across = _mm256_setr_epi8(-1, 2, 2, 3, -1, 6, 6, 7, -1, 10, 10, 11, -1, 14, 14, 15,  //
                                            -1, 2, 2, 3, -1, 6, 6, 7, -1, 10, 10, 11, -1, 14, 14, 15);
    return _mm256_or_si256(_mm256_shuffle_epi8(red, up), _mm256_shuffle_epi8(red, across));
}

template <__m256i (*lanes)(__m256i, __m256i), uint32_t (*pixel_of)(uint32_t, float)>
AVX2 inline void write_row_avx2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g)
{
    const float scale = row_loops::gain_scale(g);
    const int32_t to_line = static_cast<int32_t>((0 - reinterpret_cast<uintptr_t>(s)) % row_loops::kLineBytes / 4);
    const int32_t head = to_line < n ? to_line : n;
    int32_t j = 0;
    for (; j < head; ++j) {
        d[j] = pixel_of(s[j], scale);
    }
    const __m256i gain = _mm256_set1_epi32(static_cast<int32_t>(g << 16));
    for (; j + 8 <= n; j += 8) {
        const __m256i samples = _mm256_load_si256(reinterpret_cast<const __m256i*>(s + j));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j), lanes(samples, gain));
    }
    for (; j < n; ++j) {
        d[j] = pixel_of(s[j], scale);
    }
}

AVX2 void grey_avx2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g)
{
    write_row_avx2<grey_lanes_avx2, row_loops::grey_of>(d, s, n, g);
}
AVX2 void red_avx2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g)
{
    write_row_avx2<red_lanes_avx2, row_loops::red_of>(d, s, n, g);
}
#undef AVX2

#define AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
AVX512 void rgb565_avx512(void* d, const uint32_t* s, uint32_t n) { row_loops::rgb565(d, s, n); }
AVX512 void rgb555_avx512(void* d, const uint32_t* s, uint32_t n) { row_loops::rgb555(d, s, n); }
AVX512 void grey_avx512(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g) { row_loops::grey(d, s, n, g); }
AVX512 void red_avx512(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g) { row_loops::red(d, s, n, g); }
#undef AVX512

// The row's tail, out of line so that the whole groups run without its
// set-up on every row.
[[gnu::noinline]] void pack24_tail(uint8_t* d, const uint32_t* s, uint32_t n)
{
    pack24_avx2(d, s, n);
}

__attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi"))) void pack24_vbmi(
    void* d, const uint32_t* s, uint32_t n)
{
    const uint32_t done = row_loops::pack24_permuted(d, s, n);
    if (done < n) {
        pack24_tail(static_cast<uint8_t*>(d) + 3 * done, s + done, n - done);
    }
}

const RowKernels avx2_row_kernels = {"avx2", pack24_avx2, rgb565_avx2, rgb555_avx2, grey_avx2, red_avx2};
const RowKernels avx512_row_kernels = {"avx512", pack24_avx2, rgb565_avx512, rgb555_avx512, grey_avx512, red_avx512};
// With a byte permutation across whole registers the 24-bit rows go out in
// whole 64-byte stores.
const RowKernels avx512_vbmi_row_kernels = {"avx512vbmi", pack24_vbmi, rgb565_avx512, rgb555_avx512, grey_avx512,
                                            red_avx512};

bool runs_avx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

bool runs_avx512()
{
    __builtin_cpu_init();
    return runs_avx2() && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
}

bool runs_avx512_vbmi()
{
    __builtin_cpu_init();
    return runs_avx512() && __builtin_cpu_supports("avx512vbmi");
}

}  // namespace

const RowKernels baseline_row_kernels = {"sse2", pack24, rgb565, rgb555, grey, red};

const RowKernels* const* built_row_kernels()
{
    static const RowKernels* const sets[] = {&baseline_row_kernels, &avx2_row_kernels, &avx512_row_kernels,
                                             &avx512_vbmi_row_kernels, nullptr};
    return sets;
}

const RowKernels* const* runnable_row_kernels()
{
    // Each set needs what the one before it needs, so the runnable ones are
    // the first few; a null ends them.
    static const RowKernels* const sets[] = {&baseline_row_kernels, runs_avx2() ? &avx2_row_kernels : nullptr,
                                             runs_avx512() ? &avx512_row_kernels : nullptr,
                                             runs_avx512_vbmi() ? &avx512_vbmi_row_kernels : nullptr, nullptr};
    return sets;
}
