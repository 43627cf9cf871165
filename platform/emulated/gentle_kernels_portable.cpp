// Targets without vectors to choose between: the gentle presentation's rows
// one value at a time (or as the compiler vectorizes them).
#include "platform/emulated/gentle_kernels.h"
#include "platform/emulated/gentle_lanes.h"

namespace emulated {

namespace {

const GentleKernels portable_gentle_kernels = {"portable", gentle_bgrx<SingleLane>, gentle_bgr<SingleLane>,
                                               gentle_rgb565<SingleLane>, gentle_rgb555<SingleLane>};

}  // namespace

const GentleKernels* const* runnable_gentle_kernels()
{
    static const GentleKernels* const sets[] = {&portable_gentle_kernels, nullptr};
    return sets;
}

}  // namespace emulated
