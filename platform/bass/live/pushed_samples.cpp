#include "platform/bass/live/pushed_samples.h"

#include <memory>

#include "platform/bass/library.h"
#include "platform/bass/live/live_ring.h"
#include "platform/bass/mixing/channel.h"

namespace bass {

namespace {

// As a PulseAudio capture's ring (pulse_capture.cpp): about 370 ms of room, a
// lead of 30 ms, more than 60 ms held dropped down to the lead.
constexpr size_t kRingFrames = 16384;
constexpr size_t kLeadFrames = kPushedSampleRate * 30 / 1000;
constexpr size_t kMostLeadFrames = kPushedSampleRate * 60 / 1000;

// The ring of the stream opened last; the decoder holds its own share.
std::shared_ptr<LiveRing> current_ring;

class PushedDecoder : public Decoder {
public:
    explicit PushedDecoder(std::shared_ptr<LiveRing> ring) : ring_(std::move(ring)) {}
    size_t read(float* stereo, size_t frames, bool) override { return ring_->read(stereo, frames); }
    bool drained() const override { return ring_->drained(); }
    void restart() override { ring_->restart(); }

private:
    std::shared_ptr<LiveRing> ring_;
};

std::unique_ptr<Channel> open_pushed_channel(const std::string&, const std::string&) {
    current_ring = std::make_shared<LiveRing>(kRingFrames, kLeadFrames, kMostLeadFrames);
    return Channel::start(kPushedSampleRate, std::make_unique<PushedDecoder>(current_ring));
}

}  // namespace

void listen_to_pushed_samples() { Library::instance().open_streams_with(&open_pushed_channel, ""); }

void push_listened_samples(const float* stereo, size_t frames) {
    if (current_ring) current_ring->write(stereo, frames);
}

}  // namespace bass
