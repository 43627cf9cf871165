// Pixel memory of the capture's display surfaces, in the display's own
// layout, and its conversion to 8-bit RGB for the images written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/api/directdraw_api.h"

namespace capture {

// A surface's pixels: rows `pitch` bytes apart, each width pixels of
// bits_per_pixel (32: 0x??RRGGBB, 24: bytes B G R, 16: 5-6-5, 15: 5-5-5).
struct SurfacePixels {
    int width = 0;
    int height = 0;
    int bits_per_pixel = 32;
    int pitch = 0;
    std::vector<uint8_t> bytes;

    SurfacePixels() = default;
    SurfacePixels(int width, int height, int bits_per_pixel);

    int bytes_per_pixel() const { return (bits_per_pixel + 7) / 8; }
    uint8_t* row(int y) { return bytes.data() + static_cast<size_t>(y) * pitch; }
    const uint8_t* row(int y) const { return bytes.data() + static_cast<size_t>(y) * pitch; }
};

// The DirectDraw description of a depth: DDPF_RGB, the bit count, the masks.
DDPIXELFORMAT pixel_format_for_depth(int bits_per_pixel);

// Width x height pixels of 8-bit R, G, B, row after row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// The region of the surface as 8-bit RGB; narrower channels are widened by
// repeating their top bits, so full intensity stays full.
void surface_to_rgb(const SurfacePixels& surface, const RECT& region, RgbImage& image);

// Copies the source rectangle onto the destination rectangle, scaled by
// nearest neighbour and clipped to `clip` (already inside the destination).
// Both surfaces have the same depth; the rectangles are valid.
void scaled_copy(SurfacePixels& destination, const RECT& destination_rect, const RECT& clip,
                 const SurfacePixels& source, const RECT& source_rect);

}  // namespace capture
