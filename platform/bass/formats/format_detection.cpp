#include "platform/bass/formats/format_detection.h"

#include <cstring>

#include "platform/bass/formats/mpeg_header.h"

namespace bass {

namespace {

bool starts_with(const unsigned char* head, size_t count, const char* magic, size_t at = 0) {
    const size_t length = std::strlen(magic);
    return count >= at + length && std::memcmp(head + at, magic, length) == 0;
}

// The first packet of an Ogg stream says its codec: it is whole in the
// stream's first page.
Format ogg_codec(const unsigned char* head, size_t count) {
    constexpr size_t kPageHeader = 27;
    if (count < kPageHeader) return Format::ogg;
    const size_t body = kPageHeader + head[26];
    if (starts_with(head, count, "OpusHead", body)) return Format::ogg_opus;
    if (starts_with(head, count, "\x7f" "FLAC", body)) return Format::ogg_flac;
    return Format::ogg;
}

// MPEG audio: a frame header followed by another of the same stream where
// the frame ends (or the stream's end), within the first bytes (encoders
// and taggers leave some junk before the first frame).
bool mpeg_frames(const unsigned char* head, size_t count, bool whole) {
    for (size_t at = 0; at + 4 <= count; ++at) {
        const MpegHeader first = read_mpeg_header(head + at);
        if (!first.valid) continue;
        const size_t next = at + first.bytes;
        if (whole && next == count) return true;
        if (next + 4 <= count && same_mpeg_stream(first, read_mpeg_header(head + next))) return true;
    }
    return false;
}

}  // namespace

uint32_t id3v2_tag_length(const unsigned char* head, size_t count) {
    constexpr size_t kHeader = 10;
    if (count < kHeader || !starts_with(head, count, "ID3") || head[3] == 0xFF || head[4] == 0xFF) return 0;
    uint32_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (head[i] & 0x80) return 0;  // sizes are 7 bits a byte
        size = (size << 7) | head[i];
    }
    const bool footer = head[5] & 0x10;
    return uint32_t(kHeader) + size + (footer ? uint32_t(kHeader) : 0);
}

Format detect_format(const unsigned char* head, size_t count, bool whole) {
    if (starts_with(head, count, "OggS")) return ogg_codec(head, count);
    if (starts_with(head, count, "fLaC")) return Format::flac;
    if (starts_with(head, count, "RIFF") && starts_with(head, count, "WAVE", 8)) return Format::wave;
    if (starts_with(head, count, "FORM") && (starts_with(head, count, "AIFF", 8) || starts_with(head, count, "AIFC", 8))) {
        return Format::aiff;
    }
    if (mpeg_frames(head, count, whole)) return Format::mpeg;
    return Format::unknown;
}

}  // namespace bass
