/*
 * Drives one run from the parsed options. The constructor scripts the key presses and open()
 * prepares the trace, the output and the backend; from then on each present arrives in
 * presented(), which writes the picture if it is wanted and then moves the clock on. A run is
 * ended by pressing Escape for the program, not by stopping it, so pictures may still arrive after
 * a failure or an interrupt. error_ keeps the first failure, and later ones do not replace it.
 */
#include "platform/capture/capture_session.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/capture/audio_recorder.h"

namespace capture {

volatile std::sig_atomic_t interrupt_requested = 0;

namespace {

// One past the last frame wanted: from_frame 120 with a duration of 60 gives 180, so frames 120 to
// 179 are written.
std::optional<int64_t> last_frame_end(const CaptureOptions& options)
{
    if (!options.duration_frames) {
        return std::nullopt;
    }
    return options.from_frame + *options.duration_frames;
}

PlatformSettings platform_settings(const CaptureOptions& options)
{
    PlatformSettings settings;
    settings.dialog.uncheck_fullscreen = options.windowed;
    settings.dialog.click_loop = options.no_loop;
    settings.dialog.click_brighter = options.brighter;
    settings.dialog.cancel = options.cancel;
    settings.depth = options.depth;
    settings.client_size_given = options.windowed;
    settings.client_width = options.client_width;
    settings.client_height = options.client_height;
    return settings;
}

}  // namespace

CaptureSession::CaptureSession(const CaptureOptions& options, std::optional<int64_t> expected_presents)
    : options_(options),
      clock_(options.clock_start, options.fps),
      progress_(options.progress || isatty(STDERR_FILENO) != 0, expected_presents, options.from_frame)
{
    for (const KeyPress& press : options.presses) {
        keys_.add(press);
    }
    if (const auto end = last_frame_end(options)) {
        // The moment counts presents so far, so with an end of 180 Escape falls due once frames 0
        // to 179 have been presented.
        keys_.add({VK_ESCAPE, Moment{false, *end, 0}});
    }
}

CaptureSession::~CaptureSession()
{
    // The platform calls must not be left pointing at backend_ when it is destroyed, even if
    // finish() was not reached.
    emulated::use_backend(nullptr);
}

// The result is false in every case, so a caller can record the error and return in one statement.
bool CaptureSession::fail(const std::string& message, int status)
{
    if (error_.empty()) {
        error_ = message;
        error_status_ = status;
    }
    return false;
}

std::string CaptureSession::trace_error() const
{
    return "cannot write the trace " + options_.trace_path + ": " + std::strerror(trace_.error_number());
}

bool CaptureSession::open(std::function<void(int64_t)> audio_clock)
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
    clock_.on_change(std::move(audio_clock));

    // The callback holds this, so the session must outlive the backend's use and cannot be moved.
    // A null trace means none is kept.
    backend_ = std::make_unique<CaptureBackend>(platform_settings(options_), clock_, keys_,
                                                trace_.is_open() ? &trace_ : nullptr,
                                                [this](const PresentedPicture& picture) { presented(picture); });
    emulated::use_backend(backend_.get());
    return true;
}

AudioRecorder* CaptureSession::audio()
{
    return output_ ? output_->audio() : nullptr;
}

void CaptureSession::stop_soon()
{
    keys_.press_now(VK_ESCAPE);
}

void CaptureSession::presented(const PresentedPicture& picture)
{
    // The signal handler only sets a flag, which is acted on here. interrupted_ keeps Escape from
    // being pressed again at each later present.
    if (interrupt_requested != 0 && !interrupted_) {
        interrupted_ = true;
        stop_soon();
    }
    // Read before clock_.present() below, so the first picture is frame 0.
    const int64_t frame = clock_.frames();
    const bool wanted = frame >= options_.from_frame &&
                        (!options_.duration_frames || frame < options_.from_frame + *options_.duration_frames);
    std::string file;
    if (wanted && output_ && !failed_) {
        // The first written picture fixes the zero point for idle time and the moment from which
        // the sound is kept.
        if (written_ == 0) {
            idle_ms_at_first_ = clock_.idle_ms();
            if (AudioRecorder* recorder = output_->audio()) {
                recorder->start_at(AudioRecorder::sample_at_ms(clock_.elapsed_ms()));
            }
        }
        // Time that passed with nothing presented (a busy wait) is held on the timeline.
        const int64_t held = ((clock_.idle_ms() - idle_ms_at_first_) * options_.fps + 500) / 1000;
        surface_to_rgb(picture.pixels, picture.region, image_);
        // written_ + held is the picture's place on the timeline. At 60 fps, 260 ms idle since the
        // first written picture gives (15600 + 500) / 1000 = 16 frames held, the nearest whole
        // number to 15.6.
        if (output_->write(image_, frame, written_ + held)) {
            ++written_;
            file = output_->file_name(frame);
        } else {
            failed_ = true;
            fail(output_->error(), output_->error_status());
            stop_soon();
        }
    }
    // Comes after the write because the entry carries the file name, which stays empty when no
    // picture was written.
    if (trace_.is_open()) {
        trace_.present(frame, file);
        if (trace_.failed() && !failed_) {
            // The trace would be incomplete: the run ends here.
            failed_ = true;
            fail(trace_error(), kStatusCannotCreate);
            stop_soon();
        }
    }
    clock_.present();
    progress_.update(clock_.frames());
}

bool CaptureSession::finish()
{
    progress_.finish(clock_.frames());
    emulated::use_backend(nullptr);
    if (trace_.is_open() && !trace_.close()) {
        fail(trace_error(), kStatusCannotCreate);
    }
    // After a failed run the output is not finished. A trace that fails only on closing leaves
    // failed_ unset, so the pictures are still completed.
    if (output_ && !failed_ && !output_->finish()) {
        fail(output_->error(), output_->error_status());
    }
    return error_.empty();
}

}  // namespace capture
