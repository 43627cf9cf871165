/*
 * Makes Ogg data in memory, either by encoding samples with the music tool's encoder or by paging
 * raw packets with libogg, and finds the pages in such data again. The byte vectors can be damaged
 * by a test before write_file puts them on disk, the one step here that touches it.
 */
#include "tests/bass/ogg_writer.h"

#include <ogg/ogg.h>

#include <cstdio>
#include <stdexcept>

#include "make_music/vorbis_writer.h"

namespace bass_test {

namespace {

constexpr float kQuality = 1.0f;  // the best Vorbis has: the tests measure amplitudes

void append_page(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<unsigned char> encode_vorbis(int channels, int rate, size_t frames, const SampleFunction& sample) {
    VorbisSettings settings;
    settings.channels = channels;
    settings.sample_rate = rate;
    settings.quality = kQuality;
    settings.serial = 12345;
    return ::encode_vorbis(settings, frames, sample);
}

std::vector<unsigned char> ogg_stream_of(const std::vector<std::vector<unsigned char>>& packets) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, 777);
    std::vector<unsigned char> out;
    for (size_t i = 0; i < packets.size(); ++i) {
        // libogg wants a pointer to non-const bytes, hence the copy. ogg_stream_packetin copies
        // the data in turn, so this one may end with the iteration.
        std::vector<unsigned char> data = packets[i];
        ogg_packet packet{};
        packet.packet = data.data();
        packet.bytes = long(data.size());
        packet.b_o_s = i == 0;
        packet.e_o_s = i + 1 == packets.size();
        packet.packetno = ogg_int64_t(i);
        ogg_stream_packetin(&stream, &packet);
        // Flushing forces out a page even when it is not full. The loop matters for big packets: a
        // page holds at most 255 segments of 255 bytes, 65025 in all.
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0) append_page(out, page);
    }
    ogg_stream_clear(&stream);
    return out;
}

std::vector<size_t> page_offsets(const std::vector<unsigned char>& bytes) {
    std::vector<size_t> offsets;
    size_t at = 0;
    // A page header has 27 fixed bytes, the last being the segment count, then one size byte per
    // segment. Two segments of 255 and 10 bytes put the next page 27 + 2 + 265 = 294 bytes on. A
    // page with its body cut off is still listed.
    while (at + 27 <= bytes.size()) {
        offsets.push_back(at);
        const size_t segments = bytes[at + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += bytes[at + 27 + i];
        at += 27 + segments + body;
    }
    return offsets;
}

void write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    // An empty vector may have a null data pointer, so fwrite is skipped and an empty file
    // remains.
    const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (written != bytes.size()) throw std::runtime_error("short write to " + path);
}

}  // namespace bass_test

// libvorbisenc 1.3.7 loses one block of its setup when it encodes six
// channels; LeakSanitizer (in sanitizer builds) is told to let that be.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_encode_setup_init\n"; }
