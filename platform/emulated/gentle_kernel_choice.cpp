// Which set of the gentle presentation's rows is used: the fastest this
// processor runs until another is chosen.
#include <cstring>

#include "platform/emulated/gentle_kernels.h"

namespace emulated {

namespace {

const GentleKernels* fastest_runnable()
{
    const GentleKernels* const* set = runnable_gentle_kernels();
    while (set[1] != nullptr) {
        ++set;
    }
    return *set;
}

const GentleKernels*& chosen()
{
    static const GentleKernels* set = fastest_runnable();
    return set;
}

}  // namespace

const GentleKernels& gentle_kernels()
{
    return *chosen();
}

bool choose_gentle_kernels(const char* instruction_set)
{
    for (const GentleKernels* const* set = runnable_gentle_kernels(); *set != nullptr; ++set) {
        if (std::strcmp((*set)->instruction_set, instruction_set) == 0) {
            chosen() = *set;
            return true;
        }
    }
    return false;
}

}  // namespace emulated
