// The row loops of show/rows/row_loops.h as compiled for one instruction set. The
// best set the processor runs is chosen once at start-up; the baseline stays
// reachable for the tests.
#pragma once

#include <cstdint>

struct RowKernels {
    const char* instruction_set;
    void (*pack24)(void* destination, const uint32_t* source, uint32_t count);
    void (*rgb565)(void* destination, const uint32_t* source, uint32_t count);
    void (*rgb555)(void* destination, const uint32_t* source, uint32_t count);
    void (*grey)(uint32_t* destination, const uint32_t* samples, int32_t count, uint32_t gain);
    void (*red)(uint32_t* destination, const uint32_t* samples, int32_t count, uint32_t gain);
};

// Compiled for the target's baseline (SSE2 on x86).
extern const RowKernels baseline_row_kernels;
// The fastest set this processor runs; what the program uses.
extern const RowKernels& row_kernels;
// Every set this processor runs, the baseline first, ending with null (for
// the tests, which hold each to the scalar definition).
const RowKernels* const* runnable_row_kernels();
