/*
 * Passes frames from a decoding side to an output side through a circular buffer under one mutex
 * and one condition. The two positions grow until a restart zeroes both; their difference is the
 * fill level, and the modulo finds the slot. The decoder takes a generation from wait_for_work and
 * hands it back with its result, so work begun before a restart is recognised and dropped.
 */
#include "platform/bass/mixing/sample_ring.h"

#include <algorithm>

namespace bass {

SampleRing::SampleRing(size_t capacity_frames)
    : samples_(new float[2 * capacity_frames]), capacity_(capacity_frames) {}

size_t SampleRing::read(float* stereo, size_t frames, bool wait) {
    Lock lock(mutex_);
    if (wait) {
        changed_.wait(lock, [&] { return available_locked() >= frames || finished_ || quit_; });
    }
    const size_t taken = std::min(frames, size_t(available_locked()));
    for (size_t i = 0; i < taken; ++i) {
        const size_t at = size_t((read_pos_ + i) % capacity_);
        stereo[2 * i] = samples_[2 * at];
        stereo[2 * i + 1] = samples_[2 * at + 1];
    }
    read_pos_ += taken;
    // Wakes a decoder that waits for room.
    if (taken > 0) changed_.notify_all();
    return taken;
}

bool SampleRing::drained() const {
    Lock lock(mutex_);
    return finished_ && available_locked() == 0;
}

void SampleRing::restart() {
    Lock lock(mutex_);
    // A decode may be under way without the lock; the new number makes its later write or finish a
    // no-op.
    ++generation_;
    read_pos_ = write_pos_ = 0;
    finished_ = false;
    rewind_ = true;
    changed_.notify_all();
}

SampleRing::Work SampleRing::wait_for_work(size_t frames) {
    Lock lock(mutex_);
    changed_.wait(lock, [&] {
        return quit_ || rewind_ || (!finished_ && capacity_ - available_locked() >= frames);
    });
    // The rewind request is handed out once, together with its generation.
    const Work work{quit_, rewind_, generation_};
    rewind_ = false;
    return work;
}

void SampleRing::write(uint64_t generation, const float* stereo, size_t frames) {
    Lock lock(mutex_);
    if (generation != generation_) return;
    frames = std::min(frames, size_t(capacity_ - available_locked()));
    for (size_t i = 0; i < frames; ++i) {
        const size_t at = size_t((write_pos_ + i) % capacity_);
        samples_[2 * at] = stereo[2 * i];
        samples_[2 * at + 1] = stereo[2 * i + 1];
    }
    write_pos_ += frames;
    changed_.notify_all();
}

void SampleRing::finish(uint64_t generation) {
    Lock lock(mutex_);
    if (generation != generation_) return;
    finished_ = true;
    changed_.notify_all();
}

void SampleRing::shut_down() {
    Lock lock(mutex_);
    quit_ = true;
    changed_.notify_all();
}

}  // namespace bass
