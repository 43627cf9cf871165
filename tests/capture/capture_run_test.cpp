// ombrix-capture run as a user runs it: the show's own logic on the virtual
// clock, its frames, its trace, its video.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>

#include "capture_runner.h"
#include "show/images/embedded_images.h"
#include "png_reading.h"
#include "tests/program/windows_rand_table.h"

namespace capture_test {
namespace {

constexpr char kMusicFile[] = "brumlin121004-skavremix.ogg";
// The panorama window covers rows 247 to 810 and columns 241 to 1040. The pixel loops below use
// these positions without a bounds check, so they need full 1280 by 1024 frames, not scaled ones.
constexpr int kWindowTop = 247;
constexpr int kWindowLeft = 241;
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 564;
constexpr int kCounterTop = 969;
constexpr int kGlyphHeight = 30;
constexpr int kGlyphWidth = 38;
// Places count leftwards from here: place n starts at column 1228 - 38 * n, so the tens start at
// 1190. Place 32 starts at column 12 and is the last that fits, since place 33 would start at -26.
constexpr int kCounterRightCell = 1228;  // left column of the units place

std::string frame_path(const std::string& folder, int64_t frame)
{
    // Six digits is a minimum width, so frame 100 gives /frame-000100.png and names sort in frame
    // order up to 999999. The longest 64-bit number needs 32 characters with its ending null,
    // within the 40 given.
    char name[40];
    std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frame));
    return folder + name;
}

Picture frame(const std::string& folder, int64_t number)
{
    Picture picture;
    // ASSERT_TRUE works only in functions returning void, so a frame that cannot be read is
    // recorded as a failure here and the picture is returned all the same. Callers carry on with
    // whatever read_png left in it.
    EXPECT_TRUE(read_png(frame_path(folder, number), picture)) << frame_path(folder, number);
    return picture;
}

// Which pixels of a counter place's cell are lit.
std::vector<bool> counter_cell(const Picture& picture, int place)
{
    std::vector<bool> lit;
    const int left = kCounterRightCell - kGlyphWidth * place;
    for (int y = kCounterTop; y < kCounterTop + kGlyphHeight; ++y) {
        for (int x = left; x < left + kGlyphWidth; ++x) {
            const uint8_t* p = picture.pixel(x, y);
            lit.push_back(p[0] != 0 || p[1] != 0 || p[2] != 0);
        }
    }
    return lit;
}

bool any_lit(const std::vector<bool>& cell)
{
    return std::find(cell.begin(), cell.end(), true) != cell.end();
}

bool window_lit(const Picture& picture)
{
    size_t lit = 0;
    for (int y = kWindowTop; y < kWindowTop + kWindowHeight; ++y) {
        for (int x = kWindowLeft; x < kWindowLeft + kWindowWidth; ++x) {
            const uint8_t* p = picture.pixel(x, y);
            lit += p[0] != 0 || p[1] != 0 || p[2] != 0;
        }
    }
    // The window has 800 * 564 = 451,200 pixels, so more than 225,600 must be lit. A few stray
    // bright pixels do not pass for a visible panorama.
    return lit > static_cast<size_t>(kWindowWidth * kWindowHeight / 2);
}

// How alike two pictures of the panorama window are, whatever their
// brightness and colour: the correlation of their brightest channels, each
// row taken about its own mean so that the sky-to-ground fall common to all
// pictures does not count.
double window_likeness(const Picture& a, const Picture& b)
{
    double sum_ab = 0, sum_aa = 0, sum_bb = 0;
    // Every second row is read, 282 of 564, which halves the work.
    for (int y = kWindowTop; y < kWindowTop + kWindowHeight; y += 2) {
        std::vector<double> u, v;
        for (int x = kWindowLeft; x < kWindowLeft + kWindowWidth; ++x) {
            const uint8_t* p = a.pixel(x, y);
            const uint8_t* q = b.pixel(x, y);
            // The brightest channel makes a red flicker frame comparable with a grey one, as red
            // alone carries the picture in the former.
            u.push_back(std::max({p[0], p[1], p[2]}));
            v.push_back(std::max({q[0], q[1], q[2]}));
        }
        double mean_u = 0, mean_v = 0;
        for (size_t i = 0; i < u.size(); ++i) {
            mean_u += u[i] / u.size();
            mean_v += v[i] / v.size();
        }
        for (size_t i = 0; i < u.size(); ++i) {
            sum_ab += (u[i] - mean_u) * (v[i] - mean_v);
            sum_aa += (u[i] - mean_u) * (u[i] - mean_u);
            sum_bb += (v[i] - mean_v) * (v[i] - mean_v);
        }
    }
    return sum_ab / std::sqrt(sum_aa * sum_bb);
}

// The results are indexes into the trace in ascending order, so back() is the last such call and
// two indexes can be compared to tell which call came first.
std::vector<size_t> lines_of(const std::vector<TraceLine>& trace, const std::string& call)
{
    std::vector<size_t> found;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].call == call) {
            found.push_back(i);
        }
    }
    return found;
}

