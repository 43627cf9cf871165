/*
 * Walks the chunks of an AIFF or AIFF-C file from byte 12 and gathers a PcmLayout: the common
 * chunk gives encoding, channels, rate and frame count, the sound chunk the byte range of the
 * samples. The two may come in either order, and the walk stops once both are known. No sample is
 * read here. A layout with a non-empty failure is a refusal, and its other fields mean nothing
 * then.
 */
#include "platform/bass/formats/aiff_file.h"

#include <cmath>
#include <cstring>

#include "platform/bass/formats/stream_limits.h"

namespace bass {

namespace {

uint32_t be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Starts from a fresh layout, so a refusal carries nothing half parsed.
PcmLayout refused(std::string reason) {
    PcmLayout layout;
    layout.failure = std::move(reason);
    return layout;
}

// The 80-bit extended float of the rate, as a whole number of Hz (rates
// beyond 2^40 saturate there, to be refused).
uint64_t extended_rate(const unsigned char* p) {
    // 44100 Hz is stored with exponent 16398 and 0xAC44 in the top 16 mantissa bits: 16398 - 16383
    // = 15, and scaling the 64-bit mantissa by 2^(15 - 63) gives 44100.
    const int exponent = ((p[0] & 0x7F) << 8 | p[1]) - 16383;
    uint64_t mantissa = 0;
    for (int i = 2; i < 10; ++i) mantissa = mantissa << 8 | p[i];
    // Exponent -1 covers 0.5 up to 1, which rounds to 1; smaller, zero and negative rates become
    // 0.
    if ((p[0] & 0x80) || mantissa == 0 || exponent < -1) return 0;
    // Must come before llround, whose result would overflow for huge exponents.
    if (exponent > 40) return uint64_t(1) << 40;
    return uint64_t(std::llround(std::ldexp(double(mantissa), exponent - 63)));
}

// The sample encoding of `bits`-bit samples under AIFF-C compression `type`
// (AIFF: "NONE"); false with a failure when it cannot be played.
bool read_encoding(const char* type, int bits, PcmLayout& layout) {
    const bool big = std::memcmp(type, "NONE", 4) == 0 || std::memcmp(type, "twos", 4) == 0;
    const bool little = std::memcmp(type, "sowt", 4) == 0;
    if ((big || little) && bits >= 1 && bits <= 32) {
        // Samples fill whole bytes with their value in the high bits, so 12-bit samples take (12 +
        // 7) / 8 = 2 bytes and play as 16-bit ones.
        const int bytes = (bits + 7) / 8;
        if (bytes == 1) {
            layout.encoding = SampleEncoding::signed8;
        } else if (bytes == 2) {
            layout.encoding = big ? SampleEncoding::signed16_be : SampleEncoding::signed16_le;
        } else if (bytes == 3) {
            layout.encoding = big ? SampleEncoding::signed24_be : SampleEncoding::signed24_le;
        } else {
            layout.encoding = big ? SampleEncoding::signed32_be : SampleEncoding::signed32_le;
        }
        return true;
    }
    if (big || little) {
        layout.failure = "damaged (" + std::to_string(bits) + "-bit samples)";
        return false;
    }
    if (std::memcmp(type, "fl32", 4) == 0 || std::memcmp(type, "FL32", 4) == 0) {
        layout.encoding = SampleEncoding::float32_be;
        return true;
    }
    if (std::memcmp(type, "fl64", 4) == 0 || std::memcmp(type, "FL64", 4) == 0) {
        layout.encoding = SampleEncoding::float64_be;
        return true;
    }
    // The type comes from the file; unprintable bytes become '?' to keep the message readable.
    std::string name;
    for (int i = 0; i < 4; ++i) name += (type[i] >= 0x20 && type[i] < 0x7F) ? type[i] : '?';
    layout.failure = "AIFF-C compression '" + name + "' is not supported";
    return false;
}

}  // namespace

PcmLayout parse_aiff(ByteSource& bytes) {
    constexpr uint32_t kCommonBytes = 22;  // all that is read of the common chunk
    unsigned char form[12];
    if (!bytes.seek(0) || bytes.read(form, 12) != 12) return refused("damaged (cut short)");
    const bool compressed = std::memcmp(form + 8, "AIFC", 4) == 0;
    const uint64_t size = bytes.size();
    PcmLayout layout;
    bool have_common = false;
    uint32_t comm_frames = 0;
    uint64_t data_start = 0, data_end = 0;
    bool have_data = false;
    uint64_t position = 12;
    ChunkHeader chunk;
    while (position + 8 <= size && !(have_common && have_data) &&
           read_chunk_header(bytes, uint32_t(position), true, chunk)) {
        // Positions are 64-bit, so adding a 32-bit chunk size cannot wrap past the check against
        // the file size.
        const uint64_t body = position + 8;
        const uint64_t end = body + chunk.size;
        if (end > size) {
            return refused(std::memcmp(chunk.id, "SSND", 4) == 0 ? "damaged (its sound chunk runs past the end of the file)"
                                                                  : "damaged (a chunk runs past the end of the file)");
        }
        if (std::memcmp(chunk.id, "COMM", 4) == 0) {
            unsigned char comm[kCommonBytes] = {};
            // AIFF-C appends its four-byte compression type to the 18 bytes that both forms share.
            const uint32_t needed = compressed ? 22 : 18;
            if (chunk.size < needed || bytes.read(comm, needed) != needed) {
                return refused("damaged (its common chunk is too short)");
            }
            const int channels = int16_t(uint16_t(comm[0] << 8 | comm[1]));
            comm_frames = be32(comm + 2);
            // A signed field: 0xFFFF becomes -1, which read_encoding refuses for integer samples.
            const int bits = int16_t(uint16_t(comm[6] << 8 | comm[7]));
            const uint64_t rate = extended_rate(comm + 8);
            if (!read_encoding(compressed ? reinterpret_cast<const char*>(comm + 18) : "NONE", bits, layout)) return layout;
            layout.failure = stream_refusal(channels, rate);
            if (!layout.failure.empty()) return layout;
            layout.channels = channels;
            layout.rate = uint32_t(rate);
            have_common = true;
        } else if (std::memcmp(chunk.id, "SSND", 4) == 0) {
            unsigned char head[8];
            if (chunk.size < 8 || bytes.read(head, 8) != 8) return refused("damaged (its sound chunk is too short)");
            // The chunk's first word is an offset from the end of this 8-byte head to the first
            // sample. With the body at 54 and offset 0, the sound starts at 62.
            data_start = body + 8 + be32(head);
            data_end = end;
            if (data_start > data_end) return refused("damaged (its sound lies past its chunk)");
            have_data = true;
        }
        // Chunks are padded to even length, and the size leaves the pad byte out: after a size of
        // 5 the next header is 6 bytes on.
        position = end + (chunk.size & 1);
    }
    if (!have_common) return refused("damaged (no common chunk)");
    if (!have_data) return refused("damaged (no sound data)");
    const uint64_t block = uint64_t(layout.channels) * uint64_t(sample_bytes(layout.encoding));
    // An incomplete last frame is dropped: 1003 bytes of 16-bit stereo (4 bytes a frame) give 250
    // frames.
    const uint64_t frames = (data_end - data_start) / block;
    // The smaller count wins, so neither an overstated header nor trailing bytes in the chunk are
    // played as sound.
    layout.frames = uint32_t(frames < comm_frames ? frames : comm_frames);
    layout.data_start = uint32_t(data_start);
    if (layout.frames == 0) return refused("no sound in the file");
    return layout;
}

}  // namespace bass
