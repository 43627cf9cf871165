#include "platform/bass/formats/open_music.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/bass/files/arriving_bytes.h"
#include "platform/bass/files/byte_source.h"
#include "platform/bass/formats/aiff_file.h"
#include "platform/bass/formats/flac_source.h"
#include "platform/bass/formats/format_detection.h"
#include "platform/bass/formats/mpeg_source.h"
#include "platform/bass/formats/opus_source.h"
#include "platform/bass/formats/pcm_source.h"
#include "platform/bass/formats/vorbis_source.h"
#include "platform/bass/formats/wave_file.h"

namespace bass {

namespace {

constexpr const char* kUnknownFormat =
    "not a format the library plays (MP3, MP2, MP1, Ogg Vorbis, Ogg Opus, FLAC, WAV, AIFF)";
// ID3v2 tags one after the other before the sound: more is not music.
constexpr int kMaxTags = 8;

struct Detected {
    Format format = Format::unknown;
    uint32_t tags = 0;  // bytes of ID3v2 tags before the stream
    std::string failure;
};

// Bytes from `start` on, up to `count` of them, read into `head` after the
// ones it holds (an arriving file's wait for no more than they need).
void read_head(ByteSource& bytes, uint32_t start, size_t count, std::vector<unsigned char>& head) {
    const size_t had = head.size();
    if (count <= had) return;
    head.resize(count);
    bytes.seek(uint64_t(start) + had);
    head.resize(had + bytes.read(head.data() + had, count - had));
}

// The bytes detect_format needs: those that hold the magic of most formats
// and an Ogg stream's first page; MPEG audio, which has none, looks further.
void read_head_for_detection(ByteSource& bytes, uint32_t start, std::vector<unsigned char>& head) {
    constexpr size_t kMagicBytes = 12;
    constexpr size_t kOggPageHeader = 27;
    constexpr size_t kCodecMagic = 8;  // "OpusHead", "\x7fFLAC"
    read_head(bytes, start, kMagicBytes, head);
    if (head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0) {
        read_head(bytes, start, kOggPageHeader, head);
        if (head.size() == kOggPageHeader) read_head(bytes, start, kOggPageHeader + head[26] + kCodecMagic, head);
        return;
    }
    if (head.size() >= 4 && (std::memcmp(head.data(), "fLaC", 4) == 0 || std::memcmp(head.data(), "RIFF", 4) == 0 ||
                             std::memcmp(head.data(), "FORM", 4) == 0)) {
        return;
    }
    if (id3v2_tag_length(head.data(), head.size()) == 0) read_head(bytes, start, kDetectionBytes, head);
}

// Reads the stream's first bytes (waiting for an arriving file's) past its
// ID3v2 tags and tells its format.
Detected detect(ByteSource& bytes) {
    Detected detected;
    for (int tag = 0; tag <= kMaxTags; ++tag) {
        std::vector<unsigned char> head;
        read_head_for_detection(bytes, detected.tags, head);
        const uint32_t length = id3v2_tag_length(head.data(), head.size());
        if (length == 0) {
            const bool whole = uint64_t(detected.tags) + head.size() == bytes.size();
            detected.format = detect_format(head.data(), head.size(), whole);
            if (detected.format == Format::unknown) detected.failure = kUnknownFormat;
            return detected;
        }
        if (uint64_t(detected.tags) + length > bytes.size()) {
            detected.failure = "damaged (an ID3 tag claims more bytes than the file holds)";
            return detected;
        }
        detected.tags += length;
        if (detected.tags == bytes.size()) {
            detected.failure = "an ID3 tag and no sound";
            return detected;
        }
    }
    detected.failure = kUnknownFormat;
    return detected;
}

// A stream whose format is known, from its bytes.
OpenedSource open_detected(Format format, std::unique_ptr<ByteSource> bytes) {
    bytes->seek(0);
    switch (format) {
        case Format::ogg_opus: return open_opus(std::move(bytes));
        case Format::ogg_flac: return open_flac(std::move(bytes), true);
        case Format::flac: return open_flac(std::move(bytes), false);
        case Format::mpeg: return open_mpeg(std::move(bytes));
        case Format::wave:
        case Format::aiff: {
            const PcmLayout layout = format == Format::wave ? parse_wave(*bytes) : parse_aiff(*bytes);
            if (!layout.failure.empty()) return failed_source(layout.failure);
            return open_pcm(std::move(bytes), layout);
        }
        case Format::ogg:  // after an ID3 tag
        case Format::unknown: break;
    }
    return failed_source(kUnknownFormat);
}

// Opens the stream with its bytes' reads waiting while it opens, and never
// after.
OpenedSource opened_from(Format format, std::unique_ptr<ByteSource> bytes) {
    ByteSource* reading = bytes.get();
    reading->set_waiting(true);
    OpenedSource opened = open_detected(format, std::move(bytes));
    if (opened.source) reading->set_waiting(false);
    return opened;
}

}  // namespace

OpenedSource open_music(const char* path, uint32_t offset, uint32_t length) {
    std::string failure;
    std::unique_ptr<ByteSource> bytes = ByteSource::open_file(path, offset, length, failure);
    if (!bytes) return failed_source(failure);
    const Detected detected = detect(*bytes);
    // Ogg that is neither Opus nor FLAC goes to the Vorbis reader, which
    // says what it is.
    if (detected.format == Format::ogg && detected.tags == 0) {
        bytes.reset();
        return VorbisSource::open(path, offset, length);
    }
    if (!detected.failure.empty()) return failed_source(detected.failure);
    return opened_from(detected.format, std::move(bytes));
}

OpenedSource open_arriving_music(ArrivingFile& file, uint32_t offset, uint32_t length) {
    std::string failure;
    std::unique_ptr<ByteSource> bytes = ByteSource::open_arriving(file, offset, length, failure);
    if (!bytes) return failed_source(failure);
    bytes->set_waiting(true);
    const Detected detected = detect(*bytes);
    if (detected.format == Format::ogg && detected.tags == 0) {
        bytes.reset();
        return VorbisSource::open_arriving(file, offset, length);
    }
    if (!detected.failure.empty()) return failed_source(detected.failure);
    return opened_from(detected.format, std::move(bytes));
}

}  // namespace bass
