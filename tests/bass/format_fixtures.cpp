/*
 * Builds an ffmpeg command from a row of the table, runs it once for each fixture and length, and
 * hands back the path of the file made. The tone depends on the row's own sample rate, so it falls
 * in the same spectrum bin for each format.
 */
#include "tests/bass/format_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/bass/bass_test_support.h"

namespace bass_test {

const std::vector<FormatFixture>& format_fixtures() {
    // The Opus rows use 48 kHz, the rate Opus decodes at, so their tone keeps its bin.
    static const std::vector<FormatFixture> table = {
        {"MP3 44.1 kHz stereo", 44100, 2, "-c:a libmp3lame -b:a 192k", "mp3"},
        {"MP3 22.05 kHz mono", 22050, 1, "-c:a libmp3lame -q:a 4", "mp3"},
        {"MP2 48 kHz", 48000, 2, "-c:a mp2 -b:a 256k", "mp2"},
        {"WAV s16", 44100, 2, "-c:a pcm_s16le", "wav"},
        {"WAV s24 48 kHz (extensible)", 48000, 2, "-c:a pcm_s24le", "wav"},
        {"WAV f32", 44100, 2, "-c:a pcm_f32le", "wav"},
        {"WAV f64", 44100, 2, "-c:a pcm_f64le", "wav"},
        {"WAV s32", 44100, 2, "-c:a pcm_s32le", "wav"},
        {"WAV u8 mono", 44100, 1, "-c:a pcm_u8", "wav"},
        {"WAV 5.1 f32 (extensible, channel mask)", 44100, 6, "-c:a pcm_f32le", "wav"},
        {"AIFF s16", 44100, 2, "-c:a pcm_s16be", "aiff"},
        {"AIFF s24 mono", 32000, 1, "-c:a pcm_s24be", "aiff"},
        {"AIFF-C sowt", 44100, 2, "-c:a pcm_s16le", "aiff"},
        {"AIFF-C fl32", 44100, 2, "-c:a pcm_f32be", "aiff"},
        {"FLAC 16-bit", 44100, 2, "-c:a flac", "flac"},
        {"FLAC 24-bit 96 kHz", 96000, 2, "-c:a flac -sample_fmt s32", "flac"},
        {"FLAC in Ogg", 44100, 2, "-c:a flac -f ogg", "oga"},
        {"Ogg Opus", 48000, 2, "-c:a libopus -b:a 128k", "opus"},
        {"Ogg Opus mono", 48000, 1, "-c:a libopus -b:a 64k", "opus"},
        {"Ogg Vorbis", 44100, 2, "-c:a libvorbis", "ogg"},
    };
    return table;
}

std::string make_fixture(const FormatFixture& fixture, double seconds) {
    static std::map<std::string, std::string> made;
    // The length is part of the key, so the same format at two lengths gives two files.
    const std::string key = std::string(fixture.name) + "@" + std::to_string(seconds);
    if (const auto found = made.find(key); found != made.end()) return found->second;
    // Entries are only added, so the map's size is a new number each time. The extension matters:
    // ffmpeg picks the container by it unless the options name one with -f.
    std::string name = "fixture-" + std::to_string(made.size()) + "." + fixture.extension;
    const std::string path = temp_path(name);
    char frequency[32];
    // At 44100 Hz this is 1184.326172. The decimals keep the tone at the bin's centre, where a
    // whole number of hertz would shift it.
    std::snprintf(frequency, sizeof frequency, "%.6f", 55.0 * fixture.rate / 2048.0);
    // -nostdin keeps ffmpeg off the test's input and -y replaces a leftover file without asking.
    // The single quotes keep the filter and the path one shell word each.
    const std::string command = std::string("ffmpeg -nostdin -v error -y -f lavfi -i 'sine=frequency=") + frequency +
                                ":sample_rate=" + std::to_string(fixture.rate) + ":duration=" + std::to_string(seconds) +
                                "' -ac " + std::to_string(fixture.channels) + " " + fixture.options +
                                " '" + path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    made[key] = path;
    return path;
}

std::vector<unsigned char> read_bytes(const std::string& path) {
    // Binary mode keeps the bytes as they are. A file that does not open gives an empty vector.
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace bass_test
