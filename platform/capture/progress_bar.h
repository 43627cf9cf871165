// A one-line progress report on stderr: while the run fast-forwards to the
// first frame written, how far it is; then the frames written, time taken
// and time left at the speed of writing.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace capture {

class ProgressBar {
public:
    // total_frames: presents the run will take, when known; first_written:
    // the first frame written (--from).
    ProgressBar(bool enabled, std::optional<int64_t> total_frames, int64_t first_written = 0);

    // `frames` presents have been run so far.
    void update(int64_t frames);
    // Ends the line.
    void finish(int64_t frames);

    // The line as it would be drawn after `frames` presents and `elapsed`
    // seconds, `writing_elapsed` of them since the first frame written.
    std::string line(int64_t frames, double elapsed, double writing_elapsed) const;

private:
    void draw(int64_t frames);

    bool enabled_;
    std::optional<int64_t> total_;
    int64_t first_written_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point writing_started_;
    std::chrono::steady_clock::time_point last_drawn_;
    bool drawn_ = false;
    size_t drawn_length_ = 0;
    bool writing_ = false;
};

// "1 frame", "2 frames".
std::string count_of(int64_t count, const std::string& noun);

}  // namespace capture
