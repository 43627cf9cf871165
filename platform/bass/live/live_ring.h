// Captured frames on their way from the capture thread to the channel that
// plays them into the spectrum. Frames come in bursts (one fragment at a
// time) and are taken at the output's pace: the ring keeps a small lead of
// frames so the taker never runs dry between bursts, and drops the oldest
// when the lead has grown (the two clocks drift, or nobody took for a
// while), so what is analysed stays this close behind what is heard.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

namespace bass {

class LiveRing {
public:
    // `lead`: frames gathered before the first take, and again after the
    // ring ran dry; `most_lead`: beyond this many at a take the oldest are
    // dropped down to `lead`. capacity > most_lead > lead > 0.
    LiveRing(size_t capacity, size_t lead, size_t most_lead);

    // Capture side: appends interleaved stereo frames (the oldest are lost
    // when the ring is full); end() says that no more will come.
    void write(const float* stereo, size_t frames);
    void end();

    // Channel side: up to `frames` interleaved stereo frames; 0 while the
    // lead is gathering.
    size_t read(float* stereo, size_t frames);
    // Whether the capture ended and every frame has been taken.
    bool drained() const;
    // Drops what is there and gathers the lead again.
    void restart();

    // Frames dropped so far to keep the lead (for tests and measurements).
    size_t dropped() const;

private:
    size_t held_locked() const { return size_t(written_ - taken_); }

    mutable std::mutex mutex_;
    std::unique_ptr<float[]> samples_;
    size_t capacity_;
    size_t lead_;
    size_t most_lead_;
    unsigned long long written_ = 0;  // frames written since the start
    unsigned long long taken_ = 0;    // frames taken or dropped
    size_t dropped_ = 0;
    bool gathering_ = true;
    bool ended_ = false;
};

}  // namespace bass
