/*
 * Makes test music and runs the library on a clock that moves only when a test sets it. SetUp()
 * installs collect() as the sink and opens the library; advancing the clock then appends samples
 * to `heard`, which the comparisons read. reopen() empties `heard`, so a test copies what it still
 * needs beforehand.
 */
#include "tests/bass/bass_test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace bass_test {

SampleFunction tone(double k, double amplitude, int rate) {
    const double step = 2.0 * M_PI * bin_hz(k) / rate;
    return [=](int, size_t frame) { return float(amplitude * std::sin(step * double(frame))); };
}

std::string temp_path(const std::string& name) {
    return ::testing::TempDir() + "bass_" + std::to_string(getpid()) + "_" + name;
}

std::string write_vorbis(const std::string& name, int channels, int rate, double seconds, const SampleFunction& sample) {
    const std::string path = temp_path(name);
    write_file(path, encode_vorbis(channels, rate, size_t(std::lround(seconds * rate)), sample));
    return path;
}

size_t peak_bin(const Spectrum& spectrum) {
    // The first of equal values wins, so an all-zero spectrum gives bin 0.
    return size_t(std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin());
}

void VirtualOutputTest::SetUp() {
    bass::select_output(bass::OutputKind::virtual_clock);
    // Set before BASS_Init, so the sink is there from the first frame.
    bass::virtual_set_sink(&VirtualOutputTest::collect, this);
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
    ASSERT_EQ(bass::active_output(), bass::OutputKind::virtual_clock);
}

void VirtualOutputTest::TearDown() {
    // The result is ignored, since a test may have closed the library itself.
    BASS_Free();
    bass::virtual_set_sink(nullptr, nullptr);
}

Spectrum VirtualOutputTest::fetch(HSTREAM stream) {
    Spectrum spectrum;
    // Marks values the library leaves unwritten: all_zero() would reject them.
    spectrum.fill(-1.0f);
    EXPECT_EQ(BASS_ChannelGetData(stream, spectrum.data(), BASS_DATA_FFT2048), kBins * sizeof(float));
    return spectrum;
}

void VirtualOutputTest::reopen() {
    BASS_Free();
    heard.clear();
    ASSERT_TRUE(BASS_Init(1, 44100, 0, nullptr, nullptr));
}

size_t VirtualOutputTest::frame_at(double ms) { return size_t(std::llround(ms * kRate / 1000.0)); }

std::vector<int16_t> VirtualOutputTest::heard_between(double from_ms, double to_ms) const {
    // Two samples make a frame: 200 ms is frame 8820, so sample 17640. Times past the end of
    // `heard` are cut to it, and a reversed range gives an empty result.
    const size_t from = std::min(heard.size(), 2 * frame_at(from_ms));
    const size_t to = std::min(heard.size(), 2 * frame_at(to_ms));
    return std::vector<int16_t>(heard.begin() + long(from), heard.begin() + long(std::max(from, to)));
}

bool all_zero(const std::vector<int16_t>& samples) {
    return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
}

bool all_zero(const Spectrum& spectrum) {
    return std::all_of(spectrum.begin(), spectrum.end(), [](float m) { return m == 0.0f; });
}

void VirtualOutputTest::collect(const int16_t* samples, size_t frames, void* self) {
    auto& heard = static_cast<VirtualOutputTest*>(self)->heard;
    heard.insert(heard.end(), samples, samples + 2 * frames);
}

}  // namespace bass_test
