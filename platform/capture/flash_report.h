// --flash-report: the flashes of the frames a capture writes (or would
// write), second by second, and a verdict against the three-flashes rule.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/flash_analysis.h"
#include "platform/capture/surface_pixels.h"

namespace capture {

class FlashReport {
public:
    // csv_path: where the per-second figures go (empty: nowhere).
    FlashReport(int fps, std::string csv_path);
    ~FlashReport();
    FlashReport(const FlashReport&) = delete;
    FlashReport& operator=(const FlashReport&) = delete;

    // Opens the CSV file; false with error() set.
    bool open();
    // One frame, shown from time_ms on the capture's timeline. A frame of
    // another size than the last starts the analysis afresh.
    void add_frame(const RgbImage& image, int64_t frame, int64_t time_ms);
    // Writes the CSV file; false with error() set.
    bool finish();

    // The figures and the verdict, a few lines of text.
    std::string summary() const;
    bool passed() const;
    const std::string& error() const { return error_; }

    // The most flashes within any one second ending in a second of the run.
    struct Second {
        int64_t first_frame = -1;  // the first frame presented in it; -1: none (a busy wait)
        int general = 0;
        int red = 0;         // as the guidelines' text reads the red measure
        int red_strict = 0;  // strictly: only saturated red pixels count
    };
    const std::vector<Second>& seconds() const { return seconds_; }

private:
    int fps_;
    std::string csv_path_;
    std::FILE* csv_ = nullptr;
    std::unique_ptr<FlashAnalysis> analysis_;
    std::vector<Second> seconds_;
    int64_t first_time_ms_ = 0;
    int64_t first_frame_ = 0;
    int64_t frames_ = 0;
    std::string error_;
};

}  // namespace capture
