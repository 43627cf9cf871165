// A check of an Ogg file's framing before it is decoded, and the stream's
// first packets (the Vorbis headers), read on the way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace bass {

enum class OggFault {
    none,
    not_ogg,         // the first bytes are not an Ogg page
    broken_pages,    // a page cut short, foreign bytes between pages, or no page closing the stream
    checksum,        // a page whose checksum does not match its bytes
    headers_too_big, // the header packets are larger than anything the decoder is given room for
    unreadable,      // a read error
};

struct OggCheck {
    OggFault fault = OggFault::none;
    // The first three packets of the first logical stream (for Vorbis: the
    // identification, comment and setup headers); fewer when the stream has
    // fewer.
    std::vector<std::vector<unsigned char>> header_packets;
    // The granule position of the first stream's last page (for Vorbis: the
    // number of frames in the stream).
    int64_t last_granule = 0;
};

// Bytes the three header packets may take together.
constexpr size_t kMaxHeaderBytes = size_t(16) << 20;

// Checks that the bytes [begin, end) of `file` start with an unbroken chain of
// complete Ogg pages, each with a matching checksum, that reaches a page
// closing its stream: a file cut short, changed, or with foreign bytes
// between pages fails; bytes after the closing page (a tag, padding) are
// let be.
OggCheck check_ogg_pages(FILE* file, uint32_t begin, uint32_t end);

// The checksum an Ogg page carries in bytes 22..25, computed over the page
// with those bytes as zero.
uint32_t ogg_page_checksum(const unsigned char* page, size_t size);

}  // namespace bass
