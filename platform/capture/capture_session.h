// One capture run: sets the platform up from the command line, takes every
// presented picture, writes the frames asked for and ends the run after them.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/capture/capture_options.h"
#include "platform/api/win32_api.h"
#include "platform/capture/capture_backend.h"
#include "platform/capture/frame_output.h"
#include "platform/capture/progress_bar.h"

namespace capture {

// Set from a signal handler: the run ends at the program's next Escape poll,
// and the files written so far are completed.
extern volatile std::sig_atomic_t interrupt_requested;

class CaptureSession {
public:
    // expected_presents: how many presents the run will take, when known
    // beforehand (for the progress bar).
    CaptureSession(const CaptureOptions& options, std::optional<int64_t> expected_presents);
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;
    ~CaptureSession();

    // Opens the trace and the output and points the platform calls at this
    // run. audio_clock hears every move of the clock (milliseconds since it
    // started). False with error() set.
    bool open(std::function<void(int64_t)> audio_clock);
    // Completes the files after the run; false with error() set.
    bool finish();
    // Ends the run at the program's next Escape poll (after an interrupt).
    void stop_soon();

    // The sound of the frames written, or null when it is not kept.
    AudioRecorder* audio();

    const std::string& error() const { return error_; }
    int error_status() const { return error_status_; }
    int64_t presents() const { return clock_.frames(); }
    int64_t frames_written() const { return written_; }
    bool interrupted() const { return interrupted_; }

private:
    void presented(const PresentedPicture& picture);
    bool fail(const std::string& message, int status);
    std::string trace_error() const;

    CaptureOptions options_;
    VirtualClock clock_;
    KeyScript keys_;
    TraceWriter trace_;
    std::unique_ptr<CaptureBackend> backend_;
    std::unique_ptr<FrameOutput> output_;
    ProgressBar progress_;
    RgbImage image_;
    int64_t written_ = 0;
    int64_t idle_ms_at_first_ = 0;
    bool failed_ = false;
    bool interrupted_ = false;
    std::string error_;
    int error_status_ = 0;
};

}  // namespace capture
