// A diagnostic switch of ombrix and ombrix-capture: OMBRIX_ROW_LOOPS=LEVEL
// (sse2, avx2, avx512, avx512vbmi on x86) runs the program's row loops and the
// gentle presentation's rows built for that instruction set instead of the
// fastest this processor runs, to compare them or measure one.
#pragma once

#include <string>

namespace emulated {

// Chooses the level named by OMBRIX_ROW_LOOPS, when it is set. Returns an
// empty string, or one line saying why the level was refused (no such level,
// or this processor lacks it) and which levels it runs.
std::string choose_row_loops_from_environment();

}  // namespace emulated
