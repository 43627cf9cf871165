/*
 * Finds the playable samples in a WAVE file by walking its chunks from the front. parse_wave hands
 * the format chunk to read_format, which fills in the encoding, channels and rate, and the first
 * data chunk after it completes the layout with a start and a frame count. A refusal travels in
 * the same PcmLayout, as a non-empty failure, so callers must look at that before the other
 * fields.
 */
#include "platform/bass/formats/wave_file.h"

#include <cstdio>
#include <cstring>

#include "platform/bass/formats/stream_limits.h"

namespace bass {

namespace {

constexpr uint16_t kPcm = 0x0001;
constexpr uint16_t kFloat = 0x0003;
constexpr uint16_t kExtensible = 0xFFFE;
// The GUID of an extensible format's subformat after its first two bytes
// (which are the plain format's tag).
constexpr unsigned char kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

PcmLayout refused(std::string reason) {
    PcmLayout layout;
    layout.failure = std::move(reason);
    return layout;
}

// The format chunk's fields, into `layout`; false (with its failure) when
// they cannot be played.
bool read_format(const unsigned char* fmt, uint32_t size, PcmLayout& layout) {
    uint16_t tag = le16(fmt);
    const int channels = le16(fmt + 2);
    const uint32_t rate = le32(fmt + 4);
    const uint32_t block_align = le16(fmt + 12);
    const int bits = le16(fmt + 14);
    if (tag == kExtensible) {
        // The subformat fills bytes 24 to 39, so a chunk that declares fewer than 40 cannot hold
        // it. Its first two bytes then replace tag, and the checks below treat plain and
        // extensible files alike.
        if (size < 40 || std::memcmp(fmt + 26, kSubformatTail, sizeof kSubformatTail) != 0) {
            layout.failure = "damaged (its extensible format is broken)";
            return false;
        }
        layout.channel_mask = le32(fmt + 20);
        tag = le16(fmt + 24);
    }
    if (tag == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) {
        layout.encoding = bits == 8 ? SampleEncoding::unsigned8
                          : bits == 16 ? SampleEncoding::signed16_le
                          : bits == 24 ? SampleEncoding::signed24_le
                                       : SampleEncoding::signed32_le;
    } else if (tag == kFloat && (bits == 32 || bits == 64)) {
        layout.encoding = bits == 32 ? SampleEncoding::float32_le : SampleEncoding::float64_le;
    } else if (tag == kPcm || tag == kFloat) {
        layout.failure = std::to_string(bits) + "-bit " + (tag == kPcm ? "PCM" : "float") + " WAV is not supported";
        return false;
    } else {
        char name[8];
        std::snprintf(name, sizeof name, "0x%04X", unsigned(tag));
        layout.failure = std::string("WAV of format ") + name + " (compressed) is not supported";
        return false;
    }
    layout.failure = stream_refusal(channels, rate);
    if (!layout.failure.empty()) return false;
    // Frames must be packed without padding: 16-bit stereo has to declare 2 * 2 = 4 bytes.
    if (block_align != uint32_t(channels) * uint32_t(sample_bytes(layout.encoding))) {
        layout.failure = "damaged (its block size does not match its format)";
        return false;
    }
    layout.channels = channels;
    layout.rate = rate;
    return true;
}

}  // namespace

PcmLayout parse_wave(ByteSource& bytes) {
    constexpr uint32_t kFormatBytes = 40;  // all that is read of the format chunk
    const uint64_t size = bytes.size();
    bool have_format = false;
    PcmLayout layout;
    // RIFF and WAVE are not compared here; the caller must already know the file for a WAVE.
    // Positions are 64-bit, so a chunk size near 4 GiB cannot wrap the end test.
    uint64_t position = 12;  // after RIFF, its size and WAVE
    ChunkHeader chunk;
    while (position + 8 <= size && read_chunk_header(bytes, uint32_t(position), false, chunk)) {
        const uint64_t body = position + 8;
        const uint64_t end = body + chunk.size;
        if (end > size) {
            return refused(std::memcmp(chunk.id, "data", 4) == 0 ? "damaged (its data chunk runs past the end of the file)"
                                                                  : "damaged (a chunk runs past the end of the file)");
        }
        if (std::memcmp(chunk.id, "fmt ", 4) == 0) {
            // Zeroed, because a plain format chunk may have only 16 bytes and fills just the front
            // of it.
            unsigned char fmt[kFormatBytes] = {};
            const uint32_t wanted = chunk.size < kFormatBytes ? chunk.size : kFormatBytes;
            if (chunk.size < 16 || bytes.read(fmt, wanted) != wanted) return refused("damaged (its format chunk is too short)");
            if (!read_format(fmt, chunk.size, layout)) return layout;
            have_format = true;
        } else if (std::memcmp(chunk.id, "data", 4) == 0) {
            // The frame count divides by the channels and sample size, which are known only once a
            // format chunk has been read.
            if (!have_format) return refused("damaged (no format chunk before the sound)");
            layout.data_start = uint32_t(body);
            // A partial frame at the end is dropped: 1003 bytes of 16-bit stereo give 250 frames.
            // A chunk shorter than one frame counts as no sound.
            layout.frames = chunk.size / uint32_t(layout.channels * sample_bytes(layout.encoding));
            if (layout.frames == 0) return refused("no sound in the file");
            return layout;
        }
        // Chunks start at even offsets: a body of 5 bytes is followed by one pad byte that its
        // size leaves out.
        position = end + (chunk.size & 1);
    }
    // Reached when the chunks run out, or a header cannot be read, before any data chunk.
    return refused(have_format ? "damaged (no sound data)" : "damaged (no format chunk)");
}

}  // namespace bass
