// Checks of the three Vorbis header packets, made before the decoder reads
// them: every length and count inside them must fit the packet that holds
// it, and the codebooks must fit the memory the decoder is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bass {

using Packet = std::vector<unsigned char>;

// Memory for the decoder's tables and per-packet work, besides the comments.
constexpr size_t kDecoderTableBytes = size_t(8) << 20;

struct VorbisHeaders {
    bool vorbis = false;  // the first packet is a Vorbis identification header
    const char* fault = nullptr;  // why the headers are refused; null when they are sound
    int channels = 0;
    uint32_t sample_rate = 0;
    size_t comment_bytes = 0;  // what the decoder keeps of the comment header
};

// `packets`: the stream's first packets (see check_ogg_pages).
VorbisHeaders check_vorbis_headers(const std::vector<Packet>& packets);

}  // namespace bass
