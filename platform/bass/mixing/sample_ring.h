// The decoded samples of one stream, waiting to be played: a decoder thread
// fills the ring ahead of the output, which takes from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/bass/threads.h"

namespace bass {

class SampleRing {
public:
    explicit SampleRing(size_t capacity_frames);

    // Output side.

    // Takes up to `frames` interleaved stereo frames. With `wait`, blocks until
    // that many are there or the stream has ended; without, takes what is
    // there. Returns the frames taken.
    size_t read(float* stereo, size_t frames, bool wait);
    // Whether the stream has ended and everything has been taken.
    bool drained() const;
    // Drops what is buffered and has the decoder start over from the beginning.
    void restart();

    // Decoder side.

    struct Work {
        bool quit;
        bool rewind;          // start over before decoding more
        uint64_t generation;  // hand back with the samples
    };
    // Blocks until there is room for `frames` frames, a restart, or shutdown.
    Work wait_for_work(size_t frames);
    // Appends decoded frames (at most the room that wait_for_work promised);
    // samples of an older generation are dropped.
    void write(uint64_t generation, const float* stereo, size_t frames);
    // The stream of this generation has no more samples.
    void finish(uint64_t generation);
    // Ends the decoder's wait for good.
    void shut_down();

private:
    size_t available_locked() const { return write_pos_ - read_pos_; }

    mutable Mutex mutex_;
    Condition changed_;
    std::unique_ptr<float[]> samples_;
    size_t capacity_;
    uint64_t read_pos_ = 0;  // frames taken since the last restart
    uint64_t write_pos_ = 0;
    uint64_t generation_ = 0;
    bool rewind_ = false;
    bool finished_ = false;
    bool quit_ = false;
};

}  // namespace bass
