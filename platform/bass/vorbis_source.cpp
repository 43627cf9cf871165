#include "platform/bass/vorbis_source.h"

#include <algorithm>
#include <cstdio>

#include "platform/bass/ogg_pages.h"
#include "platform/bass/stereo_downmix.h"
#define STB_VORBIS_HEADER_ONLY
#include "stb_vorbis.h"

namespace bass {

namespace {

// stb_vorbis 1.22 decodes 5.1 streams from the reference encoder into noise
// (its LFE channel); such files are refused rather than played as noise.
constexpr int kUndecodableChannels = 6;

}  // namespace

std::unique_ptr<VorbisSource> VorbisSource::open(const char* path, uint32_t offset, uint32_t length) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return nullptr;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    // Offsets in the file and in the decoder are 32-bit.
    const bool in_range = size > 0 && uint64_t(size) <= UINT32_MAX && uint64_t(offset) < uint64_t(size) &&
                          (length == 0 || uint64_t(offset) + length <= uint64_t(size));
    const uint32_t end = length == 0 ? static_cast<uint32_t>(size) : offset + length;
    if (!in_range || !ogg_pages_complete(file, offset, end) || std::fseek(file, long(offset), SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    int error = 0;
    // The decoder owns the file from here on, and closes it when opening fails.
    stb_vorbis* decoder = stb_vorbis_open_file_section(file, 1, &error, nullptr, end - offset);
    if (!decoder) return nullptr;
    const stb_vorbis_info info = stb_vorbis_get_info(decoder);
    if (info.sample_rate == 0 || info.channels < 1 || info.channels == kUndecodableChannels) {
        stb_vorbis_close(decoder);
        return nullptr;
    }
    return std::unique_ptr<VorbisSource>(new VorbisSource(decoder, info.sample_rate, info.channels));
}

VorbisSource::VorbisSource(stb_vorbis* decoder, unsigned rate, int channels)
    : decoder_(decoder),
      source_rate_(rate),
      channels_(channels),
      packet_(new float[2 * kMaxPacketFrames]) {}

VorbisSource::~VorbisSource() { stb_vorbis_close(decoder_); }

bool VorbisSource::decode_next_packet() {
    int channels = 0;
    float** planes = nullptr;
    const int frames = stb_vorbis_get_frame_float(decoder_, &channels, &planes);
    if (frames <= 0) return false;
    packet_frames_ = std::min<size_t>(size_t(frames), kMaxPacketFrames);
    packet_used_ = 0;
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
