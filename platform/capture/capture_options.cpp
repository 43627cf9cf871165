/*
 * Turns the words of the command line into a filled-in options record or one error message. The
 * arguments go through a parser made for that call, which takes flags from left to right through
 * tables of names and stops at the first error. Checks that depend on several flags wait until all
 * words are read, because flags may come in any order: a time in seconds, for example, becomes a
 * frame count once the final fps is known. The number helpers below return nothing for malformed
 * text, and the flag handlers turn that into a message naming the flag. The help text and the
 * length of an unlooped show are worked out here too.
 */
#include "platform/capture/capture_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <utility>

#include "platform/api/win32_api.h"
#include "show/run/show_state.h"

namespace capture {

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kLargestCount = int64_t{1} << 40;  // far beyond any show, small enough for any product

// A whole decimal number without sign, or nothing.
std::optional<int64_t> parse_count(std::string_view text)
{
    // Unsigned, so that from_chars refuses a leading minus; it takes no plus sign or leading space
    // either.
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Empty text fails in from_chars, and "12x" fails because the scan stops before the end. The
    // bound of ten times kLargestCount keeps the cast to a signed value exact; callers apply their
    // own tighter limits.
    if (error != std::errc{} || stop != end || value > uint64_t{kLargestCount} * 10) {
        return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

// "12", "12.5" or ".25" seconds as microseconds (at most six decimals).
std::optional<int64_t> parse_seconds(std::string_view text)
{
    // Without a point, find gives npos and substr(0, npos) is the whole text.
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // Refuses "", "." and "12.", while ".5" passes. A seventh decimal is refused rather than
    // rounded away.
    if ((whole.empty() && fraction.empty()) || fraction.size() > 6 ||
        (point != std::string_view::npos && fraction.empty())) {
        return std::nullopt;
    }
    // parse_count refuses empty text, so a missing part has to be made 0 here: ".25" is 0 seconds
    // and a part of 25. A second point, as in "1.2.3", ends up in the fraction and is refused
    // there.
    const auto seconds = whole.empty() ? std::optional<int64_t>{0} : parse_count(whole);
    const auto part = fraction.empty() ? std::optional<int64_t>{0} : parse_count(fraction);
    // The whole seconds may be at most 1,099,511, so that the microseconds stay near
    // kLargestCount.
    if (!seconds || !part || *seconds > kLargestCount / kMicrosecondsPerSecond) {
        return std::nullopt;
    }
    int64_t micro = *part;
    // Fills the fraction up to six digits, so that leading zeros count: "12.5" has one digit and 5
    // becomes 500000, giving 12500000 in all, while "12.05" has two and 5 becomes 50000.
    for (size_t i = fraction.size(); i < 6; ++i) {
        micro *= 10;
    }
    return *seconds * kMicrosecondsPerSecond + micro;
}

// A frame number ("120") or a time in seconds ("65s", "1.5s").
std::optional<Moment> parse_moment(std::string_view text)
{
    // The final "s" alone decides the kind: "1.5s" is a time, while "1.5" is read as a frame
    // number and refused at the point. A bare "s" leaves empty text, which parse_seconds refuses.
    if (!text.empty() && text.back() == 's') {
        const auto micro = parse_seconds(text.substr(0, text.size() - 1));
        return micro ? std::optional<Moment>(Moment{true, 0, *micro}) : std::nullopt;
    }
    const auto frame = parse_count(text);
    return frame && *frame <= kLargestCount ? std::optional<Moment>(Moment{false, *frame, 0}) : std::nullopt;
}

// Frames for a moment, a time being rounded to the nearest frame.
int64_t moment_frames(const Moment& moment, int fps)
{
    if (!moment.by_time) {
        return moment.frame;
    }
    // Adding half a second's worth before the division rounds halves up. At 60 fps, 0.01 s gives
    // (600000 + 500000) / 1000000 = 1 frame, and 0.008 s gives 980000 / 1000000 = 0.
    return (moment.time_us * fps + kMicrosecondsPerSecond / 2) / kMicrosecondsPerSecond;
}

// The keys a script may press.
constexpr std::pair<std::string_view, int> kKeys[] = {{"escape", VK_ESCAPE}, {"esc", VK_ESCAPE}, {"pause", VK_PAUSE}};

// "WxH" or "KEY@WHEN": the parts before and after the separator.
std::optional<std::pair<std::string_view, std::string_view>> split_at(std::string_view text, char separator)
{
    // Splits at the first separator, so "1x2x3" gives "1" and "2x3", and parse_count then refuses
    // the second part. The results are views into the caller's text and must not outlive it.
    const size_t at = text.find(separator);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{text.substr(0, at), text.substr(at + 1)};
}

bool ends_with_extension(std::string_view path, std::string_view extension)
{
    // Only the path's character is lowered, so extensions in the tables must be written in lower
    // case; "SHOW.MP4" then matches ".mp4". The cast is needed because tolower is undefined for
    // negative char values.
    const auto same = [](char wanted, char c) { return wanted == std::tolower(static_cast<unsigned char>(c)); };
    // The size test keeps the iterator from going before the start of a short path. Being strict,
    // it also means a path that is just ".mp4" does not count as a video name.
    return path.size() > extension.size() &&
           std::equal(extension.begin(), extension.end(), path.end() - extension.size(), same);
}

// Videos written through ffmpeg (H.264 and AAC; FFV1 and FLAC with --lossless).
constexpr std::string_view kVideoExtensions[] = {".mp4", ".mkv", ".mov"};
// Other names that plainly ask for a video: refused rather than taken for a
// folder of PNG files.
constexpr std::string_view kRefusedVideoExtensions[] = {".webm", ".avi", ".wmv", ".flv", ".m4v", ".mpg", ".mpeg",
                                                        ".ts",   ".ogv", ".gif", ".3gp", ".mts", ".vob"};

// Flags that take no value.
constexpr std::pair<std::string_view, bool CaptureOptions::*> kSwitches[] = {
    {"--help", &CaptureOptions::help},         {"-h", &CaptureOptions::help},
    {"--version", &CaptureOptions::version},
    {"--brighter", &CaptureOptions::brighter}, {"--no-loop", &CaptureOptions::no_loop},
    {"--cancel", &CaptureOptions::cancel},     {"--windowed", &CaptureOptions::windowed},
    {"--progress", &CaptureOptions::progress}, {"--lossless", &CaptureOptions::lossless},
    {"--gentle", &CaptureOptions::gentle},
};

// Flags whose value is a path.
constexpr std::pair<std::string_view, std::string CaptureOptions::*> kPaths[] = {
    {"--out", &CaptureOptions::output_path},
    {"--trace", &CaptureOptions::trace_path},
    {"--export-images", &CaptureOptions::export_images_dir},
    {"--music", &CaptureOptions::music_path},
};

// The entry of a table of names (flags, keys) that has this name, or null.
template <typename Table>
auto find_named(const Table& table, std::string_view name)
{
    // Names must match exactly, including case. The pointer returned refers into the table itself,
    // so the table has to outlive its use, as the constexpr ones here do.
    const auto found = std::ranges::find(table, name, [](const auto& entry) { return entry.first; });
    return found != std::end(table) ? &*found : nullptr;
}

// Reads one command line, once. Handlers store into options_ and report through fail(); a
// non-empty error_ is the single sign of failure and ends the reading.
class Parser {
public:
    explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    ParsedOptions run()
    {
        // take_one moves index_ on by at least one, so the loop ends.
        while (index_ < arguments_.size() && error_.empty()) {
            take_one();
        }
        // With --help or --version the final checks are skipped; otherwise "--help" alone would be
        // refused as a show that loops forever. A bad flag elsewhere on the line is still an
        // error.
        if (error_.empty() && !options_.help && !options_.version) {
            finish();
        }
        // After an error the options are only partly filled, so callers must look at the error
        // first.
        return {options_, error_};
    }

private:
    void fail(const std::string& message)
    {
        // Keeps the first message if a later one follows.
        if (error_.empty()) {
            error_ = message;
        }
    }

    void refuse(const std::string& flag, const std::string& wanted, const std::string& text)
    {
        // Gives, for example: --fps wants a whole number from 1 to 1000, not "0".
        fail(flag + " wants " + wanted + ", not \"" + text + "\"");
    }

    // One flag, given as "--flag", "--flag value" or "--flag=value".
    void take_one()
    {
        // Steps past the flag at once, so that a value given as a separate word is at
        // arguments_[index_] from here on.
        const std::string& argument = arguments_[index_++];
        std::string flag = argument;
        std::optional<std::string> value;
        const size_t equals = argument.find('=');
        // Splits at the first equals sign, so "--out=a=b.mkv" keeps "a=b.mkv" as its value. Short
        // flags are not split: "-h=1" stays whole and is unknown.
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            flag = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (flag == "--flash-report") {
            // A switch with an optional value: "--flash-report=FILE.csv".
            options_.flash_report = true;
            // The optional tells "--flash-report=" (a value, but empty) from "--flash-report" (no
            // value at all).
            if (value && value->empty()) {
                fail(flag + "=FILE wants a path");
            }
            // The value can come only after an equals sign. In "--flash-report out.csv" the second
            // word is read as the next flag and refused as unknown.
            options_.flash_report_csv = value.value_or("");
            return;
        }
        if (flag == "--listen") {
            // A switch with an optional value: "--listen=SOURCE".
            options_.listen = true;
            // "--listen=" and "--listen" come to the same: an empty source.
            options_.listen_source = value.value_or("");
            return;
        }
        if (const auto* toggle = find_named(kSwitches, flag)) {
            if (value) {
                fail(flag + " takes no value");
            }
            options_.*toggle->second = true;
            return;
        }
        // Both tables are searched before a value is looked for, so an unknown flag at the end of
        // the line is reported as unknown and not as lacking a value.
        const auto* path = find_named(kPaths, flag);
        const auto* other = find_named(kValueFlags, flag);
        if (path == nullptr && other == nullptr) {
            return fail("unknown option " + argument);
        }
        if (!value && index_ >= arguments_.size()) {
            return fail(flag + " needs a value");
        }
        // An attached value wins; otherwise the next word is consumed as the value, whatever it
        // looks like.
        const std::string text = value ? *value : arguments_[index_++];
        // The handler is called through a member pointer and is given the flag too, since
        // take_moment serves two flags and messages name the flag.
        if (other != nullptr) {
            (this->*other->second)(flag, text);
        } else if (text.empty()) {
            fail(flag + " wants a path");
        } else {
            options_.*path->second = text;
            // The output kind is settled together with the path, so a repeated --out replaces
            // both.
            if (flag == "--out") {
                take_output(flag);
            }
        }
    }

    void take_fps(const std::string& flag, const std::string& text)
    {
        const auto number = parse_count(text);
        // The range is checked on the 64-bit value, before the narrowing cast. The limit of 1000
        // is also what bounds the product in moment_frames.
        if (!number || *number < 1 || *number > 1000) {
            return refuse(flag, "a whole number from 1 to 1000", text);
        }
        options_.fps = static_cast<int>(*number);
    }

    void take_depth(const std::string& flag, const std::string& text)
    {
        // Compares the text itself, so stoi sees nothing but these four strings and cannot throw;
        // "032" is refused.
        if (text != "32" && text != "24" && text != "16" && text != "15") {
            return refuse(flag, "32, 24, 16 or 15", text);
        }
        options_.depth = std::stoi(text);
    }

    void take_clock_start(const std::string& flag, const std::string& text)
    {
        const auto number = parse_count(text);
        if (!number || *number > 0xFFFFFFFFll) {
            return refuse(flag, "a clock reading from 0 to 4294967295", text);
        }
        options_.clock_start = static_cast<uint32_t>(*number);
    }

    void take_moment(const std::string& flag, const std::string& text)
    {
        // The moment is kept as given until finish(), because --fps may still follow: "--duration
        // 2s --fps 30" must mean 60 frames, not 120 at the default rate. A repeated flag replaces
        // the earlier value.
        std::optional<Moment>& target = flag == "--from" ? from_ : duration_;
        target = parse_moment(text);
        if (!target) {
            refuse(flag, "frames (\"600\") or seconds (\"10s\", \"2.5s\")", text);
        }
    }

    void take_press(const std::string& flag, const std::string& text)
    {
        // Without an "@" both lookups below give nothing, so one test covers a missing separator,
        // an unknown key and a bad moment.
        const auto parts = split_at(text, '@');
        const auto* key = parts ? find_named(kKeys, parts->first) : nullptr;
        const auto moment = parts ? parse_moment(parts->second) : std::nullopt;
        if (key == nullptr || !moment) {
            return refuse(flag, "KEY@FRAME or KEY@SECONDSs with KEY escape or pause (\"pause@120\", \"escape@65s\")",
                          text);
        }
        // Presses add up in command-line order instead of replacing one another, and a time stays
        // a time here: "escape@65s" is stored as 65000000 microseconds.
        options_.presses.push_back({key->second, *moment});
    }

    void take_client_size(const std::string& flag, const std::string& text)
    {
        const auto parts = split_at(text, 'x');
        const auto width = parts ? parse_count(parts->first) : std::nullopt;
        const auto height = parts ? parse_count(parts->second) : std::nullopt;
        if (!width || !height || *width < 1 || *height < 1 || *width > 8192 || *height > 8192) {
            return refuse(flag, "WIDTHxHEIGHT from 1x1 to 8192x8192", text);
        }
        options_.client_width = static_cast<int>(*width);
        options_.client_height = static_cast<int>(*height);
        // Remembered apart from the size itself, since asking for the default size must also be
        // refused without --windowed.
        client_size_given_ = true;
    }

    // The kind of output a path names: a video by its extension, or a folder.
    void take_output(const std::string& flag)
    {
        const std::string& path = options_.output_path;
        const auto named = [&](std::string_view extension) { return ends_with_extension(path, extension); };
        if (std::ranges::any_of(kVideoExtensions, named)) {
            options_.output = OutputKind::video_file;
            return;
        }
        // Reached when no writable video extension matched. A name in neither list, such as
        // "frames" or "show.txt", is taken as a folder.
        const auto* refused = std::ranges::find_if(kRefusedVideoExtensions, named);
        if (refused != std::end(kRefusedVideoExtensions)) {
            fail(flag + " " + path + ": " + std::string(*refused) +
                 " videos are not written; use .mp4, .mkv or .mov, or a folder for PNG frames");
            return;
        }
        options_.output = OutputKind::png_directory;
    }

    // Checks that need every flag: frames from seconds, and a run that ends.
    void finish()
    {
        // The conversions come first, as the checks below compare frame counts.
        if (from_) {
            options_.from_frame = moment_frames(*from_, options_.fps);
        }
        if (duration_) {
            options_.duration_frames = moment_frames(*duration_, options_.fps);
            // Catches "0" and also times that round to nothing, such as 0.001s at 60 fps.
            if (*options_.duration_frames < 1) {
                return fail("--duration must cover at least one frame");
            }
        }
        if (options_.listen && !options_.music_path.empty()) {
            return fail("--music and --listen exclude each other");
        }
        if (client_size_given_ && !options_.windowed) {
            return fail("--client-size needs --windowed: full screen shows the whole display");
        }
        // The extension is tested as well as the kind, because .mp4 and .mov count as video files
        // too.
        if (options_.lossless && !(options_.output == OutputKind::video_file &&
                                   ends_with_extension(options_.output_path, ".mkv"))) {
            return fail("--lossless writes Matroska only: give --out FILE.mkv");
        }
        if (options_.no_loop && !options_.cancel) {
            const int64_t presents = presents_without_loop(options_.fps, options_.windowed);
            // Frames count from 0, so the last one is presents - 1 and a start equal to presents
            // is already too late.
            if (options_.from_frame >= presents) {
                return fail("--from " + std::to_string(options_.from_frame) + " is past the end of the show: without "
                            "looping it presents frames 0 to " + std::to_string(presents - 1) + " at " +
                            std::to_string(options_.fps) + " fps");
            }
        }
        // An Escape at any moment counts as an end, however late it is.
        const bool escape_scripted =
            std::ranges::any_of(options_.presses, [](const KeyPress& press) { return press.virtual_key == VK_ESCAPE; });
        // Something must end the run: a duration, an unlooped show, a cancelled dialog or a
        // scripted Escape. --export-images is exempt because the program exits after writing the
        // pictures, before any show starts.
        if (options_.export_images_dir.empty() && !options_.duration_frames && !options_.no_loop &&
            !options_.cancel && !escape_scripted) {
            fail("the show loops forever: give --duration, --no-loop or --press escape@...");
        }
    }

    using Take = void (Parser::*)(const std::string& flag, const std::string& text);
    // Flags with any other value.
    static constexpr std::pair<std::string_view, Take> kValueFlags[] = {
        {"--fps", &Parser::take_fps},
        {"--depth", &Parser::take_depth},
        {"--clock-start", &Parser::take_clock_start},
        {"--from", &Parser::take_moment},
        {"--duration", &Parser::take_moment},
        {"--press", &Parser::take_press},
        {"--client-size", &Parser::take_client_size},
    };

    // A reference, not a copy: the caller's vector must outlive the parser.
    const std::vector<std::string>& arguments_;
    // The next argument not yet taken.
    size_t index_ = 0;
    CaptureOptions options_;
    // The starting point as written, turned into frames by finish(); empty when --from was not
    // given.
    std::optional<Moment> from_;
    std::optional<Moment> duration_;
    bool client_size_given_ = false;
    std::string error_;
};

}  // namespace

ParsedOptions parse_capture_options(const std::vector<std::string>& arguments)
{
    // A new parser for each call, so nothing carries over from one command line to the next.
    return Parser(arguments).run();
}

// How many pictures the show presents when it runs once; the --from check relies on it.
int64_t presents_without_loop(int fps, bool windowed)
{
    constexpr int64_t kClearingFlips = 2;
    // Widened to 64 bits before multiplying, since milliseconds times up to 1000 fps can pass the
    // range of an int. The division rounds down: a show of 10,000 ms at 60 fps would give 600 + 2
    // = 602 presents in a window and 604 in full screen.
    const int64_t show = int64_t{kShowLengthMs} * fps / 1000 + 2;
    return windowed ? show : show + kClearingFlips;
}

std::string capture_usage()
{
    // Plain text, not built from the flag tables: a flag, default or limit changed above has to be
    // changed here by hand. The raw string ends at the first closing parenthesis directly followed
    // by a double quote, so that pair must not occur in the text.
    return R"(Usage: ombrix-capture [OPTIONS]
  or:  ombrix-capture --help | --version

Runs the show on a virtual clock and writes what it presents as PNG frames or
as a video with its sound. As the show itself, it plays the music file
(brumlin121004-skavremix.ogg) of the current folder, or else the one beside
the executable or in ../share/ombrix/ from there (where a package installs
it). Frame N is the picture of present N (from 0); full screen, frames 0 and
1 are the display's two black flips and the show's first picture is frame 2.

PHOTOSENSITIVITY WARNING: as made, the show flashes, and so do its frames and
videos: every frame flips between a grey and a red picture and the brightness
jumps with the music: measured at 60 fps, up to 20 general and 22 red flashes
in a second (11 and 14 in a typical second), where three is the safe limit. It can trigger seizures in people with
photosensitive epilepsy. --gentle renders it smoothed, under that limit.

Output:
  --out DIR           write DIR/frame-NNNNNN.png (DIR is created if missing)
  --out FILE.mp4      write a video with the sound that played (needs ffmpeg;
                      .mkv and .mov work too, other video names are refused);
                      time with nothing presented holds the last picture
  --lossless          with --out FILE.mkv: every pixel (FFV1, RGB), sound as FLAC
  --trace FILE        write the platform calls and results, a JSON object a line
  --progress          a progress bar even when stderr is no terminal
  --export-images DIR write the three embedded PCX pictures (image-a.pcx,
                      image-b.pcx, digit-strip.pcx) byte for byte and exit

Photosensitivity:
  --gentle            the pictures as `ombrix --gentle` shows them: every pixel
                      smoothed over about half a second of virtual time, none
                      a saturated red (the whole show at 30, 60, 75 and 144
                      fps: at most one general flash a second, no red flash
                      read either way)
  --flash-report      count the flashes of the frames that --from and
                      --duration select (no --out needed) and print, at the
                      end, general and red flashes a second (most, median,
                      share of seconds over three; red read as WCAG 2.3.1's
                      text reads it and strictly, only saturated red pixels
                      counting) and PASS or FAIL on either (WCAG 2.3.1's
                      thresholds)
  --flash-report=FILE.csv
                      the same, and each second's figures into FILE.csv

Time:
  --fps N             presents per second of virtual time (default 60)
  --from F            run frames before F without writing them (default 0)
  --duration D        write D frames, then press Escape (default: until the
                      show ends); F and D are frames ("600") or seconds ("2.5s")
  --clock-start N     the first clock reading, 0 to 4294967295 (default 0)

Settings dialog:
  --brighter          click the brighter box
  --no-loop           click the loop box (the show then ends after one run)
  --windowed          uncheck the fullscreen box: the show runs in a window
  --client-size WxH   with --windowed, the client area (default 1280x1024);
                      frames are scaled to it
  --cancel            leave the dialog with Escape instead of OK

Music, display and keys:
  --music FILE        play this music file instead of the show's own: MP3,
                      MP2, MP1, Ogg Vorbis, Ogg Opus, FLAC, WAV or AIFF, told
                      by its content (one that cannot be played is reported;
                      the show runs silent)
  --listen[=SOURCE]   the music stream is what a sound source hears now, as
                      `ombrix --listen` takes it (no value: what the desktop
                      plays; "mic": the default input; else a source's name),
                      and the virtual clock follows the wall clock: presents
                      are held back until their time has come
  --depth N           display depth: 32 (default), 24, 16 or 15 bits
  --press KEY@WHEN    KEY escape or pause, pressed at frame WHEN ("pause@120")
                      or at a virtual time ("escape@65s"); repeatable

Diagnostic: OMBRIX_ROW_LOOPS=sse2, avx2, avx512 or avx512vbmi runs the row
loops (pixel conversion, composition, gentle smoothing) built for that
instruction set instead of the fastest this processor has (the frames are the
same); one it lacks is refused (status 64).

Exit status: the show's own (0 after Escape or its end, 1 when the dialog
was cancelled); 64 for a bad command line or refused row loops, 69 when
ffmpeg is missing, 73 when the output cannot be written, 70 when ffmpeg fails.
)";
}

}  // namespace capture
