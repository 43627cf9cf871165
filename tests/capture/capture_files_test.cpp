// The files a capture writes besides its frames: the trace and the sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/api/win32_api.h"
#include "platform/capture/audio_recorder.h"
#include "platform/capture/trace_writer.h"
#include "png_reading.h"

namespace capture {
namespace {

// The same name gives the same path on each call, so the four sound cases below write to one file
// in turn.
std::string temporary_path(const std::string& name)
{
    return (std::filesystem::path(testing::TempDir()) / name).string();
}

// Line ends are stripped, and a file that cannot be opened gives an empty list, which then fails
// the comparison.
std::vector<std::string> read_lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(TraceWriter, WritesOneJsonObjectPerCallInCallOrder)
{
    const std::string path = temporary_path("trace-lines.jsonl");
    TraceWriter trace;
    ASSERT_TRUE(trace.open(path));
    // The bins left at zero matter too: 16, 20, 55, 123 and 141 are traced and must appear as 0.
    float bins[1024] = {};
    bins[5] = 0.5f;
    // One third is not exact as a float. Nine significant digits, 0.333333343, are enough to read
    // the same float back.
    bins[10] = 1.0f / 3.0f;
    bins[161] = 1e-7f;
    bins[4] = 9.0f;  // not a traced bin
    // The largest 32-bit reading has to come out unsigned, not as -1.
    trace.clock(4294967295u);
    trace.key_state(VK_ESCAPE, 0);
    // The state is a signed 16-bit value, so 0x8001 is traced as 32769 - 65536 = -32767.
    trace.key_state(VK_PAUSE, 0x8001);
    trace.spectrum(bins);
    // A call without data still gets its line, with the name alone and no "bins".
    trace.spectrum(nullptr);
    trace.present(7, "frame-000007.png");
    // An empty file name leaves the "file" entry out instead of writing an empty string.
    trace.present(8, "");
    // Results keep their sign here, unlike the clock's readings.
    trace.call("SetDisplayMode", -2005532552);
    // The quotes and the line break must be escaped; a raw line break would split the object over
    // two lines and spoil the one line per call.
    trace.call_with_text("MessageBoxA", "text", "Incorrect \"BASS.DLL\"\n", 1);
    ASSERT_TRUE(trace.close());

    const std::vector<std::string> expected = {
        R"({"call":"timeGetTime","ret":4294967295})",
        R"({"call":"GetAsyncKeyState","key":"escape","ret":0})",
        R"({"call":"GetAsyncKeyState","key":"pause","ret":-32767})",
        R"({"call":"BASS_ChannelGetData","bins":{"5":0.5,"10":0.333333343,"16":0,"20":0,"55":0,"123":0,"141":0,"161":1.00000001e-07}})",
        R"({"call":"BASS_ChannelGetData"})",
        R"({"call":"present","frame":7,"file":"frame-000007.png"})",
        R"({"call":"present","frame":8})",
        R"({"call":"SetDisplayMode","ret":-2005532552})",
        R"({"call":"MessageBoxA","text":"Incorrect \"BASS.DLL\"\u000a","ret":1})",
    };
    EXPECT_EQ(read_lines(path), expected);
}

TEST(TraceWriter, ReportsAFileThatCannotBeMade)
{
    TraceWriter trace;
    // The missing folder is not created, so open fails and the writer stays closed.
    EXPECT_FALSE(trace.open(temporary_path("no-such-folder/trace.jsonl")));
    EXPECT_FALSE(trace.is_open());
}

