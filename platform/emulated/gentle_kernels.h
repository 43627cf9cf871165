// The rows of the gentle presentation (gentle_presentation.h) as compiled for
// one instruction set, like the program's row loops: the fastest set the
// processor runs is used unless a diagnostic switch chooses another, and the
// tests hold every set to the filter's scalar definition.
//
// A shown channel is kept as its level in 1/256 plus 128 (so that its high
// byte is the level rounded to the nearest); rows of 16-bit pixels keep their
// three channels in three planes of a row's width each (red, green, blue). Each
// row moves every shown channel towards the fresh picture's level, keeping
// `remain`/65536 of the way still to go, rounded towards the fresh level, and
// writes the rounded levels to `out` in the fresh picture's layout.
#pragma once

#include <cstdint>

namespace emulated {

struct GentleKernels {
    const char* instruction_set;
    // 24 and 32 bits: every byte is a channel.
    void (*bytes)(const uint8_t* fresh, uint16_t* shown, uint8_t* out, int count, uint16_t remain);
    // 5-6-5 and 5-5-5: `pixels` little-endian words.
    void (*rgb565)(const uint8_t* fresh, uint16_t* shown, uint8_t* out, int pixels, uint16_t remain);
    void (*rgb555)(const uint8_t* fresh, uint16_t* shown, uint8_t* out, int pixels, uint16_t remain);
};

// The set the presentation uses: the fastest this processor runs, or the one
// chosen by choose_gentle_kernels.
const GentleKernels& gentle_kernels();
// Every set this processor runs, the baseline first and the fastest last,
// ending with null. The sets bear the names of the program's row loops.
const GentleKernels* const* runnable_gentle_kernels();
// Makes the set of that instruction set the presentation's from now on;
// false, changing nothing, when there is no such set or this processor
// cannot run it.
bool choose_gentle_kernels(const char* instruction_set);

}  // namespace emulated
