/*
 * Turns a decoder's stereo frames into frames at the output's rate, adds them to the mix, and
 * keeps a mono copy at the source's rate for the spectrum. For each output frame render() also
 * notes how far that copy had got, through resample() for sound and record_silence() for the rest.
 * copy_history() looks the note up to find the source samples that end at a given output frame, so
 * the spectrum can follow the output's position even when more has been rendered since.
 */
#include "platform/bass/mixing/channel.h"

#include <algorithm>
#include <cmath>

#include "platform/bass/outputs/output.h"

namespace bass {

namespace {

constexpr size_t kPendingFrames = 4096;  // frames taken from the decoder at a time

static_assert((Channel::kHistoryFrames & (Channel::kHistoryFrames - 1)) == 0);
static_assert(Channel::kHistoryFrames >= kFftSize + kRenderChunk);

// Room for the source samples of kHistoryFrames output frames plus one
// spectrum's block: a power of two.
size_t history_size(double source_frames_per_output_frame) {
    const double needed = std::ceil(double(Channel::kHistoryFrames) * source_frames_per_output_frame) + kFftSize + 2;
    // A power of two lets history_mask_ stand in for a modulo: a need of 10000 gives a size of
    // 16384 and a mask of 16383.
    size_t size = 1;
    while (double(size) < needed) size *= 2;
    return size;
}

}  // namespace

Channel::Channel(unsigned source_rate, std::unique_ptr<Decoder> decoder)
    : decoder_(std::move(decoder)),
      resampler_(source_rate, kOutputRate),
      chunk_(new float[2 * kRenderChunk]),
      consumed_at_(new size_t[kRenderChunk]),
      pending_(new float[2 * kPendingFrames]),
      source_frames_per_output_frame_(double(source_rate) / double(kOutputRate)),
      history_end_at_(new int64_t[kHistoryFrames]()) {
    const size_t size = history_size(source_frames_per_output_frame_);
    history_.reset(new float[size]());
    history_mask_ = size - 1;
}

std::unique_ptr<Channel> Channel::start(std::unique_ptr<Source> source) {
    // Read first, because the next line moves the source away.
    const unsigned rate = source->source_rate();
    std::unique_ptr<Decoder> decoder = Decoder::start(std::move(source));
    return start(rate, std::move(decoder));
}

std::unique_ptr<Channel> Channel::start(unsigned source_rate, std::unique_ptr<Decoder> decoder) {
    // No decoder gives no channel, so the methods can use decoder_ without a test.
    if (!decoder) return nullptr;
    return std::unique_ptr<Channel>(new Channel(source_rate, std::move(decoder)));
}

Channel::~Channel() = default;

void Channel::play(bool restart) {
    // Without a restart the decoder, the resampler and the pending frames stay as they are, and
    // sound goes on where stop() left it. The history is kept in both cases, as it follows the
    // output's frames and not the position in the music.
    if (restart) {
        decoder_->restart();
        resampler_.reset();
        pending_frames_ = pending_used_ = 0;
    }
    state_ = State::playing;
}

void Channel::stop() { state_ = State::stopped; }

// Fills chunk_ and returns the frames made, fewer when the decoder has nothing to give. At most
// kRenderChunk frames may be asked for, the room in chunk_ and consumed_at_.
size_t Channel::resample(size_t frames, int64_t first_frame, bool wait) {
    size_t written = 0;
    while (written < frames) {
        // The decoder is asked again only when the last batch is used up; LiveRing counts on this
        // to tell when it ran dry.
        if (pending_used_ == pending_frames_) {
            pending_frames_ = decoder_->read(pending_.get(), kPendingFrames, wait);
            pending_used_ = 0;
            if (pending_frames_ == 0) break;
        }
        const float* in = pending_.get() + 2 * pending_used_;
        size_t consumed = 0;
        const size_t made = resampler_.process(in, pending_frames_ - pending_used_, &consumed,
                                               chunk_.get() + 2 * written, frames - written, consumed_at_.get());
        for (size_t i = 0; i < consumed; ++i) {
            history_[size_t(history_end_ + int64_t(i)) & history_mask_] = 0.5f * (in[2 * i] + in[2 * i + 1]);
        }
        for (size_t j = 0; j < made; ++j) {
            const size_t frame = size_t(first_frame + int64_t(written + j)) % kHistoryFrames;
            // The resampler counts from the start of this call's input, so history_end_ must not
            // move on until after this loop: 1000 and a count of 3 give 1003.
            history_end_at_[frame] = history_end_ + int64_t(consumed_at_[j]);
        }
        history_end_ += int64_t(consumed);
        pending_used_ += consumed;
        written += made;
    }
    return written;
}

void Channel::record_silence(size_t frames, int64_t first_frame) {
    for (size_t j = 0; j < frames; ++j) {
        // Silence moves the history on at the source's pace, and the fraction is carried over
        // between calls. At 0.75 source frames per output frame, four output frames add three
        // zeros: none for the first, then one each.
        silence_owed_ += source_frames_per_output_frame_;
        while (silence_owed_ >= 1.0) {
            history_[size_t(history_end_) & history_mask_] = 0.0f;
            ++history_end_;
            silence_owed_ -= 1.0;
        }
        history_end_at_[size_t(first_frame + int64_t(j)) % kHistoryFrames] = history_end_;
    }
}

void Channel::render(float* mix, size_t frames, int64_t first_frame, bool wait) {
    size_t got = 0;
    if (state_ == State::playing) {
        got = resample(frames, first_frame, wait);
        // Coming up short is not enough to end: a live capture gathering its lead also gives
        // nothing for a while and must stay playing.
        if (got < frames && pending_used_ == pending_frames_ && decoder_->drained()) {
            state_ = State::ended;
            ended_at_ = first_frame + int64_t(got);
        }
    }
    for (size_t i = 0; i < 2 * got; ++i) mix[i] += chunk_[i];
    // Covers what resample() left, which is everything for a stopped channel, so each rendered
    // frame gets its entry in history_end_at_.
    record_silence(frames - got, first_frame + int64_t(got));
}

bool Channel::silent_at(int64_t frame) const {
    switch (state_) {
        case State::playing: return false;
        // Frames before the end may still be asked about after the state has changed, and they
        // carry sound.
        case State::ended: return frame >= ended_at_;
        case State::stopped: break;
    }
    return true;
}

void Channel::copy_history(int64_t end_frame, float* mono) const {
    // An entry holds the history's end after its frame, hence the - 1. Only the last
    // kHistoryFrames rendered frames can be looked up; older entries are overwritten.
    const int64_t end = end_frame > 0 ? history_end_at_[size_t(end_frame - 1) % kHistoryFrames] : 0;
    const int64_t first = end - int64_t(kFftSize);
    for (size_t i = 0; i < kFftSize; ++i) {
        const int64_t at = first + int64_t(i);
        // Near the start the block reaches back before the first sample: with end at 100, all but
        // the last 100 values are zero.
        mono[i] = at < 0 ? 0.0f : history_[size_t(at) & history_mask_];
    }
}

}  // namespace bass
