// A one-line progress report on stderr: frames, time taken, time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace capture {

class ProgressBar {
public:
    ProgressBar(bool enabled, std::optional<int64_t> total_frames);

    // `frames` presents have been run so far.
    void update(int64_t frames);
    // Ends the line.
    void finish(int64_t frames);

private:
    void draw(int64_t frames);

    bool enabled_;
    std::optional<int64_t> total_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_drawn_;
    bool drawn_ = false;
};

}  // namespace capture
