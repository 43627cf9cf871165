// x86: the loops for the SSE2 baseline, for AVX2 (which also carries the byte
// shuffle the 24-bit packing needs) and for AVX-512 (512-bit registers, a
// narrowing move for the 16-bit layouts and, with VBMI, a byte permutation
// for the 24-bit one); the fastest the processor runs is the program's.
#include "show/rows/row_kernels.h"
#include "show/rows/row_loops.h"

namespace {

void pack24(void* d, const uint32_t* s, uint32_t n) { row_loops::pack24_words(d, s, n); }
void rgb565(void* d, const uint32_t* s, uint32_t n) { row_loops::rgb565(d, s, n); }
void rgb555(void* d, const uint32_t* s, uint32_t n) { row_loops::rgb555(d, s, n); }
void grey(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g) { row_loops::grey(d, s, n, g); }
void red(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g) { row_loops::red(d, s, n, g); }

#define AVX2 __attribute__((target("avx2")))
AVX2 void pack24_avx2(void* d, const uint32_t* s, uint32_t n) { row_loops::pack24_shuffled(d, s, n); }
AVX2 void rgb565_avx2(void* d, const uint32_t* s, uint32_t n) { row_loops::rgb565(d, s, n); }
AVX2 void rgb555_avx2(void* d, const uint32_t* s, uint32_t n) { row_loops::rgb555(d, s, n); }
AVX2 void grey_avx2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g) { row_loops::grey(d, s, n, g); }
AVX2 void red_avx2(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g) { row_loops::red(d, s, n, g); }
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
