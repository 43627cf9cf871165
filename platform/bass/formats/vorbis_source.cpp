#include "platform/bass/formats/vorbis_source.h"

#include "platform/bass/files/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/bass/files/arriving_bytes.h"
#include "platform/bass/formats/ogg_pages.h"
#include "platform/bass/mixing/stereo_downmix.h"
#include "platform/bass/formats/vorbis_headers.h"
#define STB_VORBIS_HEADER_ONLY
#include "stb_vorbis.h"

namespace bass {

namespace {

// stb_vorbis 1.22 decodes 5.1 streams from the reference encoder into noise
// (its LFE channel); such files are refused rather than played as noise.
constexpr int kUndecodableChannels = 6;
constexpr int kMaxChannels = 16;  // the decoder's own limit
// The stream's history for the spectrum grows with the rate: beyond the
// highest rate audio is made at, a file is refused rather than let it ask for
// gigabytes.
constexpr uint32_t kMaxSampleRate = 384000;

// Decoded samples beyond this are damage, not music: they are clipped here
// so that everything after the decoder (mixing, the spectrum) stays finite.
constexpr float kMaxSample = 8.0f;

const char* ogg_failure(OggFault fault) {
    switch (fault) {
        case OggFault::none: break;
        case OggFault::not_ogg: return "not an Ogg file";
        case OggFault::broken_pages: return "damaged (cut short, or broken between Ogg pages)";
        case OggFault::checksum: return "damaged (an Ogg page fails its checksum)";
        case OggFault::headers_too_big: return "the Vorbis headers are too large";
        case OggFault::unreadable: return std::strerror(EIO);
    }
    return "";
}

OpenedSource failed(std::string reason) { return failed_source(std::move(reason)); }

// Non-finite samples are silence; the rest is clipped to kMaxSample.
void make_finite(float* const* planes, int channels, size_t frames) {
    for (int c = 0; c < channels; ++c) {
        float* plane = planes[c];
        for (size_t i = 0; i < frames; ++i) {
            const float x = plane[i];
            plane[i] = std::isfinite(x) ? std::clamp(x, -kMaxSample, kMaxSample) : 0.0f;
        }
    }
}

// Why the checked pages and headers cannot be played; empty when they can.
std::string refusal(const OggCheck& pages, const VorbisHeaders& headers) {
    if (pages.fault != OggFault::none) return ogg_failure(pages.fault);
    if (!headers.vorbis) return "Ogg, but not Ogg Vorbis";
    if (headers.fault) return headers.fault;
    if (headers.channels == kUndecodableChannels) return "5.1 (6 channels) is not supported";
    if (headers.channels > kMaxChannels) {
        return std::to_string(headers.channels) + " channels are not supported (at most " +
               std::to_string(kMaxChannels) + ")";
    }
    if (headers.sample_rate > kMaxSampleRate) {
        return "a sample rate of " + std::to_string(headers.sample_rate) + " Hz is not supported (at most " +
               std::to_string(kMaxSampleRate) + ")";
    }
    return {};
}

// All of the decoder's memory: its tables and work, and the comments it keeps.
std::unique_ptr<char[]> decoder_arena(const VorbisHeaders& headers, stb_vorbis_alloc& alloc) {
    const size_t bytes = kDecoderTableBytes + headers.comment_bytes;
    std::unique_ptr<char[]> arena(new char[bytes]);
    alloc = stb_vorbis_alloc{arena.get(), int(bytes)};
    return arena;
}

constexpr const char* kDecoderRefuses = "damaged (the decoder refuses its setup)";

// Packets an arriving stream needs before it opens: the three headers and
// the first audio packet, which the decoder takes when it opens.
constexpr size_t kPacketsToOpen = 4;

}  // namespace

OpenedSource VorbisSource::open(const char* path, uint32_t offset, uint32_t length) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return failed(std::strerror(errno));
    const auto give_up = [file](std::string reason) {
        std::fclose(file);
        return failed(std::move(reason));
    };
    // Offsets in the file and in the decoder are 32-bit.
    std::string reason;
    const int64_t size = checked_section_size(file, offset, length, reason);
    if (size < 0) return give_up(reason);
    const uint32_t end = length == 0 ? static_cast<uint32_t>(size) : offset + length;
    const OggCheck pages = check_ogg_pages(file, offset, end);
    const VorbisHeaders headers = check_vorbis_headers(pages.header_packets);
    if (std::string reason = refusal(pages, headers); !reason.empty()) return give_up(std::move(reason));
    if (std::fseek(file, long(offset), SEEK_SET) != 0) return give_up(std::strerror(errno));

