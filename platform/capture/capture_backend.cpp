/*
 * Stands in for the screen and the user during a capture: input comes from a script, time from the
 * capture clock, and each presented picture goes to whichever of the flash report, the output and
 * the trace are in use. open() prepares these before it installs the backend, and finish()
 * uninstalls it before closing them. The first error is kept for the caller, and a failure while
 * presenting ends the run through a scripted Escape, so the show leaves by its own exit.
 */
#include "platform/capture/capture_backend.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

#include "platform/capture/audio_recorder.h"
#include "platform/emulated/dialog_model.h"

namespace capture {

// This is the type a signal handler may portably write. present() polls it, so an interrupt takes
// effect at the next present.
volatile std::sig_atomic_t interrupt_requested = 0;

namespace {

constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 1024;
// This array, the key names below and held_since_ share one index, so their order and length have
// to match.
constexpr int kScriptedKeys[] = {VK_ESCAPE, VK_PAUSE};
constexpr emulated::Key kScriptedKeyNames[] = {emulated::Key::escape, emulated::Key::pause};

// Presents until the run ends, when that is known: the frames asked for, or
// one showing of the show without looping.
std::optional<int64_t> expected_presents(const CaptureOptions& options)
{
    if (options.duration_frames) {
        // Presents count from the start of the run, so the skipped ones are included: from frame
        // 100 for 50 frames gives 150.
        return options.from_frame + *options.duration_frames;
    }
    if (options.no_loop && !options.cancel) {
        return presents_without_loop(options.fps, options.windowed);
    }
    return std::nullopt;
}

}  // namespace

CaptureBackend::CaptureBackend(const CaptureOptions& options, DialogScript dialog)
    : options_(options),
      dialog_script_(std::move(dialog)),
      clock_(options.clock_start, options.fps),
      progress_(options.progress || isatty(STDERR_FILENO) != 0, expected_presents(options), options.from_frame)
{
    for (const KeyPress& press : options.presses) {
        keys_.add(press);
    }
    if (options.duration_frames) {
        // Capturing 50 frames from 100 keeps frames 100 to 149, and the Escape falls due at count
        // 150, just past the last wanted one.
        keys_.add({VK_ESCAPE, Moment{false, options.from_frame + *options.duration_frames, 0}});
    }
}

CaptureBackend::~CaptureBackend()
{
    leave();
}

void CaptureBackend::leave()
{
    emulated::use_backend(nullptr);
    // Another observer may have been installed since, and it is left alone. finish() and the
    // destructor both come through here, so repeating it has to be harmless.
    if (calls::observer() == &trace_) {
        calls::observe(nullptr);
    }
}

bool CaptureBackend::fail(const std::string& message, int status)
{
    // The first failure is kept, since later ones may only follow from it. The result is false in
    // either case, so callers can return it directly.
    if (error_.empty()) {
        error_ = message;
        error_status_ = status;
    }
    return false;
}

std::string CaptureBackend::trace_error() const
{
    return "cannot write the trace " + options_.trace_path + ": " + std::strerror(trace_.error_number());
}

bool CaptureBackend::open(std::function<void(int64_t)> audio_clock)
{
    if (!options_.trace_path.empty() && !trace_.open(options_.trace_path)) {
        return fail("cannot write the trace " + options_.trace_path + ": " + std::strerror(errno), kStatusCannotCreate);
    }
    if (options_.output == OutputKind::png_directory) {
        output_ = make_png_directory_output(options_.output_path);
    } else if (options_.output == OutputKind::video_file) {
        output_ = make_video_output(options_.output_path, options_.fps, options_.lossless);
    }
    if (output_ && !output_->open()) {
        return fail(output_->error(), output_->error_status());
    }
    if (options_.flash_report) {
        flash_report_ = std::make_unique<FlashReport>(options_.fps, options_.flash_report_csv);
        if (!flash_report_->open()) {
            return fail(flash_report_->error(), kStatusCannotCreate);
        }
    }
    clock_.on_change(std::move(audio_clock));
    // Installed only once everything has opened: an earlier return leaves neither a backend nor an
    // observer pointing at this object.
    emulated::use_backend(this);
    if (trace_.is_open()) {
        calls::observe(&trace_);
    }
    return true;
}

AudioRecorder* CaptureBackend::audio()
{
    return output_ ? output_->audio() : nullptr;
}

void CaptureBackend::stop_soon()
{
    // Only queues the key; the show sees it when pump_input() next polls, so more presents may
    // still arrive.
    keys_.press_now(VK_ESCAPE);
}

bool CaptureBackend::finish()
{
    progress_.finish(clock_.frames());
    leave();
    if (trace_.is_open() && !trace_.close()) {
        fail(trace_error(), kStatusCannotCreate);
    }
    // After a failed present the output is not finished, and the error recorded then stands.
    if (output_ && !failed_ && !output_->finish()) {
        fail(output_->error(), output_->error_status());
    }
    if (flash_report_ && !flash_report_->finish()) {
        fail(flash_report_->error(), kStatusCannotCreate);
    }
    return error_.empty();
}

uint32_t CaptureBackend::now_ms()
{
    return clock_.read();
}

void CaptureBackend::pump_input(emulated::InputSink& sink)
{
    if (dialog_ != nullptr) {
        return;  // the script's keys are for the show
    }
    for (size_t i = 0; i < std::size(kScriptedKeys); ++i) {
        // A key stays down until the frame count has moved on: pressed at 10, it is released at
        // the first pump that sees 11 or more. The release comes before the poll, so a new press
        // in the same pump arrives as up, then down. A value of -1 means that the key is up.
        if (held_since_[i] >= 0 && clock_.frames() > held_since_[i]) {
            held_since_[i] = -1;
            sink.key(kScriptedKeyNames[i], false, false);
        }
        if (keys_.poll(kScriptedKeys[i], clock_.frames(), clock_.elapsed_ms()) != 0) {
            held_since_[i] = clock_.frames();
            sink.key(kScriptedKeyNames[i], true, false);
        }
    }
}

// One scripted step of the dialog a wait: the boxes to click, in the
// script's order, then the finish; after those nothing more can come.
bool CaptureBackend::wait_for_input(emulated::InputSink& sink, int)
{
    const std::vector<DialogScript::Box>& boxes = dialog_script_.boxes;
    // The step moves on before the test, so a box already in the wanted state is passed over
    // without a click and without using up a wait.
    while (dialog_step_ < boxes.size()) {
        const DialogScript::Box& box = boxes[dialog_step_++];
        if (dialog_ != nullptr && dialog_->checked(box.id) != box.checked) {
            sink.dialog_click(box.id);
            return true;
        }
    }
    // True just once per dialog. With two boxes to click, the waits see steps 0 and 1, then 2 for
    // the finish; a further wait finds 3 and gives up.
    if (dialog_step_++ == boxes.size()) {
        if (dialog_script_.finish == 0) {
            sink.close_requested(0);
        } else {
            sink.dialog_click(dialog_script_.finish);
        }
        return true;
    }
    std::fprintf(stderr, "ombrix-capture: the settings dialog did not close on %s\n",
                 dialog_script_.finish == 0 ? "Escape" : "OK");
    return false;
}

emulated::Desktop CaptureBackend::desktop()
{
    // A window larger than the desktop widens it, so all of it is captured.
    emulated::Desktop desktop = {kDesktopWidth, kDesktopHeight, options_.depth};
    // Searched from the back, for the newest window still open. One of 1600 by 900 at the origin
    // makes the desktop 1600 by 1024, as each side only grows.
    const auto last = std::find_if(windows_.rbegin(), windows_.rend(), [](const Window& w) { return w.open; });
    if (last != windows_.rend()) {
        desktop.width = std::max(desktop.width, last->client.x + last->client.width);
        desktop.height = std::max(desktop.height, last->client.y + last->client.height);
    }
    return desktop;
}

int CaptureBackend::open_window(const emulated::WindowRequest& request)
{
    Window window{request.client};
    if (options_.windowed) {
        // The user has since sized the window to this client area.
        window.client.width = options_.client_width;
        window.client.height = options_.client_height;
    }
    windows_.push_back(window);
    // Handles are positions counted from 1. Closed windows stay in the vector, so a handle keeps
    // its meaning and is not given out again.
    return static_cast<int>(windows_.size());
}

void CaptureBackend::close_window(int window)
{
    if (window >= 1 && window <= static_cast<int>(windows_.size())) {
        windows_[window - 1].open = false;
    }
}

emulated::Rect CaptureBackend::client_area(int window)
{
    if (window < 1 || window > static_cast<int>(windows_.size())) {
        return {};
    }
    return windows_[window - 1].client;
}

void CaptureBackend::present(int, const emulated::Pixels& pixels, const emulated::Rect& region)
{
    if (interrupt_requested != 0 && !interrupted_) {
        interrupted_ = true;
        stop_soon();
    }
    const int64_t frame = clock_.frames();
    const bool wanted = frame >= options_.from_frame &&
                        (!options_.duration_frames || frame < options_.from_frame + *options_.duration_frames);
    std::string file;
    if (wanted && flash_report_) {
        surface_to_rgb(pixels, region, image_);
        flash_report_->add_frame(image_, frame, clock_.elapsed_ms());
    }
    if (wanted && output_ && !failed_) {
        if (written_ == 0) {
            // Idle time up to the first written picture becomes the baseline, so waits before the
            // capture range do not shift the timeline.
            idle_ms_at_first_ = clock_.idle_ms();
            if (AudioRecorder* recorder = output_->audio()) {
                recorder->start_at(AudioRecorder::sample_at_ms(clock_.elapsed_ms()));
            }
        }
        // Time that passed with nothing presented (a busy wait) is held on the timeline.
        const int64_t held = ((clock_.idle_ms() - idle_ms_at_first_) * options_.fps + 500) / 1000;
        // With a flash report, image_ already holds this picture from the conversion above.
        if (!flash_report_) {
            surface_to_rgb(pixels, region, image_);
        }
        // The position is the pictures written plus the held time in frames, rounded to nearest.
        // At 60 fps with 30 written and 100 ms idle, held is (6000 + 500) / 1000 = 6 and the
        // position 36.
        if (output_->write(image_, frame, written_ + held)) {
            ++written_;
            file = output_->file_name(frame);
        } else {
            failed_ = true;
            fail(output_->error(), output_->error_status());
            stop_soon();
        }
    }
    if (trace_.is_open()) {
        trace_.present(frame, file);
        if (trace_.failed() && !failed_) {
            // The trace would be incomplete: the run ends here.
            failed_ = true;
            fail(trace_error(), kStatusCannotCreate);
            stop_soon();
        }
    }
    // The clock moves last, so the frame number and times used above belong to the picture being
    // presented.
    clock_.present();
    progress_.update(clock_.frames());
}

bool CaptureBackend::open_dialog(const emulated::DialogModel& dialog)
{
    // Borrowed, not owned: the model has to live until close_dialog(). While it is set,
    // pump_input() sends no keys.
    dialog_ = &dialog;
    dialog_step_ = 0;
    return true;
}

void CaptureBackend::draw_dialog(const emulated::DialogModel& dialog)
{
    // Nothing is drawn; the pointer is refreshed so that wait_for_input() reads the boxes of the
    // latest model.
    dialog_ = &dialog;
}

void CaptureBackend::close_dialog()
{
    dialog_ = nullptr;
}

void CaptureBackend::show_message(const char* caption, const char* text)
{
    // Printed instead of shown, so the run does not stop for someone to dismiss it.
    std::fprintf(stderr, "ombrix-capture: message box: %s: %s\n", caption, text);
}

}  // namespace capture

// The capture installs its backend when a run opens.
emulated::Backend* emulated::default_backend()
{
    return nullptr;
}