// The clock readings taken in the frame loop pass that ends in the present
// at line `present`: the pass's own first, then any that advancing took.
std::vector<uint32_t> pass_readings(const std::vector<TraceLine>& trace, size_t present)
{
    size_t fetch = present;
    while (fetch > 0 && trace[fetch].call != "BASS_ChannelGetData") {
        --fetch;
    }
    std::vector<uint32_t> readings = {static_cast<uint32_t>(trace[fetch - 1].ret)};
    for (size_t i = fetch + 1; i < present; ++i) {
        if (trace[i].call == "timeGetTime") {
            readings.push_back(static_cast<uint32_t>(trace[i].ret));
        }
    }
    return readings;
}

size_t present_line(const std::vector<TraceLine>& trace, int64_t frame)
{
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].call == "present" && trace[i].frame == frame) {
            return i;
        }
    }
    // The 0 returned after this failure is only a placeholder, for the caller goes on with it as a
    // line number.
    ADD_FAILURE() << "no present of frame " << frame;
    return 0;
}

// The first two readings after the music starts: slide start, show start.
uint32_t first_slide_start(const std::vector<TraceLine>& trace)
{
    for (size_t i = 0; i + 1 < trace.size(); ++i) {
        // Restarts are passed over, so this finds the first start of the music even in a trace
        // that runs on into the repeated show.
        if (trace[i].call == "BASS_ChannelPlay" && !trace[i].restart) {
            EXPECT_EQ(trace[i + 1].call, "timeGetTime");
            return static_cast<uint32_t>(trace[i + 1].ret);
        }
    }
    ADD_FAILURE() << "the music never started";
    return 0;
}

// Uses the first occurrence of the label and reads digits up to the first other character, so "ran
// 3 presents" after the label "ran " gives 3. A missing label gives no value, but a label without
// a number after it gives 0.
std::optional<int64_t> number_after(const std::string& text, const std::string& label)
{
    const size_t at = text.find(label);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return std::strtoll(text.c_str() + at + label.size(), nullptr, 10);
}

class CaptureRun : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a wrong working folder
        // shows up as this one message and not as a string of failed runs.
        ASSERT_TRUE(std::filesystem::exists(kMusicFile))
            << "the tests run in the folder of the show's music (target ombrix_music), " << kMusicFile
            << " is missing from " << std::filesystem::current_path();
    }

    // Runs the tool and expects the show's normal end.
    RunResult run(const std::vector<std::string>& arguments)
    {
        RunResult result = run_capture(arguments);
        // Tests that expect another exit status call run_capture directly. The check is not fatal,
        // so the test goes on and its later checks can show what the run did produce.
        EXPECT_EQ(result.status, 0) << result.errors;
        return result;
    }
};

// Runs the tool twice with equal flags, one of them a key press, and compares every frame and the
// trace byte by byte. The first trace is then read for the order of presents and key polls.
TEST_F(CaptureRun, SameFlagsGiveTheSameFramesAndTraceAndOnlyTheFramesAsked)
{
    std::vector<std::string> folders;
    for (const char* name : {"same-a", "same-b"}) {
        const std::string folder = fresh_folder(name);
        run({"--from", "100", "--duration", "12", "--press", "pause@104", "--out", folder + "/frames", "--trace",
             folder + "/trace.jsonl"});
        folders.push_back(folder);
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folders[0] + "/frames")) {
        names.push_back(entry.path().filename().string());
    }
    // Directory entries come in no defined order, so they are sorted before the first and last
    // name are checked.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names.front(), "frame-000100.png");
    EXPECT_EQ(names.back(), "frame-000111.png");
    for (const std::string& name : names) {
        EXPECT_EQ(read_bytes(folders[0] + "/frames/" + name), read_bytes(folders[1] + "/frames/" + name)) << name;
    }
    const std::vector<uint8_t> trace = read_bytes(folders[0] + "/trace.jsonl");
    EXPECT_FALSE(trace.empty());
    EXPECT_EQ(trace, read_bytes(folders[1] + "/trace.jsonl"));

    // Every present is traced; only written ones name a file; the run ends
    // at the Escape poll right after the last frame asked for.
    const std::vector<TraceLine> lines = read_trace(folders[0] + "/trace.jsonl");
    const std::vector<size_t> presents = lines_of(lines, "present");
    // Frames count from 0 and the run must pass through those before --from: 100 unwritten and 12
    // written presents make 112.
    ASSERT_EQ(presents.size(), 112u);
    for (size_t i = 0; i < presents.size(); ++i) {
        const TraceLine& present = lines[presents[i]];
        EXPECT_EQ(present.frame, static_cast<int64_t>(i));
        EXPECT_EQ(present.file.empty(), i < 100) << i;
    }
    const std::vector<size_t> polls = lines_of(lines, "GetAsyncKeyState");
    ASSERT_FALSE(polls.empty());
    const TraceLine& last_poll = lines[polls.back()];
    EXPECT_EQ(last_poll.key, "escape");
    // A nonzero result means the poll reported Escape as pressed. As the last poll in the trace,
    // and later than the last present, it shows that this key press ended the run.
    EXPECT_NE(last_poll.ret, 0);
    EXPECT_GT(polls.back(), presents.back());
    EXPECT_EQ(lines_of(lines, "present").back(), presents.back());
}

