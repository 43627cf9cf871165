// Which set of row loops the program uses: the fastest this processor runs
// until another is chosen.
#include <cstring>

#include "show/rows/row_kernels.h"

namespace {

const RowKernels* fastest_runnable()
{
    const RowKernels* const* set = runnable_row_kernels();
    while (set[1] != nullptr) {
        ++set;
    }
    return *set;
}

const RowKernels*& chosen()
{
    static const RowKernels* set = fastest_runnable();
    return set;
}

}  // namespace

const RowKernels& row_kernels()
{
    return *chosen();
}

bool choose_row_kernels(const char* instruction_set)
{
    for (const RowKernels* const* set = runnable_row_kernels(); *set != nullptr; ++set) {
        if (std::strcmp((*set)->instruction_set, instruction_set) == 0) {
            chosen() = *set;
            return true;
        }
    }
    return false;
}
