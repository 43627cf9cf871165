/*
 * Connects opusfile to a ByteSource through callbacks and serves the decoded stereo floats as a
 * Source. open_opus opens the decoder and takes the length where it can be known, then OpusSource
 * owns both the bytes and the decoder. Whether the bytes were still arriving at opening decides if
 * the decoder can seek, and with that how rewind works.
 */
#include "platform/bass/formats/opus_source.h"

#include <opusfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/bass/formats/stream_limits.h"

namespace bass {

namespace {

constexpr unsigned kOpusRate = 48000;
// Bytes one read of the decoder may take (an Ogg page is at most 64 KB).
constexpr size_t kReadAheadBytes = size_t(256) << 10;

int read_bytes(void* stream, unsigned char* into, int count) {
    return int(static_cast<ByteSource*>(stream)->read(into, size_t(count)));
}

int seek_bytes(void* stream, opus_int64 offset, int whence) {
    ByteSource& bytes = *static_cast<ByteSource*>(stream);
    const opus_int64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? opus_int64(bytes.position()) : opus_int64(bytes.size());
    const opus_int64 target = base + offset;
    // A negative target is refused before the cast, which would turn it into a huge offset.
    // opusfile expects 0 for success and -1 for failure.
    return target >= 0 && bytes.seek(uint64_t(target)) ? 0 : -1;
}

opus_int64 tell_bytes(void* stream) { return static_cast<ByteSource*>(stream)->position(); }

// A file still arriving is read as a stream that cannot seek: opusfile would
// read its end first to learn its length.
OggOpusFile* open_file(ByteSource& bytes, int* error) {
    bytes.seek(0);
    // No close callback is given, so op_free leaves the ByteSource alone; rewind depends on that
    // when it replaces the decoder.
    const OpusFileCallbacks seekable{read_bytes, seek_bytes, tell_bytes, nullptr};
    const OpusFileCallbacks streamed{read_bytes, nullptr, nullptr, nullptr};
    return op_open_callbacks(&bytes, bytes.still_arriving() ? &streamed : &seekable, nullptr, 0, error);
}

const char* opus_failure(int error) {
    switch (error) {
        case OP_EREAD: return std::strerror(EIO);
        case OP_EFAULT: return "out of memory";
        case OP_EIMPL: return "an Opus feature the decoder lacks";
        case OP_ENOTFORMAT: return "damaged (no Opus stream in the Ogg file)";
        case OP_EVERSION: return "an Opus version the decoder does not know";
        case OP_EBADLINK: return "damaged (broken between Ogg pages)";
        default: break;
    }
    return "damaged (its Opus headers are broken)";
}

struct FileDeleter {
    void operator()(OggOpusFile* file) const { op_free(file); }
};

class OpusSource : public Source {
public:
    OpusSource(std::unique_ptr<ByteSource> bytes, OggOpusFile* file)
        : bytes_(std::move(bytes)), file_(file), seekable_(op_seekable(file)) {}

    size_t read(float* stereo, size_t capacity) override {
        waiting_ = false;
        size_t written = 0;
        while (written < capacity && !ended_) {
            // opusfile takes a read of no bytes for the end of the stream, so decoding pauses here
            // instead of running into bytes that have not arrived.
            if (!bytes_->ready(kReadAheadBytes)) {
                waiting_ = true;
                break;
            }
            // The buffer size counts floats, the result counts frames. With capacity 1000 and 200
            // written, it offers 1600 floats starting at stereo + 400.
            const int got = op_read_float_stereo(file_.get(), stereo + 2 * written, int(2 * (capacity - written)));
            if (got == OP_HOLE) continue;  // samples lost to damage: the rest plays on
            // Zero is the end of the stream and a negative value an error; both stop the source
            // until rewind.
            if (got <= 0) {
                ended_ = true;
                break;
            }
            guard_samples(stereo + 2 * written, 2 * size_t(got));
            written += size_t(got);
        }
        return written;
    }

    bool waiting_for_bytes() const override { return waiting_; }

    void rewind() override {
        waiting_ = false;
        if (seekable_) {
            // op_pcm_seek returns 0 on success; after a failure read() gives nothing.
            ended_ = op_pcm_seek(file_.get(), 0) != 0;
            return;
        }
        // Opened again from its first byte, whose headers are there.
        int error = 0;
        // open_file goes back to byte 0 and makes the new decoder before reset frees the old one.
        // If it fails, file_ is null and ended_ keeps read() from using it.
        file_.reset(open_file(*bytes_, &error));
        ended_ = !file_;
    }

    unsigned source_rate() const override { return kOpusRate; }

private:
    // Declared before file_ so that it is destroyed after it: the decoder holds a plain pointer to
    // these bytes.
    std::unique_ptr<ByteSource> bytes_;
    std::unique_ptr<OggOpusFile, FileDeleter> file_;
    bool seekable_;
    bool ended_ = false;
    bool waiting_ = false;
};

}  // namespace

OpenedSource open_opus(std::unique_ptr<ByteSource> bytes) {
    int error = 0;
    OggOpusFile* file = open_file(*bytes, &error);
    if (!file) return failed_source(opus_failure(error));
    // A stream that cannot seek has no known total, and op_pcm_total may return a negative error;
    // both give a length of 0 seconds. 144000 frames give 3.
    const ogg_int64_t frames = op_seekable(file) ? op_pcm_total(file, -1) : 0;
    OpenedSource opened;
    opened.seconds = frames > 0 ? double(frames) / kOpusRate : 0.0;
    opened.source = std::make_unique<OpusSource>(std::move(bytes), file);
    return opened;
}

}  // namespace bass
