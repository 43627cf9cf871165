/*
 * Checks how a command line becomes the capture's options or an error text, without running a
 * capture. The two large tests walk through tables whose arguments go by way of parse to
 * parse_capture_options. A good row must come back with an empty error before its own function
 * looks at the options, while a bad row needs a given piece of text in the error. A run must have
 * an end, so rows about something else often carry --duration or --no-loop just to satisfy that.
 * The remaining tests look for the flags in the usage text and fix the number of presents in one
 * showing.
 */
#include "platform/capture/capture_options.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/api/win32_api.h"

namespace capture {
namespace {

ParsedOptions parse(std::vector<std::string> arguments)
{
    return parse_capture_options(arguments);
}

struct GoodCase {
    const char* name;
    std::vector<std::string> arguments;
    // Looks only at the options its row is about. An ASSERT that fails inside leaves just this
    // function, and the loop goes on to the next row.
    std::function<void(const CaptureOptions&)> check;
};

TEST(CaptureOptions, ReadsEveryFlagInBothSpellings)
{
    // To add a flag, add a row for "--flag value" and one for "--flag=value" where both forms are
    // allowed, and give the run an end unless the flag itself makes one unnecessary, as --cancel,
    // --help and --export-images do.
    const GoodCase cases[] = {
        {"defaults", {"--duration", "10"},
         [](const CaptureOptions& o) {
             // The row gives only a duration, so everything checked here is a default.
             EXPECT_EQ(o.fps, 60);
             EXPECT_EQ(o.clock_start, 0u);
             EXPECT_EQ(o.from_frame, 0);
             EXPECT_EQ(o.depth, 32);
             EXPECT_EQ(o.output, OutputKind::none);
             EXPECT_FALSE(o.windowed);
         }},
        {"seconds become frames at the chosen rate", {"--fps=25", "--from", "2s", "--duration=1.5s"},
         [](const CaptureOptions& o) {
             // 2 s at 25 frames a second are 50 frames. Once parsed, the start is a frame number
             // whichever way it was written.
             EXPECT_EQ(o.from_frame, 50);
             EXPECT_EQ(*o.duration_frames, 38);  // 37.5 rounds to the nearest
         }},
        {"the rate may follow the seconds", {"--duration", "10s", "--fps", "30"},
         [](const CaptureOptions& o) { EXPECT_EQ(*o.duration_frames, 300); }},
        {"clock start up to the last reading", {"--clock-start", "4294967295", "--no-loop"},
         [](const CaptureOptions& o) { EXPECT_EQ(o.clock_start, 4294967295u); }},
        {"presses by frame and by time", {"--press", "pause@120", "--press=escape@65.25s"},
         [](const CaptureOptions& o) {
             // Must stop here on a wrong count, since the lines below index both presses. They
             // keep the order of the command line.
             ASSERT_EQ(o.presses.size(), 2u);
             EXPECT_EQ(o.presses[0].virtual_key, VK_PAUSE);
             EXPECT_FALSE(o.presses[0].when.by_time);
             EXPECT_EQ(o.presses[0].when.frame, 120);
             // A press given in seconds stays a time and is not turned into a frame, unlike --from
             // and --duration.
             EXPECT_EQ(o.presses[1].virtual_key, VK_ESCAPE);
             EXPECT_TRUE(o.presses[1].when.by_time);
             // 65.25 s times 1,000,000 gives whole microseconds.
             EXPECT_EQ(o.presses[1].when.time_us, 65250000);
         }},
        {"a folder of frames", {"--out", "frames", "--no-loop"},
         [](const CaptureOptions& o) {
             // A path without a video extension means a folder of PNG files. A dot alone does not
             // make it a video, as the row with "run.2" shows.
             EXPECT_EQ(o.output, OutputKind::png_directory);
             EXPECT_EQ(o.output_path, "frames");
         }},
        {"a music file in place of the show's own", {"--music", "my.ogg", "--duration=1"},
         [](const CaptureOptions& o) { EXPECT_EQ(o.music_path, "my.ogg"); }},
        {"listening to what the desktop plays", {"--listen", "--duration=1"},
         [](const CaptureOptions& o) {
             EXPECT_TRUE(o.listen);
             // An empty name goes with plain --listen, so whether to listen has to be read from
             // the flag and not from the name.
             EXPECT_EQ(o.listen_source, "");
         }},
        {"listening to a source by name", {"--listen=desk.monitor", "--duration=1"},
         [](const CaptureOptions& o) {
             EXPECT_TRUE(o.listen);
             EXPECT_EQ(o.listen_source, "desk.monitor");
         }},
        {"a video by its extension, any case", {"--out", "show.MP4", "--no-loop"},
         [](const CaptureOptions& o) { EXPECT_EQ(o.output, OutputKind::video_file); }},
        {"a QuickTime video", {"--out", "show.mov", "--no-loop"},
         [](const CaptureOptions& o) { EXPECT_EQ(o.output, OutputKind::video_file); }},
        {"a lossless Matroska video", {"--out", "show.mkv", "--lossless", "--no-loop"},
         [](const CaptureOptions& o) {
             EXPECT_EQ(o.output, OutputKind::video_file);
             EXPECT_TRUE(o.lossless);
         }},
        {"a folder whose name has a dot", {"--out", "run.2", "--no-loop"},
         [](const CaptureOptions& o) { EXPECT_EQ(o.output, OutputKind::png_directory); }},
        {"the last frame of a showing, full screen and windowed", {"--no-loop", "--fps", "10", "--from", "10953"},
         [](const CaptureOptions& o) { EXPECT_EQ(o.from_frame, 10953); }},
        {"a looping show has no last frame", {"--from", "100000", "--duration", "1"},
         [](const CaptureOptions& o) { EXPECT_EQ(o.from_frame, 100000); }},
        {"dialog and display", {"--brighter", "--no-loop", "--windowed", "--client-size", "640x480", "--depth", "15"},
         [](const CaptureOptions& o) {
             EXPECT_TRUE(o.brighter);
             EXPECT_TRUE(o.no_loop);
             EXPECT_TRUE(o.windowed);
             // Width comes before the "x", height after it.
             EXPECT_EQ(o.client_width, 640);
             EXPECT_EQ(o.client_height, 480);
             EXPECT_EQ(o.depth, 15);
         }},
        {"cancel needs no end", {"--cancel"}, [](const CaptureOptions& o) { EXPECT_TRUE(o.cancel); }},
        {"an escape press ends the run", {"--press", "esc@3s"}, [](const CaptureOptions&) {}},
        {"export needs nothing else", {"--export-images", "pictures"},
         [](const CaptureOptions& o) { EXPECT_EQ(o.export_images_dir, "pictures"); }},
        {"help alone", {"--help"}, [](const CaptureOptions& o) { EXPECT_TRUE(o.help); }},
        {"gently, with a flash report and no frames", {"--gentle", "--flash-report", "--duration", "1"},
         [](const CaptureOptions& o) {
             EXPECT_TRUE(o.gentle);
             EXPECT_TRUE(o.flash_report);
             // The report can be asked for without a file; the flag is then set and the path stays
             // empty.
             EXPECT_EQ(o.flash_report_csv, "");
             EXPECT_EQ(o.output, OutputKind::none);
         }},
        {"a flash report with its seconds in a file", {"--flash-report=seconds.csv", "--no-loop"},
         [](const CaptureOptions& o) {
             EXPECT_TRUE(o.flash_report);
             // The report does not switch on the gentle mode; the two are set independently.
             EXPECT_FALSE(o.gentle);
             EXPECT_EQ(o.flash_report_csv, "seconds.csv");
         }},
        {"version alone", {"--version"}, [](const CaptureOptions& o) { EXPECT_TRUE(o.version); }},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedOptions parsed = parse(c.arguments);
        // A refused line must not reach the check, which may dereference duration_frames. Failing
        // here ends the whole test, so later rows are not tried.
        ASSERT_EQ(parsed.error, "");
        c.check(parsed.options);
    }
}

struct BadCase {
    std::vector<std::string> arguments;
    // Only a piece of the message, so that the wording around it can change without touching the
    // table.
    const char* message_part;
};

TEST(CaptureOptions, RefusesWhatItCannotDoWithAMessageNamingTheFlag)
{
    // Several rows sit just past a limit. 4294967296 is one more than 32 bits hold, 0.001 s at the
    // default 60 frames a second is 0.06 of a frame and rounds to none, and 1.1234567 has a
    // seventh decimal, finer than a microsecond. At 10 frames a second the last full-screen frame
    // is 10953, accepted in the table above, so 10954 is refused; windowed, the last one is 10951.
    const BadCase cases[] = {
        {{"--frobnicate"}, "unknown option --frobnicate"},
        {{"--fps"}, "--fps needs a value"},
        {{"--fps", "0", "--no-loop"}, "--fps wants a whole number from 1 to 1000"},
        {{"--fps", "60.5", "--no-loop"}, "--fps"},
        {{"--fps", "-3", "--no-loop"}, "--fps"},
        {{"--depth", "8", "--no-loop"}, "--depth wants 32, 24, 16 or 15"},
        {{"--clock-start", "4294967296", "--no-loop"}, "--clock-start"},
        {{"--from", "ten", "--no-loop"}, "--from wants frames"},
        {{"--from", "1.5", "--no-loop"}, "--from"},
        {{"--duration", "0"}, "--duration must cover at least one frame"},
        {{"--duration", "0.001s"}, "--duration must cover at least one frame"},
        {{"--duration", "1.1234567s"}, "--duration"},
        {{"--press", "pause", "--no-loop"}, "--press wants KEY@FRAME"},
        {{"--press", "space@10", "--no-loop"}, "--press"},
        {{"--press", "pause@", "--no-loop"}, "--press"},
        {{"--out", "", "--no-loop"}, "--out wants a path"},
        {{"--client-size", "640x480", "--no-loop"}, "--client-size needs --windowed"},
        {{"--windowed", "--client-size", "640", "--no-loop"}, "--client-size wants WIDTHxHEIGHT"},
        {{"--windowed", "--client-size", "0x480", "--no-loop"}, "--client-size"},
        {{"--brighter=yes", "--no-loop"}, "--brighter takes no value"},
        {{"--flash-report=", "--no-loop"}, "--flash-report=FILE wants a path"},
        {{"--flash-report", "seconds.csv", "--no-loop"}, "unknown option seconds.csv"},  // the file only after "="
        {{}, "the show loops forever"},
        {{"--press", "pause@10"}, "the show loops forever"},
        {{"--out", "show.webm", "--no-loop"}, ".webm videos are not written"},
        {{"--out", "show.AVI", "--no-loop"}, ".avi videos are not written"},
        {{"--out", "show.gif", "--no-loop"}, ".gif videos are not written"},
        {{"--lossless", "--out", "show.mp4", "--no-loop"}, "--lossless writes Matroska only"},
        {{"--lossless", "--out", "frames", "--no-loop"}, "--lossless writes Matroska only"},
        {{"--lossless", "--no-loop"}, "--lossless writes Matroska only"},
        {{"--listen", "--music", "my.ogg", "--no-loop"}, "--music and --listen exclude each other"},
        // One showing at 10 fps: 10,950 frames of the show, the pass past its
        // end and, full screen, two clearing flips.
        {{"--no-loop", "--fps", "10", "--from", "10954"}, "--from 10954 is past the end of the show"},
        {{"--no-loop", "--fps", "10", "--from", "10952", "--windowed"}, "frames 0 to 10951 at 10 fps"},
    };
    for (const BadCase& c : cases) {
        // Bad rows have no name, so the joined arguments identify the row when it fails.
        std::string joined;
        for (const std::string& argument : c.arguments) {
            joined += argument + " ";
        }
        SCOPED_TRACE(joined);
        const ParsedOptions parsed = parse(c.arguments);
        // A line that is wrongly accepted has an empty error, in which the piece is not found, so
        // that fails here as well.
        EXPECT_NE(parsed.error.find(c.message_part), std::string::npos) << parsed.error;
    }
}

TEST(CaptureOptions, UsageNamesEveryFlag)
{
    const std::string usage = capture_usage();
    // The list is kept by hand: a new flag is checked only once it is added here.
    for (const char* flag : {"--out", "--trace", "--progress", "--export-images", "--fps", "--from", "--duration",
                             "--clock-start", "--brighter", "--no-loop", "--windowed", "--client-size", "--cancel",
                             "--depth", "--press", "--music", "--listen", "--lossless", "--gentle", "--flash-report", "--version"}) {
        // A plain text search, which shows that the flag is mentioned but not that its explanation
        // is right.
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
    }
}

TEST(CaptureOptions, PresentsWithoutLoopAreTheShowTheLastPassAndTheClearingFlips)
{
    // As counted by whole runs of the show at these rates.
    EXPECT_EQ(presents_without_loop(1, false), 1099);
    // All three full-screen counts are 1095 times the rate plus 4: 1095 + 4 = 1099, 7665 + 4 =
    // 7669 and 65,700 + 4 = 65,704. The extra presents do not grow with the rate.
    EXPECT_EQ(presents_without_loop(7, false), 7669);
    EXPECT_EQ(presents_without_loop(60, false), 65704);
    // Windowed there are no clearing flips, which makes two presents fewer.
    EXPECT_EQ(presents_without_loop(60, true), 65702);
}

}  // namespace
}  // namespace capture
