/*
 * Plays uncompressed samples from a ByteSource, following a PcmLayout that a parser has filled in.
 * Each pass of PcmSource::read takes a block of whole frames as raw bytes, converts it to floats,
 * guards the samples and folds the channels to stereo in the caller's buffer. The count of frames
 * read is the playing position: it sets the next byte offset, marks the end and is what rewind
 * clears.
 */
#include "platform/bass/formats/pcm_source.h"

#include <algorithm>
#include <cstring>

#include "platform/bass/formats/stream_limits.h"
#include "platform/bass/mixing/speaker_downmix.h"

namespace bass {

namespace {

// The most frames converted in one pass; both working buffers are sized by it, so read() must not
// ask for more at a time.
constexpr size_t kBlockFrames = 4096;

// Moves the 24-bit sign into bit 31, then shifts back down with the sign: 0xFFFFFF becomes
// 0xFFFFFF00, which is -256, and then -1.
int32_t signed24(uint32_t bits) { return int32_t(bits << 8) >> 8; }

// `count` samples of `encoding` from `in` as floats in -1..1 (floats as
// they are).
void to_float(SampleEncoding encoding, const unsigned char* in, size_t count, float* out) {
    switch (encoding) {
        case SampleEncoding::unsigned8:
            // Silence is 128 here, so 0 becomes -1.0 and 255 becomes 127/128, about 0.992.
            for (size_t i = 0; i < count; ++i) out[i] = float(int(in[i]) - 128) * (1.0f / 128);
            break;
        case SampleEncoding::signed8:
            for (size_t i = 0; i < count; ++i) out[i] = float(int8_t(in[i])) * (1.0f / 128);
            break;
        case SampleEncoding::signed16_le:
            // The cast to int16_t brings in the sign: the bytes 00 80 (hex) make 0x8000, which is
            // -32768 and gives -1.0.
            for (size_t i = 0; i < count; ++i) out[i] = float(int16_t(in[2 * i] | in[2 * i + 1] << 8)) * (1.0f / 32768);
            break;
        case SampleEncoding::signed16_be:
            for (size_t i = 0; i < count; ++i) out[i] = float(int16_t(in[2 * i] << 8 | in[2 * i + 1])) * (1.0f / 32768);
            break;
        case SampleEncoding::signed24_le:
            for (size_t i = 0; i < count; ++i) {
                const unsigned char* p = in + 3 * i;
                out[i] = float(signed24(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16)) * (1.0f / 8388608);
            }
            break;
        case SampleEncoding::signed24_be:
            for (size_t i = 0; i < count; ++i) {
                const unsigned char* p = in + 3 * i;
                out[i] = float(signed24(uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16)) * (1.0f / 8388608);
            }
            break;
        case SampleEncoding::signed32_le:
            for (size_t i = 0; i < count; ++i) {
                const unsigned char* p = in + 4 * i;
                const uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                out[i] = float(int32_t(bits)) * (1.0f / 2147483648.0f);
            }
            break;
        case SampleEncoding::signed32_be:
            for (size_t i = 0; i < count; ++i) {
                const unsigned char* p = in + 4 * i;
                const uint32_t bits = uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
                out[i] = float(int32_t(bits)) * (1.0f / 2147483648.0f);
            }
            break;
        case SampleEncoding::float32_le:
        case SampleEncoding::float32_be:
            for (size_t i = 0; i < count; ++i) {
                const unsigned char* p = in + 4 * i;
                // Put together by shifts, so the result does not depend on the machine's own byte
                // order; memcpy then reinterprets the bits without breaking aliasing rules. Values
                // beyond -1..1 are not scaled.
                const uint32_t bits = encoding == SampleEncoding::float32_le
                                          ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                                          : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
                float value;
                std::memcpy(&value, &bits, sizeof value);
                out[i] = value;
            }
            break;
        case SampleEncoding::float64_le:
        case SampleEncoding::float64_be:
            for (size_t i = 0; i < count; ++i) {
                const unsigned char* p = in + 8 * i;
                uint64_t bits = 0;
                for (int b = 0; b < 8; ++b) {
                    // Byte b of the value, counted from the lowest, is p[b] in little-endian data
                    // and p[7 - b] in big-endian.
                    bits |= uint64_t(p[encoding == SampleEncoding::float64_le ? b : 7 - b]) << (8 * b);
                }
                double value;
                std::memcpy(&value, &bits, sizeof value);
                out[i] = float(value);
            }
            break;
    }
}

class PcmSource : public Source {
public:
    PcmSource(std::unique_ptr<ByteSource> bytes, const PcmLayout& layout)
        : bytes_(std::move(bytes)),
          layout_(layout),
          block_bytes_(size_t(layout.channels) * size_t(sample_bytes(layout.encoding))),
          raw_(new unsigned char[kBlockFrames * block_bytes_]),
          samples_(new float[kBlockFrames * size_t(layout.channels)]) {
        wave_speakers(layout.channels, layout.channel_mask, speakers_);
        bytes_->seek(layout.data_start);
    }