    stb_vorbis_alloc alloc{};
    std::unique_ptr<char[]> arena = decoder_arena(headers, alloc);
    int error = 0;
    // The decoder owns the file from here on, and closes it when opening fails.
    stb_vorbis* decoder = stb_vorbis_open_file_section(file, 1, &error, &alloc, end - offset);
    if (!decoder) return failed(kDecoderRefuses);
    return made(std::move(arena), decoder, double(pages.last_granule), nullptr);
}

OpenedSource VorbisSource::open_arriving(ArrivingFile& file, uint32_t offset, uint32_t length) {
    std::unique_ptr<ArrivingStream> stream;
    for (;;) {
        const bool ended = file.ended();
        if (file.reserved() && !stream) {
            const uint32_t size = file.size();
            if (size == 0) return failed("empty file");
            if (size > uint32_t(INT32_MAX)) return failed("larger than 2 GB");  // the decoder's memory offsets
            if (offset >= size || (length != 0 && uint64_t(offset) + length > size)) {
                return failed("the stream lies beyond the end of the file");
            }
            stream = std::make_unique<ArrivingStream>(file, offset, length ? length : size - offset);
        }
        if (stream) {
            stream->check_arrived();
            if (ended || stream->whole() || stream->pages().finished() ||
                stream->pages().packets() >= kPacketsToOpen) {
                break;
            }
        } else if (ended) {
            return failed("the download stopped before any of it arrived");
        }
        file.wait();
    }
    // With all of it there, or no page to follow, the stream is judged as a
    // file on disk; else on what has arrived, its end still to come (or not,
    // when the download stopped).
    const bool final = stream->whole() || stream->pages().finished();
    OggCheck pages = stream->pages().verdict();
    if (!final) {
        pages.fault = OggFault::none;
        if (stream->pages().packets() < kPacketsToOpen) return failed("the download stopped before the headers");
    }
    const VorbisHeaders headers = check_vorbis_headers(pages.header_packets);
    if (std::string reason = refusal(pages, headers); !reason.empty()) return failed(std::move(reason));

    stb_vorbis_alloc alloc{};
    std::unique_ptr<char[]> arena = decoder_arena(headers, alloc);
    int error = 0;
    stb_vorbis* decoder = stb_vorbis_open_memory(stream->data(), int(stream->length()), &error, &alloc);
    if (!decoder) return failed(kDecoderRefuses);
    return made(std::move(arena), decoder, final ? double(pages.last_granule) : 0.0,
                final ? nullptr : std::move(stream));
}

OpenedSource VorbisSource::made(std::unique_ptr<char[]> arena, stb_vorbis* decoder, double frames,
                                std::unique_ptr<ArrivingStream> arriving) {
    const stb_vorbis_info info = stb_vorbis_get_info(decoder);
    OpenedSource opened;
    opened.seconds = frames / info.sample_rate;
    opened.source.reset(new VorbisSource(std::move(arena), decoder, info.sample_rate, std::move(arriving)));
    return opened;
}

VorbisSource::VorbisSource(std::unique_ptr<char[]> arena, stb_vorbis* decoder, unsigned rate,
                           std::unique_ptr<ArrivingStream> arriving)
    : arena_(std::move(arena)),
      decoder_(decoder),
      arriving_(std::move(arriving)),
      source_rate_(rate),
      packet_(new float[2 * kMaxPacketFrames]) {}

VorbisSource::~VorbisSource() { stb_vorbis_close(decoder_); }

bool VorbisSource::decode_next_packet() {
    if (arriving_) {
        const ArrivingStream::Next next = arriving_->next_packet(stb_vorbis_get_file_offset(decoder_));
        waiting_for_bytes_ = next == ArrivingStream::Next::later;
        if (next != ArrivingStream::Next::there) return false;
    }
    int channels = 0;
    float** planes = nullptr;
    const int frames = stb_vorbis_get_frame_float(decoder_, &channels, &planes);
    if (frames <= 0) return false;
    packet_frames_ = std::min<size_t>(size_t(frames), kMaxPacketFrames);
    packet_used_ = 0;
    make_finite(planes, channels, packet_frames_);
    downmix_to_stereo(planes, channels, packet_frames_, packet_.get());
    return true;
}

size_t VorbisSource::read(float* stereo, size_t capacity) {
    size_t written = 0;
    while (written < capacity) {
        // The decoder has taken the first packet (which yields no frames) when
        // it opened or rewound, so no frames means the end.
        if (packet_used_ == packet_frames_ && !decode_next_packet()) break;
        const size_t frames = std::min(packet_frames_ - packet_used_, capacity - written);
        std::copy(packet_.get() + 2 * packet_used_, packet_.get() + 2 * (packet_used_ + frames), stereo + 2 * written);
        packet_used_ += frames;
        written += frames;
    }
    return written;
}

void VorbisSource::rewind() {
    stb_vorbis_seek_start(decoder_);
    packet_frames_ = packet_used_ = 0;
}

}  // namespace bass
