/*
 * Splits a frame header into its bit fields and works out the frame's length, which tells where
 * the next header should be. Reserved values and free format leave `valid` false.
 */
#include "platform/bass/formats/mpeg_header.h"

namespace bass {

namespace {

// Bit rates in kbit/s by index 1..14: MPEG-1 layers I, II, III; MPEG-2/2.5
// layer I; MPEG-2/2.5 layers II and III.
constexpr uint16_t kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr uint32_t kMpeg1Rates[3] = {44100, 48000, 32000};

}  // namespace

MpegHeader read_mpeg_header(const unsigned char* p) {
    MpegHeader header;
    // Eleven set bits mark a frame's start.
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return header;
    const int version_bits = (p[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer_bits = (p[1] >> 1) & 3;    // 0: reserved, 1: III, 2: II, 3: I
    const int bitrate_index = p[2] >> 4;
    const int rate_index = (p[2] >> 2) & 3;
    const uint32_t padding = (p[2] >> 1) & 1;
    if (version_bits == 1 || layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) {
        return header;
    }
    header.version = version_bits == 3 ? 1 : version_bits == 2 ? 2 : 3;
    header.layer = 4 - layer_bits;
    // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: 44100 >> 2 = 11025.
    header.rate = kMpeg1Rates[rate_index] >> (header.version - 1);
    const int table = header.version == 1 ? header.layer - 1 : header.layer == 1 ? 3 : 4;
    const uint32_t bit_rate = uint32_t(kBitRates[table][bitrate_index]) * 1000;
    if (header.layer == 1) {
        header.bytes = (12 * bit_rate / header.rate + padding) * 4;
    } else {
        // Samples per frame over 8: 1152 give 144, the 576 of later Layer III give 72. At 128
        // kbit/s and 44100 Hz, 144 * 128000 / 44100 = 417 bytes, or 418 padded.
        const uint32_t per_frame = header.layer == 3 && header.version != 1 ? 72 : 144;
        header.bytes = per_frame * bit_rate / header.rate + padding;
    }
    header.valid = header.bytes > 4;
    return header;
}

}  // namespace bass