std::vector<int16_t> read_samples(const std::string& path)
{
    const std::vector<uint8_t> bytes = capture_test::read_bytes(path);
    // Two bytes make a sample, in the machine's own byte order; an odd last byte would be dropped.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Stereo frames whose left sample is their index in the output, as far as 16 bits go.
std::vector<int16_t> numbered_frames(int64_t first, size_t count)
{
    std::vector<int16_t> samples;
    for (size_t i = 0; i < count; ++i) {
        samples.push_back(static_cast<int16_t>(first + static_cast<int64_t>(i)));
        // The right sample is never zero, so sound cannot be taken for silence and swapped
        // channels would show.
        samples.push_back(-1);
    }
    return samples;
}

TEST(AudioRecorder, KeepsExactlyTheSoundFromTheFirstWrittenFrame)
{
    struct Case {
        const char* name;
        int64_t start;  // sample frame of the first written frame
        std::vector<size_t> chunks_before;  // handed over before the start
        std::vector<size_t> chunks_after;
        // Length the finished file must have, in sample frames, whether the sound is cut or padded
        // to reach it.
        int64_t wanted;
        int64_t first_kept;  // left sample of the first kept frame
        int64_t silent_tail;  // frames of silence at the end
    };
    // In the first case 1470 frames are handed over before the start at 1000, so 470 of them
    // belong in the file; with 1470 more that makes 1940, and 60 frames of silence fill up the
    // 2000. In the second, 3675 - 2000 = 1675 frames are at hand and only 500 are wanted, so the
    // rest is cut.
    const Case cases[] = {
        {"start inside what already played", 1000, {735, 735}, {735, 735}, 2000, 1000, 60},
        {"start not yet played", 2000, {735}, {735, 735, 735, 735}, 500, 2000, 0},
        {"the run ends before the sound is long enough", 0, {}, {300}, 1000, 0, 700},
        {"the sound outlasts the frames", 100, {500}, {5000}, 735, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temporary_path("sound.raw");
        AudioRecorder recorder;
        ASSERT_TRUE(recorder.open(path));
        // Counts on across both groups of chunks, so a left sample is its place in the whole
        // output and not in its chunk.
        int64_t handed = 0;
        const auto hand_over = [&](size_t frames) {
            const std::vector<int16_t> samples = numbered_frames(handed, frames);
            recorder.receive(samples.data(), frames);
            handed += static_cast<int64_t>(frames);
        };
        for (const size_t chunk : c.chunks_before) {
            hand_over(chunk);
        }
        // The start becomes known only after some sound has been received and may lie before or
        // after it, so the recorder has to hold on to what came earlier.
        recorder.start_at(c.start);
        for (const size_t chunk : c.chunks_after) {
            hand_over(chunk);
        }
        ASSERT_TRUE(recorder.finish(c.wanted));

        const std::vector<int16_t> samples = read_samples(path);
        // Two samples a frame. The check must stop the test here, as the loops below index up to
        // this length.
        ASSERT_EQ(static_cast<int64_t>(samples.size()), c.wanted * 2);
        const int64_t sounding = c.wanted - c.silent_tail;
        for (int64_t i = 0; i < sounding; ++i) {
            ASSERT_EQ(samples[i * 2], static_cast<int16_t>(c.first_kept + i)) << "frame " << i;
            ASSERT_EQ(samples[i * 2 + 1], -1);
        }
        for (int64_t i = sounding; i < c.wanted; ++i) {
            ASSERT_EQ(samples[i * 2], 0);
            ASSERT_EQ(samples[i * 2 + 1], 0);
        }
    }
}

TEST(AudioRecorder, SampleOfAMillisecondIsTheNearest)
{
    EXPECT_EQ(AudioRecorder::sample_at_ms(0), 0);
    EXPECT_EQ(AudioRecorder::sample_at_ms(1), 44);
    EXPECT_EQ(AudioRecorder::sample_at_ms(5), 221);  // 220.5 rounds up
    // 1,095,000 ms at 44.1 samples each. Multiplying by 44,100 before dividing by 1000 passes
    // through 48,289,500,000, more than 32 bits hold.
    EXPECT_EQ(AudioRecorder::sample_at_ms(1095000), 48289500);
}

}  // namespace
}  // namespace capture
