/*
 * Gives the width of each sample encoding and reads the eight-byte chunk headers that WAV and AIFF
 * files are built from, in either byte order.
 */
#include "platform/bass/formats/pcm_layout.h"

#include <cstring>

namespace bass {

int sample_bytes(SampleEncoding encoding) {
    switch (encoding) {
        case SampleEncoding::unsigned8:
        case SampleEncoding::signed8: return 1;
        case SampleEncoding::signed16_le:
        case SampleEncoding::signed16_be: return 2;
        case SampleEncoding::signed24_le:
        case SampleEncoding::signed24_be: return 3;
        case SampleEncoding::signed32_le:
        case SampleEncoding::signed32_be:
        case SampleEncoding::float32_le:
        case SampleEncoding::float32_be: return 4;
        case SampleEncoding::float64_le:
        case SampleEncoding::float64_be: return 8;
    }
    // Reached only by a value outside the enumeration; it stays above zero because PcmSource
    // divides by the frame size made from it.
    return 1;
}

bool read_chunk_header(ByteSource& bytes, uint32_t position, bool big_endian, ChunkHeader& header) {
    unsigned char raw[8];
    if (!bytes.seek(position) || bytes.read(raw, 8) != 8) return false;
    std::memcpy(header.id, raw, 4);
    // The bytes 24 08 00 00 (hex) are 2084 in little-endian order, but 604504064 in big-endian.
    header.size = big_endian ? uint32_t(raw[4]) << 24 | uint32_t(raw[5]) << 16 | uint32_t(raw[6]) << 8 | raw[7]
                             : uint32_t(raw[7]) << 24 | uint32_t(raw[6]) << 16 | uint32_t(raw[5]) << 8 | raw[4];
    return true;
}

}  // namespace bass
