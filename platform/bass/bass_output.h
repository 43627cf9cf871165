// Choosing and driving the audio library's output, for the executables that
// link it (the program itself only makes the BASS calls).
#pragma once

#include <cstddef>
#include <cstdint>

namespace bass {

enum class OutputKind {
    automatic,  // the platform's device (SDL audio, waveOut); null when none opens
    null_clock, // no sound; the position follows the wall clock
    virtual_clock,  // no sound; the position follows bass::virtual_set_time_ms
};

// Takes effect at the next BASS_Init.
void select_output(OutputKind kind);

// The output the last BASS_Init opened: `automatic` when it is the
// platform's device, null_clock when no device opened or device 0 (no sound)
// was asked for, virtual_clock. null_clock also while the library is closed.
OutputKind active_output();

// Virtual output: the output clock, in milliseconds since BASS_Init
// (non-decreasing). Everything that plays up to that time is rendered and
// handed to the sink, silences included.
void virtual_set_time_ms(double ms);

// Receives the virtual output's samples: interleaved stereo, 16-bit, 44,100 Hz.
typedef void (*SampleSink)(const int16_t* stereo_samples, size_t frames, void* user);
void virtual_set_sink(SampleSink sink, void* user);

}  // namespace bass
