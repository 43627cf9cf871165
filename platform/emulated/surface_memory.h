// The pixel memory of a surface, in the display's own layout, and the scaled
// copy a blit makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/api/win32_api.h"
#include "platform/emulated/backend.h"

namespace emulated {

// Display memory often pads its rows; the program must go by the pitch.
constexpr int kRowPadding = 64;
// New display memory is not blank: what was there before shows until drawn
// over. Memory around the rows and in their padding keeps this byte.
constexpr uint8_t kStaleMemoryByte = 0xCD;

class SurfaceMemory {
public:
    SurfaceMemory(int width, int height, int bits_per_pixel);

    int width() const { return width_; }
    int height() const { return height_; }
    int bits_per_pixel() const { return bits_per_pixel_; }
    int bytes_per_pixel() const { return (bits_per_pixel_ + 7) / 8; }
    int pitch() const { return pitch_; }
    RECT bounds() const { return {0, 0, width_, height_}; }
    uint8_t* row(int y) { return bytes_.data() + kMargin + static_cast<size_t>(y) * pitch_; }
    const uint8_t* row(int y) const { return bytes_.data() + kMargin + static_cast<size_t>(y) * pitch_; }
    Pixels pixels() const { return {row(0), width_, height_, pitch_, bits_per_pixel_}; }
    // Blackens every pixel (not the padding).
    void clear();
    // False once a byte outside the pixels of the rows has been written: the
    // padding, or the memory just before the first row or after the last.
    bool only_rows_written() const;

    // Copies the source rectangle onto the destination rectangle, scaled by
    // nearest neighbour, writing only inside `clip` (within both the
    // destination rectangle and this memory). Same depth; valid rectangles.
    void scaled_copy(const RECT& destination_rect, const RECT& clip, const SurfaceMemory& source,
                     const RECT& source_rect);

private:
    static constexpr size_t kMargin = 256;  // kept before the first row and after the last

    int width_;
    int height_;
    int bits_per_pixel_;
    int pitch_;
    std::vector<uint8_t> bytes_;
    std::vector<size_t> column_offsets_;  // scaled_copy's, kept between blits
};

}  // namespace emulated
