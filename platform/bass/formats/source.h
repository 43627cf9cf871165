// What every format gives the mixer: the stream's frames as interleaved
// stereo float at the file's own sample rate. One class a format
// (vorbis_source, mpeg_source, flac_source, opus_source, pcm_source);
// open_music.h picks the format by the file's content.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace bass {

class Source {
public:
    virtual ~Source() = default;

    // Up to `capacity` interleaved stereo frames; 0 at the end of the stream
    // (or where it can no longer be decoded), or while the next bytes of an
    // arriving file are still to come (waiting_for_bytes()).
    virtual size_t read(float* stereo, size_t capacity) = 0;
    // Whether the last read stopped short for bytes that are still to come.
    virtual bool waiting_for_bytes() const = 0;
    // Back to the first frame.
    virtual void rewind() = 0;
    // The file's own rate: what the spectrum's bins are fractions of.
    virtual unsigned source_rate() const = 0;
};

struct OpenedSource {
    std::unique_ptr<Source> source;
    std::string failure;  // why there is no source, e.g. "not an Ogg file"
    double seconds = 0.0;  // the stream's length; 0 when not known yet
};

inline OpenedSource failed_source(std::string reason) {
    OpenedSource opened;
    opened.failure = std::move(reason);
    return opened;
}

}  // namespace bass
