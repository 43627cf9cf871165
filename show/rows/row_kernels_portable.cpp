// Targets without a faster instruction set to choose: the baseline only.
#include "show/rows/row_kernels.h"
#include "show/rows/row_loops.h"

namespace {

// Four pixels become three 32-bit words, so no byte shuffle is needed.
void pack24(void* d, const uint32_t* s, uint32_t n) { row_loops::pack24_words(d, s, n); }
void rgb565(void* d, const uint32_t* s, uint32_t n) { row_loops::rgb565(d, s, n); }
void rgb555(void* d, const uint32_t* s, uint32_t n) { row_loops::rgb555(d, s, n); }
void grey(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g) { row_loops::grey(d, s, n, g); }
void red(uint32_t* d, const uint32_t* s, int32_t n, uint32_t g) { row_loops::red(d, s, n, g); }

}  // namespace

// Follows the field order of RowKernels; swapped rgb565 and rgb555 would still compile, as their
// types match.
const RowKernels baseline_row_kernels = {"portable", pack24, rgb565, rgb555, grey, red};

const RowKernels* const* built_row_kernels()
{
    // The null must stay last, since callers walk the list until they meet it.
    static const RowKernels* const sets[] = {&baseline_row_kernels, nullptr};
    return sets;
}

const RowKernels* const* runnable_row_kernels()
{
    return built_row_kernels();
}
