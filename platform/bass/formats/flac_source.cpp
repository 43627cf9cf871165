/*
 * Decodes FLAC by letting libFLAC pull bytes through callbacks and push each decoded frame back
 * through take_frame, which leaves it as stereo in block_. read() hands out that block piece by
 * piece and asks for the next one when it is used up. start() has to succeed first: it reads the
 * stream information that sizes the buffers and sets the scale. Missing bytes of an arriving file
 * make read() return early with waiting_ set, while the end, or an error the decoder cannot pass,
 * sets ended_ until a rewind.
 */
#include "platform/bass/formats/flac_source.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>

#include "platform/bass/formats/stream_limits.h"
#include "platform/bass/mixing/speaker_downmix.h"

namespace bass {

namespace {

// A FLAC frame holds at most 65535 frames; a read of the decoder takes one
// FLAC frame, whose bytes are at most a few hundred KB even when stored
// uncompressed (8 channels of 24 bits and the largest block: 1.5 MB).
constexpr size_t kMaxBlockFrames = 65536;
constexpr size_t kReadAheadBytes = size_t(2) << 20;

struct DecoderDeleter {
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

class FlacSource : public Source {
public:
    // libFLAC returns null when it cannot allocate a decoder; start() turns that into a failure.
    explicit FlacSource(std::unique_ptr<ByteSource> bytes)
        : bytes_(std::move(bytes)), decoder_(FLAC__stream_decoder_new()) {}

    ~FlacSource() override {
        // Ends the decoder's use of this object while the members its callbacks reach still exist.
        if (decoder_) FLAC__stream_decoder_finish(decoder_.get());
    }

    // The decoder and the stream's first metadata, or why not.
    std::string start(bool in_ogg) {
        if (!decoder_) return "the FLAC decoder cannot start";
        // Both init functions take the same callbacks, so only the container differs from here on.
        const auto init = in_ogg ? FLAC__stream_decoder_init_ogg_stream : FLAC__stream_decoder_init_stream;
        if (init(decoder_.get(), read_bytes, seek_bytes, tell_bytes, length_bytes, at_end, take_frame, take_metadata,
                 take_error, this) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
            return "the FLAC decoder cannot start";
        }
        // take_metadata runs inside this call and sets have_info_; a stream can end its metadata
        // without the information block.
        if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder_.get()) || !have_info_) {
            return "damaged (no FLAC stream information)";
        }
        if (std::string reason = stream_refusal(int(channels_), rate_); !reason.empty()) return reason;
        // The lower bound also keeps the shift below valid, as bits_ - 1 cannot go negative.
        if (bits_ < 4 || bits_ > 32) return "damaged (" + std::to_string(bits_) + "-bit samples)";
        wave_speakers(int(channels_), 0, speakers_);
        // Full scale maps to -1: with 16 bits the factor is 1/32768, so -32768 becomes -1.0. The
        // 64-bit one keeps the shift by 31 for 32-bit samples in range.
        scale_ = 1.0f / float(uint64_t(1) << (bits_ - 1));
        block_.reset(new float[kMaxBlockFrames * 2]);
        interleaved_.reset(new float[kMaxBlockFrames * channels_]);
        return {};
    }

    // A stream that does not state its length has total_frames_ 0 and so also gives 0 seconds.
    double seconds() const { return bytes_->still_arriving() ? 0.0 : double(total_frames_) / double(rate_); }

    size_t read(float* stereo, size_t capacity) override {
        waiting_ = false;
        size_t written = 0;
        while (written < capacity) {
            // Equal counters mean the block is used up. With 96 frames left and 512 wanted, the
            // loop first copies 96, then comes back here to decode for the other 416.
            if (block_used_ == block_frames_) {
                if (ended_) break;
                // Asked before decoding, because read_bytes reports zero bytes as the end of the
                // stream, and a file still arriving would stop for good.
                if (!bytes_->ready(kReadAheadBytes)) {
                    waiting_ = true;
                    break;
                }
                // Emptied first, so a call that delivers no frame cannot replay the old block.
                block_frames_ = block_used_ = 0;
                // The states from END_OF_STREAM upward are the end and the errors. A frame
                // delivered by this same call is still played, since ended_ is looked at only once
                // the block is empty.
                if (!FLAC__stream_decoder_process_single(decoder_.get()) ||
                    FLAC__stream_decoder_get_state(decoder_.get()) >= FLAC__STREAM_DECODER_END_OF_STREAM) {
                    ended_ = true;
                }
                continue;
            }
            const size_t frames = std::min(block_frames_ - block_used_, capacity - written);
            std::copy(block_.get() + 2 * block_used_, block_.get() + 2 * (block_used_ + frames), stereo + 2 * written);
            block_used_ += frames;
            written += frames;
        }
        return written;
    }

