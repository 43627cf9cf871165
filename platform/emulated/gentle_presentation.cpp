#include "platform/emulated/gentle_presentation.h"

#include <cstddef>

#include "platform/emulated/emulator.h"

namespace emulated {

namespace {

constexpr WordChannels kChannels565 = {{11, 5, 0}, {0x1F, 0x3F, 0x1F}};
constexpr WordChannels kChannels555 = {{10, 5, 0}, {0x1F, 0x1F, 0x1F}};

bool gentle_on = false;
uint32_t latest_reading = 0;
GentleSmoothing smoothing;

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

void gentle_row_bytes(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int bytes,
                      const GentleShares& shares)
{
    for (int i = 0; i < bytes; ++i) {
        gentle_channel(int32_t{fresh[i]} << kGentleLevelShift, first[i], second[i], shares);
        out[i] = static_cast<uint8_t>(gentle_level(second[i]));
    }
}

void gentle_row_words(const uint8_t* fresh, int16_t* first, int16_t* second, uint8_t* out, int pixels,
                      const GentleShares& shares, const WordChannels& channels)
{
    for (int x = 0; x < pixels; ++x, fresh += 2, out += 2, first += 3, second += 3) {
        const uint32_t word = fresh[0] | (uint32_t{fresh[1]} << 8);
        uint32_t result = 0;
        for (int c = 0; c < 3; ++c) {
            const int32_t level = static_cast<int32_t>((word >> channels.shift[c]) & channels.mask[c]);
            gentle_channel(level << kGentleLevelShift, first[c], second[c], shares);
            result |= static_cast<uint32_t>(gentle_level(second[c])) << channels.shift[c];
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
    first_.assign(static_cast<size_t>(row_channels_) * height_, 0);
    second_.assign(static_cast<size_t>(row_channels_) * height_, 0);
    out_.assign(static_cast<size_t>(row_bytes_) * height_, 0);
    // Both stages start at the first picture, which passes as it is.
    const WordChannels& channels = bits_per_pixel_ == 16 ? kChannels565 : kChannels555;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = pixels.data + static_cast<size_t>(region.y + y) * pixels.pitch +
                             static_cast<size_t>(region.x) * bytes_per_pixel;
        int16_t* stage = first_.data() + static_cast<size_t>(y) * row_channels_;
        for (int i = 0; i < row_channels_; ++i) {
            const uint32_t level =
                bytes_per_pixel == 2
                    ? ((row[i / 3 * 2] | (uint32_t{row[i / 3 * 2 + 1]} << 8)) >> channels.shift[i % 3]) &
                          channels.mask[i % 3]
                    : row[i];
            stage[i] = static_cast<int16_t>(level << kGentleLevelShift);
        }
    }
    second_ = first_;
}

Pixels GentleSmoothing::smooth(const Pixels& pixels, const Rect& region, uint32_t now_ms, Rect& shown_region)
{
    const bool afresh = region.width != width_ || region.height != height_ || pixels.bits_per_pixel != bits_per_pixel_;
    if (afresh) {
        start(pixels, region);
    }
    // Where the stages start from the picture, it is shown as it is (no time has passed).
    const GentleShares shares = gentle_shares(afresh ? 0 : now_ms - last_ms_);
    last_ms_ = now_ms;
    const int bytes_per_pixel = (bits_per_pixel_ + 7) / 8;
    const WordChannels& channels = bits_per_pixel_ == 16 ? kChannels565 : kChannels555;
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = pixels.data + static_cast<size_t>(region.y + y) * pixels.pitch +
                             static_cast<size_t>(region.x) * bytes_per_pixel;
        const size_t at = static_cast<size_t>(y) * row_channels_;
        uint8_t* out = out_.data() + static_cast<size_t>(y) * row_bytes_;
        if (bytes_per_pixel == 2) {
            gentle_row_words(row, first_.data() + at, second_.data() + at, out, width_, shares, channels);
        } else {
            gentle_row_bytes(row, first_.data() + at, second_.data() + at, out, row_bytes_, shares);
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
