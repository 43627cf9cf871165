#include "platform/capture/capture_options.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/api/win32_api.h"
#include "show/show_state.h"

namespace capture {

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kLargestCount = int64_t{1} << 40;  // far beyond any show, small enough for any product

// A whole decimal number without sign, or nothing.
std::optional<int64_t> parse_count(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > kLargestCount * 10) {
            return std::nullopt;
        }
    }
    return value;
}

// "12", "12.5" or ".25" seconds as microseconds (at most six decimals).
std::optional<int64_t> parse_seconds(std::string_view text)
{
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || fraction.size() > 6 ||
        (point != std::string_view::npos && fraction.empty())) {
        return std::nullopt;
    }
    const auto seconds = whole.empty() ? std::optional<int64_t>{0} : parse_count(whole);
    const auto part = fraction.empty() ? std::optional<int64_t>{0} : parse_count(fraction);
    if (!seconds || !part || *seconds > kLargestCount / kMicrosecondsPerSecond) {
        return std::nullopt;
    }
    int64_t micro = *part;
    for (size_t i = fraction.size(); i < 6; ++i) {
        micro *= 10;
    }
    return *seconds * kMicrosecondsPerSecond + micro;
}

// A frame number ("120") or a time in seconds ("65s", "1.5s").
std::optional<Moment> parse_moment(std::string_view text)
{
    Moment moment;
    if (!text.empty() && text.back() == 's') {
        const auto micro = parse_seconds(text.substr(0, text.size() - 1));
        if (!micro) {
            return std::nullopt;
        }
        moment.by_time = true;
        moment.time_us = *micro;
        return moment;
    }
    const auto frame = parse_count(text);
    if (!frame || *frame > kLargestCount) {
        return std::nullopt;
    }
    moment.frame = *frame;
    return moment;
}

// Frames for a moment, a time being rounded to the nearest frame.
int64_t moment_frames(const Moment& moment, int fps)
{
    if (!moment.by_time) {
        return moment.frame;
    }
    return (moment.time_us * fps + kMicrosecondsPerSecond / 2) / kMicrosecondsPerSecond;
}

std::optional<int> parse_key(std::string_view name)
{
    if (name == "escape" || name == "esc") {
        return VK_ESCAPE;
    }
    if (name == "pause") {
        return VK_PAUSE;
    }
    return std::nullopt;
}

bool ends_with_extension(const std::string& path, std::string_view extension)
{
    if (path.size() <= extension.size()) {
        return false;
    }
    for (size_t i = 0; i < extension.size(); ++i) {
        const char c = path[path.size() - extension.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != extension[i]) {
            return false;
        }
    }
    return true;
}

// Videos written through ffmpeg (H.264 and AAC; FFV1 and FLAC with --lossless).
constexpr std::string_view kVideoExtensions[] = {".mp4", ".mkv", ".mov"};
// Other names that plainly ask for a video: refused rather than taken for a
// folder of PNG files.
constexpr std::string_view kRefusedVideoExtensions[] = {".webm", ".avi", ".wmv", ".flv", ".m4v", ".mpg", ".mpeg",
                                                        ".ts",   ".ogv", ".gif", ".3gp", ".mts", ".vob"};

class Parser {
public:
    explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    ParsedOptions run()
    {
        while (index_ < arguments_.size() && error_.empty()) {
            take_one();
        }
        if (error_.empty() && !options_.help) {
            finish();
        }
        return {options_, error_};
    }

private:
    void fail(const std::string& message)
    {
        if (error_.empty()) {
            error_ = message;
        }
    }

    // The value of a flag, given as "--flag value" or "--flag=value".
    std::optional<std::string> value_of(const std::string& flag, const std::optional<std::string>& inline_value)
    {
        if (inline_value) {
            return inline_value;
        }
        if (index_ >= arguments_.size()) {
            fail(flag + " needs a value");
            return std::nullopt;
        }
        return arguments_[index_++];
    }

    void take_one()
    {
        const std::string& argument = arguments_[index_++];
        std::string flag = argument;
        std::optional<std::string> inline_value;
        const size_t equals = argument.find('=');
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            flag = argument.substr(0, equals);
            inline_value = argument.substr(equals + 1);
        }

        const auto switch_flag = [&](bool& target) {
            if (inline_value) {
                fail(flag + " takes no value");
            }
            target = true;
        };

