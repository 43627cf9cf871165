// An Ogg Vorbis file read piece by piece and delivered as stereo float frames
// at its own sample rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct stb_vorbis;

namespace bass {

class ArrivingFile;
class ArrivingStream;
class VorbisSource;

struct OpenedSource {
    std::unique_ptr<VorbisSource> source;
    std::string failure;  // why there is no source, e.g. "not an Ogg file"
    double seconds = 0.0;  // the stream's length
};

class VorbisSource {
public:
    // The Vorbis stream in bytes [offset, offset + length) of the file at
    // `path` (length 0: to the end of the file). No source when the file is
    // missing, unreadable, cut short, damaged (a page checksum, a header),
    // not Ogg Vorbis, in 5.1 (six channels, which the decoder gets wrong),
    // or at a sample rate above 384 kHz.
    // The decoder works in a fixed block of memory of its own, sized from
    // the headers with a firm cap, and never allocates beyond it.
    static OpenedSource open(const char* path, uint32_t offset, uint32_t length);

    // The same for a file that is still arriving (arriving_file.h): waits
    // (file.wait()) until the stream's headers and first audio packet are
    // there, or all of the file, or no more will come. With all of it there
    // the file is judged as a file on disk; else by what has arrived.
    static OpenedSource open_arriving(ArrivingFile& file, uint32_t offset, uint32_t length);

    ~VorbisSource();
    VorbisSource(const VorbisSource&) = delete;
    VorbisSource& operator=(const VorbisSource&) = delete;

    // Up to `capacity` interleaved stereo frames; 0 at the end of the stream
    // (or where it can no longer be decoded), or while the next packet has
    // not arrived yet (waiting_for_bytes()).
    size_t read(float* stereo, size_t capacity);
    // Whether the last read stopped short for bytes that are still to come.
    bool waiting_for_bytes() const { return waiting_for_bytes_; }

    // Back to the first sample.
    void rewind();

    unsigned source_rate() const { return source_rate_; }
    int source_channels() const { return channels_; }

private:
    VorbisSource(std::unique_ptr<char[]> arena, stb_vorbis* decoder, unsigned rate, int channels,
                 std::unique_ptr<ArrivingStream> arriving);
    static OpenedSource made(std::unique_ptr<char[]> arena, stb_vorbis* decoder, double frames,
                             std::unique_ptr<ArrivingStream> arriving);
    bool decode_next_packet();

    static constexpr size_t kMaxPacketFrames = 8192;  // a Vorbis packet has at most 4096 frames

    std::unique_ptr<char[]> arena_;  // all of the decoder's memory
    stb_vorbis* decoder_;
    std::unique_ptr<ArrivingStream> arriving_;  // null for a file on disk
    bool waiting_for_bytes_ = false;
    unsigned source_rate_;
    int channels_;
    std::unique_ptr<float[]> packet_;  // the current packet as stereo at the source rate
    size_t packet_frames_ = 0;
    size_t packet_used_ = 0;
};

}  // namespace bass
