// The decoder on a thread of its own, filling a ring of frames ahead of the
// output.
#include <memory>

#include "platform/bass/mixing/decoder.h"
#include "platform/bass/mixing/sample_ring.h"
#include "platform/bass/threads.h"

namespace bass {

namespace {

constexpr size_t kRingFrames = 32768;  // decoded ahead: about 0.75 s at 44.1 kHz
constexpr size_t kDecodeFrames = 4096;  // frames decoded per turn
// How long the thread sleeps while the next bytes of an arriving file are
// still to come.
constexpr int kArrivalPollMs = 10;

class ThreadDecoder : public Decoder {
public:
    explicit ThreadDecoder(std::unique_ptr<VorbisSource> source) : source_(std::move(source)), ring_(kRingFrames) {}

    ~ThreadDecoder() override {
        ring_.shut_down();
        thread_.join();
    }

    bool start() {
        return thread_.start([](void* self) { static_cast<ThreadDecoder*>(self)->decode_ahead(); }, this);
    }

    size_t read(float* stereo, size_t frames, bool wait) override { return ring_.read(stereo, frames, wait); }
    bool drained() const override { return ring_.drained(); }
    void restart() override { ring_.restart(); }

private:
    void decode_ahead() {
        std::unique_ptr<float[]> decoded(new float[2 * kDecodeFrames]);
        for (;;) {
            const SampleRing::Work work = ring_.wait_for_work(kDecodeFrames);
            if (work.quit) return;
            if (work.rewind) source_->rewind();
            const size_t frames = source_->read(decoded.get(), kDecodeFrames);
            if (frames > 0) {
                ring_.write(work.generation, decoded.get(), frames);
            } else if (source_->waiting_for_bytes()) {
                sleep_ms(kArrivalPollMs);
            } else {
                ring_.finish(work.generation);
            }
        }
    }

    std::unique_ptr<VorbisSource> source_;
    SampleRing ring_;
    Thread thread_;
};

}  // namespace

std::unique_ptr<Decoder> Decoder::start(std::unique_ptr<VorbisSource> source) {
    auto decoder = std::make_unique<ThreadDecoder>(std::move(source));
    if (!decoder->start()) return nullptr;
    return decoder;
}

}  // namespace bass
