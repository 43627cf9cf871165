// One capture run as a medium of the emulated platform: a virtual clock, keys
// and dialog clicks from the command line, every presented picture written as
// the frames asked for, and a trace of the calls. The run ends after the last
// frame asked for, with a scripted Escape.
#pragma once

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/capture_options.h"
#include "platform/capture/flash_report.h"
#include "platform/capture/frame_output.h"
#include "platform/capture/key_script.h"
#include "platform/capture/progress_bar.h"
#include "platform/capture/trace_writer.h"
#include "platform/common/virtual_clock.h"
#include "platform/emulated/backend.h"

namespace capture {

// Set from a signal handler: the run ends at the program's next Escape poll,
// and the files written so far are completed.
extern volatile std::sig_atomic_t interrupt_requested;

// How the run answers a dialog: each box set as wanted, clicked when it is
// not, in this order; then a click on the control `finish`, or, when that is
// 0, the close box.
struct DialogScript {
    struct Box {
        int id;
        bool checked;
    };
    std::vector<Box> boxes;
    int finish = 0;
};

class CaptureBackend final : public emulated::Backend {
public:
    CaptureBackend(const CaptureOptions& options, DialogScript dialog);
    CaptureBackend(const CaptureBackend&) = delete;
    CaptureBackend& operator=(const CaptureBackend&) = delete;
    ~CaptureBackend() override;

    // Opens the trace and the output and points the platform calls at this
    // run (and, with a trace, their observer at the trace). audio_clock hears
    // every move of the clock (milliseconds since it started). False with
    // error() set.
    bool open(std::function<void(int64_t)> audio_clock = nullptr);
    // Completes the files after the run; false with error() set.
    bool finish();

    // The sound of the frames written, or null when it is not kept.
    AudioRecorder* audio();
    // The flashes of the frames, or null without --flash-report.
    const FlashReport* flash_report() const { return flash_report_.get(); }

    const std::string& error() const { return error_; }
    int error_status() const { return error_status_; }
    int64_t presents() const { return clock_.frames(); }
    int64_t frames_written() const { return written_; }
    bool interrupted() const { return interrupted_; }

    uint32_t now_ms() override;
    void pump_input(emulated::InputSink& sink) override;
    bool wait_for_input(emulated::InputSink& sink, int timeout_ms) override;
    emulated::Desktop desktop() override;
    int open_window(const emulated::WindowRequest& request) override;
    void close_window(int window) override;
    emulated::Rect client_area(int window) override;
    void bring_to_front(int) override {}
    void set_fullscreen(int, bool) override {}
    void show_cursor(bool) override {}
    void present(int window, const emulated::Pixels& pixels, const emulated::Rect& region) override;
    bool open_dialog(const emulated::DialogModel& dialog) override;
    void draw_dialog(const emulated::DialogModel& dialog) override;
    void close_dialog() override;
    void show_message(const char* caption, const char* text) override;

private:
    struct Window {
        emulated::Rect client;
        bool open = true;
    };

    // Ends the run at the program's next Escape poll.
    void stop_soon();
    // No more platform calls reach this run.
    void leave();
    bool fail(const std::string& message, int status);
    std::string trace_error() const;

    CaptureOptions options_;
    DialogScript dialog_script_;
    VirtualClock clock_;
    KeyScript keys_;
    TraceWriter trace_;
    std::unique_ptr<FrameOutput> output_;
    std::unique_ptr<FlashReport> flash_report_;
    ProgressBar progress_;
    RgbImage image_;
    int64_t written_ = 0;
    int64_t idle_ms_at_first_ = 0;
    bool failed_ = false;
    bool interrupted_ = false;
    std::string error_;
    int error_status_ = 0;

    std::vector<Window> windows_;  // by id - 1
    const emulated::DialogModel* dialog_ = nullptr;
    size_t dialog_step_ = 0;
    // A scripted key is held down until the first pump after the next
    // present: the presents when it went down, -1 while up.
    int64_t held_since_[2] = {-1, -1};
};

}  // namespace capture
