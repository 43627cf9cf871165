#include "platform/emulated/gentle_presentation.h"

#include <cstddef>

#include "platform/emulated/emulator.h"
#include "platform/emulated/gentle_kernels.h"

namespace emulated {

namespace {

bool gentle_on = false;
uint32_t latest_reading = 0;
GentleSmoothing smoothing;

// The share of the way still to go after a step of `weight`, in 1/65536, as
// the rows take it (gentle_kernels.h): a whole step keeps 1/65536, which
// rounds to the whole way for every distance a channel can have.
uint16_t remain_after(int weight)
{
    const int doubled = 2 * weight;
    return static_cast<uint16_t>(65536 - (doubled < 65535 ? doubled : 65535));
}

}  // namespace

int gentle_weight(uint32_t elapsed_ms)
{
    // What is left of the old picture, in 1/2^32; it stops shrinking (below
    // one step of the time constant) after about 16 time constants.
    uint64_t left = uint64_t{1} << 32;
    for (uint32_t ms = 0; ms < elapsed_ms && left >= kGentleTimeConstantMs; ++ms) {
        left -= left / kGentleTimeConstantMs;
    }
    return kGentleWeightOne - static_cast<int>((left + (uint64_t{1} << 16)) >> 17);
}

void GentleSmoothing::start(const Pixels& pixels, const Rect& region)
{
    width_ = region.width;
    height_ = region.height;
    bits_per_pixel_ = pixels.bits_per_pixel;
    const int bytes_per_pixel = (bits_per_pixel_ + 7) / 8;
    row_bytes_ = width_ * bytes_per_pixel;
    row_channels_ = bytes_per_pixel == 2 ? width_ * 3 : row_bytes_;
    shown_.assign(static_cast<size_t>(row_channels_) * height_, 0);
    out_.assign(static_cast<size_t>(row_bytes_) * height_, 0);
}

Pixels GentleSmoothing::smooth(const Pixels& pixels, const Rect& region, uint32_t now_ms, Rect& shown_region)
{
    const bool afresh = region.width != width_ || region.height != height_ || pixels.bits_per_pixel != bits_per_pixel_;
    if (afresh) {
        start(pixels, region);
    }
    // A fresh start takes the picture whole.
    const int weight = afresh ? kGentleWeightOne : gentle_weight(now_ms - last_ms_);
    last_ms_ = now_ms;
    shown_region = {0, 0, width_, height_};
    if (weight == 0) {
        return {out_.data(), width_, height_, row_bytes_, bits_per_pixel_};  // nothing moves: the picture before
    }
    const uint16_t remain = remain_after(weight);
    const int bytes_per_pixel = (bits_per_pixel_ + 7) / 8;
    const GentleKernels& kernels = gentle_kernels();
    const auto words = bits_per_pixel_ == 16 ? kernels.rgb565 : kernels.rgb555;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = pixels.data + static_cast<size_t>(region.y + y) * pixels.pitch +
                             static_cast<size_t>(region.x) * bytes_per_pixel;
        uint16_t* shown = shown_.data() + static_cast<size_t>(y) * row_channels_;
        uint8_t* out = out_.data() + static_cast<size_t>(y) * row_bytes_;
        if (bytes_per_pixel == 2) {
            words(row, shown, out, width_, remain);
        } else {
            kernels.bytes(row, shown, out, row_bytes_, remain);
        }
    }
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
