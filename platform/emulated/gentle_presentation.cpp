#include "platform/emulated/gentle_presentation.h"

#include <cstddef>

#include "platform/emulated/emulator.h"
#include "platform/emulated/gentle_kernels.h"

namespace emulated {

namespace {

bool gentle_on = false;
uint32_t latest_reading = 0;
GentleSmoothing smoothing;

// A channel's level from a fresh row: byte i of 24 and 32 bits, or, for
// 16-bit pixels, channel i / width (red, green, blue) of pixel i % width.
uint32_t fresh_level(const uint8_t* row, int i, int width, int bits_per_pixel)
{
    if (bits_per_pixel > 16) {
        return row[i];
    }
    const int x = i % width;
    const int c = i / width;
    const uint32_t word = row[2 * x] | (uint32_t{row[2 * x + 1]} << 8);
    const int red_shift = bits_per_pixel == 16 ? 11 : 10;
    const int shift = c == 0 ? red_shift : c == 1 ? 5 : 0;
    const uint32_t mask = c == 1 && bits_per_pixel == 16 ? 0x3F : 0x1F;
    return (word >> shift) & mask;
}

// Whether every byte of a fresh row, or every value of a stage's row, is 0.
template <class T>
bool all_zero(const T* values, int count)
{
    T any = 0;
    for (int i = 0; i < count; ++i) {
        any |= values[i];
    }
    return any == 0;
}

}  // namespace

GentleShares gentle_shares(uint32_t elapsed_ms)
{
    // What is left of the old picture, in 1/2^32; it stops shrinking (below
    // one step of the time constant) after about 16 time constants.
    uint64_t left = uint64_t{1} << 32;
    uint64_t ms = 0;
    for (; ms < elapsed_ms && left >= kGentleStageTimeConstantMs; ++ms) {
        left -= left / kGentleStageTimeConstantMs;
    }
    constexpr uint64_t kHalf = uint64_t{1} << 16;  // of the 2^17 from 1/2^32 to Q15
    GentleShares shares;
    const int32_t towards = 32768 - static_cast<int32_t>((left + kHalf) >> 17);
    shares.towards = towards < 32767 ? towards : 32767;
    shares.lag = static_cast<int32_t>((ms * left / kGentleStageTimeConstantMs + kHalf) >> 17);
    return shares;
}

void GentleSmoothing::start(const Pixels& pixels, const Rect& region)
{
    width_ = region.width;
    height_ = region.height;
    bits_per_pixel_ = pixels.bits_per_pixel;
    const int bytes_per_pixel = (bits_per_pixel_ + 7) / 8;
    row_bytes_ = width_ * bytes_per_pixel;
    row_channels_ = bytes_per_pixel == 2 ? width_ * 3 : row_bytes_;
    first_.assign(static_cast<size_t>(row_channels_) * height_, 0);
    out_.assign(static_cast<size_t>(row_bytes_) * height_, 0);
    // Both stages start at the first picture, which passes as it is.
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = pixels.data + static_cast<size_t>(region.y + y) * pixels.pitch +
                             static_cast<size_t>(region.x) * bytes_per_pixel;
        int16_t* stage = first_.data() + static_cast<size_t>(y) * row_channels_;
        for (int i = 0; i < row_channels_; ++i) {
            stage[i] = static_cast<int16_t>(fresh_level(row, i, width_, bits_per_pixel_) << kGentleLevelShift);
        }
    }
    second_ = first_;
    dark_.assign(static_cast<size_t>(height_), 0);
    for (int y = 0; y < height_; ++y) {
        dark_[y] = all_zero(first_.data() + static_cast<size_t>(y) * row_channels_, row_channels_);
    }
}

Pixels GentleSmoothing::smooth(const Pixels& pixels, const Rect& region, uint32_t now_ms, Rect& shown_region)
{
    const bool afresh = region.width != width_ || region.height != height_ || pixels.bits_per_pixel != bits_per_pixel_;
    if (afresh) {
        start(pixels, region);
    }
    // Where the stages start from the picture, it is shown as it is (no time
    // has passed). Any other present moves the stages, even with no time
    // passed: a stage short of its target moves by one unit at least.
    const GentleShares shares = gentle_shares(afresh ? 0 : now_ms - last_ms_);
    last_ms_ = now_ms;
    const int16_t towards = static_cast<int16_t>(shares.towards);
    const int16_t lag = static_cast<int16_t>(shares.lag);
    const int bytes_per_pixel = (bits_per_pixel_ + 7) / 8;
    const GentleKernels& kernels = gentle_kernels();
    const auto words = bits_per_pixel_ == 16 ? kernels.rgb565 : kernels.rgb555;
    const auto bytes = bits_per_pixel_ == 32 ? kernels.bgrx : kernels.bgr;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = pixels.data + static_cast<size_t>(region.y + y) * pixels.pitch +
                             static_cast<size_t>(region.x) * bytes_per_pixel;
        const size_t at = static_cast<size_t>(y) * row_channels_;
        uint8_t* out = out_.data() + static_cast<size_t>(y) * row_bytes_;
        // A black row over stages at 0 stays as it is, and so does its
        // black shown row (the red floor of no red is 0): most of the show's
        // frame, outside its window.
        const bool fresh_black = all_zero(row, row_bytes_);
        if (fresh_black && dark_[y]) {
            continue;
        }
        if (bytes_per_pixel == 2) {
            words(row, first_.data() + at, second_.data() + at, out, width_, towards, lag);
        } else {
            bytes(row, first_.data() + at, second_.data() + at, out, row_bytes_, towards, lag);
        }
        // A row fading to black is dark once both its stages have come to 0.
        dark_[y] = fresh_black && all_zero(first_.data() + at, row_channels_) &&
                   all_zero(second_.data() + at, row_channels_);
    }
    shown_region = {0, 0, width_, height_};
    return {out_.data(), width_, height_, row_bytes_, bits_per_pixel_};
}

void set_gentle_presentation(bool on)
{
    gentle_on = on;
    smoothing.restart();
}

void note_clock_reading(uint32_t now_ms)
{
    latest_reading = now_ms;
}

void present_on_backend(int window, const Pixels& pixels, const Rect& region)
{
    if (!gentle_on) {
        backend()->present(window, pixels, region);
        return;
    }
    Rect shown_region;
    const Pixels shown = smoothing.smooth(pixels, region, latest_reading, shown_region);
    backend()->present(window, shown, shown_region);
}

void restart_gentle_presentation()
{
    smoothing.restart();
}

}  // namespace emulated
