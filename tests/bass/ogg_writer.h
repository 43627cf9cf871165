// Short Ogg Vorbis files for the tests (encoded by the music tool's encoder),
// and raw Ogg streams for damaged ones.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bass_test {

// sample(channel, frame) in -1..1.
using SampleFunction = std::function<float(int channel, size_t frame)>;

std::vector<unsigned char> encode_vorbis(int channels, int rate, size_t frames, const SampleFunction& sample);

// An Ogg stream of the given packets, one logical stream, each packet
// flushed on a page of its own.
std::vector<unsigned char> ogg_stream_of(const std::vector<std::vector<unsigned char>>& packets);

// Where each Ogg page of `bytes` starts (walking the page headers).
std::vector<size_t> page_offsets(const std::vector<unsigned char>& bytes);

void write_file(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace bass_test