    bool waiting_for_bytes() const override { return waiting_; }

    void rewind() override {
        block_frames_ = block_used_ = 0;
        waiting_ = false;
        // The reset seeks back to the first byte through seek_bytes, so the metadata must be
        // passed again before audio. If either step fails, read() returns 0 frames.
        ended_ = !FLAC__stream_decoder_reset(decoder_.get()) ||
                 !FLAC__stream_decoder_process_until_end_of_metadata(decoder_.get());
    }

    unsigned source_rate() const override { return rate_; }

private:
    static FlacSource& self(void* data) { return *static_cast<FlacSource*>(data); }

    static FLAC__StreamDecoderReadStatus read_bytes(const FLAC__StreamDecoder*, FLAC__byte* into, size_t* count,
                                                    void* data) {
        ByteSource& bytes = *self(data).bytes_;
        *count = bytes.read(into, *count);
        // Zero bytes must not be answered with CONTINUE, or the decoder would have nothing to
        // advance on.
        if (*count > 0) return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }

    static FLAC__StreamDecoderSeekStatus seek_bytes(const FLAC__StreamDecoder*, FLAC__uint64 position, void* data) {
        return self(data).bytes_->seek(position) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                                 : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamDecoderTellStatus tell_bytes(const FLAC__StreamDecoder*, FLAC__uint64* position, void* data) {
        *position = self(data).bytes_->position();
        return FLAC__STREAM_DECODER_TELL_STATUS_OK;
    }

    static FLAC__StreamDecoderLengthStatus length_bytes(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data) {
        *length = self(data).bytes_->size();
        return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
    }

    static FLAC__bool at_end(const FLAC__StreamDecoder*, void* data) { return self(data).bytes_->at_end(); }

    static void take_metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data) {
        FlacSource& source = self(data);
        // Only the first information block counts. The rewind delivers it again, and the buffers
        // and scale_ made from the first must stay in step with these fields.
        if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO || source.have_info_) return;
        const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
        source.have_info_ = true;
        source.rate_ = info.sample_rate;
        source.channels_ = info.channels;
        source.bits_ = info.bits_per_sample;
        source.total_frames_ = info.total_samples;
    }

    // libFLAC demands this callback, but looks for the next frame by itself after lost sync or a
    // bad checksum, so nothing is done here.
    static void take_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    // One FLAC frame, as stereo; a frame that does not match the stream's
    // information (damage the checksums missed) ends the stream.
    static FLAC__StreamDecoderWriteStatus take_frame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                     const FLAC__int32* const planes[], void* data) {
        FlacSource& source = self(data);
        const unsigned channels = frame->header.channels;
        const size_t frames = frame->header.blocksize;
        // These checks guard the buffers: block_ is null until start() has finished, and
        // interleaved_ has room for channels_ channels only. The abort makes process_single fail,
        // which sets ended_.
        if (!source.block_ || channels != source.channels_ || frame->header.bits_per_sample != source.bits_ ||
            frames > kMaxBlockFrames) {
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        float* interleaved = source.interleaved_.get();
        for (unsigned c = 0; c < channels; ++c) {
            const FLAC__int32* plane = planes[c];
            // Planes become interleaved samples: in stereo, frame 3 goes to indexes 6 and 7.
            for (size_t i = 0; i < frames; ++i) interleaved[i * channels + c] = float(plane[i]) * source.scale_;
        }
        downmix_interleaved(interleaved, int(channels), frames, source.speakers_, source.block_.get());
        source.block_frames_ = frames;
        source.block_used_ = 0;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    // Declared before decoder_, so it is destroyed after the decoder that reads from it.
    std::unique_ptr<ByteSource> bytes_;
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder_;
    bool have_info_ = false;
    unsigned rate_ = 0;
    unsigned channels_ = 0;
    unsigned bits_ = 0;
    uint64_t total_frames_ = 0;
    float scale_ = 1.0f;
    Speaker speakers_[kMaxDownmixChannels] = {};
    std::unique_ptr<float[]> interleaved_;  // one FLAC frame, interleaved
    std::unique_ptr<float[]> block_;  // the same as stereo
    size_t block_frames_ = 0;
    size_t block_used_ = 0;
    bool ended_ = false;
    bool waiting_ = false;
};

}  // namespace

OpenedSource open_flac(std::unique_ptr<ByteSource> bytes, bool in_ogg) {
    // On the heap from the start, because start() gives the decoder this object's address; later
    // only the pointer moves.
    auto source = std::make_unique<FlacSource>(std::move(bytes));
    if (std::string reason = source->start(in_ogg); !reason.empty()) return failed_source(reason);
    OpenedSource opened;
    opened.seconds = source->seconds();
    opened.source = std::move(source);
    return opened;
}

}  // namespace bass
