// The gentle show under music made to drive its picture harder than any
// song: the flash report, red read both ways, passes with a flash a second
// to spare. The musics are made here: full-scale white noise, a 4 Hz pulse
// of full-scale bass, and silence cut by full-scale bursts every 300 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture_runner.h"
#include "tests/bass/ogg_writer.h"

namespace {

using capture_test::fresh_folder;
using capture_test::run_capture;
using capture_test::RunResult;

constexpr int kRate = 44100;
constexpr int kSeconds = 12;
constexpr int kMostFlashes = 2;  // one under the rule's three

// Full-scale white noise from a fixed seed (the same file every run).
float noise(size_t frame)
{
    uint32_t x = static_cast<uint32_t>(frame) * 2654435761u + 12345u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<float>(x) / 2147483648.0f - 1.0f;
}

struct Music {
    const char* name;
    float (*sample)(size_t frame);
};

const Music kMusics[] = {
    {"white-noise", [](size_t frame) { return noise(frame); }},
    // 108 Hz (the spectrum's fifth bin, which the picture follows most) for
    // the first half of every quarter second.
    {"bass-pulse-4hz", [](size_t frame) {
         const bool on = frame % (kRate / 4) < kRate / 8;
         return on ? static_cast<float>(std::sin(2.0 * 3.14159265358979 * 5.0 * kRate / 2048.0 * frame / kRate)) : 0.0f;
     }},
    // 60 ms of full-scale noise every 300 ms, silence between.
    {"bursts-300ms", [](size_t frame) {
         return frame % (kRate * 3 / 10) < kRate * 6 / 100 ? noise(frame) : 0.0f;
     }},
};

struct Worst {
    int general = 0, red = 0, red_strict = 0, seconds = 0;
};

// The most flashes a second of each kind in a report's CSV file.
Worst worst_of(const std::string& csv)
{
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "second,first_frame,general_flashes,red_flashes,strict_red_flashes");
    Worst worst;
    while (std::getline(in, line)) {
        std::vector<int> fields;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) {
            fields.push_back(cell.empty() ? -1 : std::stoi(cell));
        }
        if (fields.size() != 5) {
            ADD_FAILURE() << "a line of the report: " << line;
            continue;
        }
        worst.general = std::max(worst.general, fields[2]);
        worst.red = std::max(worst.red, fields[3]);
        worst.red_strict = std::max(worst.red_strict, fields[4]);
        ++worst.seconds;
    }
    return worst;
}

TEST(GentleStress, MusicThatDrivesThePictureHardestStaysUnderTwoFlashesASecondReadEveryWay)
{
    const std::string folder = fresh_folder("gentle-stress");
    for (const Music& music : kMusics) {
        const std::string file = folder + "/" + music.name + ".ogg";
        bass_test::write_file(file, bass_test::encode_vorbis(1, kRate, size_t{kRate} * kSeconds,
                                                             [&](int, size_t frame) { return music.sample(frame); }));
        for (const int fps : {60, 144}) {
            SCOPED_TRACE(testing::Message() << music.name << " at " << fps << " fps");
            const std::string csv = folder + "/" + music.name + "-" + std::to_string(fps) + ".csv";
            const RunResult result =
                run_capture({"--gentle", "--no-loop", "--music", file, "--fps", std::to_string(fps), "--duration",
                             std::to_string(kSeconds) + "s", "--flash-report=" + csv});
            EXPECT_EQ(result.status, 0) << result.errors;
            EXPECT_NE(result.output.find("PASS"), std::string::npos) << result.output;
            const Worst worst = worst_of(csv);
            EXPECT_EQ(worst.seconds, kSeconds);
            EXPECT_LE(worst.general, kMostFlashes) << result.output;
            EXPECT_LE(worst.red, kMostFlashes) << result.output;
            EXPECT_LE(worst.red_strict, kMostFlashes) << result.output;
        }
    }
}

}  // namespace
