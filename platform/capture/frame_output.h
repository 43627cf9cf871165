// Where the written frames go: PNG files in a folder, or a video.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/capture/surface_pixels.h"

namespace capture {

class AudioRecorder;

class FrameOutput {
public:
    virtual ~FrameOutput() = default;

    // Prepares the output; false with error() set.
    virtual bool open() = 0;
    // Writes one frame: frame is its number, slot its place on the output's
    // timeline (slots left out since the last frame hold the last picture).
    virtual bool write(const RgbImage& image, int64_t frame, int64_t slot) = 0;
    // What the trace names as the file of a frame.
    virtual std::string file_name(int64_t frame) const = 0;
    // Completes the files; false with error() set.
    virtual bool finish() = 0;
    // The sound that goes with the frames, or null when none is kept.
    virtual AudioRecorder* audio() { return nullptr; }

    const std::string& error() const { return error_; }
    // The exit status for error().
    int error_status() const { return error_status_; }

protected:
    // Keeps the first failure; always false.
    bool fail(const std::string& message, int status)
    {
        if (error_.empty()) {
            error_ = message;
            error_status_ = status;
        }
        return false;
    }

private:
    std::string error_;
    int error_status_ = 0;
};

// Exit statuses of the capture's own failures.
constexpr int kStatusUsage = 64;
constexpr int kStatusSoftware = 70;
constexpr int kStatusUnavailable = 69;
constexpr int kStatusCannotCreate = 73;

std::unique_ptr<FrameOutput> make_png_directory_output(const std::string& directory);
// lossless: FFV1 and FLAC (Matroska) instead of H.264 and AAC.
std::unique_ptr<FrameOutput> make_video_output(const std::string& path, int fps, bool lossless);

}  // namespace capture
