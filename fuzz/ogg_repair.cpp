/*
 * Walks the buffer page by page from its start and rewrites each checksum in place. It stops at
 * the first bytes that are not a complete page and leaves the rest untouched.
 */
#include "fuzz/ogg_repair.h"

#include <cstring>

#include "platform/bass/formats/ogg_pages.h"

namespace fuzz {

void repair_page_checksums(std::vector<unsigned char>& bytes) {
    constexpr size_t kHeaderSize = 27;
    size_t at = 0;
    while (bytes.size() - at >= kHeaderSize && std::memcmp(&bytes[at], "OggS", 4) == 0) {
        const size_t segments = bytes[at + 26];
        if (bytes.size() - at < kHeaderSize + segments) return;
        size_t size = kHeaderSize + segments;
        // The segment table's entries add up to the length of the page's body.
        for (size_t i = 0; i < segments; ++i) size += bytes[at + kHeaderSize + i];
        if (bytes.size() - at < size) return;
        const uint32_t crc = bass::ogg_page_checksum(&bytes[at], size);
        for (int i = 0; i < 4; ++i) bytes[at + 22 + i] = static_cast<unsigned char>(crc >> (8 * i));
        at += size;
    }
}

}  // namespace fuzz