// The Windows C runtime's rand: the sequence the show's flicker follows on
// every platform (checked against the runtime's own table below).
class WindowsRuntimeRand {
public:
    explicit WindowsRuntimeRand(uint32_t seed) : state_(seed) {}
    int next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. The result is bits
        // 16 to 30 of the state, so 0 to 32767: seed 1 gives state 2745024, and shifted right by
        // 16 that is 41.
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

private:
    uint32_t state_;
};

// A dark frame has no lit pixel in the window, so it cannot show which way the coin fell.
enum class Flicker { grey, red, dark };

// A grey frame has green and blue in its window; a red one only red.
Flicker flicker_of(const Picture& picture)
{
    bool lit = false;
    for (int y = kWindowTop; y < kWindowTop + kWindowHeight; ++y) {
        for (int x = kWindowLeft; x < kWindowLeft + kWindowWidth; ++x) {
            const uint8_t* p = picture.pixel(x, y);
            if (p[1] != 0 || p[2] != 0) {
                // One pixel with green or blue settles it, while red and dark are known only after
                // the whole window has been read.
                return Flicker::grey;
            }
            lit = lit || p[0] != 0;
        }
    }
    return lit ? Flicker::red : Flicker::dark;
}

TEST_F(CaptureRun, FlickerFollowsTheWindowsRuntimesRandSeededWithTheFirstClockReading)
{
    // The generator above is held against the table first, and fatally, so that a later mismatch
    // in the frames points to the show and not to this test's own arithmetic.
    for (const WindowsRandRow& row : kWindowsRandTable) {
        WindowsRuntimeRand rand(row.seed);
        for (const int value : row.values) {
            ASSERT_EQ(rand.next(), value) << "seed " << row.seed;
        }
    }
    for (const uint32_t clock_start : {0u, 123456789u}) {
        SCOPED_TRACE(testing::Message() << "clock start " << clock_start);
        const std::string folder = fresh_folder("flicker-" + std::to_string(clock_start));
        const int64_t from = 300, frames = 60;
        run({"--brighter", "--clock-start", std::to_string(clock_start), "--from", std::to_string(from),
             "--duration", std::to_string(frames), "--out", folder, "--trace", folder + "/trace.jsonl"});
        const std::vector<TraceLine> trace = read_trace(folder + "/trace.jsonl");
        ASSERT_FALSE(trace.empty());
        ASSERT_EQ(trace[0].call, "timeGetTime");  // the reading the show seeds with
        ASSERT_EQ(trace[0].ret, clock_start);

        // One coin per pass of the frame loop; full screen, pass n presents frame n + 2.
        WindowsRuntimeRand rand(static_cast<uint32_t>(trace[0].ret));
        // Frame 300 belongs to pass 298, so the coins of passes 0 to 297 are thrown away. One coin
        // too many or too few here would shift each expectation that follows.
        for (int64_t pass = 0; pass < from - 2; ++pass) {
            rand.next();
        }
        int decided = 0;
        for (int64_t frame = from; frame < from + frames; ++frame) {
            // An odd number means grey and an even one red. The coin is drawn for dark frames too,
            // which keeps the sequence in step with the passes.
            const Flicker expected = rand.next() % 2 != 0 ? Flicker::grey : Flicker::red;
            // The loop variable hides the function of the same name, hence the qualified call.
            const Flicker seen = flicker_of(capture_test::frame(folder, frame));
            if (seen != Flicker::dark) {
                ++decided;
                EXPECT_EQ(seen, expected) << "frame " << frame;
            }
        }
        // More than 45 of the 60 frames must have been lit enough to judge; otherwise a black
        // picture would pass without a single comparison.
        EXPECT_GT(decided, frames * 3 / 4);
    }
}

