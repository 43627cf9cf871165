// The decoder for platforms without threads: it decodes when the output asks
// for frames, on the output's turn (the web page feeds its audio worklet from
// the page's main thread, between the program's frames).
#include "platform/bass/mixing/decoder.h"

namespace bass {

namespace {

class InlineDecoder : public Decoder {
public:
    explicit InlineDecoder(std::unique_ptr<VorbisSource> source) : source_(std::move(source)) {}

    // No thread to wait for: a stream whose next bytes are still arriving
    // gives fewer frames and goes on when they are there.
    size_t read(float* stereo, size_t frames, bool) override {
        const size_t got = source_->read(stereo, frames);
        ended_ = got < frames && !source_->waiting_for_bytes();
        return got;
    }

    bool drained() const override { return ended_; }

    void restart() override {
        source_->rewind();
        ended_ = false;
    }

private:
    std::unique_ptr<VorbisSource> source_;
    bool ended_ = false;
};

}  // namespace

std::unique_ptr<Decoder> Decoder::start(std::unique_ptr<VorbisSource> source) {
    return std::make_unique<InlineDecoder>(std::move(source));
}

}  // namespace bass
