/*
 * Holds a surface's pixels in rows that each end in padding filled with a known pattern, so that
 * writes past the end of a row can be detected afterwards.
 */
#include "platform/sdl/surface_memory.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kRowAlignment = 64;
constexpr uint8_t kPaddingPattern = 0xA5;

int padded_pitch(int row_bytes)
{
    // The extra block guarantees padding even when a row is an exact multiple: 1280 bytes give
    // 1344, and 100 give 192.
    return (row_bytes + kRowAlignment - 1) / kRowAlignment * kRowAlignment + kRowAlignment;
}

}  // namespace

SurfaceMemory::SurfaceMemory(int width, int height, const DisplayDepth& depth)
    : width_(width), height_(height), depth_(depth), pitch_(padded_pitch(width * depth.bytes_per_pixel)),
      bytes_(static_cast<size_t>(pitch_) * static_cast<size_t>(height), kPaddingPattern)
{
    // The whole buffer starts as pattern; this zeroes the pixels and leaves the padding.
    clear();
}

void SurfaceMemory::clear()
{
    const size_t row_bytes = static_cast<size_t>(width_) * depth_.bytes_per_pixel;
    for (int y = 0; y < height_; ++y) {
        std::memset(bytes_.data() + static_cast<size_t>(y) * pitch_, 0, row_bytes);
    }
}

bool SurfaceMemory::check_padding()
{
    const size_t row_bytes = static_cast<size_t>(width_) * depth_.bytes_per_pixel;
    bool intact = true;
    for (int y = 0; y < height_; ++y) {
        uint8_t* padding = bytes_.data() + static_cast<size_t>(y) * pitch_ + row_bytes;
        uint8_t* padding_end = bytes_.data() + static_cast<size_t>(y + 1) * pitch_;
        if (std::any_of(padding, padding_end, [](uint8_t byte) { return byte != kPaddingPattern; })) {
            intact = false;
            // The pattern is put back so that later checks do not find the same overrun again.
            std::fill(padding, padding_end, kPaddingPattern);
        }
    }
    return intact;
}
