// Uncompressed samples in a WAV or AIFF file: where they lie and how they are
// stored, as the two parsers (wave_file.h, aiff_file.h) find them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bass/files/byte_source.h"

namespace bass {

enum class SampleEncoding {
    unsigned8,
    signed8,
    signed16_le,
    signed24_le,
    signed32_le,
    float32_le,
    float64_le,
    signed16_be,
    signed24_be,
    signed32_be,
    float32_be,
    float64_be,
};

// Bytes a sample takes.
int sample_bytes(SampleEncoding encoding);

struct PcmLayout {
    std::string failure;  // why the file cannot be played; empty when it can
    SampleEncoding encoding = SampleEncoding::signed16_le;
    int channels = 0;
    uint32_t rate = 0;
    uint32_t channel_mask = 0;  // WAVE_FORMAT_EXTENSIBLE's speakers; 0: the default order
    uint32_t data_start = 0;  // byte of the first frame
    uint32_t frames = 0;
};

// A chunk's header: its four-letter id and its size.
struct ChunkHeader {
    char id[4];
    uint32_t size;
};

// Reads the chunk header at `position`; false when the file ends first.
bool read_chunk_header(ByteSource& bytes, uint32_t position, bool big_endian, ChunkHeader& header);

}  // namespace bass