        if (flag == "--help" || flag == "-h") {
            switch_flag(options_.help);
        } else if (flag == "--brighter") {
            switch_flag(options_.brighter);
        } else if (flag == "--no-loop") {
            switch_flag(options_.no_loop);
        } else if (flag == "--cancel") {
            switch_flag(options_.cancel);
        } else if (flag == "--windowed") {
            switch_flag(options_.windowed);
        } else if (flag == "--progress") {
            switch_flag(options_.progress);
        } else if (flag == "--lossless") {
            switch_flag(options_.lossless);
        } else if (flag == "--fps") {
            take_number(flag, inline_value, 1, 1000, options_.fps);
        } else if (flag == "--depth") {
            take_depth(flag, inline_value);
        } else if (flag == "--clock-start") {
            take_clock_start(flag, inline_value);
        } else if (flag == "--from") {
            take_moment(flag, inline_value, from_);
        } else if (flag == "--duration") {
            take_moment(flag, inline_value, duration_);
        } else if (flag == "--press") {
            take_press(flag, inline_value);
        } else if (flag == "--out") {
            take_output(flag, inline_value);
        } else if (flag == "--trace") {
            take_path(flag, inline_value, options_.trace_path);
        } else if (flag == "--export-images") {
            take_path(flag, inline_value, options_.export_images_dir);
        } else if (flag == "--music") {
            take_path(flag, inline_value, options_.music_path);
        } else if (flag == "--client-size") {
            take_client_size(flag, inline_value);
        } else {
            fail("unknown option " + argument);
        }
    }

    void take_number(const std::string& flag, const std::optional<std::string>& inline_value, int64_t lowest,
                     int64_t highest, int& target)
    {
        const auto text = value_of(flag, inline_value);
        if (!text) {
            return;
        }
        const auto number = parse_count(*text);
        if (!number || *number < lowest || *number > highest) {
            fail(flag + " wants a whole number from " + std::to_string(lowest) + " to " + std::to_string(highest) +
                 ", not \"" + *text + "\"");
            return;
        }
        target = static_cast<int>(*number);
    }

    void take_depth(const std::string& flag, const std::optional<std::string>& inline_value)
    {
        const auto text = value_of(flag, inline_value);
        if (!text) {
            return;
        }
        if (*text != "32" && *text != "24" && *text != "16" && *text != "15") {
            fail(flag + " wants 32, 24, 16 or 15, not \"" + *text + "\"");
            return;
        }
        options_.depth = std::atoi(text->c_str());
    }

    void take_clock_start(const std::string& flag, const std::optional<std::string>& inline_value)
    {
        const auto text = value_of(flag, inline_value);
        if (!text) {
            return;
        }
        const auto number = parse_count(*text);
        if (!number || *number > 0xFFFFFFFFll) {
            fail(flag + " wants a clock reading from 0 to 4294967295, not \"" + *text + "\"");
            return;
        }
        options_.clock_start = static_cast<uint32_t>(*number);
    }

    void take_moment(const std::string& flag, const std::optional<std::string>& inline_value,
                     std::optional<Moment>& target)
    {
        const auto text = value_of(flag, inline_value);
        if (!text) {
            return;
        }
        target = parse_moment(*text);
        if (!target) {
            fail(flag + " wants frames (\"600\") or seconds (\"10s\", \"2.5s\"), not \"" + *text + "\"");
        }
    }

    void take_press(const std::string& flag, const std::optional<std::string>& inline_value)
    {
        const auto text = value_of(flag, inline_value);
        if (!text) {
            return;
        }
        const size_t at = text->find('@');
        const auto key = at == std::string::npos ? std::nullopt : parse_key(std::string_view(*text).substr(0, at));
        const auto moment =
            at == std::string::npos ? std::nullopt : parse_moment(std::string_view(*text).substr(at + 1));
        if (!key || !moment) {
            fail(flag + " wants KEY@FRAME or KEY@SECONDSs with KEY escape or pause (\"pause@120\", "
                        "\"escape@65s\"), not \"" +
                 *text + "\"");
            return;
        }
        options_.presses.push_back({*key, *moment});
    }

    void take_output(const std::string& flag, const std::optional<std::string>& inline_value)
    {
        if (!take_path(flag, inline_value, options_.output_path)) {
            return;
        }
        for (const std::string_view extension : kVideoExtensions) {
            if (ends_with_extension(options_.output_path, extension)) {
                options_.output = OutputKind::video_file;
                return;
            }
        }
        for (const std::string_view extension : kRefusedVideoExtensions) {
            if (ends_with_extension(options_.output_path, extension)) {
                fail(flag + " " + options_.output_path + ": " + std::string(extension) +
                     " videos are not written; use .mp4, .mkv or .mov, or a folder for PNG frames");
                return;
            }
        }
        options_.output = OutputKind::png_directory;
    }

    bool take_path(const std::string& flag, const std::optional<std::string>& inline_value, std::string& target)
    {
        const auto text = value_of(flag, inline_value);
        if (!text) {
            return false;
        }
        if (text->empty()) {
            fail(flag + " wants a path");
            return false;
        }
        target = *text;
        return true;
    }

    void take_client_size(const std::string& flag, const std::optional<std::string>& inline_value)
    {
        const auto text = value_of(flag, inline_value);
        if (!text) {
            return;
        }
        const size_t x = text->find('x');
        const auto width = x == std::string::npos ? std::nullopt : parse_count(std::string_view(*text).substr(0, x));
        const auto height = x == std::string::npos ? std::nullopt : parse_count(std::string_view(*text).substr(x + 1));
        if (!width || !height || *width < 1 || *height < 1 || *width > 8192 || *height > 8192) {
            fail(flag + " wants WIDTHxHEIGHT from 1x1 to 8192x8192, not \"" + *text + "\"");
            return;
        }
        options_.client_width = static_cast<int>(*width);
        options_.client_height = static_cast<int>(*height);
        client_size_given_ = true;
    }

    // Checks that need every flag: frames from seconds, and a run that ends.
    void finish()
    {
        if (from_) {
            options_.from_frame = moment_frames(*from_, options_.fps);
        }
        if (duration_) {
            options_.duration_frames = moment_frames(*duration_, options_.fps);
            if (*options_.duration_frames < 1) {
                fail("--duration must cover at least one frame");
                return;
            }
        }
        if (client_size_given_ && !options_.windowed) {
            fail("--client-size needs --windowed: full screen shows the whole display");
            return;
        }
        if (options_.lossless && !(options_.output == OutputKind::video_file &&
                                   ends_with_extension(options_.output_path, ".mkv"))) {
            fail("--lossless writes Matroska only: give --out FILE.mkv");
            return;
        }
        if (options_.no_loop && !options_.cancel) {
            const int64_t presents = presents_without_loop(options_.fps, options_.windowed);
            if (options_.from_frame >= presents) {
                fail("--from " + std::to_string(options_.from_frame) + " is past the end of the show: without "
                     "looping it presents frames 0 to " + std::to_string(presents - 1) + " at " +
                     std::to_string(options_.fps) + " fps");
                return;
            }
        }
        if (!options_.export_images_dir.empty()) {
            return;
        }
        bool escape_scripted = false;
        for (const KeyPress& press : options_.presses) {
            escape_scripted = escape_scripted || press.virtual_key == VK_ESCAPE;
        }
        if (!options_.duration_frames && !options_.no_loop && !options_.cancel && !escape_scripted) {
            fail("the show loops forever: give --duration, --no-loop or --press escape@...");
        }
    }

    const std::vector<std::string>& arguments_;
    size_t index_ = 0;
    CaptureOptions options_;
    std::optional<Moment> from_;
    std::optional<Moment> duration_;
    bool client_size_given_ = false;
    std::string error_;
};

}  // namespace