    size_t read(float* stereo, size_t capacity) override {
        waiting_ = false;
        size_t written = 0;
        while (written < capacity && frames_read_ < layout_.frames) {
            // The smallest of the room left, one block and the frames remaining. With room for
            // 10000 frames and plenty of data, the passes take 4096, 4096 and 1808.
            const size_t frames = std::min({capacity - written, kBlockFrames, size_t(layout_.frames - frames_read_)});
            // Asks for the whole pass at once. If it is not there yet, read() returns what it has
            // written and waiting_for_bytes() tells this pause from the end.
            if (!bytes_->ready(frames * block_bytes_)) {
                waiting_ = true;
                break;
            }
            // Rounds down to whole frames: with 16-bit stereo a frame is 4 bytes, so 10 bytes read
            // give 2 frames.
            const size_t got = bytes_->read(raw_.get(), frames * block_bytes_) / block_bytes_;
            if (got == 0) {
                // Counts the missing frames as read, so later calls return 0 until rewind.
                frames_read_ = layout_.frames;  // the bytes end early (a download that stopped)
                break;
            }
            const size_t count = got * size_t(layout_.channels);
            to_float(layout_.encoding, raw_.get(), count, samples_.get());
            // Runs on the file's own channels, before the downmix can blend a bad sample into the
            // others.
            guard_samples(samples_.get(), count);
            downmix_interleaved(samples_.get(), layout_.channels, got, speakers_, stereo + 2 * written);
            frames_read_ += uint32_t(got);
            written += got;
            // A partial frame read at the bytes' end is dropped with them.
            bytes_->seek(uint64_t(layout_.data_start) + uint64_t(frames_read_) * block_bytes_);
        }
        return written;
    }

    bool waiting_for_bytes() const override { return waiting_; }

    void rewind() override {
        // Has to accompany the reset of frames_read_: read() does not seek before its first pass
        // but goes on from where the bytes stand.
        bytes_->seek(layout_.data_start);
        frames_read_ = 0;
        waiting_ = false;
    }

    unsigned source_rate() const override { return layout_.rate; }

private:
    std::unique_ptr<ByteSource> bytes_;
    PcmLayout layout_;
    size_t block_bytes_;
    std::unique_ptr<unsigned char[]> raw_;
    std::unique_ptr<float[]> samples_;
    Speaker speakers_[kMaxDownmixChannels] = {};
    uint32_t frames_read_ = 0;
    bool waiting_ = false;
};

}  // namespace

OpenedSource open_pcm(std::unique_ptr<ByteSource> bytes, const PcmLayout& layout) {
    OpenedSource opened;
    // The layout must come from a successful parse, with a rate above zero, since the length is
    // divided by it: 441000 frames at 44100 Hz last 10 seconds.
    opened.seconds = double(layout.frames) / double(layout.rate);
    opened.source = std::make_unique<PcmSource>(std::move(bytes), layout);
    return opened;
}

}  // namespace bass
