// Music files of every format the library reads, made at test time by ffmpeg
// (installed by scripts/install-deps.sh): a sine at the centre of spectrum
// bin 55 of the file's own rate.
#pragma once

#include <string>
#include <vector>

namespace bass_test {

struct FormatFixture {
    const char* name;
    int rate;
    int channels;
    const char* options;  // ffmpeg's output options: codec, sample format, container
    const char* extension;
};

// One of each format and layout the library promises.
const std::vector<FormatFixture>& format_fixtures();

// The fixture's file, `seconds` long (made once per process and kept in the
// test's temporary folder); fails the test when ffmpeg cannot make it.
std::string make_fixture(const FormatFixture& fixture, double seconds);

std::vector<unsigned char> read_bytes(const std::string& path);

}  // namespace bass_test
