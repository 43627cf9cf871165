/*
 * Copies a rectangle out of the emulated surface as tightly packed R, G, B bytes. surface_to_rgb()
 * sizes the image and finds where each row begins, and row_to_rgb() converts that row according to
 * the pixel depth. The region is not checked against the surface, so the caller must pass one that
 * lies inside it.
 */
#include "platform/capture/surface_pixels.h"

#include <cstddef>

namespace capture {

namespace {

// 31 becomes 248 | 7 = 255, where a shift alone would stop at 248; 0 stays 0.
uint8_t widen5(uint32_t value)
{
    return static_cast<uint8_t>((value << 3) | (value >> 2));
}

uint8_t widen6(uint32_t value)
{
    return static_cast<uint8_t>((value << 2) | (value >> 4));
}

void row_to_rgb(const uint8_t* row, int bits_per_pixel, int count, uint8_t* rgb)
{
    switch (bits_per_pixel) {
    case 32:  // the bytes B, G, R and one not shown
    case 24:
        for (int x = 0; x < count; ++x, row += bits_per_pixel / 8, rgb += 3) {
            rgb[0] = row[2];
            rgb[1] = row[1];
            rgb[2] = row[0];
        }
        break;
    case 16:
        for (int x = 0; x < count; ++x, row += 2, rgb += 3) {
            // Low byte first, with red in the top 5 bits, green in the middle 6 and blue in the
            // low 5.
            const uint32_t value = row[0] | (row[1] << 8);
            rgb[0] = widen5(value >> 11);
            rgb[1] = widen6((value >> 5) & 0x3F);
            rgb[2] = widen5(value & 0x1F);
        }
        break;
    default:  // 15
        for (int x = 0; x < count; ++x, row += 2, rgb += 3) {
            const uint32_t value = row[0] | (row[1] << 8);
            // The mask drops the top bit, which holds no colour at this depth.
            rgb[0] = widen5((value >> 10) & 0x1F);
            rgb[1] = widen5((value >> 5) & 0x1F);
            rgb[2] = widen5(value & 0x1F);
        }
        break;
    }
}

}  // namespace

void surface_to_rgb(const emulated::Pixels& pixels, const emulated::Rect& region, RgbImage& image)
{
    image.width = region.width;
    image.height = region.height;
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    // Rounded up, so that 15 bits count as 2 bytes.
    const int bytes = (pixels.bits_per_pixel + 7) / 8;
    for (int y = 0; y < image.height; ++y) {
        // Source rows lie pitch bytes apart, which need not equal the width in bytes; the rows of
        // the image have no gaps.
        const uint8_t* row = pixels.data + static_cast<size_t>(region.y + y) * pixels.pitch;
        row_to_rgb(row + static_cast<size_t>(region.x) * bytes, pixels.bits_per_pixel, image.width,
                   image.rgb.data() + static_cast<size_t>(y) * image.width * 3);
    }
}

}  // namespace capture
