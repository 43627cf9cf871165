// ombrix-capture: the show, unchanged, on the capture platform.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "show/images/embedded_images.h"
#include "platform/bass/bass_output.h"
#include "platform/bass/files/music_file.h"
#include "platform/bass/live/listen.h"
#include "platform/capture/audio_recorder.h"
#include "platform/capture/capture_backend.h"
#include "platform/capture/capture_options.h"
#include "platform/capture/whole_files.h"
#include "platform/common/huge_pages.h"
#include "platform/emulated/gentle_presentation.h"
#include "platform/emulated/row_loops_choice.h"
#include "platform/emulated/hooks.h"
#include "show/images/sample_stores.h"
#include "show/resources/resource_ids.h"
#include "show/run/show_state.h"

namespace {

constexpr int kStatusInterrupted = 130;

void on_interrupt(int)
{
    capture::interrupt_requested = 1;
    std::signal(SIGINT, SIG_DFL);  // a second interrupt ends at once
}

void keep_sound(const int16_t* stereo_samples, size_t frames, void* recorder)
{
    static_cast<capture::AudioRecorder*>(recorder)->receive(stereo_samples, frames);
}

// --export-images: the three PCX pictures compiled into the show, as files
// in the folder (made when missing).
bool export_embedded_images(const std::string& directory, std::string& error)
{
    const std::tuple<const char*, const unsigned char*, int32_t> files[] = {
        {"image-a.pcx", embedded_image_a, embedded_image_a_size},
        {"image-b.pcx", embedded_image_b, embedded_image_b_size},
        {"digit-strip.pcx", embedded_digit_strip, embedded_digit_strip_size},
    };
    if (!capture::make_folder(directory, error)) {
        return false;
    }
    for (const auto& [name, bytes, size] : files) {
        const std::string path = (std::filesystem::path(directory) / name).string();
        if (!capture::write_whole_file(path, bytes, static_cast<size_t>(size), error)) {
            return false;
        }
    }
    return true;
}

// The settings dialog's choices of the command line: its boxes in their
// order, then OK or, with --cancel, the close box.
capture::DialogScript settings_answers(const capture::CaptureOptions& options)
{
    return {{{IDC_FULLSCREEN, !options.windowed}, {IDC_LOOP, !options.no_loop}, {IDC_BRIGHTER, options.brighter}},
            options.cancel ? 0 : IDOK};
}

int complain(const std::string& message, int status)
{
    std::fprintf(stderr, "ombrix-capture: %s\n", message.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    const capture::ParsedOptions parsed = capture::parse_capture_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        return complain(parsed.error + " (see --help)", capture::kStatusUsage);
    }
    const capture::CaptureOptions& options = parsed.options;
    if (options.help) {
        std::fputs(capture::capture_usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("ombrix-capture %s\n", OMBRIX_VERSION);
        return 0;
    }
    if (const std::string refused = emulated::choose_row_loops_from_environment(); !refused.empty()) {
        return complain(refused, capture::kStatusUsage);
    }
    if (!options.export_images_dir.empty()) {
        std::string error;
        if (!export_embedded_images(options.export_images_dir, error)) {
            return complain(error, capture::kStatusCannotCreate);
        }
        return 0;
    }
    bass::report_music_failures("ombrix-capture");
    bass::search_music_beside_executable();
    if (!options.music_path.empty()) {
        bass::use_music_file(options.music_path.c_str(), kShowLengthMs / 1000.0);
    }
    if (options.listen) {
        bass::listen_to(options.listen_source.c_str());
    }

    if (options.output == capture::OutputKind::none && !options.flash_report) {
        std::fputs("ombrix-capture: no --out given, so no frames are written\n", stderr);
    }
    emulated::set_gentle_presentation(options.gentle);

    capture::CaptureBackend backend(options, settings_answers(options));
    // Listening, the clock is held back to the wall clock from its first move
    // on, so the sound captured is the sound of that moment.
    std::optional<std::chrono::steady_clock::time_point> wall_start;
    auto audio_clock = [&](int64_t elapsed_ms) {
        if (options.listen) {
            if (!wall_start) {
                wall_start = std::chrono::steady_clock::now() - std::chrono::milliseconds(elapsed_ms);
            }
            std::this_thread::sleep_until(*wall_start + std::chrono::milliseconds(elapsed_ms));
        }
        bass::virtual_set_time_ms(static_cast<double>(elapsed_ms));
    };
    if (!backend.open(audio_clock)) {
        return complain(backend.error(), backend.error_status());
    }
    if (options.windowed) {
        emulated::enable_dialog_control(IDC_FULLSCREEN);  // which the dialog keeps disabled
    }
    bass::select_output(bass::OutputKind::virtual_clock);
    // The sound is played either way; it is kept only for a video.
    capture::AudioRecorder* recorder = backend.audio();
    bass::virtual_set_sink(recorder != nullptr ? keep_sound : nullptr, recorder);
    std::signal(SIGPIPE, SIG_IGN);  // a failing ffmpeg shows as a failed write
    std::signal(SIGXFSZ, SIG_IGN);  // so does a file past the size limit
    std::signal(SIGINT, on_interrupt);

    // The start-up decode writes some 44 MB into the picture stores for the
    // first time: in 2 MB pages that takes a few page faults, not thousands.
    advise_huge_pages(&image_a, sizeof image_a);
    advise_huge_pages(&image_b, sizeof image_b);
    const int status = run_show(GetModuleHandleA(nullptr));

    std::signal(SIGINT, SIG_DFL);
    if (!backend.finish()) {
        return complain(backend.error(), backend.error_status());
    }
    std::string summary = "ran " + capture::count_of(backend.presents(), "present");
    if (options.output != capture::OutputKind::none) {
        summary += ", wrote " + capture::count_of(backend.frames_written(), "frame") + " to " + options.output_path;
    }
    std::fprintf(stderr, "ombrix-capture: %s\n", summary.c_str());
    if (const capture::FlashReport* report = backend.flash_report()) {
        std::fputs(report->summary().c_str(), stdout);
    }
    return backend.interrupted() ? kStatusInterrupted : status;
}
