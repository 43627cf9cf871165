/*
 * Passes stereo frames from a writing thread to a reading one through a circular buffer under one
 * mutex. Positions are running totals, reduced modulo the capacity only to index, so their
 * difference is the number of frames held and a full ring differs from an empty one.
 */
#include "platform/bass/live/live_ring.h"

#include <algorithm>

namespace bass {

LiveRing::LiveRing(size_t capacity, size_t lead, size_t most_lead)
    : samples_(new float[2 * capacity]()), capacity_(capacity), lead_(lead), most_lead_(most_lead) {}

void LiveRing::write(const float* stereo, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < frames; ++i) {
        const size_t at = size_t(written_ % capacity_);
        samples_[2 * at] = stereo[2 * i];
        samples_[2 * at + 1] = stereo[2 * i + 1];
        ++written_;
    }
    // The oldest frames are already overwritten here, so the take position moves to the oldest one
    // left: capacity 16384, written 20000 and taken 1000 give 3616.
    if (held_locked() > capacity_) taken_ = written_ - capacity_;
}

void LiveRing::end() {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
}

size_t LiveRing::read(float* stereo, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t held = held_locked();
    if (gathering_) {
        // After the end a remainder shorter than the lead is still handed out; otherwise drained()
        // could stay false for good.
        if (held < lead_ && !ended_) return 0;
        gathering_ = false;
    }
    if (held > most_lead_) {
        // With a lead of 1323 and 3000 frames held, 1677 are skipped.
        const size_t drop = held - lead_;
        taken_ += drop;
        dropped_ += drop;
        held = lead_;
    }
    const size_t count = std::min(held, frames);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = size_t((taken_ + i) % capacity_);
        stereo[2 * i] = samples_[2 * at];
        stereo[2 * i + 1] = samples_[2 * at + 1];
    }
    taken_ += count;
    // Ran dry (the taker takes all there is, and asks again only when it has
    // used it up): the next bursts gather a lead again before any is taken.
    if (count == 0 && frames > 0) gathering_ = true;
    return count;
}

bool LiveRing::drained() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_ && held_locked() == 0;
}

void LiveRing::restart() {
    std::lock_guard<std::mutex> lock(mutex_);
    taken_ = written_;
    gathering_ = true;
}

size_t LiveRing::dropped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return dropped_;
}

}  // namespace bass
