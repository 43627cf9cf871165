// The command line of ombrix-capture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace capture {

// A moment of the run: a frame number (presents so far) or a virtual time.
struct Moment {
    bool by_time = false;
    int64_t frame = 0;
    int64_t time_us = 0;  // microseconds of virtual time since the clock started
};

struct KeyPress {
    int virtual_key = 0;
    Moment when;
};

enum class OutputKind { none, png_directory, video_file };

struct CaptureOptions {
    int fps = 60;
    uint32_t clock_start = 0;
    int64_t from_frame = 0;
    std::optional<int64_t> duration_frames;  // unset: until the program ends
    OutputKind output = OutputKind::none;
    std::string output_path;
    std::string trace_path;
    bool brighter = false;
    bool no_loop = false;
    bool cancel = false;
    bool windowed = false;
    int depth = 32;
    int client_width = 1280;
    int client_height = 1024;
    std::vector<KeyPress> presses;
    bool progress = false;
    bool lossless = false;  // video: every pixel kept (FFV1) and the sound as FLAC
    std::string export_images_dir;
    std::string music_path;  // empty: the show's own music file
    bool listen = false;     // the music stream captures listen_source, on the wall clock
    std::string listen_source;
    bool gentle = false;     // the presented pictures smoothed (platform/emulated/gentle_presentation.h)
    bool flash_report = false;
    std::string flash_report_csv;  // empty: no per-second figures
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    CaptureOptions options;
    std::string error;  // empty when the command line is valid
};

ParsedOptions parse_capture_options(const std::vector<std::string>& arguments);

// Presents of one showing without looping, frames 0 to this minus one: the
// show's length at fps, the pass past its end and, full screen, the display's
// two clearing flips.
int64_t presents_without_loop(int fps, bool windowed);

// The text of --help.
std::string capture_usage();

}  // namespace capture
