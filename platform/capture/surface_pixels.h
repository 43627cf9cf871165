// The shown pixels converted to 8-bit RGB for the images written.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/emulated/backend.h"

namespace capture {

// Width x height pixels of 8-bit R, G, B, row after row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// The region of the pixels as 8-bit RGB; narrower channels are widened by
// repeating their top bits, so full intensity stays full.
void surface_to_rgb(const emulated::Pixels& pixels, const emulated::Rect& region, RgbImage& image);

}  // namespace capture
