// Which format a music file is in, told from its first bytes alone (never
// from its name).
#pragma once

#include <cstddef>
#include <cstdint>

namespace bass {

enum class Format {
    unknown,
    ogg,        // Ogg, and neither Opus nor FLAC in it: the Vorbis reader judges it
    ogg_opus,
    ogg_flac,
    flac,
    mpeg,       // MPEG-1/2/2.5 audio, layer I, II or III
    wave,       // RIFF WAVE
    aiff,       // AIFF or AIFF-C
};

// Bytes the detection looks at, after any ID3v2 tags.
constexpr size_t kDetectionBytes = size_t(16) << 10;

// The length of the ID3v2 tag (header, body and footer) at `head`; 0 when
// `count` bytes there do not start with one. At most 2^28 + 20.
uint32_t id3v2_tag_length(const unsigned char* head, size_t count);

// The format of the stream whose first `count` bytes are `head` (its ID3v2
// tags skipped); `whole`: nothing follows them.
Format detect_format(const unsigned char* head, size_t count, bool whole);

}  // namespace bass
