// Shared helpers of the audio library's tests: generated music files, and a
// library opened on the virtual output whose samples are collected.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/api/bass_api.h"
#include "platform/bass/bass_output.h"
#include "tests/bass/ogg_writer.h"

namespace bass_test {

constexpr double kRate = 44100.0;
constexpr size_t kBins = 1024;
using Spectrum = std::array<float, kBins>;

// The frequency at the centre of spectrum bin k.
inline double bin_hz(double k) { return k * kRate / 2048.0; }

// A sine of `amplitude` at the centre of bin `k` of the output rate.
SampleFunction tone(double k, double amplitude, int rate = 44100);

// A path in the test's temporary folder, unique to this process.
std::string temp_path(const std::string& name);

// Encodes and writes a file; returns its path.
std::string write_vorbis(const std::string& name, int channels, int rate, double seconds, const SampleFunction& sample);

size_t peak_bin(const Spectrum& spectrum);
bool all_zero(const std::vector<int16_t>& samples);
bool all_zero(const Spectrum& spectrum);

// The library opened on the virtual output; the sink's samples collect in
// `heard`. Closed again after each test.
class VirtualOutputTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the output clock to `ms` after BASS_Init.
    void advance_to(double ms) { bass::virtual_set_time_ms(ms); }
    Spectrum fetch(HSTREAM stream);
    // Frees the library and opens it again, with nothing heard yet.
    void reopen();

    // The output frame at `ms`, and the interleaved samples heard in [from, to).
    static size_t frame_at(double ms);
    std::vector<int16_t> heard_between(double from_ms, double to_ms) const;

    std::vector<int16_t> heard;  // interleaved stereo

private:
    static void collect(const int16_t* samples, size_t frames, void* self);
};

}  // namespace bass_test