// Finds the pass in which slot 0 runs out by clock arithmetic, checks it against the number of
// clock readings in each pass, and then compares the frames on both sides of it.
TEST_F(CaptureRun, SlotZeroHandsOverOnceItsScrollRunsOutRepeatingThePreviousPicture)
{
    // At 10 frames a second slot 0's 652 s take about 6,500 frames.
    const std::string folder = fresh_folder("advance");
    const int64_t from = 6515;
    run({"--fps", "10", "--from", std::to_string(from), "--duration", "20", "--out", folder, "--trace",
         folder + "/trace.jsonl"});
    const std::vector<TraceLine> trace = read_trace(folder + "/trace.jsonl");
    const uint32_t slide_start = first_slide_start(trace);

    std::optional<int64_t> advancing;
    for (int64_t f = from; f < from + 20; ++f) {
        const std::vector<uint32_t> readings = pass_readings(trace, present_line(trace, f));
        // Subtracting as unsigned and then converting gives the right elapsed time even if the
        // clock wrapped in between.
        const int32_t slide_time = static_cast<int32_t>(readings[0] - slide_start);
        // The limit is 10193 * 64 = 652,352 ms. At 100 ms a frame it falls some 6,524 passes in,
        // inside the 20 frames written from 6515 on.
        const bool advances = slide_time >= 10193 * 64;
        // slide_start stays that of slot 0, so the frames after the hand-over are past the limit
        // as well. Only the first of them is the advancing one.
        if (advances && !advancing) {
            advancing = f;
        }
        // Advancing reads the clock twice more; no other pass does.
        EXPECT_EQ(readings.size(), advancing == f ? 3u : 1u) << "frame " << f << ", slide time " << slide_time;
    }
    ASSERT_TRUE(advancing) << "slot 0 did not run out within the frames written";
    // These bounds keep the neighbours used below within the written frames 6515 to 6534: two
    // before the advancing frame and one after it.
    ASSERT_GT(*advancing, from + 1);
    ASSERT_LT(*advancing, from + 19);

    const Picture before = frame(folder, *advancing - 1);
    const Picture repeated = frame(folder, *advancing);
    const Picture after = frame(folder, *advancing + 1);
    EXPECT_EQ(repeated.rgb, before.rgb) << "nothing is drawn in the advancing pass";
    EXPECT_NE(after.rgb, repeated.rgb);
    EXPECT_NE(before.rgb, frame(folder, *advancing - 2).rgb) << "frames before it change as usual";
}

TEST_F(CaptureRun, PauseSwitchesTheCounterOnAtItsFrameCountingOnePerFrame)
{
    const std::string folder = fresh_folder("counter");
    // Five seconds in, where the music lights the digits.
    run({"--from", "295", "--duration", "20", "--press", "pause@300", "--out", folder});
    for (int64_t f = 295; f < 300; ++f) {
        const Picture picture = frame(folder, f);
        // All 33 places that fit across the picture are checked, down to the one starting at
        // column 12.
        for (int place = 0; place < 33; ++place) {
            ASSERT_FALSE(any_lit(counter_cell(picture, place))) << "frame " << f << " place " << place;
        }
    }
    // This cell is the reference shape of the digit 1. It must be lit, or the comparison with the
    // tens place further down could succeed on two blank cells.
    const std::vector<bool> one = counter_cell(frame(folder, 300), 0);
    ASSERT_TRUE(any_lit(one)) << "the first counted frame shows 1";
    for (int64_t f = 300; f < 309; ++f) {
        const Picture picture = frame(folder, f);
        EXPECT_TRUE(any_lit(counter_cell(picture, 0))) << f;
        // Frame f shows the count f - 299, so frames 300 to 308 show 1 to 9 and frame 309 shows
        // 10. The tens place must stay blank, without a leading zero.
        EXPECT_FALSE(any_lit(counter_cell(picture, 1))) << "count " << f - 299 << " has one digit";
    }
    // The tenth counted frame draws a 1 in the tens, the same glyph as the first frame's units.
    const Picture tenth = frame(folder, 309);
    EXPECT_EQ(counter_cell(tenth, 1), one);
    EXPECT_NE(counter_cell(tenth, 0), one) << "units back at 0";
    EXPECT_FALSE(any_lit(counter_cell(tenth, 2)));
}

