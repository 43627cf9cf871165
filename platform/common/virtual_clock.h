// A virtual millisecond clock for backends that run the show off the wall
// clock (the capture, the web page's test runs): presents move it on by one
// frame period, and a clock that is read over and over with no present (a
// busy wait) creeps on by one millisecond per so many readings. Two runs
// with the same start and frame rate read the same times at every call, so
// their frame N is the same picture.
#pragma once

#include <cstdint>
#include <functional>

class VirtualClock {
public:
    static constexpr int kReadsPerIdleMillisecond = 16;

    VirtualClock(uint32_t start, int fps) : start_(start), fps_(fps) {}

    // One reading of the clock, as timeGetTime gives it.
    uint32_t read();
    // A frame was presented.
    void present();

    uint32_t now() const { return start_ + static_cast<uint32_t>(elapsed_ms()); }
    // Milliseconds since the clock started, without wrapping.
    int64_t elapsed_ms() const { return frames_ * 1000 / fps_ + idle_ms_; }
    int64_t frames() const { return frames_; }
    // Milliseconds that passed with nothing presented.
    int64_t idle_ms() const { return idle_ms_; }

    // Called with elapsed_ms() whenever it changes.
    void on_change(std::function<void(int64_t)> listener) { listener_ = std::move(listener); }

private:
    void changed();

    uint32_t start_;
    int64_t fps_;
    int64_t frames_ = 0;
    int64_t idle_ms_ = 0;
    int reads_since_present_ = 0;
    std::function<void(int64_t)> listener_;
};
