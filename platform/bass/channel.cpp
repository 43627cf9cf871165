/*
 * Decodes one stream ahead on its own thread and feeds it to the mixer. The decoder thread fills
 * the sample ring; render() takes frames out, adds them to the mix and notes their mono average by
 * output frame, where copy_history() finds them for the spectrum. After start() the source is
 * touched on the decoder thread alone, while the play state and history belong to the mixer's
 * side.
 */
#include "platform/bass/channel.h"

#include <algorithm>

namespace bass {

namespace {

constexpr size_t kRingFrames = 32768;   // about 0.75 s decoded ahead
constexpr size_t kDecodeFrames = 4096;  // frames decoded per turn

static_assert((Channel::kHistoryFrames & (Channel::kHistoryFrames - 1)) == 0);
// The extra chunk keeps a spectrum window intact even when it ends up to 4096 frames behind the
// newest rendered frame.
static_assert(Channel::kHistoryFrames >= kFftSize + kRenderChunk);

}  // namespace

Channel::Channel(std::unique_ptr<VorbisSource> source)
    : source_(std::move(source)),
      ring_(kRingFrames),
      chunk_(new float[2 * kRenderChunk]),
      history_(new float[kHistoryFrames]()) {}

std::unique_ptr<Channel> Channel::start(std::unique_ptr<VorbisSource> source) {
    std::unique_ptr<Channel> channel(new Channel(std::move(source)));
    const auto run = [](void* self) { static_cast<Channel*>(self)->decode_ahead(); };
    if (!channel->decoder_.start(run, channel.get())) return nullptr;
    return channel;
}

Channel::~Channel() {
    // Must come before the join: the thread leaves its loop only when the ring tells it to quit.
    ring_.shut_down();
    decoder_.join();
}

void Channel::decode_ahead() {
    std::unique_ptr<float[]> decoded(new float[2 * kDecodeFrames]);
    for (;;) {
        const SampleRing::Work work = ring_.wait_for_work(kDecodeFrames);
        if (work.quit) return;
        if (work.rewind) source_->rewind();
        const size_t frames = source_->read(decoded.get(), kDecodeFrames);
        if (frames == 0) {
            // The thread stays in its loop after the end, so that a later restart can rewind the
            // source.
            ring_.finish(work.generation);
        } else {
            ring_.write(work.generation, decoded.get(), frames);
        }
    }
}

void Channel::play(bool restart) {
    if (restart) ring_.restart();
    state_ = State::playing;
}

void Channel::stop() { state_ = State::stopped; }

void Channel::render(float* mix, size_t frames, int64_t first_frame, bool wait) {
    size_t got = 0;
    if (state_ == State::playing) {
        got = ring_.read(chunk_.get(), frames, wait);
        // A short read alone may be just a gap while decoding catches up; the stream has ended
        // only when the ring is drained too.
        if (got < frames && ring_.drained()) {
            state_ = State::ended;
            // With first_frame 8192 and 100 frames got this is 8292, the first silent frame.
            ended_at_ = first_frame + int64_t(got);
        }
    }
    for (size_t i = 0; i < got; ++i) {
        const float left = chunk_[2 * i], right = chunk_[2 * i + 1];
        mix[2 * i] += left;
        mix[2 * i + 1] += right;
        history_[size_t(first_frame + int64_t(i)) % kHistoryFrames] = 0.5f * (left + right);
    }
    // Without the zeros these slots would still hold samples from 16,384 frames earlier.
    for (size_t i = got; i < frames; ++i) history_[size_t(first_frame + int64_t(i)) % kHistoryFrames] = 0.0f;
}

bool Channel::silent_at(int64_t frame) const {
    switch (state_) {
        case State::playing: return false;
        case State::ended: return frame >= ended_at_;
        case State::stopped: break;
    }
    return true;
}

void Channel::copy_history(int64_t end_frame, float* mono) const {
    const int64_t first = end_frame - int64_t(kFftSize);
    for (size_t i = 0; i < kFftSize; ++i) {
        const int64_t frame = first + int64_t(i);
        mono[i] = frame < 0 ? 0.0f : history_[size_t(frame) % kHistoryFrames];
    }
}

}  // namespace bass
