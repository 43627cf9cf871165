// x86: the gentle presentation's rows for SSE2, AVX2 and AVX-512, named as
// the program's row loops are (the AVX-512 set serves both of theirs).
#include "platform/emulated/gentle_kernels.h"

namespace emulated {

extern const GentleKernels sse2_gentle_kernels;
extern const GentleKernels avx2_gentle_kernels;
extern const GentleKernels avx512_gentle_kernels;
extern const GentleKernels avx512_vbmi_gentle_kernels;

namespace {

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

const GentleKernels* const* runnable_gentle_kernels()
{
    // Each set needs what the one before it needs, so the runnable ones are
    // the first few; a null ends them.
    static const GentleKernels* const sets[] = {&sse2_gentle_kernels, runs_avx2() ? &avx2_gentle_kernels : nullptr,
                                                runs_avx512() ? &avx512_gentle_kernels : nullptr,
                                                runs_avx512_vbmi() ? &avx512_vbmi_gentle_kernels : nullptr, nullptr};
    return sets;
}

}  // namespace emulated