// Compares each depth with a 32-bit run of the same three frames, looking only at the bits that
// the shallower display keeps.
TEST_F(CaptureRun, ShallowerDisplaysShowTheSameFramesWithFewerBits)
{
    const std::string reference = fresh_folder("depth-32");
    run({"--from", "200", "--duration", "3", "--out", reference});
    struct Case {
        const char* depth;
        uint8_t red_green_blue_masks[3];
    };
    // The masks keep the top bits of each channel: eight each at 24 bits, 5-6-5 at 16 and 5-5-5 at
    // 15. With mask 0xF8 the values 0xFF and 0xFA count as equal, so how the lower bits are filled
    // does not matter.
    const Case cases[] = {{"24", {0xFF, 0xFF, 0xFF}}, {"16", {0xF8, 0xFC, 0xF8}}, {"15", {0xF8, 0xF8, 0xF8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits");
        const std::string folder = fresh_folder(std::string("depth-") + c.depth);
        run({"--depth", c.depth, "--from", "200", "--duration", "3", "--out", folder});
        for (int64_t f = 200; f < 203; ++f) {
            const Picture full = frame(reference, f);
            const Picture reduced = frame(folder, f);
            ASSERT_EQ(reduced.rgb.size(), full.rgb.size());
            size_t differing = 0;
            for (size_t i = 0; i < full.rgb.size(); ++i) {
                // The bytes run red, green, blue for each pixel, so the remainder of the index by
                // 3 picks the channel's mask.
                const uint8_t mask = c.red_green_blue_masks[i % 3];
                differing += (full.rgb[i] & mask) != (reduced.rgb[i] & mask);
            }
            EXPECT_EQ(differing, 0u) << "frame " << f;
        }
    }
}

TEST_F(CaptureRun, WindowedFramesAreScaledToTheClientArea)
{
    const std::string full = fresh_folder("windowed-full");
    const std::string half = fresh_folder("windowed-half");
    run({"--windowed", "--from", "150", "--duration", "2", "--out", full});
    run({"--windowed", "--client-size", "640x512", "--from", "150", "--duration", "2", "--out", half});
    for (int64_t f = 150; f < 152; ++f) {
        const Picture big = frame(full, f);
        const Picture small = frame(half, f);
        ASSERT_EQ(big.width, 1280);
        ASSERT_EQ(small.width, 640);
        ASSERT_EQ(small.height, 512);
        size_t differing = 0;
        for (int y = 0; y < 512; ++y) {
            for (int x = 0; x < 640; ++x) {
                // Halving both sides must take the pixel at even coordinates as it is: (100, 50)
                // in the small frame equals (200, 100) in the big one. Averaging neighbours would
                // fail here.
                differing += !std::equal(small.pixel(x, y), small.pixel(x, y) + 3, big.pixel(2 * x, 2 * y));
            }
        }
        EXPECT_EQ(differing, 0u) << "frame " << f;
    }
}

// Reads the pause and the restart from the trace, then compares a frame of the repeated show with
// the same pass of a fresh run. The frame before the pause serves as the counter-example.
TEST_F(CaptureRun, AtItsEndTheLoopingShowPausesSilentlyAndStartsAgainAtSlotZero)
{
    // At 10 frames a second the show's 1,095 s take about 11,000 frames.
    const std::string start = fresh_folder("loop-start");
    // Three seconds into the show, where the music has become loud enough to see.
    constexpr int64_t kPassesIn = 30;
    // Pass 0 presents frame 2, after the two start-up flips, so the pass 30 steps in is frame 32.
    run({"--fps", "10", "--from", std::to_string(2 + kPassesIn), "--duration", "1", "--out", start});
    const std::string folder = fresh_folder("loop-end");
    const int64_t from = 10945;
    run({"--fps", "10", "--from", std::to_string(from), "--duration", "45", "--out", folder, "--trace",
         folder + "/trace.jsonl"});
    const std::vector<TraceLine> trace = read_trace(folder + "/trace.jsonl");

    const std::vector<size_t> stops = lines_of(trace, "BASS_ChannelStop");
    ASSERT_EQ(stops.size(), 1u);
    size_t restart = 0;
    for (size_t i = stops[0]; i < trace.size() && restart == 0; ++i) {
        // 0 stands for not found. That is unambiguous, as a restart can only come after the stop.
        restart = trace[i].call == "BASS_ChannelPlay" && trace[i].restart ? i : 0;
    }
    ASSERT_NE(restart, 0u) << "the music never started again";

    // The pause: five seconds of clock readings, nothing presented, no key polled.
    int64_t last_frame = -1;
    for (size_t i = stops[0]; i > 0 && last_frame < 0; --i) {
        last_frame = trace[i].call == "present" ? trace[i].frame : -1;
    }
    // The upper bound matters for the frame compared later: the last frame is at most 10957, and
    // 31 more gives 10988, still within the written frames 10945 to 10989.
    ASSERT_GE(last_frame, from + 2);
    ASSERT_LE(last_frame, from + 12);
    uint32_t first_reading = 0;
    uint32_t last_reading = 0;
    for (size_t i = stops[0] + 1; i < restart; ++i) {
        ASSERT_EQ(trace[i].call, "timeGetTime") << "line " << i;
        last_reading = static_cast<uint32_t>(trace[i].ret);
        // 0 marks that no reading has been stored yet, so the first one is kept while last_reading
        // moves on.
        first_reading = first_reading == 0 ? last_reading : first_reading;
    }
    EXPECT_EQ(last_reading - first_reading, 5000u);

    // After it: slot 0 from its first columns, the music from its start, so
    // the same pass of the show and of its repetition look alike.
    const uint32_t slide_start = static_cast<uint32_t>(trace[restart + 1].ret);
    // The repeated show has no start-up flips, so its pass 0 presents last_frame + 1 and its pass
    // 30 presents last_frame + 31.
    const int64_t again = last_frame + 1 + kPassesIn;
    const std::vector<uint32_t> next = pass_readings(trace, present_line(trace, again));
    // Thirty passes of 100 ms put this reading exactly 3,000 ms after the slide start read at the
    // restart.
    EXPECT_EQ(next[0] - slide_start, static_cast<uint32_t>(kPassesIn * 100));
    const Picture first_show_frame = frame(start, 2 + kPassesIn);
    const Picture before_pause = frame(folder, last_frame);
    const Picture after_pause = frame(folder, again);
    ASSERT_TRUE(window_lit(first_show_frame)) << "the music must be audible three seconds in";
    // The two passes draw different flicker coins, so the frames are compared by likeness and not
    // for equality. The second check shows that the measure does tell another part of the show
    // apart.
    EXPECT_GT(window_likeness(after_pause, first_show_frame), 0.8);
    EXPECT_LT(window_likeness(before_pause, first_show_frame), 0.5);
}

TEST_F(CaptureRun, WithoutLoopingTheShowEndsByItselfWithStatusZero)
{
    const RunResult result = run({"--fps", "10", "--no-loop"});
    const auto presents = number_after(result.errors, "ombrix-capture: ran ");
    // The count comes from the tool's closing message, as this run writes neither frames nor a
    // trace.
    ASSERT_TRUE(presents) << result.errors;
    // 1,095 s of show after the two start-up flips, one pass past the length.
    EXPECT_GE(*presents, 10950);
    EXPECT_LE(*presents, 10955);
}

TEST_F(CaptureRun, TheClockMayWrapDuringTheShow)
{
    const std::string folder = fresh_folder("wrap");
    // This start is 500 ms short of 2^32, so the clock wraps about halfway through the 60 frames,
    // and frame 59 lies well beyond it.
    run({"--clock-start", "4294966796", "--from", "59", "--duration", "1", "--out", folder, "--trace",
         folder + "/trace.jsonl"});
    const std::vector<TraceLine> trace = read_trace(folder + "/trace.jsonl");
    std::optional<uint32_t> previous;
    bool wrapped = false;
    for (const size_t line : lines_of(trace, "timeGetTime")) {
        const auto reading = static_cast<uint32_t>(trace[line].ret);
        if (previous) {
            // The unsigned difference is right across the wrap: from 4294967290 to 10 it is 16. A
            // wrap handled wrongly would show as a huge step.
            EXPECT_LE(reading - *previous, 34u) << "readings go on modulo 2^32";
            wrapped = wrapped || reading < *previous;
        }
        previous = reading;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_EQ(lines_of(trace, "present").size(), 60u) << "the show neither ended nor advanced early";
    const std::vector<uint32_t> last = pass_readings(trace, present_line(trace, 59));
    // A single reading means that this pass did not advance to another slot.
    EXPECT_EQ(last.size(), 1u);
    EXPECT_TRUE(window_lit(frame(folder, 59))) << "the panorama shows";
}

TEST_F(CaptureRun, ExportedImagesAreTheEmbeddedBlocksByteForByte)
{
    // The nested folders do not exist yet, so the export has to create the whole path before it
    // can write.
    const std::string folder = fresh_folder("export") + "/made/on/demand";
    const RunResult result = run({"--export-images", folder});
    EXPECT_TRUE(result.output.empty());
    struct Case {
        const char* name;
        const unsigned char* bytes;
        int32_t size;
    };
    const Case cases[] = {
        {"image-a.pcx", embedded_image_a, embedded_image_a_size},
        {"image-b.pcx", embedded_image_b, embedded_image_b_size},
        {"digit-strip.pcx", embedded_digit_strip, embedded_digit_strip_size},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> written = read_bytes(folder + "/" + c.name);
        EXPECT_EQ(written, std::vector<uint8_t>(c.bytes, c.bytes + c.size)) << c.name;
    }
}

// ffprobe's answer for one stream entry, as text.
std::string probe(const std::string& file, const std::string& stream, const std::string& entry)
{
    // With -count_frames ffprobe decodes the stream, so nb_read_frames is a real count and not a
    // header's claim. The csv option drops the section name and leaves bare values. The file name
    // stands in single quotes and so must not contain one.
    std::string text = shell_output("ffprobe -v error -count_frames -select_streams " + stream +
                                    " -show_entries stream=" + entry + " -of csv=p=0 '" + file + "'");
    while (!text.empty() && (text.back() == '\n' || text.back() == ',')) {
        text.pop_back();
    }
    return text;
}

TEST_F(CaptureRun, AVideoHoldsExactlyTheFramesAskedAndTheirSound)
{
    const std::string video = fresh_folder("video") + "/short.mp4";
    run({"--from", "60", "--duration", "45", "--out", video});
    EXPECT_EQ(probe(video, "v:0", "nb_read_frames"), "45");
    EXPECT_EQ(probe(video, "v:0", "width,height"), "1280,1024");
    EXPECT_EQ(probe(video, "a:0", "codec_type"), "audio");
    const double sound_seconds = std::atof(probe(video, "a:0", "duration").c_str());
    // 45 frames at 60 a second last 0.75 s. The tolerance of 0.05 s equals three frames.
    EXPECT_NEAR(sound_seconds, 0.75, 0.05);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(video).parent_path())) {
        EXPECT_EQ(entry.path().filename(), "short.mp4") << "work files are removed";
    }
}

TEST_F(CaptureRun, AVideoHoldsThePictureThroughThePauseSoSoundStaysInStep)
{
    const std::string video = fresh_folder("video-pause") + "/pause.mp4";
    // Nothing is presented during the pause, so the video must fill it with held frames: 16 + 5 *
    // 10 = 66 frames, or 6.6 s. Without them the picture would run five seconds ahead of the
    // sound.
    run({"--fps", "10", "--from", "10945", "--duration", "16", "--out", video});
    // 16 presents and the five silent seconds at 10 frames a second.
    EXPECT_EQ(probe(video, "v:0", "nb_read_frames"), "66");
    const double sound_seconds = std::atof(probe(video, "a:0", "duration").c_str());
    EXPECT_NEAR(sound_seconds, 6.6, 0.05);
}

// Runs the same flags once into PNG files and once into a lossless video, then decodes the video
// to raw RGB and compares it with the PNG frames byte by byte.
TEST_F(CaptureRun, ALosslessVideoHoldsEveryPixelOfThePngFramesAndItsSoundAsFlac)
{
    const std::string folder = fresh_folder("lossless");
    const std::vector<std::string> flags = {"--brighter", "--press", "pause@150", "--from", "150", "--duration", "12"};
    std::vector<std::string> png_run = flags;
    png_run.insert(png_run.end(), {"--out", folder + "/frames"});
    run(png_run);
    std::vector<std::string> video_run = flags;
    video_run.insert(video_run.end(), {"--lossless", "--out", folder + "/show.mkv"});
    run(video_run);

    EXPECT_EQ(probe(folder + "/show.mkv", "v:0", "codec_name"), "ffv1");
    EXPECT_EQ(probe(folder + "/show.mkv", "a:0", "codec_name"), "flac");
    const std::string raw = folder + "/decoded.rgb";
    shell_output("ffmpeg -v error -nostdin -i '" + folder + "/show.mkv' -map 0:v -f rawvideo -pix_fmt rgb24 '" + raw +
                 "'");
    const std::vector<uint8_t> decoded = read_bytes(raw);
    const size_t frame_bytes = 1280 * 1024 * 3;
    // Each frame takes 3,932,160 bytes. The size is checked fatally because the loop below
    // computes offsets into this buffer, frame i starting at i * frame_bytes.
    ASSERT_EQ(decoded.size(), 12 * frame_bytes);
    for (int i = 0; i < 12; ++i) {
        const Picture png = frame(folder + "/frames", 150 + i);
        ASSERT_EQ(png.rgb.size(), frame_bytes);
        EXPECT_TRUE(std::equal(png.rgb.begin(), png.rgb.end(), decoded.begin() + i * frame_bytes))
            << "frame " << 150 + i;
    }
}

TEST_F(CaptureRun, WithoutAnOutputItSaysNoFramesAreWrittenAndCountsInTheSingular)
{
    const RunResult nothing = run({"--duration", "1"});
    EXPECT_NE(nothing.errors.find("no --out given, so no frames are written"), std::string::npos) << nothing.errors;
    // Asking for one frame without --from gives three presents: the two start-up flips and the
    // first frame of the loop.
    EXPECT_NE(nothing.errors.find("ran 3 presents\n"), std::string::npos) << nothing.errors;

    const std::string folder = fresh_folder("one-frame");
    const RunResult one = run({"--from", "2", "--duration", "1", "--out", folder});
    EXPECT_NE(one.errors.find("wrote 1 frame to"), std::string::npos) << one.errors;
    EXPECT_EQ(one.errors.find("no --out given"), std::string::npos) << one.errors;
}

TEST_F(CaptureRun, GentleIsTheSameShowSmoothedAndTheFlashReportTellsTheTwoWaysApart)
{
    // Two seconds, twenty seconds in: the program makes the same calls and
    // reads the same clock either way; only the pictures differ, and a gentle
    // run repeats its frames.
    const std::string folder = fresh_folder("gentle");
    std::vector<RunResult> results;
    for (const std::string way : {"as-made", "gentle", "gentle-again"}) {
        std::vector<std::string> arguments = {"--from", "1200", "--duration", "2s", "--trace", folder + "/" + way + ".jsonl",
                                              "--flash-report=" + folder + "/" + way + ".csv"};
        // The as-made run gets no --out, so its trace names no files. The second gentle run is
        // there to show that gentle frames repeat exactly.
        if (way != "as-made") {
            arguments.insert(arguments.end(), {"--gentle", "--out", folder + "/" + way});
        }
        results.push_back(run(arguments));
    }
    EXPECT_EQ(results[0].errors.find("no --out given"), std::string::npos) << "a flash report needs no frames";
    EXPECT_NE(results[0].output.find("flash report: 2 s, 120 frames from frame 1200 at 60 fps"), std::string::npos)
        << results[0].output;
    EXPECT_NE(results[0].output.find("FAIL"), std::string::npos) << results[0].output;
    EXPECT_NE(results[1].output.find("PASS"), std::string::npos) << results[1].output;
    // The traces differ only in the files the gentle run wrote.
    const auto calls = [&](const std::string& way) {
        const std::vector<uint8_t> bytes = read_bytes(folder + "/" + way + ".jsonl");
        // Removes the file field from each line, since only the gentle run wrote frames and its
        // names would make otherwise equal traces differ.
        return std::regex_replace(std::string(bytes.begin(), bytes.end()), std::regex(",\"file\":\"[^\"]*\""), "");
    };
    const std::string as_made_calls = calls("as-made");
    // Guards the comparison below, which two empty or very short traces would pass as well.
    EXPECT_GT(as_made_calls.size(), 100000u);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of more than 100,000
    // characters.
    EXPECT_TRUE(as_made_calls == calls("gentle")) << "the program's calls and clock readings differ";
    const std::vector<uint8_t> csv = read_bytes(folder + "/gentle.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << "a heading and two seconds";
    for (int64_t n = 1200; n < 1320; ++n) {
        ASSERT_EQ(read_bytes(frame_path(folder + "/gentle", n)), read_bytes(frame_path(folder + "/gentle-again", n)))
            << "frame " << n;
    }
}

TEST_F(CaptureRun, AFailingTraceStopsTheRunAtOnceWithTheSystemsReason)
{
    // /dev/full takes nothing: the first time the trace's buffer is written
    // out, the run ends, long before the frames asked for.
    const std::string folder = fresh_folder("trace-full");
    const RunResult result = run_capture({"--trace", "/dev/full", "--from", "19990", "--duration", "10", "--out", folder});
    // 73 is EX_CANTCREAT of sysexits.h, the status the tool also gives for folders and frames it
    // cannot write.
    EXPECT_EQ(result.status, 73);
    EXPECT_NE(result.errors.find("cannot write the trace /dev/full: No space left on device"), std::string::npos)
        << result.errors;
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "no frame of the run's end was reached";
}

TEST_F(CaptureRun, AFrameThatCannotBeWrittenCompletelyLeavesNoFileBehind)
{
    // Under a file size limit that the written frames pass.
    const std::string folder = fresh_folder("too-large");
    // The limit holds only for the shell started here and the tool it runs, not for the test
    // program. Standard error is merged into the output, and the echo passes on the tool's exit
    // status.
    const std::string output = shell_output("ulimit -f 100; '" CAPTURE_EXECUTABLE "' --from 150 --duration 4 --out '" +
                                            folder + "' 2>&1; echo \"status $?\"");
    EXPECT_NE(output.find("status 73"), std::string::npos) << output;
    // By default a write past the limit raises SIGXFSZ, which ends the process. Seeing this error
    // text together with status 73 shows that the tool lived on to report the failed write.
    EXPECT_NE(output.find("File too large"), std::string::npos) << output;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        Picture picture;
        EXPECT_TRUE(read_png(entry.path().string(), picture)) << entry.path() << " is a whole frame or none";
    }
}

TEST_F(CaptureRun, DialogCancelledEndsWithStatusOneAndNothingShown)
{
    const std::string folder = fresh_folder("cancel");
    const RunResult result = run_capture({"--cancel", "--out", folder, "--trace", folder + "/trace.jsonl"});
    EXPECT_EQ(result.status, 1) << result.errors;
    const std::vector<TraceLine> trace = read_trace(folder + "/trace.jsonl");
    EXPECT_TRUE(lines_of(trace, "present").empty());
    EXPECT_TRUE(lines_of(trace, "CreateWindowExA").empty());
    ASSERT_EQ(lines_of(trace, "DialogBoxParamA").size(), 1u);
    // The dialog's result 0 is the cancel, and the run must end there, before a window is created
    // or a frame presented.
    EXPECT_EQ(trace[lines_of(trace, "DialogBoxParamA")[0]].ret, 0);
}

TEST_F(CaptureRun, ItsOwnFailuresGiveAMessageAndTheirStatus)
{
    const std::string folder = fresh_folder("failures");
    const std::string blocker = folder + "/a-file";
    // An ordinary file where a folder is wanted makes creating anything beneath it fail, whatever
    // rights the user running the tests has.
    std::fclose(std::fopen(blocker.c_str(), "w"));
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        int status;
        const char* message;
    };
    // The statuses are those of sysexits.h: 64 for wrong usage, 69 for a missing service, here
    // ffmpeg hidden by an empty search path, and 73 for output that cannot be created. Frame 65704
    // is past the end because 1,095 s at 60 frames a second are 65,700 frames, plus the two
    // start-up flips.
    const Case cases[] = {
        {{"--bogus"}, {}, 64, "unknown option --bogus"},
        {{"--duration", "1", "--fps", "0"}, {}, 64, "--fps"},
        {{"--duration", "1", "--out", blocker + "/frames"}, {}, 73, "cannot make the folder"},
        {{"--duration", "1", "--trace", blocker + "/trace.jsonl"}, {}, 73, "cannot write the trace"},
        {{"--export-images", blocker}, {}, 73, "cannot make the folder"},
        {{"--duration", "1", "--out", folder + "/v.mp4"}, {"PATH=/nonexistent"}, 69, "ffmpeg is needed"},
        {{"--duration", "1", "--out", folder + "/v.webm"}, {}, 64, ".webm videos are not written"},
        {{"--duration", "1", "--out", folder + "/v.avi"}, {}, 64, ".avi videos are not written"},
        {{"--no-loop", "--from", "65704", "--out", folder}, {}, 64, "--from 65704 is past the end of the show"},
        {{"--duration", "1", "--flash-report=" + blocker + "/report.csv"}, {}, 73, "cannot write the flash report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult result = run_capture(c.arguments, c.environment);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    }
    const RunResult help = run_capture({"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the help text begins with the usage line.
    EXPECT_EQ(help.output.rfind("Usage: ombrix-capture", 0), 0u);
    EXPECT_NE(help.output.find("PHOTOSENSITIVITY WARNING"), std::string::npos);
}

}  // namespace
}  // namespace capture_test
