#include "platform/bass/ogg_pages.h"

#include <cstring>

namespace bass {

namespace {

constexpr uint32_t kHeaderSize = 27;
constexpr uint8_t kEndOfStream = 0x04;

}  // namespace

bool ogg_pages_complete(FILE* file, uint32_t begin, uint32_t end) {
    uint64_t position = begin;
    uint8_t last_flags = 0;
    bool any_page = false;
    while (position < end) {
        unsigned char header[kHeaderSize];
        unsigned char segments[255];
        if (end - position < kHeaderSize) break;
        if (std::fseek(file, static_cast<long>(position), SEEK_SET) != 0) return false;
        if (std::fread(header, 1, kHeaderSize, file) != kHeaderSize) return false;
        if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) break;  // no page here
        const unsigned segment_count = header[26];
        if (std::fread(segments, 1, segment_count, file) != segment_count) return false;
        uint64_t body = 0;
        for (unsigned i = 0; i < segment_count; ++i) body += segments[i];
        position += kHeaderSize + segment_count + body;
        if (position > end) return false;  // cut short
        last_flags = header[5];
        any_page = true;
    }
    return any_page && (last_flags & kEndOfStream) != 0;
}

}  // namespace bass
