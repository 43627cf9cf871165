#include "platform/bass/ogg_pages.h"

#include <cstring>
#include <vector>

namespace bass {

namespace {

constexpr uint32_t kHeaderSize = 27;
constexpr uint8_t kEndOfStream = 0x04;

}  // namespace

bool ogg_pages_complete(FILE* file, uint32_t begin, uint32_t end) {
    // Read straight through: skipping bodies by seeking would throw the
    // stream's buffer away at every page.
    if (std::fseek(file, static_cast<long>(begin), SEEK_SET) != 0) return false;
    std::vector<unsigned char> body(255 * 255);
    uint64_t position = begin;
    uint8_t last_flags = 0;
    bool any_page = false;
    while (end - position >= kHeaderSize) {
        unsigned char header[kHeaderSize];
        unsigned char segments[255];
        if (std::fread(header, 1, kHeaderSize, file) != kHeaderSize) return false;
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) break;  // no page here
        const unsigned segment_count = header[26];
        if (std::fread(segments, 1, segment_count, file) != segment_count) return false;
        size_t body_size = 0;
        for (unsigned i = 0; i < segment_count; ++i) body_size += segments[i];
        position += kHeaderSize + segment_count + body_size;
        if (position > end) return false;  // cut short
        if (std::fread(body.data(), 1, body_size, file) != body_size) return false;
        last_flags = header[5];
        any_page = true;
    }
    return any_page && (last_flags & kEndOfStream) != 0;
}

}  // namespace bass
