#include "platform/emulated/gentle_presentation.h"

#include <cstddef>

#include "platform/emulated/emulator.h"

namespace emulated {

namespace {

constexpr WordChannels kChannels565 = {{11, 5, 0}, {0x1F, 0x3F, 0x1F}};
constexpr WordChannels kChannels555 = {{10, 5, 0}, {0x1F, 0x1F, 0x1F}};

// A shown channel (1/256 of a level) moved towards the fresh level by
// weight/32768 of the way, rounded towards the fresh level so that a still
// picture is reached exactly. Never overshoots; the products fit 32 bits.
inline int32_t step_towards(int32_t shown, int32_t fresh_level, int weight)
{
    const int32_t difference = (fresh_level << 8) - shown;
    const int32_t round_up = 32767 & ~(difference >> 31);  // up when rising, down when falling
    return shown + ((difference * weight + round_up) >> 15);
}

bool gentle_on = false;
uint32_t latest_reading = 0;
GentleSmoothing smoothing;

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

void gentle_row_bytes(const uint8_t* fresh, uint16_t* shown, uint8_t* out, int bytes, int weight)
{
    for (int i = 0; i < bytes; ++i) {
        const int32_t next = step_towards(shown[i], fresh[i], weight);
        shown[i] = static_cast<uint16_t>(next);
        out[i] = static_cast<uint8_t>((next + 128) >> 8);
    }
}

void gentle_row_words(const uint8_t* fresh, uint16_t* shown, uint8_t* out, int pixels, int weight,
                      const WordChannels& channels)
{
    for (int x = 0; x < pixels; ++x, fresh += 2, out += 2, shown += 3) {
        const uint32_t word = fresh[0] | (uint32_t{fresh[1]} << 8);
        uint32_t result = 0;
        for (int c = 0; c < 3; ++c) {
            const int32_t level = static_cast<int32_t>((word >> channels.shift[c]) & channels.mask[c]);
            const int32_t next = step_towards(shown[c], level, weight);
            shown[c] = static_cast<uint16_t>(next);
            result |= static_cast<uint32_t>((next + 128) >> 8) << channels.shift[c];
        }
        out[0] = static_cast<uint8_t>(result);
        out[1] = static_cast<uint8_t>(result >> 8);
    }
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
    const int bytes_per_pixel = (bits_per_pixel_ + 7) / 8;
    const WordChannels& channels = bits_per_pixel_ == 16 ? kChannels565 : kChannels555;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = pixels.data + static_cast<size_t>(region.y + y) * pixels.pitch +
                             static_cast<size_t>(region.x) * bytes_per_pixel;
        uint16_t* shown = shown_.data() + static_cast<size_t>(y) * row_channels_;
        uint8_t* out = out_.data() + static_cast<size_t>(y) * row_bytes_;
        if (bytes_per_pixel == 2) {
            gentle_row_words(row, shown, out, width_, weight, channels);
        } else {
            gentle_row_bytes(row, shown, out, row_bytes_, weight);
        }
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
