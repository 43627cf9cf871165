// The four bytes that start every MPEG audio frame: read to tell MPEG audio
// from other bytes (the decoder reads the frames themselves).
#pragma once

#include <cstdint>

namespace bass {

struct MpegHeader {
    bool valid = false;
    int version = 0;  // 1: MPEG-1, 2: MPEG-2, 3: MPEG-2.5
    int layer = 0;    // 1..3
    uint32_t rate = 0;
    uint32_t bytes = 0;  // the whole frame, header included
};

// A frame header with a known bit rate (free format is not taken) and rate.
MpegHeader read_mpeg_header(const unsigned char* p);

// Whether `b` is a frame of the same stream as `a` (version, layer, rate).
inline bool same_mpeg_stream(const MpegHeader& a, const MpegHeader& b) {
    return b.valid && a.version == b.version && a.layer == b.layer && a.rate == b.rate;
}

}  // namespace bass