ParsedOptions parse_capture_options(const std::vector<std::string>& arguments)
{
    return Parser(arguments).run();
}

int64_t presents_without_loop(int fps, bool windowed)
{
    constexpr int64_t kClearingFlips = 2;
    const int64_t show = int64_t{kShowLengthMs} * fps / 1000 + 2;
    return windowed ? show : show + kClearingFlips;
}

std::string capture_usage()
{
    return R"(Usage: ombrix-capture [OPTIONS]

Runs the show on a virtual clock and writes what it presents, frame by frame,
as PNG files or as a video with its sound. Run it from the folder that holds
the music file (brumlin121004-skavremix.ogg), as the show itself.

Frames are numbered by presents: frame N is the picture of present N (from 0).
Full screen, frames 0 and 1 are the two black flips with which the display
starts; the show's first picture is frame 2.

Output:
  --out DIR           write DIR/frame-NNNNNN.png (DIR is created if missing)
  --out FILE.mp4      write a video with the sound that played (needs ffmpeg;
                      .mkv and .mov work too; other video names are refused);
                      time in which nothing was presented, such as the pause
                      before the show repeats, holds the last picture so that
                      picture and sound stay together
  --lossless          with --out FILE.mkv: keep every pixel (FFV1, RGB) and
                      the sound as FLAC
  --trace FILE        write the platform calls and their results, one JSON
                      object a line
  --progress          show a progress bar even when stderr is no terminal
                      (fast-forwarding up to --from, then writing)
  --export-images DIR write the three embedded PCX pictures (image-a.pcx,
                      image-b.pcx, digit-strip.pcx) byte for byte and exit

Time:
  --fps N             presents per second of virtual time (default 60)
  --from F            run frames before F without writing them (default 0)
  --duration D        write D frames, then press Escape (default: until the
                      show ends); F and D are frames ("600") or seconds
                      ("10s", "2.5s")
  --clock-start N     the first clock reading, 0 to 4294967295 (default 0)

Settings dialog:
  --brighter          click the brighter box
  --no-loop           click the loop box (the show then ends after one run)
  --windowed          uncheck the fullscreen box: the show runs in a window
  --client-size WxH   with --windowed, the window's client area (default
                      1280x1024); frames are scaled to it
  --cancel            leave the dialog with Escape instead of OK

Music:
  --music FILE        play this Ogg Vorbis file instead of the show's own;
                      a file that cannot be played is reported and the show
                      runs without music

Display and keys:
  --depth N           display depth: 32 (default), 24, 16 or 15 bits
  --press KEY@WHEN    KEY escape or pause, pressed at frame WHEN ("pause@120")
                      or at a virtual time ("escape@65s"); repeatable

Exit status: the show's own (0 after Escape or its end, 1 when the dialog
was cancelled); 64 for a bad command line, 69 when ffmpeg is missing, 73 when
the output cannot be written, 70 when ffmpeg fails.
)";
}

}  // namespace capture
