// The row loops of show/rows/row_loops.h as compiled for one instruction set. The
// best set the processor runs is chosen once at start-up; a diagnostic switch
// of the entry points (and the benchmark) may choose another the processor
// runs, and the tests reach every one.
#pragma once

#include <cstdint>

struct RowKernels {
    const char* instruction_set;
    void (*pack24)(void* destination, const uint32_t* source, uint32_t count);
    void (*rgb565)(void* destination, const uint32_t* source, uint32_t count);
    void (*rgb555)(void* destination, const uint32_t* source, uint32_t count);
    // Samples are bytes (0-255) and gains at most 65535, as the show has them.
    void (*grey)(uint32_t* destination, const uint32_t* samples, int32_t count, uint32_t gain);
    void (*red)(uint32_t* destination, const uint32_t* samples, int32_t count, uint32_t gain);
};

// Compiled for the target's baseline (SSE2 on x86).
extern const RowKernels baseline_row_kernels;
// The set the program uses: the fastest this processor runs, or the one
// chosen by choose_row_kernels.
const RowKernels& row_kernels();
// Every set this build has, the baseline first, ending with null.
const RowKernels* const* built_row_kernels();
// Every set this processor runs, the baseline first and the fastest last,
// ending with null.
const RowKernels* const* runnable_row_kernels();
// Makes the set of that instruction set the program's from now on (to
// measure or compare the others); false, changing nothing, when this build
// has no such set or this processor cannot run it.
bool choose_row_kernels(const char* instruction_set);
