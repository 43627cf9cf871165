/*
 * Decodes MPEG audio with mpg123, which reads through callbacks over a ByteSource. open_mpeg sets
 * up the handle, learns rate and channels from the first frame and then passes both handle and
 * bytes to an MpegSource. Its read() decodes float samples into block_ and spreads them to stereo.
 * It stops early with waiting_ set when bytes have yet to arrive, and for good, until a rewind,
 * once mpg123 returns anything but MPG123_OK.
 */
#include "platform/bass/formats/mpeg_source.h"

#include <mpg123.h>

#include <sys/types.h>

#include <cstdio>

#include "platform/bass/formats/stream_limits.h"

namespace bass {

namespace {

// Bytes one read of the decoder may take: far more than the frames of a
// read's output (a frame is at most a few KB).
constexpr size_t kReadAheadBytes = size_t(256) << 10;
constexpr size_t kBlockFrames = 4096;

// mpg123's reader over our bytes.
mpg123_ssize_t read_bytes(void* handle, void* into, size_t count) {
    return mpg123_ssize_t(static_cast<ByteSource*>(handle)->read(into, count));
}

// Follows lseek: the new position on success, -1 on failure. A target before the start is refused
// before the cast to unsigned could make it huge.
off_t seek_bytes(void* handle, off_t offset, int whence) {
    ByteSource& bytes = *static_cast<ByteSource*>(handle);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(bytes.position()) : int64_t(bytes.size());
    const int64_t target = base + int64_t(offset);
    if (target < 0 || !bytes.seek(uint64_t(target))) return -1;
    return off_t(target);
}

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

class MpegSource : public Source {
public:
    // block_ has room for two channels, which is enough because open_mpeg allows mono and stereo
    // output only.
    MpegSource(std::unique_ptr<ByteSource> bytes, Handle handle, unsigned rate, int channels)
        : bytes_(std::move(bytes)), handle_(std::move(handle)), rate_(rate), channels_(channels),
          block_(new float[2 * kBlockFrames]) {}

    size_t read(float* stereo, size_t capacity) override {
        waiting_ = false;
        size_t written = 0;
        while (written < capacity && !ended_) {
            // Asked on each pass: a read that came back empty for lack of bytes would look like
            // the end of the file to mpg123.
            if (!bytes_->ready(kReadAheadBytes)) {
                waiting_ = true;
                break;
            }
            const size_t frames = std::min(capacity - written, kBlockFrames);
            size_t done = 0;
            // mpg123 counts in bytes: 4096 stereo frames are 32768 bytes, and `done` is divided by
            // 8 to get frames again.
            const int result = mpg123_read(handle_.get(), block_.get(), frames * size_t(channels_) * sizeof(float), &done);
            const size_t got = done / (sizeof(float) * size_t(channels_));
            guard_samples(block_.get(), got * size_t(channels_));
            float* out = stereo + 2 * written;
            // Mono goes to both sides at the same level.
            if (channels_ == 1) {
                for (size_t i = 0; i < got; ++i) out[2 * i] = out[2 * i + 1] = block_[i];
            } else {
                for (size_t i = 0; i < 2 * got; ++i) out[i] = block_[i];
            }
            // Counted before the result is examined, since the last samples can come together with
            // the end.
            written += got;
            // A new format in the middle of the stream (another stream glued
            // on) ends it, as does the end or damage it cannot read past.
            if (result != MPG123_OK) ended_ = true;
        }
        return written;
    }

    bool waiting_for_bytes() const override { return waiting_; }

    void rewind() override {
        // A failed seek leaves the source ended, so read() returns 0 frames.
        ended_ = mpg123_seek(handle_.get(), 0, SEEK_SET) < 0;
        waiting_ = false;
    }

    unsigned source_rate() const override { return rate_; }

private:
    // Declared before handle_, so the handle closes while the bytes it points to still exist.
    std::unique_ptr<ByteSource> bytes_;
    Handle handle_;
    unsigned rate_;
    int channels_;
    std::unique_ptr<float[]> block_;
    bool ended_ = false;
    bool waiting_ = false;
};

}  // namespace

OpenedSource open_mpeg(std::unique_ptr<ByteSource> bytes) {
    int error = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &error));
    if (!handle) return failed_source(std::string("the MPEG decoder cannot start: ") + mpg123_plain_strerror(error));
    long flags = MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_FLOAT | MPG123_SKIP_ID3V2;
    // An arriving file's end is not there yet: mpg123 would wait for it to
    // look for a tag there.
    if (bytes->still_arriving()) flags |= MPG123_NO_PEEK_END;
    if (mpg123_decoder(handle.get(), "generic") != MPG123_OK) return failed_source("the MPEG decoder lacks its generic code");
    mpg123_param(handle.get(), MPG123_FLAGS, flags, 0.0);
    // Clears the default formats; the loop then allows float output alone, at each rate mpg123
    // knows, in mono or stereo.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (size_t i = 0; i < rate_count; ++i) {
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    // With no cleanup function, the bytes stay owned by their unique_ptr.
    if (mpg123_replace_reader_handle(handle.get(), read_bytes, seek_bytes, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle.get(), bytes.get()) != MPG123_OK) {
        return failed_source(std::string("the MPEG decoder cannot open it: ") + mpg123_strerror(handle.get()));
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    // This also clears the new-format notice that the first mpg123_read would otherwise return,
    // which read() would take for the end.
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK) {
        return failed_source("damaged (no MPEG audio frame could be decoded)");
    }
    if (std::string reason = stream_refusal(channels, uint64_t(rate), 2); !reason.empty()) return failed_source(reason);
    // mpg123 gives a negative length when it cannot tell; that becomes 0 seconds.
    const off_t frames = bytes->still_arriving() ? 0 : mpg123_length(handle.get());
    OpenedSource opened;
    opened.seconds = frames > 0 ? double(frames) / double(rate) : 0.0;
    // Moving the unique_ptr leaves the ByteSource at its address, so the raw pointer inside the
    // open handle stays valid.
    opened.source = std::make_unique<MpegSource>(std::move(bytes), std::move(handle), unsigned(rate), channels);
    return opened;
}

}  // namespace bass
