// Keeps the sound that the virtual output played, from the first written
// frame on, in a raw file of 16-bit stereo samples at 44,100 Hz.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace capture {

class AudioRecorder {
public:
    static constexpr int64_t kSampleRate = 44100;

    AudioRecorder() = default;
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;
    ~AudioRecorder();

    // False when the file cannot be made.
    bool open(const std::string& path);
    // The next `frames` stereo sample frames of the output.
    void receive(const int16_t* stereo_samples, size_t frames);
    // Keeps everything from sample frame `first` (counted from the start of the output) on.
    void start_at(int64_t first);
    // Ends the file at exactly `frames` sample frames, silence filling what
    // did not play; false when it could not be written.
    bool finish(int64_t frames);

    // The sample frame heard at a time, to the nearest.
    static int64_t sample_at_ms(int64_t ms) { return (ms * kSampleRate + 500) / 1000; }

private:
    void keep(const int16_t* stereo_samples, size_t frames);

    FILE* file_ = nullptr;
    bool failed_ = false;
    bool recording_ = false;
    int64_t received_ = 0;  // sample frames the output has handed over
    int64_t to_skip_ = 0;  // still to drop before keeping starts
    int64_t kept_ = 0;
    std::vector<int16_t> recent_;  // the last few seconds before keeping starts
};

}  // namespace capture
