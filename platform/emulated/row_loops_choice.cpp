/*
 * Applies the level named in the environment to the program's row loops and then to the gentle
 * presentation's, and stays silent when none is named or both accept it. On a refusal it walks two
 * null-terminated lists: the runnable sets supply the names for the message, and the built sets
 * tell a level this processor lacks from an unknown name.
 */
#include "platform/emulated/row_loops_choice.h"

#include <cstdlib>

#include "platform/emulated/gentle_kernels.h"
#include "show/rows/row_kernels.h"

namespace emulated {

std::string choose_row_loops_from_environment()
{
    const char* level = std::getenv("OMBRIX_ROW_LOOPS");
    if (level == nullptr) {
        return "";
    }
    // The two sets of rows bear the same names: both are chosen, or neither.
    if (choose_row_kernels(level) && choose_gentle_kernels(level)) {
        return "";
    }
    std::string runnable;
    for (const RowKernels* const* set = runnable_row_kernels(); *set != nullptr; ++set) {
        runnable += (runnable.empty() ? "" : ", ") + std::string((*set)->instruction_set);
    }
    bool built = false;
    for (const RowKernels* const* set = built_row_kernels(); *set != nullptr; ++set) {
        built |= std::string((*set)->instruction_set) == level;
    }
    return std::string("OMBRIX_ROW_LOOPS=") + level + ": " +
           (built ? "this processor lacks that instruction set" : "no row loops of that name") +
           "; this processor runs " + runnable;
}

}  // namespace emulated
