// Decodes a stream ahead of its output. Where the platform has threads the
// decoder has one of its own and keeps a ring of frames filled
// (decoder_thread.cpp); where it has none (the web page) it decodes in the
// output's turn, as much as the output asks for (decoder_inline.cpp). Each
// build of the library links one of the two.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/bass/formats/vorbis_source.h"

namespace bass {

class Decoder {
public:
    // Null when no thread can be made for it.
    static std::unique_ptr<Decoder> start(std::unique_ptr<VorbisSource> source);
    virtual ~Decoder() = default;

    // Up to `frames` interleaved stereo frames at the source rate. `wait`:
    // block until that many are there or the stream has ended (a decoder
    // without a thread cannot wait: it gives what it can decode now).
    virtual size_t read(float* stereo, size_t frames, bool wait) = 0;
    // Whether the stream has ended and all of it has been read.
    virtual bool drained() const = 0;
    // Drops what was decoded ahead and starts again from the first sample.
    virtual void restart() = 0;
};

}  // namespace bass
