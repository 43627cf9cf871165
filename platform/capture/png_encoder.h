// PNG files of 8-bit RGB pictures, made for speed: each row filtered against
// the one above it, deflated at zlib's fastest level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/capture/surface_pixels.h"

namespace capture {

class PngEncoder {
public:
    // The whole file; empty when zlib fails.
    const std::vector<uint8_t>& encode(const RgbImage& image);

private:
    std::vector<uint8_t> filtered_;
    std::vector<uint8_t> deflated_;
    std::vector<uint8_t> file_;
};

}  // namespace capture
