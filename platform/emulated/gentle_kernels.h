// The rows of the gentle presentation (gentle_presentation.h) as compiled for
// one instruction set, like the program's row loops: the fastest set the
// processor runs is used unless a diagnostic switch chooses another, and the
// tests hold every set to the filter's scalar definition.
//
// Each channel has its two stages (gentle_presentation.h), in 1/128 of a
// level; rows of 16-bit pixels keep their three channels in three planes of a
// row's width each (red, green, blue). Each row moves both stages of every
// channel towards the fresh picture's level by the present's shares
// `towards` and `lag` (Q15), exactly as gentle_channel does, and writes the
// second stage's rounded levels to `out` in the fresh picture's layout, with
// green and blue raised to the floor of each pixel's shown red
// (gentle_red_floor).
#pragma once

#include <cstdint>

namespace emulated {

struct GentleKernels {
    const char* instruction_set;
    // 32 and 24 bits: every byte is a channel, `count` bytes; pixels of
    // bytes B, G, R and one not shown, or B, G, R.
    void (*bgrx)(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int count, int16_t towards,
                 int16_t lag);
    void (*bgr)(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int count, int16_t towards,
                int16_t lag);
    // 5-6-5 and 5-5-5: `pixels` little-endian words.
    void (*rgb565)(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int pixels, int16_t towards,
                  int16_t lag);
    void (*rgb555)(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int pixels, int16_t towards,
                  int16_t lag);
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
